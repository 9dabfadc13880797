#pragma once

#include "CredentialStore.h"
#include "MemoryCredentialStore.h"

namespace QKeychain {
class Job;
}

// CredentialStore over QtKeychain (the desktop's secret service). When QtKeychain reports an error
// other than "no such entry", the platform has no usable secret service: from then on this run keeps
// secrets in memory only, logs one line and raises the one-time notice. It never writes a plain file.
class KeychainCredentialStore : public CredentialStore {
    Q_OBJECT

public:
    // `service` names the program's entries in the secret service.
    explicit KeychainCredentialStore(QString service = QStringLiteral("Kestora"), QObject* parent = nullptr);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    struct Outcome {
        int error = 0; // QKeychain::Error
        QString errorText;
        QString value;
    };
    QCoro::Task<Outcome> run(QKeychain::Job* job);
    void fallBack(const QString& errorText);

    QString _service;
    MemoryCredentialStore _session;
};
