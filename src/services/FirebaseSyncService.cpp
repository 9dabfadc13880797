// Single documents, and the one way every call of the client sends its request.
#include "FirebaseSyncService.h"
#include "FirestoreRest.h"

#include "IdTokenSource.h"
#include "core/Config.h"

#include <QNetworkRequest>
#include <QUrl>

namespace {

// The store holds the write.
bool written(const std::optional<CloudReply>& reply) {
    // The pointer-like check on the optional comes first, so an exchange that gave no reply counts
    // as not written instead of being dereferenced.
    return reply && (reply->status == 200 || reply->status == 201);
}

// A found document's record; none for one missing, unread or without fields.
std::optional<Json> presentRecord(const FirebaseSyncService::DocumentRead& read) {
    // An empty object counts as none here although its outcome is Found, so getDocument and
    // getRootDocument cannot report a document without fields.
    if (read.outcome != FirebaseSyncService::DocumentRead::Outcome::Found || read.record.empty())
        return std::nullopt;
    return read.record;
}

} // namespace

FirebaseSyncService& FirebaseSyncService::instance() {
    // Built on the first call and kept until the program ends; the language makes this first
    // construction happen once even when threads race for it.
    static FirebaseSyncService service;
    return service;
}

// The request is taken by value, so it lives in the coroutine's frame and is still there for the
// second attempt after both waits.
QCoro::Task<CloudReply> FirebaseSyncService::send(Request request) {
    const Config& config = Config::instance();
    // Without an endpoint nothing goes out. The reply has status 0 and an error text, so
    // batchWrite, which calls this directly, still gets a reply to read.
    if (config.firestoreEndpoint().isEmpty())
        co_return CloudReply{
            .status = 0, .body = {}, .error = QStringLiteral("no usable document store endpoint")};

    // Called once per attempt, because the Authorization header depends on the token and the token
    // changes after a renewal.
    const auto makeRequest = [&](const QString& token) {
        QString query = QStringLiteral("key=") + FirestoreRest::percentEncoded(config.webApiKey());
        // The key is always the first parameter, so the request's own query needs a joining "&"
        // but no leading one: "updateMask.fieldPaths=a" ends up as
        // "key=...&updateMask.fieldPaths=a".
        if (!request.query.isEmpty())
            query += QLatin1Char('&') + request.query;
        // Path and query must arrive already percent-encoded: toLatin1 cannot represent characters
        // beyond Latin-1, and the address is parsed as encoded, so an escaped character inside an
        // id stays escaped.
        const QByteArray address = config.firestoreEndpoint().toEncoded() + "/v1/" + request.path.toLatin1() +
                                   '?' + query.toLatin1();
        QNetworkRequest network(QUrl::fromEncoded(address, QUrl::StrictMode));
        if (!token.isEmpty())
            network.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        if (!request.body.isEmpty())
            network.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        return network;
    };

    QString token = _tokenSource ? _tokenSource->currentIdToken() : QString();
    CloudReply reply = co_await CloudHttp::send(request.verb, makeRequest(token), request.body);
    // Only a request that carried a token is worth renewing for. The source receives the refused
    // token, so it can tell which one the store rejected.
    if (reply.status == 401 && !token.isEmpty() && _tokenSource) {
        // The ID token expired (it lives an hour): renew it once and repeat the request.
        const bool renewed = co_await _tokenSource->renewIdToken(token);
        // The source is checked again because setTokenSource may have replaced or cleared it while
        // the renewal was awaited.
        if (renewed && _tokenSource) {
            token = _tokenSource->currentIdToken();
            // The second reply is returned whatever its status, so a second 401 reaches the caller
            // and there is no loop.
            reply = co_await CloudHttp::send(request.verb, makeRequest(token), request.body);
        }
    }
    co_return reply;
}

QCoro::Task<std::optional<CloudReply>>
FirebaseSyncService::exchange(const char* operation, std::function<Request()> build, QString* why) {
    // The builder runs before the first wait, and its exceptions become an empty result. The
    // operation text is used again after the wait, so it must outlive the call, as string literals
    // do.
    const std::optional<Request> request = FirestoreRest::attempt(operation, build, why);
    if (!request)
        co_return std::nullopt;
    CloudReply reply = co_await send(*request);
    // Only a missing answer ends here; a 404 or 500 is passed on, since its meaning differs per
    // operation.
    if (!reply.answered()) {
        FirestoreRest::logException(operation, reply.error);
        if (why)
            *why = reply.error;
        co_return std::nullopt;
    }
    co_return reply;
}

QCoro::Task<FirebaseSyncService::DocumentRead> FirebaseSyncService::read(const char* operation,
                                                                         std::function<QString()> path) {
    const auto reply = co_await exchange(operation, [&] { return Request{"GET", path(), {}, {}}; });
    // Tested before the general status check, which would otherwise turn a missing document into a
    // failed read.
    if (reply && reply->status == 404)
        co_return DocumentRead{.outcome = DocumentRead::Outcome::Missing, .record = {}};
    if (!reply || reply->status != 200)
        co_return DocumentRead{};
    // Parsing and conversion can both throw; attempt turns either into an empty optional, which
    // becomes Failed below. An answer without "fields" is no error and gives an empty record with
    // Found.
    auto record = FirestoreRest::attempt(operation, [&] {
        const Json answer = FirestoreRest::parseObject(reply->body);
        const auto fields = answer.find("fields");
        return fields != answer.end() ? convertFromFirestoreFields(*fields) : Json::object();
    });
    if (!record)
        co_return DocumentRead{};
    co_return DocumentRead{.outcome = DocumentRead::Outcome::Found, .record = std::move(*record)};
}

QCoro::Task<FirebaseSyncService::DocumentRead>
FirebaseSyncService::readDocument(QString collection, QString documentId, QString userId) {
    // Awaiting here keeps this frame alive, so the parameters captured by reference stay valid
    // while the path is built.
    co_return co_await read("getDocument",
                            [&] { return FirestoreRest::userDocumentPath(collection, documentId, userId); });
}

QCoro::Task<std::optional<Json>> FirebaseSyncService::getDocument(QString collection, QString documentId,
                                                                  QString userId) {
    // A document without fields counts as none here; readDocument tells the two apart.
    const DocumentRead result = co_await read(
        "getDocument", [&] { return FirestoreRest::userDocumentPath(collection, documentId, userId); });
    co_return presentRecord(result);
}

QCoro::Task<std::optional<Json>> FirebaseSyncService::getRootDocument(QString documentId) {
    const DocumentRead result = co_await read("getRootDocument", [&] {
        return FirestoreRest::rootPath(
            {{QStringLiteral("platform_config"), "collection"}, {documentId, "document id"}});
    });
    co_return presentRecord(result);
}

QCoro::Task<bool> FirebaseSyncService::pushDocument(QString collection, Json record, QString documentId,
                                                    QString userId) {
    // The path and the record are both converted inside the builder, so a bad id or an
    // unconvertible record gives false with nothing sent. No field mask is set, which is why the
    // whole document is replaced.
    const auto reply = co_await exchange("sync", [&] {
        return Request{"PATCH",
                       FirestoreRest::userDocumentPath(collection, documentId, userId),
                       {},
                       FirestoreRest::fieldsBody(record)};
    });
    if (!reply)
        co_return false;
    if (written(reply)) {
        FirestoreRest::logLine(
            QStringLiteral("[FirebaseSync] Synced %1/%2 successfully.").arg(collection, documentId));
        co_return true;
    }
    FirestoreRest::logLine(
        QStringLiteral("[FirebaseSync] Error syncing %1: %2 - %3")
            .arg(collection, QString::number(reply->status), FirestoreRest::bodyForLog(reply->body)));
    co_return false;
}

QCoro::Task<bool> FirebaseSyncService::deleteDocument(QString collection, QString documentId,
                                                      QString userId) {
    const auto reply = co_await exchange("deleteDocument", [&] {
        return Request{"DELETE", FirestoreRest::userDocumentPath(collection, documentId, userId), {}, {}};
    });
    if (!reply)
        co_return false;
    // Any other status, 404 included, is logged and gives false.
    if (reply->status == 200 || reply->status == 204) {
        FirestoreRest::logLine(QStringLiteral("[FirebaseSync] Deleted %1/%2 successfully in Firestore.")
                                   .arg(collection, documentId));
        co_return true;
    }
    FirestoreRest::logLine(
        QStringLiteral("[FirebaseSync] Error deleting %1: %2 - %3")
            .arg(collection, QString::number(reply->status), FirestoreRest::bodyForLog(reply->body)));
    co_return false;
}

QCoro::Task<bool> FirebaseSyncService::setRootDocument(Json record, QString documentId) {
    // Sent without a field mask, so fields absent from the record are lost; updateRootDocument is
    // the one that keeps them.
    const auto reply = co_await exchange("setRootDocument", [&] {
        return Request{
            "PATCH", FirestoreRest::supportChatPath(documentId), {}, FirestoreRest::fieldsBody(record)};
    });
    co_return written(reply);
}

QCoro::Task<bool> FirebaseSyncService::addNestedDocument(Json record, QString parentId) {
    // The path ends at the collection and names no document, so calling this twice with the same
    // record adds two documents.
    const auto reply = co_await exchange("addNestedDocument", [&] {
        return Request{"POST", FirestoreRest::messagesPath(parentId), {}, FirestoreRest::fieldsBody(record)};
    });
    co_return written(reply);
}

QCoro::Task<bool> FirebaseSyncService::updateRootDocument(Json record, QString documentId) {
    static const char* operation = "setRootDocument";
    // Built ahead of exchange so that the finished mask can be inspected before anything is sent.
    const auto request = FirestoreRest::attempt(operation, [&] {
        Request patch{
            "PATCH", FirestoreRest::supportChatPath(documentId), {}, FirestoreRest::fieldsBody(record)};
        // One mask entry per top-level key: a record with the keys a and b gives
        // "updateMask.fieldPaths=a&updateMask.fieldPaths=b".
        for (auto it = record.begin(); it != record.end(); ++it) {
            if (!patch.query.isEmpty())
                patch.query += QLatin1Char('&');
            patch.query +=
                QStringLiteral("updateMask.fieldPaths=") +
                FirestoreRest::percentEncoded(FirestoreRest::fieldPath(QString::fromStdString(it.key())));
        }
        return patch;
    });
    if (!request)
        co_return false;
    // This stop matters: a PATCH without a mask replaces the whole document, so an empty record
    // would wipe the fields this method promises to keep.
    if (request->query.isEmpty())
        co_return true; // nothing to write
    const auto reply = co_await exchange(operation, [&] { return *request; });
    co_return written(reply);
}
