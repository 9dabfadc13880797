#pragma once

#include <QStringList>
#include <QtMessageHandler>

// Collects every log line written while it lives (and still passes them on), so a test can check
// what a cloud operation logged, or that it logged nothing.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    // The lines that contain `text`.
    QStringList linesContaining(const QString& text) const;
    void clear();

private:
    QtMessageHandler _previous;
};
