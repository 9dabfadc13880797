#include "FirebaseSyncService.h"

#include "IdTokenSource.h"
#include "core/Config.h"

#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <QtDebug>
#include <stdexcept>
#include <type_traits>

namespace {

void logLine(const QString& line) {
    qDebug("%s", qUtf8Printable(line));
}

// The one form of the line for an operation's step that failed.
void logException(const char* operation, const QString& why) {
    logLine(QStringLiteral("[FirebaseSync] Exception during %1: %2").arg(QLatin1String(operation), why));
}

// Runs one step of an operation (building its request, reading its answer). A step that throws is
// logged once and gives none; `why`, when given, receives the reason.
template <typename Step>
auto attempt(const char* operation, Step&& step, QString* why = nullptr)
    -> std::optional<std::invoke_result_t<Step&>> {
    try {
        return step();
    } catch (const std::exception& error) {
        const QString reason = QString::fromUtf8(error.what());
        logException(operation, reason);
        if (why)
            *why = reason;
    }
    return std::nullopt;
}

// An answer's body on one log line, with any key or token hidden.
QString bodyForLog(const QByteArray& body) {
    return CloudHttp::redacted(QString::fromUtf8(body).simplified());
}

QString percentEncoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// One path segment: percent-encoded, so "?", "#", "%", "+" and spaces stay inside it. Segments that
// no Firestore document can have would address something else (or nothing) and are refused.
QString segment(const QString& text, const char* what) {
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String("..") ||
        text.contains(QLatin1Char('/')))
        throw std::invalid_argument(QStringLiteral("%1 \"%2\" cannot name a document path segment")
                                        .arg(QLatin1String(what), text)
                                        .toStdString());
    return percentEncoded(text);
}

QString documentsRoot() {
    return QStringLiteral("projects/") + segment(Config::instance().projectId(), "project id") +
           QStringLiteral("/databases/(default)/documents");
}

QString userCollectionPath(const QString& collection, const QString& userId) {
    const QString user = userId.isEmpty() ? QStringLiteral("default_store") : userId;
    return documentsRoot() + QStringLiteral("/users/") + segment(user, "user id") + QLatin1Char('/') +
           segment(collection, "collection");
}

QString userDocumentPath(const QString& collection, const QString& documentId, const QString& userId) {
    return userCollectionPath(collection, userId) + QLatin1Char('/') + segment(documentId, "document id");
}

QString rootPath(std::initializer_list<std::pair<QString, const char*>> parts) {
    QString path = documentsRoot();
    for (const auto& [text, what] : parts)
        path += QLatin1Char('/') + segment(text, what);
    return path;
}

Json parseObject(const QByteArray& body) {
    Json answer = Json::parse(body.constData(), body.constData() + body.size());
    if (!answer.is_object())
        throw std::runtime_error("the answer is not a JSON object");
    return answer;
}

// "support_chats"/{documentId}.
QString supportChatPath(const QString& documentId) {
    return rootPath({{QStringLiteral("support_chats"), "collection"}, {documentId, "document id"}});
}

// A field name as a Firestore field path: plain names as they are, any other name in backquotes with
// backquotes and backslashes escaped.
QString fieldPath(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString escaped = name;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('`'), QStringLiteral("\\`"));
    return QLatin1Char('`') + escaped + QLatin1Char('`');
}

QString messagesPath(const QString& parentId) {
    return rootPath({{QStringLiteral("support_chats"), "collection"},
                     {parentId, "document id"},
                     {QStringLiteral("messages"), "collection"}});
}

// A record as the body of a document write.
QByteArray fieldsBody(const Json& record) {
    return QByteArray::fromStdString(
        Json{{"fields", FirebaseSyncService::convertToFirestoreFields(record)}}.dump());
}

// The store holds the write.
bool written(const std::optional<CloudReply>& reply) {
    return reply && (reply->status == 200 || reply->status == 201);
}

// A found document's record; none for one missing, unread or without fields.
std::optional<Json> presentRecord(const FirebaseSyncService::DocumentRead& read) {
    if (read.outcome != FirebaseSyncService::DocumentRead::Outcome::Found || read.record.empty())
        return std::nullopt;
    return read.record;
}

// ---- Conversion of records to typed values ----

Json elementValue(const Json& element);

Json recordValue(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return Json{{"nullValue", nullptr}};
    case Json::value_t::boolean:
        return Json{{"booleanValue", value.get<bool>()}};
    case Json::value_t::number_integer:
        return Json{{"integerValue", std::to_string(value.get<std::int64_t>())}};
    case Json::value_t::number_unsigned:
        return Json{{"integerValue", std::to_string(value.get<std::uint64_t>())}};
    case Json::value_t::number_float:
        return Json{{"doubleValue", value.get<double>()}};
    case Json::value_t::string:
        return Json{{"stringValue", value.get<std::string>()}};
    case Json::value_t::object:
        return Json{{"mapValue", Json{{"fields", FirebaseSyncService::convertToFirestoreFields(value)}}}};
    case Json::value_t::array: {
        Json values = Json::array();
        for (const Json& element : value)
            values.push_back(elementValue(element));
        return Json{{"arrayValue", Json{{"values", values}}}};
    }
    default:
        return Json{{"stringValue", value.dump()}};
    }
}

// Elements of a list take the same typed values as fields (integers stay integers, booleans and
// nulls keep their kinds), except that Firestore allows no list directly inside a list.
Json elementValue(const Json& element) {
    if (element.is_array())
        throw std::invalid_argument("a list cannot hold another list directly");
    return recordValue(element);
}

// ---- Conversion of typed values to record values; none: the field is left out ----

// A value that cannot be converted exactly.
struct UnreadableValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::optional<Json> plainValue(const Json& typed) {
    if (!typed.is_object())
        return std::nullopt;
    const auto refuse = [&](const char* why) -> std::optional<Json> {
        throw UnreadableValue(std::string(why) + ": " + typed.dump().substr(0, 80));
    };
    if (auto it = typed.find("stringValue"); it != typed.end())
        return it->is_string() ? std::optional<Json>(*it) : refuse("stringValue is not text");
    if (auto it = typed.find("integerValue"); it != typed.end()) {
        if (it->is_number_integer())
            return *it;
        if (it->is_string()) {
            // The whole text must be a decimal int64: "12abc" is not 12, nor 0.
            bool ok = false;
            const qlonglong number = QString::fromStdString(it->get<std::string>()).toLongLong(&ok, 10);
            if (ok)
                return Json(static_cast<std::int64_t>(number));
        }
        return refuse("integerValue is not a whole number");
    }
    if (auto it = typed.find("doubleValue"); it != typed.end())
        return it->is_number() ? std::optional<Json>(Json(it->get<double>()))
                               : refuse("doubleValue is not a finite number");
    if (auto it = typed.find("booleanValue"); it != typed.end())
        return it->is_boolean() ? std::optional<Json>(*it) : refuse("booleanValue is not true or false");
    if (typed.contains("nullValue"))
        return Json(nullptr);
    if (auto it = typed.find("timestampValue"); it != typed.end())
        return it->is_string() ? std::optional<Json>(*it) : refuse("timestampValue is not text");
    if (auto it = typed.find("mapValue"); it != typed.end()) {
        if (!it->is_object())
            return refuse("mapValue is not an object");
        // Firestore leaves "fields" out of an empty map: it is still a map.
        if (!it->contains("fields"))
            return Json::object();
        return FirebaseSyncService::convertFromFirestoreFields(it->at("fields"));
    }
    if (auto it = typed.find("arrayValue"); it != typed.end()) {
        if (!it->is_object())
            return refuse("arrayValue is not an object");
        // Firestore leaves "values" out of an empty list.
        Json list = Json::array();
        if (auto values = it->find("values"); values != it->end()) {
            if (!values->is_array())
                return refuse("arrayValue.values is not a list");
            for (const Json& element : *values) {
                auto value = plainValue(element);
                if (!value)
                    return refuse("a list element has no value the program reads");
                list.push_back(std::move(*value));
            }
        }
        return list;
    }
    return refuse("a value of a kind the program does not read");
}

// The id of a listed document: the last segment of its "name". A document without one cannot be
// placed anywhere and is refused.
std::string listedId(const Json& document) {
    const auto name = document.find("name");
    if (name == document.end() || !name->is_string())
        throw UnreadableValue("a listed document has no name");
    const std::string text = name->get<std::string>();
    const auto slash = text.rfind('/');
    std::string id = slash == std::string::npos ? text : text.substr(slash + 1);
    if (id.empty())
        throw UnreadableValue("a listed document has an empty id");
    return id;
}

// A listed document as a record with its id.
Json listedRecord(const Json& document) {
    if (!document.is_object())
        throw std::runtime_error("a listed document is not a JSON object");
    Json record = Json::object();
    if (auto fields = document.find("fields"); fields != document.end())
        record = FirebaseSyncService::convertFromFirestoreFields(*fields);
    record["id"] = listedId(document);
    return record;
}

} // namespace

FirebaseSyncService& FirebaseSyncService::instance() {
    static FirebaseSyncService service;
    return service;
}

Json FirebaseSyncService::convertToFirestoreFields(const Json& record) {
    if (!record.is_object())
        throw std::invalid_argument("a record must be a JSON object");
    Json fields = Json::object();
    for (auto it = record.begin(); it != record.end(); ++it)
        fields[it.key()] = recordValue(it.value());
    return fields;
}

Json FirebaseSyncService::convertFromFirestoreFields(const Json& fields) {
    if (!fields.is_object())
        throw std::invalid_argument("\"fields\" must be a JSON object");
    Json record = Json::object();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (auto value = plainValue(it.value()))
            record[it.key()] = std::move(*value);
    }
    return record;
}

QCoro::Task<CloudReply> FirebaseSyncService::send(Request request) {
    const Config& config = Config::instance();
    if (config.firestoreEndpoint().isEmpty())
        co_return CloudReply{
            .status = 0, .body = {}, .error = QStringLiteral("no usable document store endpoint")};

    const auto makeRequest = [&](const QString& token) {
        QString query = QStringLiteral("key=") + percentEncoded(config.webApiKey());
        if (!request.query.isEmpty())
            query += QLatin1Char('&') + request.query;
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
    if (reply.status == 401 && !token.isEmpty() && _tokenSource) {
        // The ID token expired (it lives an hour): renew it once and repeat the request.
        const bool renewed = co_await _tokenSource->renewIdToken(token);
        if (renewed && _tokenSource) {
            token = _tokenSource->currentIdToken();
            reply = co_await CloudHttp::send(request.verb, makeRequest(token), request.body);
        }
    }
    co_return reply;
}

QCoro::Task<std::optional<CloudReply>> FirebaseSyncService::exchange(const char* operation,
                                                                     std::function<Request()> build) {
    const std::optional<Request> request = attempt(operation, build);
    if (!request)
        co_return std::nullopt;
    CloudReply reply = co_await send(*request);
    if (!reply.answered()) {
        logException(operation, reply.error);
        co_return std::nullopt;
    }
    co_return reply;
}

QCoro::Task<FirebaseSyncService::DocumentRead> FirebaseSyncService::read(const char* operation,
                                                                         std::function<QString()> path) {
    const auto reply = co_await exchange(operation, [&] { return Request{"GET", path(), {}, {}}; });
    if (reply && reply->status == 404)
        co_return DocumentRead{.outcome = DocumentRead::Outcome::Missing, .record = {}};
    if (!reply || reply->status != 200)
        co_return DocumentRead{};
    auto record = attempt(operation, [&] {
        const Json answer = parseObject(reply->body);
        const auto fields = answer.find("fields");
        return fields != answer.end() ? convertFromFirestoreFields(*fields) : Json::object();
    });
    if (!record)
        co_return DocumentRead{};
    co_return DocumentRead{.outcome = DocumentRead::Outcome::Found, .record = std::move(*record)};
}

QCoro::Task<FirebaseSyncService::DocumentRead>
FirebaseSyncService::readDocument(QString collection, QString documentId, QString userId) {
    co_return co_await read("getDocument", [&] { return userDocumentPath(collection, documentId, userId); });
}

QCoro::Task<std::optional<Json>> FirebaseSyncService::getDocument(QString collection, QString documentId,
                                                                  QString userId) {
    // A document without fields counts as none here; readDocument tells the two apart.
    const DocumentRead result =
        co_await read("getDocument", [&] { return userDocumentPath(collection, documentId, userId); });
    co_return presentRecord(result);
}

QCoro::Task<std::optional<Json>> FirebaseSyncService::getRootDocument(QString documentId) {
    const DocumentRead result = co_await read("getRootDocument", [&] {
        return rootPath({{QStringLiteral("platform_config"), "collection"}, {documentId, "document id"}});
    });
    co_return presentRecord(result);
}

QCoro::Task<bool> FirebaseSyncService::pushDocument(QString collection, Json record, QString documentId,
                                                    QString userId) {
    const auto reply = co_await exchange("sync", [&] {
        return Request{"PATCH", userDocumentPath(collection, documentId, userId), {}, fieldsBody(record)};
    });
    if (!reply)
        co_return false;
    if (written(reply)) {
        logLine(QStringLiteral("[FirebaseSync] Synced %1/%2 successfully.").arg(collection, documentId));
        co_return true;
    }
    logLine(QStringLiteral("[FirebaseSync] Error syncing %1: %2 - %3")
                .arg(collection, QString::number(reply->status), bodyForLog(reply->body)));
    co_return false;
}

QCoro::Task<bool> FirebaseSyncService::deleteDocument(QString collection, QString documentId,
                                                      QString userId) {
    const auto reply = co_await exchange("deleteDocument", [&] {
        return Request{"DELETE", userDocumentPath(collection, documentId, userId), {}, {}};
    });
    if (!reply)
        co_return false;
    if (reply->status == 200 || reply->status == 204) {
        logLine(QStringLiteral("[FirebaseSync] Deleted %1/%2 successfully in Firestore.")
                    .arg(collection, documentId));
        co_return true;
    }
    logLine(QStringLiteral("[FirebaseSync] Error deleting %1: %2 - %3")
                .arg(collection, QString::number(reply->status), bodyForLog(reply->body)));
    co_return false;
}

QCoro::Task<bool> FirebaseSyncService::setRootDocument(Json record, QString documentId) {
    const auto reply = co_await exchange("setRootDocument", [&] {
        return Request{"PATCH", supportChatPath(documentId), {}, fieldsBody(record)};
    });
    co_return written(reply);
}

QCoro::Task<bool> FirebaseSyncService::addNestedDocument(Json record, QString parentId) {
    const auto reply = co_await exchange("addNestedDocument", [&] {
        return Request{"POST", messagesPath(parentId), {}, fieldsBody(record)};
    });
    co_return written(reply);
}

QCoro::Task<bool> FirebaseSyncService::updateRootDocument(Json record, QString documentId) {
    static const char* operation = "setRootDocument";
    const auto request = attempt(operation, [&] {
        Request patch{"PATCH", supportChatPath(documentId), {}, fieldsBody(record)};
        for (auto it = record.begin(); it != record.end(); ++it) {
            if (!patch.query.isEmpty())
                patch.query += QLatin1Char('&');
            patch.query += QStringLiteral("updateMask.fieldPaths=") +
                           percentEncoded(fieldPath(QString::fromStdString(it.key())));
        }
        return patch;
    });
    if (!request)
        co_return false;
    if (request->query.isEmpty())
        co_return true; // nothing to write
    const auto reply = co_await exchange(operation, [&] { return *request; });
    co_return written(reply);
}

namespace {

// Reads one page of a listing into `records` (a document that cannot be converted goes to `rejected`
// and the log instead) and gives the next page's token, empty after the last page.
QString readPage(const QByteArray& body, const QString& pageToken, std::vector<Json>& records,
                 std::vector<FirebaseSyncService::RejectedDocument>* rejected) {
    const Json answer = parseObject(body);
    if (auto documents = answer.find("documents"); documents != answer.end()) {
        if (!documents->is_array())
            throw std::runtime_error("\"documents\" is not a list");
        for (const Json& document : *documents) {
            try {
                records.push_back(listedRecord(document));
            } catch (const UnreadableValue& problem) {
                // One document that cannot be read does not hide the others.
                QString id;
                try {
                    id = QString::fromStdString(listedId(document));
                } catch (const UnreadableValue&) {
                }
                if (rejected)
                    rejected->push_back({id, QString::fromUtf8(problem.what())});
                logLine(QStringLiteral("[FirebaseSync] Skipped listed document \"%1\": %2")
                            .arg(id, QString::fromUtf8(problem.what())));
            }
        }
    }
    QString nextToken;
    if (auto next = answer.find("nextPageToken"); next != answer.end())
        nextToken = QString::fromStdString(next->get<std::string>());
    if (!nextToken.isEmpty() && nextToken == pageToken)
        throw std::runtime_error("the store repeated its page token");
    return nextToken;
}

// A query for the messages whose `field` is at least `from`, oldest first.
QByteArray messagesFromQuery(const QString& field, const Json& from) {
    const Json fieldReference{{"fieldPath", fieldPath(field).toStdString()}};
    const Json query{
        {"structuredQuery",
         {{"from", Json::array({Json{{"collectionId", "messages"}}})},
          {"where",
           {{"fieldFilter",
             {{"field", fieldReference},
              {"op", "GREATER_THAN_OR_EQUAL"},
              {"value", FirebaseSyncService::convertToFirestoreFields(Json{{"v", from}}).at("v")}}}}},
          {"orderBy", Json::array({Json{{"field", fieldReference}, {"direction", "ASCENDING"}}})}}}};
    return QByteArray::fromStdString(query.dump());
}

// The documents a query found.
std::vector<Json> queryRecords(const QByteArray& body) {
    // The answer is a list of results; one without "document" only reports the read time.
    const Json answer = Json::parse(body.constData(), body.constData() + body.size());
    if (!answer.is_array())
        throw std::runtime_error("the query answer is not a list");
    std::vector<Json> records;
    for (const Json& result : answer) {
        if (!result.is_object())
            throw std::runtime_error("a query result is not a JSON object");
        if (auto document = result.find("document"); document != result.end())
            records.push_back(listedRecord(*document));
    }
    return records;
}

} // namespace

QCoro::Task<std::optional<std::vector<Json>>>
FirebaseSyncService::list(const char* operation, std::function<QString()> path,
                          std::vector<RejectedDocument>* rejected) {
    std::vector<Json> records;
    QString pageToken;
    for (;;) {
        QString query = QStringLiteral("pageSize=%1").arg(listPageSize);
        if (!pageToken.isEmpty())
            query += QStringLiteral("&pageToken=") + percentEncoded(pageToken);
        const auto reply = co_await exchange(operation, [&] { return Request{"GET", path(), query, {}}; });
        if (!reply || reply->status != 200)
            co_return std::nullopt;
        const auto nextToken =
            attempt(operation, [&] { return readPage(reply->body, pageToken, records, rejected); });
        if (!nextToken)
            co_return std::nullopt;
        if (nextToken->isEmpty())
            break;
        pageToken = *nextToken;
    }
    co_return records;
}

QCoro::Task<std::optional<std::vector<Json>>> FirebaseSyncService::listCollectionDocuments(QString collection,
                                                                                           QString userId) {
    co_return co_await list("getCollectionDocuments", [&] { return userCollectionPath(collection, userId); });
}

QCoro::Task<std::optional<FirebaseSyncService::ListedDocuments>>
FirebaseSyncService::listUserCollection(QString collection, QString userId) {
    ListedDocuments listed;
    auto records = co_await list(
        "getCollectionDocuments", [&] { return userCollectionPath(collection, userId); }, &listed.rejected);
    if (!records)
        co_return std::nullopt;
    listed.records = std::move(*records);
    co_return listed;
}

QCoro::Task<std::optional<std::vector<Json>>>
FirebaseSyncService::listRootCollectionDocuments(QString collection) {
    co_return co_await list("getRootCollectionDocuments", [&] {
        return rootPath({{collection, "collection"}});
    });
}

QCoro::Task<std::optional<std::vector<Json>>>
FirebaseSyncService::listNestedCollectionDocuments(QString parentId) {
    co_return co_await list("getNestedCollectionDocuments", [&] { return messagesPath(parentId); });
}

QCoro::Task<std::optional<std::vector<Json>>>
FirebaseSyncService::queryNestedDocumentsFrom(QString parentId, QString field, Json from) {
    static const char* operation = "queryNestedDocumentsFrom";
    const auto reply = co_await exchange(operation, [&] {
        // The query runs on the parent document and names the sub-collection.
        return Request{"POST",
                       supportChatPath(parentId) + QStringLiteral(":runQuery"),
                       {},
                       messagesFromQuery(field, from)};
    });
    if (!reply || reply->status != 200)
        co_return std::nullopt;
    co_return attempt(operation, [&] { return queryRecords(reply->body); });
}

// ---- Many writes in one request ----

namespace {

// google.rpc.Code values the store reports per write.
enum RpcCode {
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
    if (!reply.answered()) {
        outcome.error = reply.error;
        return outcome;
    }
    outcome.error = QStringLiteral("%1 - %2").arg(reply.status).arg(bodyForLog(reply.body).left(300));
    const int status = reply.status;
    if (status == 401 || status == 408 || status == 409 || status == 429 || status >= 500)
        outcome.kind = WriteOutcome::Kind::Retry;
    else
        outcome.kind = WriteOutcome::Kind::Refused;
    outcome.slowDown = status == 429;
    return outcome;
}

WriteOutcome writeOutcome(const Json& status, const Json& result, bool hadPrecondition) {
    WriteOutcome outcome;
    const int code = status.is_object() ? status.value("code", 0) : rpcUnknown;
    if (code == rpcOk) {
        outcome.kind = WriteOutcome::Kind::Applied;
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
        outcome.slowDown = code == rpcResourceExhausted;
        break;
    default:
        outcome.kind = WriteOutcome::Kind::Refused;
    }
    return outcome;
}

// The unencoded resource name of a per-user document, as write bodies carry it.
QString userDocumentName(const FirebaseSyncService::DocumentWrite& write, const QString& userId) {
    const auto checked = [](const QString& text, const char* what) {
        segment(text, what); // throws for a segment no document can have
        return text;
    };
    const QString user = userId.isEmpty() ? QStringLiteral("default_store") : userId;
    return QStringLiteral("projects/") + checked(Config::instance().projectId(), "project id") +
           QStringLiteral("/databases/(default)/documents/users/") + checked(user, "user id") +
           QLatin1Char('/') + checked(write.collection, "collection") + QLatin1Char('/') +
           checked(write.documentId, "document id");
}

// The body of a batchWrite request.
QByteArray batchBody(const std::vector<FirebaseSyncService::DocumentWrite>& writes, const QString& userId) {
    using DocumentWrite = FirebaseSyncService::DocumentWrite;
    if (writes.size() > FirebaseSyncService::maxWritesPerRequest)
        throw std::invalid_argument("more than 500 writes in one request");
    Json list = Json::array();
    for (const DocumentWrite& write : writes) {
        const std::string name = userDocumentName(write, userId).toStdString();
        Json entry = write.record
                         ? Json{{"update",
                                 {{"name", name},
                                  {"fields", FirebaseSyncService::convertToFirestoreFields(*write.record)}}}}
                         : Json{{"delete", name}};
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
    const Json answer = parseObject(body);
    const Json& statuses = answer.at("status");
    const Json results = answer.value("writeResults", Json::array());
    if (!statuses.is_array() || statuses.size() != writes.size())
        throw std::runtime_error("the answer does not hold one status per write");
    std::vector<WriteOutcome> outcomes;
    int applied = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const Json writeResult = results.is_array() && i < results.size() ? results[i] : Json::object();
        WriteOutcome outcome =
            writeOutcome(statuses[i], writeResult,
                         writes[i].precondition != FirebaseSyncService::DocumentWrite::Precondition::None);
        if (outcome.kind == WriteOutcome::Kind::Applied)
            ++applied;
        else if (outcome.kind != WriteOutcome::Kind::Conflict)
            logLine(QStringLiteral("[FirebaseSync] Error syncing %1/%2: %3")
                        .arg(writes[i].collection, writes[i].documentId, outcome.error));
        outcomes.push_back(std::move(outcome));
    }
    logLine(QStringLiteral("[FirebaseSync] Synced %1 of %2 writes in one batch.")
                .arg(applied)
                .arg(writes.size()));
    return outcomes;
}

} // namespace

QCoro::Task<FirebaseSyncService::BatchWriteResult>
FirebaseSyncService::batchWrite(std::vector<DocumentWrite> writes, QString userId) {
    static const char* operation = "batchWrite";
    BatchWriteResult result;
    if (writes.empty())
        co_return result;
    QString why;
    const auto request = attempt(
        operation,
        [&] {
            QByteArray body = batchBody(writes, userId);
            return Request{"POST", documentsRoot() + QStringLiteral(":batchWrite"), {}, std::move(body)};
        },
        &why);
    if (!request) {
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
        const WriteOutcome outcome = requestOutcome(reply);
        logLine(QStringLiteral("[FirebaseSync] Error syncing a batch of %1 writes: %2")
                    .arg(writes.size())
                    .arg(outcome.error));
        result.outcomes.assign(writes.size(), outcome);
        co_return result;
    }
    if (auto outcomes = attempt(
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
        return Request{"GET", userDocumentPath(collection, documentId, userId), {}, {}};
    });
    if (!reply)
        co_return version;
    if (reply->status == 404) {
        version.outcome = DocumentRead::Outcome::Missing;
        co_return version;
    }
    if (reply->status != 200) {
        logException(operation, QString::number(reply->status));
        co_return version;
    }
    const auto updateTime = attempt(operation, [&] {
        return QString::fromStdString(parseObject(reply->body).at("updateTime").get<std::string>());
    });
    if (updateTime) {
        version.updateTime = *updateTime;
        version.outcome = DocumentRead::Outcome::Found;
    }
    co_return version;
}
