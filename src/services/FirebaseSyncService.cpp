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

Json elementValue(const Json& element) {
    if (element.is_object())
        return Json{{"mapValue", Json{{"fields", FirebaseSyncService::convertToFirestoreFields(element)}}}};
    if (element.is_number())
        return Json{{"doubleValue", element.get<double>()}};
    if (element.is_string())
        return Json{{"stringValue", element.get<std::string>()}};
    return Json{{"stringValue", element.dump()}};
}

// ---- Conversion of typed values to record values; none: the field is left out ----

std::optional<Json> plainValue(const Json& typed) {
    if (!typed.is_object())
        return std::nullopt;
    if (auto it = typed.find("stringValue"); it != typed.end())
        return it->is_string() ? std::optional<Json>(*it) : std::nullopt;
    if (auto it = typed.find("integerValue"); it != typed.end()) {
        if (it->is_number_integer())
            return *it;
        if (it->is_string()) {
            bool ok = false;
            const qlonglong number = QString::fromStdString(it->get<std::string>()).toLongLong(&ok, 10);
            return Json(ok ? static_cast<std::int64_t>(number) : std::int64_t{0});
        }
        return Json(std::int64_t{0});
    }
    if (auto it = typed.find("doubleValue"); it != typed.end())
        return it->is_number() ? std::optional<Json>(Json(it->get<double>())) : std::nullopt;
    if (auto it = typed.find("booleanValue"); it != typed.end())
        return it->is_boolean() ? std::optional<Json>(*it) : std::nullopt;
    if (typed.contains("nullValue"))
        return Json(nullptr);
    if (auto it = typed.find("timestampValue"); it != typed.end())
        return it->is_string() ? std::optional<Json>(*it) : std::nullopt;
    if (auto it = typed.find("mapValue"); it != typed.end()) {
        if (it->is_object() && it->contains("fields"))
            return FirebaseSyncService::convertFromFirestoreFields(it->at("fields"));
        return std::nullopt;
    }
    if (auto it = typed.find("arrayValue"); it != typed.end()) {
        if (!it->is_object())
            return std::nullopt;
        // Firestore leaves "values" out of an empty array, and "fields" out of an empty map.
        Json list = Json::array();
        if (auto values = it->find("values"); values != it->end() && values->is_array()) {
            for (const Json& element : *values) {
                if (element.is_object() && element.contains("mapValue") &&
                    element.at("mapValue").is_object() && !element.at("mapValue").contains("fields"))
                    list.push_back(Json::object());
                else
                    list.push_back(plainValue(element).value_or(Json(nullptr)));
            }
        }
        return list;
    }
    return std::nullopt;
}

// A listed document as a record with its id.
Json listedRecord(const Json& document) {
    if (!document.is_object())
        throw std::runtime_error("a listed document is not a JSON object");
    Json record = Json::object();
    if (auto fields = document.find("fields"); fields != document.end())
        record = FirebaseSyncService::convertFromFirestoreFields(*fields);
    std::string id;
    if (auto name = document.find("name"); name != document.end()) {
        const std::string text = name->get<std::string>();
        const auto slash = text.rfind('/');
        id = slash == std::string::npos ? text : text.substr(slash + 1);
    }
    record["id"] = id;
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

QCoro::Task<std::optional<std::vector<Json>>> FirebaseSyncService::list(QString path, const char* operation) {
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
                for (const Json& document : *documents)
                    records.push_back(listedRecord(document));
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

QCoro::Task<std::vector<Json>> FirebaseSyncService::getCollectionDocuments(QString collection,
                                                                           QString userId) {
    auto records = co_await listCollectionDocuments(std::move(collection), std::move(userId));
    co_return records.value_or(std::vector<Json>{});
}

QCoro::Task<std::vector<Json>> FirebaseSyncService::getRootCollectionDocuments(QString collection) {
    QString path;
    try {
        path = rootPath({{collection, "collection"}});
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during getRootCollectionDocuments: %1")
                    .arg(QString::fromUtf8(error.what())));
        co_return std::vector<Json>{};
    }
    auto records = co_await list(path, "getRootCollectionDocuments");
    co_return records.value_or(std::vector<Json>{});
}

QCoro::Task<std::vector<Json>> FirebaseSyncService::getNestedCollectionDocuments(QString parentId) {
    QString path;
    try {
        path = rootPath({{QStringLiteral("support_chats"), "collection"},
                         {parentId, "document id"},
                         {QStringLiteral("messages"), "collection"}});
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[FirebaseSync] Exception during getNestedCollectionDocuments: %1")
                    .arg(QString::fromUtf8(error.what())));
        co_return std::vector<Json>{};
    }
    auto records = co_await list(path, "getNestedCollectionDocuments");
    co_return records.value_or(std::vector<Json>{});
}

namespace {

// A field name as a Firestore field path: plain names as they are, any other name in backquotes with
// backquotes and backslashes escaped.
QString fieldPath(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z_0-9]*$"));
    if (plain.match(name).hasMatch())
        return name;
    QString escaped = name;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('`'), QStringLiteral("\\`"));
    return QLatin1Char('`') + escaped + QLatin1Char('`');
}

QString messagesPath(const QString& parentId) {
    return rootPath({{QStringLiteral("support_chats"), "collection"},
                     {parentId, "document id"},
                     {QStringLiteral("messages"), "collection"}});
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
