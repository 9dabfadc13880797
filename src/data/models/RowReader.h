#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The shared rules for reading a row form into a record. Every failure is a RecordError naming
// the table and the column.
class RowReader {
public:
    RowReader(const Json& row, const char* table);

    // Text: required fails when absent or not text; the others take their fallback when absent.
    QString requiredText(const char* column) const;
    QString text(const char* column, const QString& fallback) const;
    std::optional<QString> optionalText(const char* column) const;

    // Numbers accept integers and reals; an integer field truncates a real toward zero.
    double requiredReal(const char* column) const;
    double real(const char* column, double fallback) const;
    int requiredInt(const char* column) const;
    int integer(const char* column, int fallback) const;

    // True only for the stored integer 1.
    bool flag(const char* column) const;

    // Date-times never fail: absent or unreadable gives the time of reading.
    QDateTime dateTime(const char* column) const;
    // Absent or unreadable gives none.
    std::optional<QDateTime> optionalDateTime(const char* column) const;

private:
    const Json* value(const char* column) const; // nullptr when absent or null
    double number(const char* column, const Json& v) const;
    [[noreturn]] void fail(const char* column, const char* problem) const;

    const Json& _row;
    const char* _table;
};
