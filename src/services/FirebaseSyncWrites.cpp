// Many writes in one request (documents:batchWrite), each with its precondition and its own outcome,
// and the version read a write's precondition names.
#include "FirebaseSyncService.h"
#include "FirestoreRest.h"

#include "core/Config.h"

#include <stdexcept>

namespace {

// google.rpc.Code values the store reports per write.
enum RpcCode {
    // Only codes that writeOutcome handles by name are listed; any other, such as 3 or 7, falls to
    // its default branch and is Refused.
    rpcOk = 0,
    rpcCancelled = 1,
    rpcUnknown = 2,
    rpcDeadlineExceeded = 4,
    rpcNotFound = 5,
    rpcAlreadyExists = 6,
    rpcResourceExhausted = 8,
    rpcFailedPrecondition = 9,
    rpcAborted = 10,
    rpcInternal = 13,
    rpcUnavailable = 14,
    rpcUnauthenticated = 16,
};

using WriteOutcome = FirebaseSyncService::WriteOutcome;

// What a whole request's failure means for each of its writes, as the official SDKs decide.
WriteOutcome requestOutcome(const CloudReply& reply) {
    WriteOutcome outcome;
    // Without an answer the outcome keeps its default kind, Retry, since the same writes may
    // succeed later.
    if (!reply.answered()) {
        outcome.error = reply.error;
        return outcome;
    }
    outcome.error =
        QStringLiteral("%1 - %2").arg(reply.status).arg(FirestoreRest::bodyForLog(reply.body).left(300));
    const int status = reply.status;
    // A 503 or a 401 that outlasted the token renewal is retried, while a 400 or 403 would fail
    // the same way again and is Refused. A 429 is retried too, and also sets slowDown below.
    if (status == 401 || status == 408 || status == 409 || status == 429 || status >= 500)
        outcome.kind = WriteOutcome::Kind::Retry;
    else
        outcome.kind = WriteOutcome::Kind::Refused;
    outcome.slowDown = status == 429;
    return outcome;
}

// Judges one write from its own status entry; the precondition flag decides whether a mismatch is
// a Conflict or a plain refusal.
WriteOutcome writeOutcome(const Json& status, const Json& result, bool hadPrecondition) {
    WriteOutcome outcome;
    // An object without "code" means success, because zero values may be left out of the JSON: {}
    // gives 0 and Applied. An entry that is no object tells nothing, so it counts as unknown and
    // is retried.
    const int code = status.is_object() ? status.value("code", 0) : rpcUnknown;
    if (code == rpcOk) {
        outcome.kind = WriteOutcome::Kind::Applied;
        // The update time is optional: without it the write is still Applied, but the caller has
        // no version to name in a later precondition.
        if (result.is_object() && result.contains("updateTime") && result["updateTime"].is_string())
            outcome.updateTime = QString::fromStdString(result["updateTime"].get<std::string>());
        return outcome;
    }
    outcome.error = QStringLiteral("%1 - %2").arg(code).arg(
        status.is_object() ? QString::fromStdString(status.value("message", std::string())) : QString());
    switch (code) {
    case rpcNotFound:
    case rpcAlreadyExists:
    case rpcFailedPrecondition:
        // With a precondition these codes mean that the cloud's state differs from what the write
        // named: MustNotExist answered with 6 is a Conflict. Without one there is nothing to
        // compare against, so the write is Refused.
        outcome.kind = hadPrecondition ? WriteOutcome::Kind::Conflict : WriteOutcome::Kind::Refused;
        break;
    case rpcCancelled:
    case rpcUnknown:
    case rpcDeadlineExceeded:
    case rpcResourceExhausted:
    case rpcAborted:
    case rpcInternal:
    case rpcUnavailable:
    case rpcUnauthenticated:
        outcome.kind = WriteOutcome::Kind::Retry;
        // Of the retried codes only 8 asks the caller to slow down.
        outcome.slowDown = code == rpcResourceExhausted;
        break;
    default:
        outcome.kind = WriteOutcome::Kind::Refused;
    }
    return outcome;
}

// The unencoded resource name of a per-user document, as write bodies carry it.
QString userDocumentName(const FirebaseSyncService::DocumentWrite& write, const QString& userId) {
    // The result of segment is dropped on purpose: it is called for its check alone, and the raw
    // text is returned because names in a JSON body are not percent-encoded as they are in a URL
    // path.
    const auto checked = [](const QString& text, const char* what) {
        FirestoreRest::segment(text, what); // throws for a segment no document can have
        return text;
    };
    // This fallback must stay the same as the one in the per-user document paths, or batched
    // writes and single reads would address different documents. An empty user id with collection
    // "notes" and document "a b" ends in "users/default_store/notes/a b".
    const QString user = userId.isEmpty() ? QStringLiteral("default_store") : userId;
    return QStringLiteral("projects/") + checked(Config::instance().projectId(), "project id") +
           QStringLiteral("/databases/(default)/documents/users/") + checked(user, "user id") +
           QLatin1Char('/') + checked(write.collection, "collection") + QLatin1Char('/') +
           checked(write.documentId, "document id");
}

// The body of a batchWrite request.
QByteArray batchBody(const std::vector<FirebaseSyncService::DocumentWrite>& writes, const QString& userId) {
    using DocumentWrite = FirebaseSyncService::DocumentWrite;
    // Checked before any conversion; the throw makes batchWrite mark every write as Refused, so
    // callers must split larger sets themselves.
    if (writes.size() > FirebaseSyncService::maxWritesPerRequest)
        throw std::invalid_argument("more than 500 writes in one request");
    Json list = Json::array();
    for (const DocumentWrite& write : writes) {
        // One bad id or unconvertible record throws out of the loop and stops the whole batch, not
        // just its own entry.
        const std::string name = userDocumentName(write, userId).toStdString();
        // The choice depends on whether a record is present, not on its content: an empty object
        // is still an update, to a document without fields.
        Json entry = write.record
                         ? Json{{"update",
                                 {{"name", name},
                                  {"fields", FirebaseSyncService::convertToFirestoreFields(*write.record)}}}}
                         : Json{{"delete", name}};
        // With Precondition::None neither branch runs, "currentDocument" stays out, and the write
        // applies whatever the cloud holds.
        if (write.precondition == DocumentWrite::Precondition::MustNotExist)
            entry["currentDocument"] = Json{{"exists", false}};
        else if (write.precondition == DocumentWrite::Precondition::UpdateTime)
            entry["currentDocument"] = Json{{"updateTime", write.updateTime.toStdString()}};
        list.push_back(std::move(entry));
    }
    return QByteArray::fromStdString(Json{{"writes", list}}.dump());
}

// Each write's outcome from a batchWrite answer, with a line for each one not applied and one for
// the batch.
std::vector<WriteOutcome> readOutcomes(const QByteArray& body,
                                       const std::vector<FirebaseSyncService::DocumentWrite>& writes) {
    const Json answer = FirestoreRest::parseObject(body);
    // A missing "status" throws here, which batchWrite turns into Retry for every write. The
    // reference points into the parsed answer, which must stay in scope through the loop.
    const Json& statuses = answer.at("status");
    const Json results = answer.value("writeResults", Json::array());
    // Statuses are matched to writes by position alone, so with a different count no status could
    // be assigned to a write.
    if (!statuses.is_array() || statuses.size() != writes.size())
        throw std::runtime_error("the answer does not hold one status per write");
    std::vector<WriteOutcome> outcomes;
    int applied = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        // A missing or short result list costs only the update times; whether a write was applied
        // is read from its status.
        const Json writeResult = results.is_array() && i < results.size() ? results[i] : Json::object();
        WriteOutcome outcome =
            writeOutcome(statuses[i], writeResult,
                         writes[i].precondition != FirebaseSyncService::DocumentWrite::Precondition::None);
        // Conflicts are neither counted nor logged one by one. For three writes with codes 0, 6
        // under a precondition, and 3, one error line is written and the summary says 1 of 3.
        if (outcome.kind == WriteOutcome::Kind::Applied)
            ++applied;
        else if (outcome.kind != WriteOutcome::Kind::Conflict)
            FirestoreRest::logLine(QStringLiteral("[FirebaseSync] Error syncing %1/%2: %3")
                                       .arg(writes[i].collection, writes[i].documentId, outcome.error));
        outcomes.push_back(std::move(outcome));
    }
    FirestoreRest::logLine(QStringLiteral("[FirebaseSync] Synced %1 of %2 writes in one batch.")
                               .arg(applied)
                               .arg(writes.size()));
    return outcomes;
}

} // namespace

QCoro::Task<FirebaseSyncService::BatchWriteResult>
FirebaseSyncService::batchWrite(std::vector<DocumentWrite> writes, QString userId) {
    static const char* operation = "batchWrite";
    BatchWriteResult result;
    // An empty batch sends nothing and returns status 0 with no outcomes, so status 0 alone does
    // not prove that a request failed.
    if (writes.empty())
        co_return result;
    QString why;
    const auto request = FirestoreRest::attempt(
        operation,
        [&] {
            QByteArray body = batchBody(writes, userId);
            return Request{
                "POST", FirestoreRest::documentsRoot() + QStringLiteral(":batchWrite"), {}, std::move(body)};
        },
        &why);
    if (!request) {
        // Refused rather than Retry, because the same writes would fail to build again. The status
        // stays 0, as no request was made.
        result.outcomes.assign(writes.size(), WriteOutcome{.kind = WriteOutcome::Kind::Refused,
                                                           .updateTime = std::nullopt,
                                                           .error = why,
                                                           .slowDown = false});
        co_return result;
    }

    // Sent as it is, not through exchange: a request that got no answer is each write's outcome,
    // told in the batch's own line.
    const CloudReply reply = co_await send(*request);
    result.status = reply.status;
    if (reply.status != 200) {
        // The store judged the request as a whole, so one outcome is copied to each write, which
        // keeps the outcomes aligned with the writes by index.
        const WriteOutcome outcome = requestOutcome(reply);
        FirestoreRest::logLine(QStringLiteral("[FirebaseSync] Error syncing a batch of %1 writes: %2")
                                   .arg(writes.size())
                                   .arg(outcome.error));
        result.outcomes.assign(writes.size(), outcome);
        co_return result;
    }
    // The status is already 200 at this point and stays so even if the body cannot be read;
    // callers have to look at the outcomes, not only the status.
    if (auto outcomes = FirestoreRest::attempt(
            operation, [&] { return readOutcomes(reply.body, writes); }, &why)) {
        result.outcomes = std::move(*outcomes);
    } else {
        // An answer that cannot be read tells nothing of what was applied: every write goes again,
        // and its precondition keeps a repeat from replacing anything newer.
        result.outcomes.assign(writes.size(), WriteOutcome{.kind = WriteOutcome::Kind::Retry,
                                                           .updateTime = std::nullopt,
                                                           .error = why,
                                                           .slowDown = false});
    }
    co_return result;
}

QCoro::Task<FirebaseSyncService::DocumentVersion>
FirebaseSyncService::readDocumentVersion(QString collection, QString documentId, QString userId) {
    static const char* operation = "getDocument";
    DocumentVersion version;
    const auto reply = co_await exchange(operation, [&] {
        return Request{"GET", FirestoreRest::userDocumentPath(collection, documentId, userId), {}, {}};
    });
    if (!reply)
        co_return version;
    // A missing document is a normal result and logs nothing; its update time stays empty.
    if (reply->status == 404) {
        version.outcome = DocumentRead::Outcome::Missing;
        co_return version;
    }
    if (reply->status != 200) {
        FirestoreRest::logException(operation, QString::number(reply->status));
        co_return version;
    }
    const bool read =
        FirestoreRest::attempt(operation, [&] {
            const Json document = FirestoreRest::parseObject(reply->body);
            // The update time is required, unlike "fields": without it the version could not be
            // named in a precondition, so the throw leaves the read Failed.
            version.updateTime = QString::fromStdString(document.at("updateTime").get<std::string>());
            const auto fields = document.find("fields");
            version.record = fields == document.end() ? Json::object() : convertFromFirestoreFields(*fields);
            return true;
        }).value_or(false);
    // Found is set only after everything was read. A conversion that throws midway may leave the
    // update time filled in, so callers must check the outcome before using the other members.
    if (read)
        version.outcome = DocumentRead::Outcome::Found;
    co_return version;
}
