/*
 * Keeps secrets in a hash; the awaitable read, write and remove wrap the plain calls and never
 * suspend for an answer.
 */
#include "MemoryCredentialStore.h"

QCoro::Task<std::optional<QString>> MemoryCredentialStore::read(QString key) {
    co_return value(key);
}

QCoro::Task<bool> MemoryCredentialStore::write(QString key, QString value) {
    setValue(key, value);
    co_return true;
}

QCoro::Task<bool> MemoryCredentialStore::remove(QString key) {
    removeValue(key);
    co_return true;
}

std::optional<QString> MemoryCredentialStore::value(const QString& key) const {
    const auto it = _values.constFind(key);
    // A key stored with empty text gives an empty string; nullopt is kept for a key that is not
    // there.
    if (it == _values.constEnd())
        return std::nullopt;
    return *it;
}

void MemoryCredentialStore::setValue(const QString& key, const QString& value) {
    _values.insert(key, value);
}

void MemoryCredentialStore::removeValue(const QString& key) {
    _values.remove(key);
}
