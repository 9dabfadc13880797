#pragma once

#include <QString>
#include <stdexcept>

// Base of the program's own failures: what() is UTF-8, message() the text shown to users.
class KestoraError : public std::runtime_error {
public:
    explicit KestoraError(const QString& message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

// A failure of the local store, carrying SQLite's message.
class StorageError : public KestoraError {
public:
    using KestoraError::KestoraError;
};

// A row that cannot be read into a record: names the table and the column.
class RecordError : public KestoraError {
public:
    using KestoraError::KestoraError;
};

// A failure of the program's own checks, with the message meant for the user.
class AppError : public KestoraError {
public:
    using KestoraError::KestoraError;
};
