#include "FirebaseSyncService.h"

#include "IdTokenSource.h"
#include "core/Config.h"

#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <QtDebug>
#include <stdexcept>

namespace {

void logLine(const QString& line) {
    qDebug("%s", qUtf8Printable(line));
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

QCoro::Task<CloudReply> FirebaseSyncService::send(QByteArray verb, QString path, QString extraQuery,
                                                  QByteArray body) {
    const Config& config = Config::instance();
    if (config.firestoreEndpoint().isEmpty())
        co_return CloudReply{
            .status = 0, .body = {}, .error = QStringLiteral("no usable document store endpoint")};

    const auto makeRequest = [&](const QString& token) {
        QString query = QStringLiteral("key=") + percentEncoded(config.webApiKey());
        if (!extraQuery.isEmpty())
            query += QLatin1Char('&') + extraQuery;
        const QByteArray address =
            config.firestoreEndpoint().toEncoded() + "/v1/" + path.toLatin1() + '?' + query.toLatin1();
        QNetworkRequest request(QUrl::fromEncoded(address, QUrl::StrictMode));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        return request;
    };

    QString token = _tokenSource ? _tokenSource->currentIdToken() : QString();
    CloudReply reply = co_await CloudHttp::send(verb, makeRequest(token), body);
    if (reply.status == 401 && !token.isEmpty() && _tokenSource) {
        // The ID token expired (it lives an hour): renew it once and repeat the request.
        const bool renewed = co_await _tokenSource->renewIdToken(token);
        if (renewed && _tokenSource) {
            token = _tokenSource->currentIdToken();
            reply = co_await CloudHttp::send(verb, makeRequest(token), body);
        }
    }
    co_return reply;
}

QCoro::Task<FirebaseSyncService::DocumentRead> FirebaseSyncService::read(QString path,
                                                                         const char* operation) {
    const CloudReply reply = co_await send("GET", path, {}, {});
    if (!reply.answered()) {
        logLine(QStringLiteral("[FirebaseSync] Exception during %1: %2")
                    .arg(QLatin1String(operation), reply.error));
        co_return DocumentRead{};
    }
    if (reply.status == 404)
        co_return DocumentRead{.outcome = DocumentRead::Outcome::Missing, .record = {}};
    if (reply.status != 200)
        co_return DocumentRead{};
    try {
        const Json answer = parseObject(reply.body);
        Json record = Json::object();
        if (auto fields = answer.find("fields"); fields != answer.end())
            record = convertFromFirestoreFields(*fields);
        co_return DocumentRead{.outcome = DocumentRead::Outcome::Found, .record = std::move(record)};
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during %1: %2")
                    .arg(QLatin1String(operation), QString::fromUtf8(error.what())));
    }
    co_return DocumentRead{};
}

QCoro::Task<FirebaseSyncService::DocumentRead>
FirebaseSyncService::readDocument(QString collection, QString documentId, QString userId) {
    QString path;
    try {
        path = userDocumentPath(collection, documentId, userId);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during getDocument: %1")
                    .arg(QString::fromUtf8(error.what())));
        co_return DocumentRead{};
    }
    co_return co_await read(path, "getDocument");
}

QCoro::Task<std::optional<Json>> FirebaseSyncService::getDocument(QString collection, QString documentId,
                                                                  QString userId) {
    // A document without fields counts as none here; readDocument tells the two apart.
    QString path;
    try {
        path = userDocumentPath(collection, documentId, userId);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during getDocument: %1")
                    .arg(QString::fromUtf8(error.what())));
        co_return std::nullopt;
    }
    const DocumentRead result = co_await read(path, "getDocument");
    if (result.outcome != DocumentRead::Outcome::Found || result.record.empty())
        co_return std::nullopt;
    co_return result.record;
}

QCoro::Task<std::optional<Json>> FirebaseSyncService::getRootDocument(QString documentId) {
    QString path;
    try {
        path = rootPath({{QStringLiteral("platform_config"), "collection"}, {documentId, "document id"}});
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during getRootDocument: %1")
                    .arg(QString::fromUtf8(error.what())));
        co_return std::nullopt;
    }
    const DocumentRead result = co_await read(path, "getRootDocument");
    if (result.outcome != DocumentRead::Outcome::Found || result.record.empty())
        co_return std::nullopt;
    co_return result.record;
}

QCoro::Task<bool> FirebaseSyncService::pushDocument(QString collection, Json record, QString documentId,
                                                    QString userId) {
    QString path;
    QByteArray body;
    try {
        path = userDocumentPath(collection, documentId, userId);
        body = QByteArray::fromStdString(Json{{"fields", convertToFirestoreFields(record)}}.dump());
    } catch (const std::exception& error) {
        logLine(
            QStringLiteral("[FirebaseSync] Exception during sync: %1").arg(QString::fromUtf8(error.what())));
        co_return false;
    }
    const CloudReply reply = co_await send("PATCH", path, {}, body);
    if (!reply.answered()) {
        logLine(QStringLiteral("[FirebaseSync] Exception during sync: %1").arg(reply.error));
        co_return false;
    }
    if (reply.status == 200 || reply.status == 201) {
        logLine(QStringLiteral("[FirebaseSync] Synced %1/%2 successfully.").arg(collection, documentId));
        co_return true;
    }
    logLine(QStringLiteral("[FirebaseSync] Error syncing %1: %2 - %3")
                .arg(collection, QString::number(reply.status), bodyForLog(reply.body)));
    co_return false;
}

QCoro::Task<bool> FirebaseSyncService::deleteDocument(QString collection, QString documentId,
                                                      QString userId) {
    QString path;
    try {
        path = userDocumentPath(collection, documentId, userId);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during deleteDocument: %1")
                    .arg(QString::fromUtf8(error.what())));
        co_return false;
    }
    const CloudReply reply = co_await send("DELETE", path, {}, {});
    if (!reply.answered()) {
        logLine(QStringLiteral("[FirebaseSync] Exception during deleteDocument: %1").arg(reply.error));
        co_return false;
    }
    if (reply.status == 200 || reply.status == 204) {
        logLine(QStringLiteral("[FirebaseSync] Deleted %1/%2 successfully in Firestore.")
                    .arg(collection, documentId));
        co_return true;
    }
    logLine(QStringLiteral("[FirebaseSync] Error deleting %1: %2 - %3")
                .arg(collection, QString::number(reply.status), bodyForLog(reply.body)));
    co_return false;
}

QCoro::Task<bool> FirebaseSyncService::write(QByteArray verb, QString path, Json record,
                                             const char* operation) {
    QByteArray body;
    try {
        body = QByteArray::fromStdString(Json{{"fields", convertToFirestoreFields(record)}}.dump());
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during %1: %2")
                    .arg(QLatin1String(operation), QString::fromUtf8(error.what())));
        co_return false;
    }
    const CloudReply reply = co_await send(verb, path, {}, body);
    if (!reply.answered()) {
        logLine(QStringLiteral("[FirebaseSync] Exception during %1: %2")
                    .arg(QLatin1String(operation), reply.error));
        co_return false;
    }
    co_return reply.status == 200 || reply.status == 201;
}

QCoro::Task<bool> FirebaseSyncService::setRootDocument(Json record, QString documentId) {
    QString path;
    try {
        path = rootPath({{QStringLiteral("support_chats"), "collection"}, {documentId, "document id"}});
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during setRootDocument: %1")
                    .arg(QString::fromUtf8(error.what())));
        co_return false;
    }
    co_return co_await write("PATCH", path, std::move(record), "setRootDocument");
}

QCoro::Task<bool> FirebaseSyncService::addNestedDocument(Json record, QString parentId) {
    QString path;
    try {
        path = rootPath({{QStringLiteral("support_chats"), "collection"},
                         {parentId, "document id"},
                         {QStringLiteral("messages"), "collection"}});
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during addNestedDocument: %1")
                    .arg(QString::fromUtf8(error.what())));
        co_return false;
    }
    co_return co_await write("POST", path, std::move(record), "addNestedDocument");
}

QCoro::Task<std::optional<std::vector<Json>>>
FirebaseSyncService::list(QString path, const char* operation, std::vector<RejectedDocument>* rejected) {
    std::vector<Json> records;
    QString pageToken;
    for (;;) {
        QString query = QStringLiteral("pageSize=%1").arg(listPageSize);
        if (!pageToken.isEmpty())
            query += QStringLiteral("&pageToken=") + percentEncoded(pageToken);
        const CloudReply reply = co_await send("GET", path, query, {});
        if (!reply.answered()) {
            logLine(QStringLiteral("[FirebaseSync] Exception during %1: %2")
                        .arg(QLatin1String(operation), reply.error));
            co_return std::nullopt;
        }
        if (reply.status != 200)
            co_return std::nullopt;
        QString nextToken;
        try {
            const Json answer = parseObject(reply.body);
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
            if (auto next = answer.find("nextPageToken"); next != answer.end())
                nextToken = QString::fromStdString(next->get<std::string>());
            if (!nextToken.isEmpty() && nextToken == pageToken)
                throw std::runtime_error("the store repeated its page token");
        } catch (const std::exception& error) {
            logLine(QStringLiteral("[FirebaseSync] Exception during %1: %2")
                        .arg(QLatin1String(operation), QString::fromUtf8(error.what())));
            co_return std::nullopt;
        }
        if (nextToken.isEmpty())
            break;
        pageToken = nextToken;
    }
    co_return records;
}

QCoro::Task<std::optional<std::vector<Json>>> FirebaseSyncService::listCollectionDocuments(QString collection,
                                                                                           QString userId) {
    QString path;
    try {
        path = userCollectionPath(collection, userId);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during getCollectionDocuments: %1")
                    .arg(QString::fromUtf8(error.what())));
        co_return std::nullopt;
    }
    co_return co_await list(path, "getCollectionDocuments");
}

namespace {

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

} // namespace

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

} // namespace

QCoro::Task<std::optional<std::vector<Json>>>
FirebaseSyncService::listRootCollectionDocuments(QString collection) {
    QString path;
    try {
        path = rootPath({{collection, "collection"}});
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during getRootCollectionDocuments: %1")
                    .arg(QString::fromUtf8(error.what())));
        co_return std::nullopt;
    }
    co_return co_await list(path, "getRootCollectionDocuments");
}

QCoro::Task<std::optional<std::vector<Json>>>
FirebaseSyncService::listNestedCollectionDocuments(QString parentId) {
    QString path;
    try {
        path = messagesPath(parentId);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during getNestedCollectionDocuments: %1")
                    .arg(QString::fromUtf8(error.what())));
        co_return std::nullopt;
    }
    co_return co_await list(path, "getNestedCollectionDocuments");
}

QCoro::Task<std::optional<std::vector<Json>>>
FirebaseSyncService::queryNestedDocumentsFrom(QString parentId, QString field, Json from) {
    static const char* operation = "queryNestedDocumentsFrom";
    QString path;
    QByteArray body;
    try {
        // The query runs on the parent document and names the sub-collection.
        path = rootPath({{QStringLiteral("support_chats"), "collection"}, {parentId, "document id"}}) +
               QStringLiteral(":runQuery");
        const Json fieldReference{{"fieldPath", fieldPath(field).toStdString()}};
        const Json query{
            {"structuredQuery",
             {{"from", Json::array({Json{{"collectionId", "messages"}}})},
              {"where",
               {{"fieldFilter",
                 {{"field", fieldReference},
                  {"op", "GREATER_THAN_OR_EQUAL"},
                  {"value", convertToFirestoreFields(Json{{"v", from}}).at("v")}}}}},
              {"orderBy", Json::array({Json{{"field", fieldReference}, {"direction", "ASCENDING"}}})}}}};
        body = QByteArray::fromStdString(query.dump());
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during %1: %2")
                    .arg(QLatin1String(operation), QString::fromUtf8(error.what())));
        co_return std::nullopt;
    }
    const CloudReply reply = co_await send("POST", path, {}, body);
    if (!reply.answered()) {
        logLine(QStringLiteral("[FirebaseSync] Exception during %1: %2")
                    .arg(QLatin1String(operation), reply.error));
        co_return std::nullopt;
    }
    if (reply.status != 200)
        co_return std::nullopt;
    try {
        // The answer is a list of results; one without "document" only reports the read time.
        const Json answer = Json::parse(reply.body.constData(), reply.body.constData() + reply.body.size());
        if (!answer.is_array())
            throw std::runtime_error("the query answer is not a list");
        std::vector<Json> records;
        for (const Json& result : answer) {
            if (!result.is_object())
                throw std::runtime_error("a query result is not a JSON object");
            if (auto document = result.find("document"); document != result.end())
                records.push_back(listedRecord(*document));
        }
        co_return records;
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during %1: %2")
                    .arg(QLatin1String(operation), QString::fromUtf8(error.what())));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> FirebaseSyncService::updateRootDocument(Json record, QString documentId) {
    static const char* operation = "setRootDocument";
    QString path;
    QByteArray body;
    QString mask;
    try {
        path = rootPath({{QStringLiteral("support_chats"), "collection"}, {documentId, "document id"}});
        body = QByteArray::fromStdString(Json{{"fields", convertToFirestoreFields(record)}}.dump());
        for (auto it = record.begin(); it != record.end(); ++it) {
            if (!mask.isEmpty())
                mask += QLatin1Char('&');
            mask += QStringLiteral("updateMask.fieldPaths=") +
                    percentEncoded(fieldPath(QString::fromStdString(it.key())));
        }
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during %1: %2")
                    .arg(QLatin1String(operation), QString::fromUtf8(error.what())));
        co_return false;
    }
    if (mask.isEmpty())
        co_return true; // nothing to write
    const CloudReply reply = co_await send("PATCH", path, mask, body);
    if (!reply.answered()) {
        logLine(QStringLiteral("[FirebaseSync] Exception during %1: %2")
                    .arg(QLatin1String(operation), reply.error));
        co_return false;
    }
    co_return reply.status == 200 || reply.status == 201;
}

QCoro::Task<FirebaseSyncService::BatchWriteResult>
FirebaseSyncService::batchWrite(std::vector<DocumentWrite> writes, QString userId) {
    BatchWriteResult result;
    if (writes.empty())
        co_return result;
    QByteArray body;
    try {
        if (writes.size() > maxWritesPerRequest)
            throw std::invalid_argument("more than 500 writes in one request");
        Json list = Json::array();
        for (const DocumentWrite& write : writes) {
            const std::string name = userDocumentName(write, userId).toStdString();
            Json entry =
                write.record
                    ? Json{{"update", {{"name", name}, {"fields", convertToFirestoreFields(*write.record)}}}}
                    : Json{{"delete", name}};
            if (write.precondition == DocumentWrite::Precondition::MustNotExist)
                entry["currentDocument"] = Json{{"exists", false}};
            else if (write.precondition == DocumentWrite::Precondition::UpdateTime)
                entry["currentDocument"] = Json{{"updateTime", write.updateTime.toStdString()}};
            list.push_back(std::move(entry));
        }
        body = QByteArray::fromStdString(Json{{"writes", list}}.dump());
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during batchWrite: %1")
                    .arg(QString::fromUtf8(error.what())));
        result.outcomes.assign(writes.size(), WriteOutcome{.kind = WriteOutcome::Kind::Refused,
                                                           .updateTime = std::nullopt,
                                                           .error = QString::fromUtf8(error.what()),
                                                           .slowDown = false});
        co_return result;
    }

    const CloudReply reply = co_await send("POST", documentsRoot() + QStringLiteral(":batchWrite"), {}, body);
    result.status = reply.status;
    if (reply.status != 200) {
        const WriteOutcome outcome = requestOutcome(reply);
        logLine(QStringLiteral("[FirebaseSync] Error syncing a batch of %1 writes: %2")
                    .arg(writes.size())
                    .arg(outcome.error));
        result.outcomes.assign(writes.size(), outcome);
        co_return result;
    }
    try {
        const Json answer = parseObject(reply.body);
        const Json& statuses = answer.at("status");
        const Json results = answer.value("writeResults", Json::array());
        if (!statuses.is_array() || statuses.size() != writes.size())
            throw std::runtime_error("the answer does not hold one status per write");
        int applied = 0;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            const Json writeResult = results.is_array() && i < results.size() ? results[i] : Json::object();
            WriteOutcome outcome = writeOutcome(statuses[i], writeResult,
                                                writes[i].precondition != DocumentWrite::Precondition::None);
            if (outcome.kind == WriteOutcome::Kind::Applied)
                ++applied;
            else if (outcome.kind != WriteOutcome::Kind::Conflict)
                logLine(QStringLiteral("[FirebaseSync] Error syncing %1/%2: %3")
                            .arg(writes[i].collection, writes[i].documentId, outcome.error));
            result.outcomes.push_back(std::move(outcome));
        }
        logLine(QStringLiteral("[FirebaseSync] Synced %1 of %2 writes in one batch.")
                    .arg(applied)
                    .arg(writes.size()));
    } catch (const std::exception& error) {
        // An answer that cannot be read tells nothing of what was applied: every write goes again,
        // and its precondition keeps a repeat from replacing anything newer.
        logLine(QStringLiteral("[FirebaseSync] Exception during batchWrite: %1")
                    .arg(QString::fromUtf8(error.what())));
        result.outcomes.assign(writes.size(), WriteOutcome{.kind = WriteOutcome::Kind::Retry,
                                                           .updateTime = std::nullopt,
                                                           .error = QString::fromUtf8(error.what()),
                                                           .slowDown = false});
    }
    co_return result;
}

QCoro::Task<FirebaseSyncService::DocumentVersion>
FirebaseSyncService::readDocumentVersion(QString collection, QString documentId, QString userId) {
    DocumentVersion version;
    QString path;
    try {
        path = userDocumentPath(collection, documentId, userId);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during getDocument: %1")
                    .arg(QString::fromUtf8(error.what())));
        co_return version;
    }
    const CloudReply reply = co_await send("GET", path, {}, {});
    if (reply.status == 404) {
        version.outcome = DocumentRead::Outcome::Missing;
        co_return version;
    }
    if (reply.status != 200) {
        logLine(QStringLiteral("[FirebaseSync] Exception during getDocument: %1")
                    .arg(reply.answered() ? QString::number(reply.status) : reply.error));
        co_return version;
    }
    try {
        const Json answer = parseObject(reply.body);
        version.updateTime = QString::fromStdString(answer.at("updateTime").get<std::string>());
        version.outcome = DocumentRead::Outcome::Found;
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during getDocument: %1")
                    .arg(QString::fromUtf8(error.what())));
    }
    co_return version;
}

QCoro::Task<std::optional<FirebaseSyncService::ListedDocuments>>
FirebaseSyncService::listUserCollection(QString collection, QString userId) {
    QString path;
    try {
        path = userCollectionPath(collection, userId);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during getCollectionDocuments: %1")
                    .arg(QString::fromUtf8(error.what())));
        co_return std::nullopt;
    }
    ListedDocuments listed;
    auto records = co_await list(path, "getCollectionDocuments", &listed.rejected);
    if (!records)
        co_return std::nullopt;
    listed.records = std::move(*records);
    co_return listed;
}
