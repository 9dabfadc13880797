// The push pass of SyncService: the newest state of each pending document, many to a request, each
// write conditioned on the cloud version it replaces; back-off per document; set-aside refusals.
#include "FirebaseSyncService.h"
#include "SyncService.h"
#include "core/Clock.h"
#include "data/database/DatabaseHelper.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QtDebug>
#include <cmath>
#include <nlohmann/json.hpp>

namespace {

using DocumentWrite = FirebaseSyncService::DocumentWrite;
using WriteOutcome = FirebaseSyncService::WriteOutcome;
using PendingDocument = DatabaseHelper::PendingDocument;

// A request stays well below the store's 10 MiB limit.
constexpr std::size_t maxRequestBytes = 8 * 1024 * 1024;
// Rounds in one pass for documents whose precondition failed (learn the version, write again).
constexpr int conflictRounds = 3;

void logLine(const QString& line) {
    qDebug("%s", qUtf8Printable(line));
}

QString keyOf(const QString& entityType, const QString& entityId) {
    return entityType + QLatin1Char('\n') + entityId;
}

bool isDelete(const PendingDocument& document) {
    return document.newest.operation == QLatin1String("DELETE");
}

// The write for a document's newest row (a delete leaves a tombstone), conditioned on the version we
// know the cloud holds.
DocumentWrite writeFor(const PendingDocument& document) {
    DocumentWrite write{.collection = document.entityType,
                        .documentId = document.entityId,
                        .record = std::nullopt,
                        .precondition = DocumentWrite::Precondition::None,
                        .updateTime = {}};
    if (isDelete(document)) {
        // Deleted when the change was made, whenever it is sent.
        write.record = SyncService::tombstone(document.entityId, document.newest.createdAt);
    } else {
        const std::string text = document.newest.payloadJson.toStdString();
        Json payload = Json::parse(text, nullptr, false);
        if (!payload.is_object())
            throw std::runtime_error("the queued payload is not a JSON object");
        write.record = std::move(payload);
    }
    if (document.cloudUpdateTime) {
        write.precondition = DocumentWrite::Precondition::UpdateTime;
        write.updateTime = *document.cloudUpdateTime;
    } else if (!isDelete(document)) {
        // Not written by us yet, as far as we know: only a document that does not exist may be
        // created, so a late copy of an earlier attempt cannot replace this one. A tombstone goes
        // whatever the cloud holds: a delete is the last word on a record.
        write.precondition = DocumentWrite::Precondition::MustNotExist;
    }
    return write;
}

// With a delete, the copy of the record in the collection the restore also reads; none when there is
// no such collection. Deleting a missing document succeeds, so it needs no precondition.
std::optional<DocumentWrite> olderCopyDelete(const PendingDocument& document) {
    const QString older = SyncService::olderCollectionOf(document.entityType);
    if (!isDelete(document) || older.isEmpty())
        return std::nullopt;
    return DocumentWrite{.collection = older,
                         .documentId = document.entityId,
                         .record = std::nullopt,
                         .precondition = DocumentWrite::Precondition::None,
                         .updateTime = {}};
}

// A document's outcome from those of its writes: the tombstone's, unless the older copy's delete did
// not go (then the document goes again).
WriteOutcome documentOutcome(const std::vector<WriteOutcome>& outcomes, std::size_t first, std::size_t end) {
    WriteOutcome outcome = outcomes[first];
    for (std::size_t i = first + 1; i < end && outcome.kind == WriteOutcome::Kind::Applied; ++i) {
        if (outcomes[i].kind != WriteOutcome::Kind::Applied) {
            outcome.kind = outcomes[i].kind == WriteOutcome::Kind::Refused ? WriteOutcome::Kind::Refused
                                                                           : WriteOutcome::Kind::Retry;
            outcome.error = outcomes[i].error;
            outcome.slowDown = outcomes[i].slowDown;
        }
    }
    return outcome;
}

} // namespace

void SyncService::delayDocument(const QString& key, bool slowDown) {
    Backoff& backoff = _backoff[key];
    ++backoff.attempts;
    // As the official SDKs: 1 s, x1.5 per attempt, at most 60 s, then +-50 % jitter; the longest
    // wait when the store asked for less traffic.
    double seconds = slowDown ? 60.0 : std::min(60.0, std::pow(1.5, backoff.attempts - 1));
    seconds *= 0.5 + QRandomGenerator::global()->generateDouble();
    backoff.notBefore = Clock::now().addMSecs(static_cast<qint64>(seconds * 1000));
}

// One round of a pass: the documents to send, and those whose precondition failed, to send again
// once their cloud version is known.
struct SyncService::PushRound {
    std::vector<PendingDocument> due;
    std::vector<PendingDocument> conflicts;
};

// One request: up to 500 writes and 8 MiB, the pending documents they were built from (each with the
// index of its first write: a delete has two), and the cloud's answer.
struct SyncService::PushRequest {
    std::vector<DocumentWrite> writes;
    std::vector<const PendingDocument*> sentFor;
    std::vector<std::size_t> firstWrite;
    FirebaseSyncService::BatchWriteResult result;
};

SyncService::PushRound SyncService::dueDocuments() const {
    // Due documents only: one waiting out its back-off does not hold back the others. A wait longer
    // than the longest back-off means the clock was set back; it is due then.
    const QDateTime now = Clock::now();
    PushRound round;
    for (PendingDocument& document : DatabaseHelper::instance().getPendingDocuments()) {
        const auto backoff = _backoff.constFind(keyOf(document.entityType, document.entityId));
        if (backoff != _backoff.constEnd() && backoff->notBefore > now &&
            now.msecsTo(backoff->notBefore) <= 90'000)
            continue;
        round.due.push_back(std::move(document));
    }
    return round;
}

SyncService::PushRequest SyncService::nextPushRequest(const PushRound& round, std::size_t& next) {
    PushRequest request;
    std::size_t bytes = 0;
    for (; next < round.due.size(); ++next) {
        const PendingDocument& document = round.due[next];
        const std::size_t size = static_cast<std::size_t>(document.newest.payloadJson.size()) + 512;
        const std::optional<DocumentWrite> olderCopy = olderCopyDelete(document);
        const std::size_t writes = olderCopy ? 2 : 1;
        if (request.writes.size() + writes > FirebaseSyncService::maxWritesPerRequest ||
            (!request.writes.empty() && bytes + size > maxRequestBytes))
            break;
        try {
            DocumentWrite write = writeFor(document);
            request.firstWrite.push_back(request.writes.size());
            request.writes.push_back(std::move(write));
            if (olderCopy)
                request.writes.push_back(*olderCopy);
            request.sentFor.push_back(&document);
            bytes += size;
        } catch (const std::exception& error) {
            const QString reason = QString::fromUtf8(error.what());
            logLine(QStringLiteral("[SyncService] Row %1 not sent: %2").arg(document.newest.id, reason));
            DatabaseHelper::instance().noteSyncFailure(document.rowIds, reason, true);
        }
    }
    return request;
}

void SyncService::settlePushRequest(const PushRequest& request, PushRound& round) {
    DatabaseHelper& store = DatabaseHelper::instance();
    std::vector<DatabaseHelper::SentDocument> sent;
    for (std::size_t i = 0; i < request.sentFor.size(); ++i) {
        const PendingDocument& document = *request.sentFor[i];
        const std::size_t end =
            i + 1 < request.firstWrite.size() ? request.firstWrite[i + 1] : request.writes.size();
        const WriteOutcome outcome = documentOutcome(request.result.outcomes, request.firstWrite[i], end);
        const QString key = keyOf(document.entityType, document.entityId);
        switch (outcome.kind) {
        case WriteOutcome::Kind::Applied:
            _backoff.remove(key);
            sent.push_back({document.entityType, document.entityId, document.rowIds, outcome.updateTime});
            break;
        case WriteOutcome::Kind::Conflict:
            round.conflicts.push_back(document);
            break;
        case WriteOutcome::Kind::Retry:
            delayDocument(key, outcome.slowDown);
            store.noteSyncFailure(document.rowIds, outcome.error, false);
            break;
        case WriteOutcome::Kind::Refused:
            _backoff.remove(key);
            logLine(QStringLiteral("[SyncService] %1/%2 refused by the cloud, set aside: %3")
                        .arg(document.entityType, document.entityId, outcome.error));
            store.noteSyncFailure(document.rowIds, outcome.error, true);
            break;
        }
    }
    // Every accepted document's rows in one commit.
    store.markDocumentsSynced(sent);
}

QCoro::Task<bool> SyncService::pushPendingDocuments(QString userId) {
    const QPointer<SyncService> alive(this);
    const auto mustStop = [&] { return !alive || userChangedDuring(userId, "a pass"); };
    DatabaseHelper& store = DatabaseHelper::instance();
    FirebaseSyncService& cloud = FirebaseSyncService::instance();

    PushRound documents = dueDocuments();
    for (int round = 0; round <= conflictRounds && !documents.due.empty(); ++round) {
        documents.conflicts.clear();
        std::size_t next = 0;
        while (next < documents.due.size()) {
            PushRequest request = nextPushRequest(documents, next);
            if (request.writes.empty())
                continue;

            request.result = co_await cloud.batchWrite(request.writes, userId);
            if (mustStop())
                co_return false;
            const bool requestRefused = request.result.status != 200 && !request.result.outcomes.empty() &&
                                        request.result.outcomes.front().kind == WriteOutcome::Kind::Refused;
            if (requestRefused && request.writes.size() > 1) {
                // The whole request was refused: each write alone finds the one the store will not take.
                request.result.outcomes.clear();
                for (const DocumentWrite& write : request.writes) {
                    // (Built by hand: GCC 12 cannot keep an initializer list across co_await.)
                    std::vector<DocumentWrite> single;
                    single.push_back(write);
                    FirebaseSyncService::BatchWriteResult alone =
                        co_await cloud.batchWrite(std::move(single), userId);
                    if (mustStop())
                        co_return false;
                    request.result.outcomes.push_back(alone.outcomes.front());
                }
            }
            settlePushRequest(request, documents);
        }

        // The cloud holds versions these writes did not name: an earlier write of ours that landed
        // late (the local state is still the newest). Learn each version and write over it.
        documents.due.clear();
        for (PendingDocument& document : documents.conflicts) {
            const auto version =
                co_await cloud.readDocumentVersion(document.entityType, document.entityId, userId);
            if (mustStop())
                co_return false;
            using Outcome = FirebaseSyncService::DocumentRead::Outcome;
            if (version.outcome == Outcome::Found && isTombstone(version.record) && !isDelete(document)) {
                // Deleted in the cloud (on another machine, or by a delete of ours that a late
                // write of this change must not undo): the change is set aside, never written over
                // the tombstone, and shown with its reason.
                _backoff.remove(keyOf(document.entityType, document.entityId));
                store.setCloudUpdateTime(document.entityType, document.entityId, version.updateTime);
                store.noteSyncFailure(document.rowIds, QStringLiteral("The record was deleted in the cloud"),
                                      true);
                continue;
            }
            if (version.outcome == Outcome::Failed || round == conflictRounds) {
                delayDocument(keyOf(document.entityType, document.entityId), false);
                store.noteSyncFailure(document.rowIds, QStringLiteral("The cloud copy changed meanwhile"),
                                      false);
                continue;
            }
            document.cloudUpdateTime =
                version.outcome == Outcome::Found ? std::optional<QString>(version.updateTime) : std::nullopt;
            store.setCloudUpdateTime(document.entityType, document.entityId, document.cloudUpdateTime);
            documents.due.push_back(std::move(document));
        }
    }
    co_return true;
}

void SyncService::compactQueue() {
    try {
        DatabaseHelper::instance().compactSyncQueue(Clock::now().addDays(-compactAfterDays), compactSlice);
    } catch (const std::exception& error) {
        logLine(
            QStringLiteral("[SyncService] queue compaction error: %1").arg(QString::fromUtf8(error.what())));
    }
}
