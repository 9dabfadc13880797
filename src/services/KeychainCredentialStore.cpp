/*
 * Keeps secrets through QtKeychain jobs, and in a memory store once the keychain has failed. Each
 * operation asks sessionOnly before building a job, awaits the job in run and sorts its outcome.
 * Any error but a missing entry goes through fallBack, after which the memory store answers for
 * the rest of the run.
 */
#include "KeychainCredentialStore.h"

#include <QCoroSignal>
#include <QtDebug>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {
// Leaves deletion to the event loop, since the coroutine may resume while the job is still
// emitting finished.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};
} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service, QObject* parent)
    : CredentialStore(parent), _service(std::move(service)) {}

QCoro::Task<KeychainCredentialStore::Outcome> KeychainCredentialStore::run(QKeychain::Job* job) {
    std::unique_ptr<QKeychain::Job, DeleteLater> owner(job);
    // The unique_ptr owns the job; QtKeychain's own deletion has to be off, as the error and the
    // text are read after finished.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    // The task starts listening at once, so even an answer given inside start() is not missed.
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await finished;
    Outcome outcome{.error = job->error(), .errorText = job->errorString(), .value = {}};
    // Write and delete jobs give a null cast here, so their outcome keeps an empty value.
    if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(job);
        reader && job->error() == QKeychain::NoError)
        outcome.value = reader->textData();
    co_return outcome;
}

void KeychainCredentialStore::fallBack(const QString& errorText) {
    // Several operations may be waiting when the keychain fails; the first to arrive logs and
    // switches, the others return.
    if (sessionOnly())
        return;
    qWarning("[CredentialStore] No secret service available (%s); secrets are kept for this run only.",
             qUtf8Printable(errorText));
    startSessionOnly();
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::read(QString key) {
    if (sessionOnly())
        co_return _session.value(key);
    auto* job = new QKeychain::ReadPasswordJob(_service);
    job->setKey(key);
    const Outcome outcome = co_await run(job);
    if (outcome.error == QKeychain::NoError)
        co_return outcome.value;
    if (outcome.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    fallBack(outcome.errorText);
    // Another call may have switched over and stored this key during the wait, so the memory store
    // is asked.
    co_return _session.value(key);
}

QCoro::Task<bool> KeychainCredentialStore::write(QString key, QString value) {
    if (sessionOnly()) {
        _session.setValue(key, value);
        co_return true;
    }
    auto* job = new QKeychain::WritePasswordJob(_service);
    job->setKey(key);
    job->setTextData(value);
    const Outcome outcome = co_await run(job);
    if (outcome.error == QKeychain::NoError)
        co_return true;
    fallBack(outcome.errorText);
    // The value outlives the failed job, but only for this run; true means it is held.
    _session.setValue(key, value);
    co_return true;
}

QCoro::Task<bool> KeychainCredentialStore::remove(QString key) {
    _session.removeValue(key);
    if (sessionOnly())
        co_return true;
    auto* job = new QKeychain::DeletePasswordJob(_service);
    job->setKey(key);
    const Outcome outcome = co_await run(job);
    if (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound)
        co_return true;
    fallBack(outcome.errorText);
    co_return true;
}
