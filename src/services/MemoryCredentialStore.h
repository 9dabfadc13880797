#pragma once

#include "CredentialStore.h"

#include <QHash>

// Secrets held in memory for the life of the object: the store for tests, and the place where
// KeychainCredentialStore keeps secrets for this run when the platform has no secret service.
class MemoryCredentialStore : public CredentialStore {
    Q_OBJECT

public:
    using CredentialStore::CredentialStore;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

    // Synchronous access for the keychain store's fallback and for tests.
    std::optional<QString> value(const QString& key) const;
    void setValue(const QString& key, const QString& value);
    void removeValue(const QString& key);
    bool contains(const QString& key) const { return _values.contains(key); }

private:
    QHash<QString, QString> _values;
};
