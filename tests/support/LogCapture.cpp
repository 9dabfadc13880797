#include "LogCapture.h"

namespace {
QStringList* captured = nullptr;
QtMessageHandler passOn = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (captured)
        captured->append(message);
    if (passOn)
        passOn(type, context, message);
}
} // namespace

LogCapture::LogCapture() {
    captured = new QStringList;
    _previous = qInstallMessageHandler(capture);
    passOn = _previous;
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(_previous);
    passOn = nullptr;
    delete captured;
    captured = nullptr;
}

QStringList LogCapture::lines() const {
    return *captured;
}

QStringList LogCapture::linesContaining(const QString& text) const {
    return captured->filter(text);
}

void LogCapture::clear() {
    captured->clear();
}
