/*
 * Keeps two one-way flags: the fallback is signalled once, and its notice is taken once.
 */
#include "CredentialStore.h"

bool CredentialStore::takeSessionOnlyNotice() {
    if (!_sessionOnly || _noticeTaken)
        return false;
    _noticeTaken = true;
    return true;
}

void CredentialStore::startSessionOnly() {
    if (_sessionOnly)
        return;
    _sessionOnly = true;
    emit sessionOnlyStarted();
}
