#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

// The platform's protected store for the saved sign-in, the session's refresh token and the
// OpenRouter API key. Secrets never go to a plain file: where the platform has no secret service,
// the store keeps them in memory for this run only and says so once (sessionOnly, takeSessionOnlyNotice).
class CredentialStore : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The stored text, or none when nothing is stored under the key (or it cannot be read).
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // True when the value is stored (for this run only, when sessionOnly()).
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // True when nothing is stored under the key any more.
    virtual QCoro::Task<bool> remove(QString key) = 0;

    // True once the platform's secret service failed and secrets are kept for this run only.
    bool sessionOnly() const { return _sessionOnly; }
    // True exactly once after the store fell back to this run only: the UI tells the user then.
    bool takeSessionOnlyNotice();

Q_SIGNALS:
    // The store fell back to keeping secrets for this run only.
    void sessionOnlyStarted();

protected:
    void startSessionOnly();

private:
    bool _sessionOnly = false;
    bool _noticeTaken = false;
};
