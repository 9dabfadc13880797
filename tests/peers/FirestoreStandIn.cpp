/*
 * Keeps documents in an ordered map from path segments to typed fields and two times, and answers
 * Firestore REST requests from it. answer() checks the API key, the token, the address and the
 * rules, then hands the request to the method that reads, lists, queries or writes. Values in
 * requests go through checkedValue, so the query code can compare them in one normal form. Writes
 * take their time from nextUpdateTime and end in saved(), which rewrites the storage file if one
 * is set. Problems found in a request are thrown as BadRequest, which answer() turns into a 400.
 */
#include "FirestoreStandIn.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

namespace {

// Applies when a listing gives no pageSize or 0. A pageSize above the maximum is cut down to it,
// not refused: 1000 becomes 300.
constexpr int defaultPageSize = 20;
constexpr int maximumPageSize = 300;
// Measured on JSON text: the request body for a single PATCH or POST, the dumped update object for
// a write inside a commit or batch.
constexpr qsizetype maximumDocumentBytes = 1024 * 1024;
constexpr int maximumDepth = 20;

// An invalid request; the message goes back in a 400 INVALID_ARGUMENT.
struct BadRequest : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QString rfc3339(const QDateTime& moment) {
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000Z");
}

// True when the RFC 3339 text names the same instant (to the stand-in's millisecond).
bool sameInstant(const QDateTime& stored, const QString& text) {
    // Both sides are compared as instants, not as text, so a client may send the time with fewer
    // digits or another offset. Text that does not parse matches nothing.
    const QDateTime given = QDateTime::fromString(text, Qt::ISODateWithMs);
    return given.isValid() && given.toMSecsSinceEpoch() == stored.toMSecsSinceEpoch();
}

// Returns the reason an id is refused, or an empty string when it is valid. Callers add their own
// prefix and choose between an error answer and a BadRequest.
QString invalidSegment(const QString& segment) {
    if (segment.isEmpty())
        return QStringLiteral("empty path segment");
    if (segment == QLatin1String(".") || segment == QLatin1String(".."))
        return QStringLiteral("\"%1\" is not a valid id").arg(segment);
    if (segment.contains(QLatin1Char('/')))
        return QStringLiteral("an id cannot contain \"/\": \"%1\"").arg(segment);
    // The length test keeps "__" and "___" out of the reserved ids: there the opening and closing
    // underscores would be the same characters.
    if (segment.size() >= 4 && segment.startsWith(QLatin1String("__")) &&
        segment.endsWith(QLatin1String("__")))
        return QStringLiteral("ids matching __.*__ are reserved: \"%1\"").arg(segment);
    // The limit counts UTF-8 bytes, not characters, so an id of 800 two-byte letters (1600 bytes)
    // is refused.
    if (segment.toUtf8().size() > 1500)
        return QStringLiteral("an id is limited to 1500 bytes");
    return {};
}

// Checks one typed value as the documentation defines it, and returns it in the form Firestore
// answers with (integers as decimal text).
Json checkedValue(const Json& value, int depth, bool insideArray) {
    // A top-level field starts at depth 1 and each array or map adds one, so depth 20 still passes
    // and 21 is refused. This also bounds the recursion.
    if (depth > maximumDepth)
        throw BadRequest("value nesting is deeper than 20 levels");
    if (!value.is_object() || value.size() != 1)
        throw BadRequest("a value must be an object with exactly one kind: " + value.dump());
    const auto& [kind, content] = *value.items().begin();
    if (kind == "nullValue") {
        // Both JSON null and the enum name are accepted, but the stored form is plain null, so
        // later code meets one spelling.
        if (!content.is_null() && content != "NULL_VALUE")
            throw BadRequest("invalid nullValue");
        return Json{{"nullValue", nullptr}};
    }
    if (kind == "booleanValue") {
        if (!content.is_boolean())
            throw BadRequest("invalid booleanValue");
        return value;
    }
    if (kind == "integerValue") {
        // A client may send an integer as a number or as text. Both are stored as decimal text,
        // which numberOf and the answers rely on: 42 becomes "42".
        if (content.is_number_integer())
            return Json{{"integerValue", std::to_string(content.get<std::int64_t>())}};
        // Text is parsed and printed again to get one spelling, so "007" is stored as "7". Text
        // that is no number, or does not fit 64 bits, leaves ok false and is refused.
        bool ok = content.is_string();
        qlonglong number = 0;
        if (ok)
            number = QString::fromStdString(content.get<std::string>()).toLongLong(&ok, 10);
        if (!ok)
            throw BadRequest("invalid integerValue: " + content.dump());
        return Json{{"integerValue", std::to_string(number)}};
    }
    if (kind == "doubleValue") {
        // Whole numbers are accepted too and stored as doubles. The three names below are the
        // values JSON has no number for, so they stay text.
        if (content.is_number())
            return Json{{"doubleValue", content.get<double>()}};
        if (content == "NaN" || content == "Infinity" || content == "-Infinity")
            return value;
        throw BadRequest("invalid doubleValue: " + content.dump());
    }
    if (kind == "timestampValue") {
        if (!content.is_string() ||
            !QDateTime::fromString(QString::fromStdString(content.get<std::string>()), Qt::ISODateWithMs)
                 .isValid())
            throw BadRequest("invalid timestampValue: " + content.dump());
        // The text is kept as the client wrote it, and compareValues parses it again when it has
        // to order two timestamps.
        return value;
    }
    if (kind == "stringValue" || kind == "referenceValue") {
        if (!content.is_string())
            throw BadRequest("invalid " + kind);
        return value;
    }
    if (kind == "bytesValue") {
        if (!content.is_string() ||
            !QByteArray::fromBase64Encoding(QByteArray::fromStdString(content.get<std::string>())))
            throw BadRequest("invalid bytesValue");
        return value;
    }
    if (kind == "geoPointValue") {
        if (!content.is_object())
            throw BadRequest("invalid geoPointValue");
        return value;
    }
    if (kind == "arrayValue") {
        // The flag is set for the direct elements of an array and cleared again for the fields of
        // a map, so an array inside a map inside an array is accepted.
        if (insideArray)
            throw BadRequest("an array cannot directly hold another array");
        if (!content.is_object())
            throw BadRequest("invalid arrayValue");
        Json values = Json::array();
        // A missing list means an empty array, since a client may leave empty lists out.
        if (auto it = content.find("values"); it != content.end()) {
            if (!it->is_array())
                throw BadRequest("arrayValue.values must be a list");
            for (const Json& element : *it)
                values.push_back(checkedValue(element, depth + 1, true));
        }
        // An empty array is stored without "values", so an array sent with an empty list and one
        // sent without any list end up the same.
        return values.empty() ? Json{{"arrayValue", Json::object()}}
                              : Json{{"arrayValue", {{"values", values}}}};
    }
    if (kind == "mapValue") {
        if (!content.is_object())
            throw BadRequest("invalid mapValue");
        Json fields = Json::object();
        if (auto it = content.find("fields"); it != content.end()) {
            if (!it->is_object())
                throw BadRequest("mapValue.fields must be an object");
            // Map fields may hold arrays again even when the map itself is an array element, hence
            // the false.
            for (auto field = it->begin(); field != it->end(); ++field)
                fields[field.key()] = checkedValue(field.value(), depth + 1, false);
        }
        return fields.empty() ? Json{{"mapValue", Json::object()}} : Json{{"mapValue", {{"fields", fields}}}};
    }
    throw BadRequest("unknown value kind \"" + kind + "\"");
}

// The entry point for a whole field set. It builds a new object, so an error in a late field
// throws before anything of the set has reached the store.
Json checkedFields(const Json& fields) {
    if (!fields.is_object())
        throw BadRequest("\"fields\" must be an object");
    Json checked = Json::object();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.key().empty())
            throw BadRequest("a field name cannot be empty");
        checked[it.key()] = checkedValue(it.value(), 1, false);
    }
    return checked;
}

// The token carries the id of the last document listed, so the server remembers nothing between
// pages. For the id "a" the text is "after:a" and the token "YWZ0ZXI6YQ==".
QString pageTokenAfter(const QString& id) {
    return QString::fromLatin1(("after:" + id.toUtf8()).toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<QString> idFromPageToken(const QString& token) {
    // Decoding is strict, so a token with foreign characters gives none instead of a wrong id. The
    // 6 below is the length of "after:".
    const auto decoded = QByteArray::fromBase64Encoding(
        token.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || !(*decoded).startsWith("after:"))
        return std::nullopt;
    return QString::fromUtf8((*decoded).mid(6));
}

// Compares whole segments, so users/a1 is no prefix of users/a10, as it would be for joined text.
// A path counts as a prefix of itself.
bool startsWith(const QStringList& path, const QStringList& prefix) {
    if (path.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (path[i] != prefix[i])
            return false;
    }
    return true;
}

QString generatedId() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    // The bound is the 26 + 26 + 10 characters of the alphabet, which leaves out the terminating
    // zero of the array.
    for (int i = 0; i < 20; ++i)
        id += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(62)]);
    return id;
}

} // namespace

FirestoreStandIn::FirestoreStandIn(QString projectId, QString apiKey, QObject* parent)
    : StandInServer(parent), _projectId(std::move(projectId)), _apiKey(std::move(apiKey)) {}

// The clock for token expiry, update times and read times. A set _now replaces the system clock in
// all of these, so a test can move them together.
QDateTime FirestoreStandIn::now() const {
    return _now.value_or(QDateTime::currentDateTimeUtc());
}

// Builds a token that answer() accepts for this project until the expiry. An expiry in the past
// gives a token that is refused with 401, and another project id does the same through "aud".
QString FirestoreStandIn::makeIdToken(const QString& uid, const QString& projectId, const QDateTime& expiry) {
    const qint64 exp = expiry.toSecsSinceEpoch();
    const Json header{{"alg", "none"}, {"typ", "JWT"}};
    const Json payload{{"user_id", uid.toStdString()},
                       {"sub", uid.toStdString()},
                       {"aud", projectId.toStdString()},
                       {"iss", "https://securetoken.google.com/" + projectId.toStdString()},
                       {"iat", exp - 3600},
                       {"exp", exp}};
    const auto encode = [](const Json& part) {
        return QByteArray::fromStdString(part.dump())
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    // The signature is empty but its dot stays: answer() splits the token at the dots and demands
    // three parts.
    return QString::fromLatin1(encode(header) + '.' + encode(payload) + '.');
}

// Returns a copy, so the caller can keep it across later writes. A document without fields gives
// an empty object, a missing document gives none.
std::optional<Json> FirestoreStandIn::fields(const QStringList& path) const {
    const auto it = _documents.find(path);
    if (it == _documents.end())
        return std::nullopt;
    return it->second.fields;
}

QDateTime FirestoreStandIn::nextUpdateTime() {
    // Every write gets a later time than the one before, even within one millisecond or when the
    // clock was set back: an update time names one version of a document.
    QDateTime moment = now();
    // With a last stamp of .123 and a clock still at .123, the new stamp is .124. If the clock was
    // set back, stamps go on from the last one in steps of a millisecond until the clock has
    // caught up.
    if (_lastStamp.isValid() && moment <= _lastStamp)
        moment = _lastStamp.addMSecs(1);
    _lastStamp = moment;
    return moment;
}

// Writes directly, without key, token or rules. The fields are checked as in a request, but here
// BadRequest reaches the caller, who can catch it as std::runtime_error; the stored document is
// then unchanged. Overwriting keeps the create time.
void FirestoreStandIn::putDocument(const QStringList& path, Json fields) {
    const QDateTime moment = nextUpdateTime();
    auto it = _documents.find(path);
    if (it == _documents.end())
        _documents.emplace(path, Stored{checkedFields(fields), moment, moment});
    else
        it->second = Stored{checkedFields(fields), it->second.createTime, moment};
    saved();
}

// Removes this one document. Documents in its sub-collections have longer paths, thus keys of
// their own, and stay.
bool FirestoreStandIn::removeDocument(const QStringList& path) {
    const bool removed = _documents.erase(path) > 0;
    saved();
    return removed;
}

QList<QStringList> FirestoreStandIn::documentPaths() const {
    QList<QStringList> paths;
    for (const auto& [path, stored] : _documents)
        paths << path;
    return paths;
}

void FirestoreStandIn::clearDocuments() {
    _documents.clear();
    saved();
}

// The full resource name used in answers and messages. An empty path gives the root with its
// closing slash, which pathOfName uses as the prefix to strip.
QString FirestoreStandIn::documentName(const QStringList& path) const {
    return QStringLiteral("projects/%1/databases/(default)/documents/").arg(_projectId) +
           path.join(QLatin1Char('/'));
}

Json FirestoreStandIn::documentJson(const QStringList& path, const Stored& stored) const {
    // "fields" is left out when the document has none, so a reader must take a missing member as
    // an empty set.
    Json document{{"name", documentName(path).toStdString()}};
    if (!stored.fields.empty())
        document["fields"] = stored.fields;
    document["createTime"] = rfc3339(stored.createTime).toStdString();
    document["updateTime"] = rfc3339(stored.updateTime).toStdString();
    return document;
}

StandInResponse FirestoreStandIn::error(int status, const QString& message, const QString& statusName) const {
    return StandInResponse{.status = status, .body = googleErrorBody(status, message, statusName)};
}

// The order of the checks decides which error a request with several problems gets: key, token,
// address, ids, rules, then the request itself. Everything thrown while the request is carried out
// becomes a 400 here, so the methods below can throw freely.
StandInResponse FirestoreStandIn::answer(const RecordedRequest& request) {
    // The API key comes first, as at Google's front end.
    const QString key = request.queryValue(QStringLiteral("key"));
    // A null key gets 403, while a key that is present but wrong, even an empty one, falls to the
    // 400 below.
    if (key.isNull())
        return StandInResponse{
            .status = 403,
            .body = googleErrorBody(403, QStringLiteral("The request is missing a valid API key."),
                                    QStringLiteral("PERMISSION_DENIED"))};
    if (key != _apiKey)
        return error(400, QStringLiteral("API key not valid. Please pass a valid API key."));

    Caller caller;
    const QByteArray authorization = request.header("Authorization");
    // A request without this header goes on as a caller without token, and is refused further down
    // if _rules is on. A header that is present must hold a valid token even when the rules are
    // off.
    if (!authorization.isEmpty()) {
        const QString unauthenticated = QStringLiteral(
            "Request had invalid authentication credentials. Expected OAuth 2 access token, login "
            "cookie or other valid authentication credential.");
        if (!authorization.startsWith("Bearer "))
            return error(401, unauthenticated);
        // The 7 is the length of "Bearer ". A token has a header, a payload and a signature, and
        // the signature may be empty.
        const QList<QByteArray> parts = authorization.mid(7).trimmed().split('.');
        if (parts.size() != 3)
            return error(401, unauthenticated);
        // The payload alone is read. The other two parts are not looked at, which is why the
        // unsigned tokens of makeIdToken work.
        const auto payloadBytes = QByteArray::fromBase64Encoding(
            parts[1], QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!payloadBytes)
            return error(401, unauthenticated);
        const Json payload =
            Json::parse((*payloadBytes).constData(), (*payloadBytes).constData() + (*payloadBytes).size(),
                        nullptr, false);
        if (!payload.is_object() || !payload.contains("exp") || !payload["exp"].is_number() ||
            payload.value("aud", std::string()) != _projectId.toStdString())
            return error(401, unauthenticated);
        // Compared in whole seconds, and a token whose expiry equals the present second already
        // counts as expired.
        if (payload["exp"].get<qint64>() <= now().toSecsSinceEpoch())
            return error(401, unauthenticated);
        caller.hasToken = true;
        // "user_id" wins over "sub". With neither the uid is empty, which equals no path segment,
        // because empty segments are refused before the rules are applied.
        caller.uid = QString::fromStdString(payload.value("user_id", payload.value("sub", std::string())));
    }

    // The shortest address is v1/projects/{project}/databases/(default)/documents, six segments.
    // The document path starts at index 6.
    const QStringList& segments = request.segments;
    if (segments.size() < 6 || segments[0] != QLatin1String("v1") ||
        segments[1] != QLatin1String("projects") || segments[3] != QLatin1String("databases"))
        return error(404, QStringLiteral("Not found."));
    if (segments[2] != _projectId)
        return error(403, QStringLiteral("Permission denied on resource project %1.").arg(segments[2]));
    if (segments[4] != QLatin1String("(default)"))
        return error(
            404,
            QStringLiteral("The database %1 does not exist for project %2").arg(segments[4], _projectId));
    if (segments.size() == 6 && request.method == "POST" &&
        (segments[5] == QLatin1String("documents:commit") ||
         segments[5] == QLatin1String("documents:batchWrite"))) {
        // At this point the rules can ask only for a token, since the paths are inside the body.
        // applyWrite checks the owner for each write.
        if (_rules && !caller.hasToken)
            return error(403, QStringLiteral("Missing or insufficient permissions."));
        try {
            return writeMany(request, caller, segments[5] == QLatin1String("documents:commit"));
        } catch (const BadRequest& problem) {
            return error(400, QString::fromUtf8(problem.what()));
        } catch (const Json::exception& problem) {
            return error(400, QStringLiteral("Invalid JSON payload received. ") +
                                  QString::fromUtf8(problem.what()));
        }
    }
    // Comes after commit and batchWrite, so it catches the other methods on the root, a runQuery
    // directly on the root among them.
    if (segments[5].startsWith(QLatin1String("documents:")))
        return error(501, QStringLiteral("The stand-in does not offer %1.").arg(segments[5]));
    if (segments[5] != QLatin1String("documents"))
        return error(404, QStringLiteral("Not found."));
    QStringList path = segments.mid(6);
    // POST {parent document}:runQuery queries a sub-collection of that document.
    const bool query =
        request.method == "POST" && !path.isEmpty() && path.last().endsWith(QLatin1String(":runQuery"));
    // The suffix must go before the ids are checked and the segments counted: users/u1:runQuery
    // becomes the document path users/u1.
    if (query)
        path.last().chop(static_cast<qsizetype>(qstrlen(":runQuery")));
    if (path.isEmpty())
        return error(400, QStringLiteral("A collection or document path is required."));
    for (const QString& segment : path) {
        if (const QString problem = invalidSegment(segment); !problem.isEmpty())
            return error(400, QStringLiteral("Invalid resource name: ") + problem);
    }

    // With rules on, any token opens paths outside "users" and the bare "users" collection. Below
    // users/{uid} the uid must be the caller's own.
    if (_rules) {
        const bool allowed = caller.hasToken &&
                             (path.size() < 2 || path[0] != QLatin1String("users") || path[1] == caller.uid);
        if (!allowed)
            return error(403, QStringLiteral("Missing or insufficient permissions."));
    }

    // Collections and documents alternate along a path, so an even count names a document
    // (users/u1) and an odd one a collection (users/u1/bills).
    const bool documentPath = path.size() % 2 == 0;
    try {
        if (query)
            return documentPath ? runQuery(path, request)
                                : error(400, QStringLiteral("runQuery needs a document as its parent"));
        if (request.method == "GET")
            return documentPath ? getDocument(path) : listDocuments(path, request);
        if (request.method == "PATCH" && documentPath)
            return patchDocument(path, request);
        if (request.method == "DELETE" && documentPath)
            return deleteDocument(path, request);
        if (request.method == "POST" && !documentPath)
            return createDocument(path, request);
    } catch (const BadRequest& problem) {
        return error(400, QString::fromUtf8(problem.what()));
    } catch (const Json::exception& problem) {
        return error(400,
                     QStringLiteral("Invalid JSON payload received. ") + QString::fromUtf8(problem.what()));
    }
    // Reached by pairs of method and path that make no sense, such as PATCH or DELETE on a
    // collection or a plain POST on a document.
    return error(400, QStringLiteral("%1 does not apply to %2")
                          .arg(QString::fromLatin1(request.method), documentName(path)));
}

StandInResponse FirestoreStandIn::getDocument(const QStringList& path) const {
    const auto it = _documents.find(path);
    if (it == _documents.end())
        return error(404, QStringLiteral("Document \"%1\" not found.").arg(documentName(path)));
    return StandInResponse{.status = 200,
                           .body = QByteArray::fromStdString(documentJson(path, it->second).dump(2))};
}

// Lists the direct documents of a collection in the order of their ids, which is the order of the
// map. A collection without documents gives 200 and an empty object, not 404.
StandInResponse FirestoreStandIn::listDocuments(const QStringList& collection,
                                                const RecordedRequest& request) const {
    int pageSize = defaultPageSize;
    if (const QString text = request.queryValue(QStringLiteral("pageSize")); !text.isNull()) {
        bool ok = false;
        pageSize = text.toInt(&ok);
        if (!ok || pageSize < 0)
            throw BadRequest("pageSize must be a non-negative integer");
        if (pageSize == 0)
            pageSize = defaultPageSize;
        // After this pageSize is at least 1, because 0 was replaced above. The division by
        // pageSize further down depends on that.
        pageSize = std::min(pageSize, maximumPageSize);
    }
    if (const QString order = request.queryValue(QStringLiteral("orderBy"));
        !order.isNull() && order != QLatin1String("__name__") && order != QLatin1String("__name__ asc"))
        throw BadRequest("the stand-in orders by __name__ only");

    // The map sorts paths segment by segment, so what lies below a collection forms one unbroken
    // run that starts here. The loops can therefore stop at the first path without the prefix.
    auto it = _documents.lower_bound(collection);
    if (const QString token = request.queryValue(QStringLiteral("pageToken")); !token.isEmpty()) {
        const auto after = idFromPageToken(token);
        if (!after)
            throw BadRequest("invalid page token");
        // Going to the first path after the id, not to the id itself, lets a listing continue even
        // if that document was deleted between two pages.
        it = _documents.upper_bound(collection + QStringList{*after});
    }
    // The page's place in the listing, for a cycle of page tokens.
    const auto first = _documents.lower_bound(collection);
    // Counts the direct documents in front of the page. Those of sub-collections lie in the same
    // run and must not count. With 40 in front and 20 to a page, this is page 2, counted from 0.
    const qsizetype before = std::count_if(first, it, [&](const auto& entry) {
        return startsWith(entry.first, collection) && entry.first.size() == collection.size() + 1;
    });
    const qsizetype page = before / pageSize;
    Json documents = Json::array();
    QString lastId;
    QString firstPageLastId;
    bool more = false;
    for (; it != _documents.end() && startsWith(it->first, collection); ++it) {
        if (it->first.size() != collection.size() + 1)
            continue; // a document of a sub-collection
        // Tested when a further document has been found, not when the page gets full. With 40
        // documents and 20 to a page, the second page therefore carries no token and ends the
        // listing.
        if (static_cast<int>(documents.size()) == pageSize) {
            more = true;
            break;
        }
        documents.push_back(documentJson(it->first, it->second));
        lastId = it->first.last();
    }
    Json answer = Json::object();
    if (!documents.empty())
        answer["documents"] = documents;
    // Makes a listing that never ends. With _tokenCycle 2 and pages of two, page 0 hands out the
    // token after its second document; page 2 hands out the same one, which leads back to page 1
    // and round again. Zero turns this off.
    if (_tokenCycle > 0 && page == _tokenCycle) {
        // The token the first page handed out: the id of its last document.
        auto firstPageEnd = first;
        // Tokens are not remembered, so the first page is walked again with the present page size
        // to find its last id.
        for (int listed = 0; firstPageEnd != _documents.end() && startsWith(firstPageEnd->first, collection);
             ++firstPageEnd) {
            if (firstPageEnd->first.size() != collection.size() + 1)
                continue;
            firstPageLastId = firstPageEnd->first.last();
            if (++listed == pageSize)
                break;
        }
        answer["nextPageToken"] = pageTokenAfter(firstPageLastId).toStdString();
    } else if (more) {
        answer["nextPageToken"] = pageTokenAfter(lastId).toStdString();
    }
    return StandInResponse{.status = 200, .body = QByteArray::fromStdString(answer.dump(2))};
}

// Returns the error answer when a condition in the query string fails, and none when all hold or
// there are none. It changes nothing, so callers must run it before they write.
std::optional<StandInResponse> FirestoreStandIn::checkPrecondition(const QStringList& path,
                                                                   const RecordedRequest& request) const {
    const auto it = _documents.find(path);
    const QString exists = request.queryValue(QStringLiteral("currentDocument.exists"));
    if (exists == QLatin1String("true") && it == _documents.end())
        return error(404, QStringLiteral("No document to update: %1").arg(documentName(path)));
    if (exists == QLatin1String("false") && it != _documents.end())
        return error(409, QStringLiteral("Document already exists: %1").arg(documentName(path)),
                     QStringLiteral("ALREADY_EXISTS"));
    if (!exists.isNull() && exists != QLatin1String("true") && exists != QLatin1String("false"))
        throw BadRequest("currentDocument.exists must be true or false");
    const QString updateTime = request.queryValue(QStringLiteral("currentDocument.updateTime"));
    // A missing document fails this condition as well, with the same answer as a wrong time. The
    // client gets the time to send from the updateTime of an earlier answer.
    if (!updateTime.isNull() && (it == _documents.end() || !sameInstant(it->second.updateTime, updateTime)))
        return StandInResponse{.status = 400,
                               .body = googleErrorBody(400, QStringLiteral("The update time does not match."),
                                                       QStringLiteral("FAILED_PRECONDITION"))};
    return std::nullopt;
}

// Creates the document or changes it. Without a mask the sent fields replace the whole set; with a
// mask only the fields it names are touched.
StandInResponse FirestoreStandIn::patchDocument(const QStringList& path, const RecordedRequest& request) {
    if (request.body.size() > maximumDocumentBytes)
        throw BadRequest("the document exceeds the maximum size of 1 MiB");
    // Runs before the body is parsed, so a failed condition is reported even when the body is
    // faulty too.
    if (auto failed = checkPrecondition(path, request))
        return *failed;
    const Json body = request.body.isEmpty() ? Json::object()
                                             : Json::parse(request.body.constData(),
                                                           request.body.constData() + request.body.size());
    if (!body.is_object())
        throw BadRequest("the body must be a Document object");
    Json fields = checkedFields(body.value("fields", Json::object()));

    const QStringList mask = request.queryValues(QStringLiteral("updateMask.fieldPaths"));
    const auto it = _documents.find(path);
    if (!mask.isEmpty()) {
        // The result starts from the stored fields. A masked field in the body is set, and one
        // missing from the body is removed: stored a=1, b=2 with mask a, b and body a=3 leaves
        // a=3. Fields sent but not in the mask are ignored.
        Json merged = it == _documents.end() ? Json::object() : it->second.fields;
        for (const QString& field : mask) {
            if (field.contains(QLatin1Char('.')))
                throw BadRequest("the stand-in takes top-level field paths only");
            const std::string name = field.toStdString();
            if (fields.contains(name))
                merged[name] = fields[name];
            else
                merged.erase(name);
        }
        fields = std::move(merged);
    }
    // Taken after the last check, so a refused PATCH uses up no stamp. The iterator found above is
    // still valid, as nothing has changed the map since.
    const QDateTime moment = nextUpdateTime();
    if (it == _documents.end())
        _documents.emplace(path, Stored{std::move(fields), moment, moment});
    else
        it->second = Stored{std::move(fields), it->second.createTime, moment};
    saved();
    // The document is read back from the store, so the answer shows the kept create time and the
    // new update time.
    return StandInResponse{
        .status = 200, .body = QByteArray::fromStdString(documentJson(path, _documents.at(path)).dump(2))};
}

// Deleting a missing document succeeds unless the request asks for it to exist. Sub-collections of
// a deleted document stay.
StandInResponse FirestoreStandIn::deleteDocument(const QStringList& path, const RecordedRequest& request) {
    if (auto failed = checkPrecondition(path, request))
        return *failed;
    _documents.erase(path);
    saved();
    return StandInResponse{.status = 200, .body = QByteArrayLiteral("{}")};
}

StandInResponse FirestoreStandIn::createDocument(const QStringList& collection,
                                                 const RecordedRequest& request) {
    if (request.body.size() > maximumDocumentBytes)
        throw BadRequest("the document exceeds the maximum size of 1 MiB");
    // answer() has checked the ids in the path, but this one comes from the query string and needs
    // its own check. Without it an id with a slash would be stored under a path no address
    // reaches.
    QString id = request.queryValue(QStringLiteral("documentId"));
    if (id.isEmpty())
        id = generatedId();
    else if (const QString problem = invalidSegment(id); !problem.isEmpty())
        throw BadRequest(problem.toStdString());
    const QStringList path = collection + QStringList{id};
    // Creating never overwrites. The test covers a generated id as well as one the client chose.
    if (_documents.count(path) > 0)
        return error(409, QStringLiteral("Document already exists: %1").arg(documentName(path)),
                     QStringLiteral("ALREADY_EXISTS"));
    // No body at all means a document without fields, while a body that is not JSON throws and
    // becomes a 400 in answer().
    const Json body = request.body.isEmpty() ? Json::object()
                                             : Json::parse(request.body.constData(),
                                                           request.body.constData() + request.body.size());
    if (!body.is_object())
        throw BadRequest("the body must be a Document object");
    const QDateTime moment = nextUpdateTime();
    _documents.emplace(path, Stored{checkedFields(body.value("fields", Json::object())), moment, moment});
    saved();
    return StandInResponse{
        .status = 200, .body = QByteArray::fromStdString(documentJson(path, _documents.at(path)).dump(2))};
}

// Names the file saved() writes from now on and loads what it holds. The loaded documents replace
// those in memory, and their fields are taken as saved() wrote them, without a new check.
bool FirestoreStandIn::setStorageFile(const QString& file) {
    _storageFile = file;
    QFile input(file);
    // A file that does not exist yet is a valid start: the documents in memory stay, and the next
    // change creates the file.
    if (!input.exists())
        return true;
    if (!input.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = input.readAll();
    const Json stored = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!stored.is_object() || !stored.contains("documents") || !stored["documents"].is_array())
        return false;
    _documents.clear();
    for (const Json& document : stored["documents"]) {
        QStringList path;
        for (const Json& segment : document.at("path"))
            path << QString::fromStdString(segment.get<std::string>());
        // Reads the text rfc3339 wrote. The milliseconds survive, so an update time a client got
        // before a restart still matches afterwards.
        const auto time = [&](const char* key) {
            return QDateTime::fromString(QString::fromStdString(document.at(key).get<std::string>()),
                                         Qt::ISODateWithMs);
        };
        _documents.emplace(path, Stored{document.at("fields"), time("createTime"), time("updateTime")});
    }
    return true;
}

// Called after changes to the store. It writes the whole store each time, so the file needs no log
// of single changes. Without a storage file it does nothing.
void FirestoreStandIn::saved() {
    if (_storageFile.isEmpty())
        return;
    Json documents = Json::array();
    for (const auto& [path, stored] : _documents) {
        // The path is stored as a list of segments, not as joined text, so loading needs no
        // splitting.
        Json segments = Json::array();
        for (const QString& segment : path)
            segments.push_back(segment.toStdString());
        documents.push_back({{"path", segments},
                             {"fields", stored.fields},
                             {"createTime", rfc3339(stored.createTime).toStdString()},
                             {"updateTime", rfc3339(stored.updateTime).toStdString()}});
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a crash halfway
    // leaves the former file whole.
    QSaveFile output(_storageFile);
    if (output.open(QIODevice::WriteOnly)) {
        output.write(QByteArray::fromStdString(Json{{"documents", documents}}.dump()));
        output.commit();
    }
}

namespace {

// Firestore's order of value kinds: null, boolean, number, timestamp, text, bytes, reference,
// geo point, array, map.
int kindRank(const Json& value) {
    // A checked value has exactly one member, and its key is the kind. Integers and doubles share
    // a rank below, so the integer 1 and the double 1.0 can be equal; what is left at the end is a
    // map.
    const std::string kind = value.begin().key();
    if (kind == "nullValue")
        return 0;
    if (kind == "booleanValue")
        return 1;
    if (kind == "integerValue" || kind == "doubleValue")
        return 2;
    if (kind == "timestampValue")
        return 3;
    if (kind == "stringValue")
        return 4;
    if (kind == "bytesValue")
        return 5;
    if (kind == "referenceValue")
        return 6;
    if (kind == "geoPointValue")
        return 7;
    if (kind == "arrayValue")
        return 8;
    return 9;
}

// Brings both number kinds to double so they can be compared: the integer text "3" sorts before
// 3.5.
double numberOf(const Json& value) {
    if (auto it = value.find("integerValue"); it != value.end())
        return QString::fromStdString(it->get<std::string>()).toDouble();
    const Json& number = value.at("doubleValue");
    return number.is_number() ? number.get<double>() : std::nan("");
}

// Compares two checked values as Firestore orders them: by kind first, then within the kind (texts
// by their UTF-8 bytes). Arrays and maps compare by their JSON text, which is enough for equality.
int compareValues(const Json& a, const Json& b) {
    const int rankA = kindRank(a), rankB = kindRank(b);
    if (rankA != rankB)
        return rankA < rankB ? -1 : 1;
    // Needs only the less-than operator of the type and gives -1, 0 or 1. Text must not be
    // compared for numbers, where "10" would come before "9".
    const auto order = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (rankA) {
    case 0:
        return 0;
    case 1:
        return order(a.at("booleanValue").get<bool>(), b.at("booleanValue").get<bool>());
    case 2: {
        const double x = numberOf(a), y = numberOf(b);
        if (std::isnan(x) || std::isnan(y)) // NaN sorts before every other number
            return std::isnan(x) ? (std::isnan(y) ? 0 : -1) : 1;
        return order(x, y);
    }
    case 3:
        // Timestamps are stored as the client wrote them, so they are parsed here: 10:30:00Z and
        // 10:30:00.000Z are the same moment but different texts.
        return order(QDateTime::fromString(QString::fromStdString(a.at("timestampValue").get<std::string>()),
                                           Qt::ISODateWithMs),
                     QDateTime::fromString(QString::fromStdString(b.at("timestampValue").get<std::string>()),
                                           Qt::ISODateWithMs));
    case 4:
        // std::string compares bytes as unsigned values, so "Z" comes before "a", and both come
        // before letters outside ASCII.
        return order(a.at("stringValue").get<std::string>(), b.at("stringValue").get<std::string>());
    default:
        return order(a.dump(), b.dump());
    }
}

// A top-level field name from a field path (plain, or in backquotes).
std::string fieldName(const Json& reference) {
    if (!reference.is_object() || !reference.contains("fieldPath") || !reference.at("fieldPath").is_string())
        throw BadRequest("a field reference needs a fieldPath");
    QString path = QString::fromStdString(reference.at("fieldPath").get<std::string>());
    // In backquotes a dot is part of the name, so a quoted a.b means one field called a.b, while
    // the bare form is refused as a nested path. The length test keeps a lone backquote from
    // counting as both opening and closing.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('`')) && path.endsWith(QLatin1Char('`'))) {
        path = path.mid(1, path.size() - 2);
        path.replace(QStringLiteral("\\`"), QStringLiteral("`"))
            .replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    } else if (path.contains(QLatin1Char('.'))) {
        throw BadRequest("the stand-in takes top-level field paths only");
    }
    if (path.isEmpty())
        throw BadRequest("a field path cannot be empty");
    return path.toStdString();
}

// One comparison of a query. The value is in the form checkedValue returns, the same as the stored
// fields, which compareValues depends on.
struct FieldCondition {
    std::string field;
    std::string op;
    Json value;
};

// NOT_EQUAL belongs here too, so like the range operators it makes runQuery order by its field.
bool isInequality(const std::string& op) {
    return op == "LESS_THAN" || op == "LESS_THAN_OR_EQUAL" || op == "GREATER_THAN" ||
           op == "GREATER_THAN_OR_EQUAL" || op == "NOT_EQUAL";
}

// Flattens nested AND filters into one list, of which all must hold: AND(a, AND(b, c)) gives a, b,
// c. Anything that a flat list cannot express is refused.
void collectConditions(const Json& filter, std::vector<FieldCondition>& conditions) {
    if (!filter.is_object())
        throw BadRequest("a filter must be an object");
    if (auto composite = filter.find("compositeFilter"); composite != filter.end()) {
        if (composite->value("op", std::string()) != "AND")
            throw BadRequest("the stand-in takes AND composite filters only");
        for (const Json& inner : composite->value("filters", Json::array()))
            collectConditions(inner, conditions);
        return;
    }
    if (auto field = filter.find("fieldFilter"); field != filter.end()) {
        static const std::set<std::string> ops{
            "LESS_THAN", "LESS_THAN_OR_EQUAL", "GREATER_THAN", "GREATER_THAN_OR_EQUAL", "EQUAL", "NOT_EQUAL"};
        const std::string op = field->value("op", std::string());
        if (!ops.count(op))
            throw BadRequest("the stand-in does not take the filter operator \"" + op + "\"");
        // The check also normalises: a filter integer sent as 5 becomes "5" like the stored one. A
        // filter without a value passes null, which is no typed value and is refused.
        conditions.push_back({fieldName(field->value("field", Json())), op,
                              checkedValue(field->value("value", Json()), 1, false)});
        return;
    }
    throw BadRequest("the stand-in takes fieldFilter and compositeFilter only");
}

// A document without the field matches no filter on it, NOT_EQUAL included.
bool holds(const FieldCondition& condition, const Json& fields) {
    const auto it = fields.find(condition.field);
    if (it == fields.end())
        return false;
    const Json& value = *it;
    if (condition.op == "EQUAL")
        return compareValues(value, condition.value) == 0;
    // A stored null never matches NOT_EQUAL, while a value of another kind does, because its rank
    // differs.
    if (condition.op == "NOT_EQUAL")
        return kindRank(value) != 0 && compareValues(value, condition.value) != 0;
    // Range filters match values of the same kind only.
    if (kindRank(value) != kindRank(condition.value))
        return false;
    const int order = compareValues(value, condition.value);
    if (condition.op == "LESS_THAN")
        return order < 0;
    if (condition.op == "LESS_THAN_OR_EQUAL")
        return order <= 0;
    if (condition.op == "GREATER_THAN")
        return order > 0;
    // GREATER_THAN_OR_EQUAL is what remains, since collectConditions lets no other operators
    // through. A new operator added there needs its own case here.
    return order >= 0;
}

} // namespace

// ---- Many writes in one request ----

namespace {

// google.rpc.Code numbers used in per-write statuses.
constexpr int codeOk = 0;
constexpr int codeInvalidArgument = 3;
constexpr int codeNotFound = 5;
constexpr int codeAlreadyExists = 6;
constexpr int codePermissionDenied = 7;
constexpr int codeFailedPrecondition = 9;

constexpr qsizetype maximumRequestBytes = 10 * 1024 * 1024;
constexpr std::size_t maximumBatchWrites = 500;

// Used for a commit, where the first failed write decides the whole answer. Invalid arguments and
// failed preconditions share the 400.
int httpStatusFor(int code) {
    switch (code) {
    case codeNotFound:
        return 404;
    case codeAlreadyExists:
        return 409;
    case codePermissionDenied:
        return 403;
    default:
        return 400;
    }
}

// The name that goes with the HTTP status, and what tells the two kinds of 400 apart. It is called
// for failed writes, so codeOk has no case.
QString statusNameForCode(int code) {
    switch (code) {
    case codeInvalidArgument:
        return QStringLiteral("INVALID_ARGUMENT");
    case codeNotFound:
        return QStringLiteral("NOT_FOUND");
    case codeAlreadyExists:
        return QStringLiteral("ALREADY_EXISTS");
    case codePermissionDenied:
        return QStringLiteral("PERMISSION_DENIED");
    default:
        return QStringLiteral("FAILED_PRECONDITION");
    }
}

} // namespace

// Filters and sorts the direct documents of one collection below the parent, then cuts the result
// to the limit. An empty or broken body throws in the parser and becomes a 400 in answer().
StandInResponse FirestoreStandIn::runQuery(const QStringList& parent, const RecordedRequest& request) const {
    const Json body = Json::parse(request.body.constData(), request.body.constData() + request.body.size());
    if (!body.is_object() || !body.contains("structuredQuery") || !body.at("structuredQuery").is_object())
        throw BadRequest("the request needs a structuredQuery");
    const Json& query = body.at("structuredQuery");
    const Json from = query.value("from", Json::array());
    if (!from.is_array() || from.size() != 1 || !from[0].is_object() || !from[0].contains("collectionId"))
        throw BadRequest("the stand-in queries exactly one collection by collectionId");
    if (from[0].value("allDescendants", false))
        throw BadRequest("the stand-in does not query all descendants");
    const QString collection = QString::fromStdString(from[0].at("collectionId").get<std::string>());

    std::vector<FieldCondition> conditions;
    if (auto where = query.find("where"); where != query.end())
        collectConditions(*where, conditions);
    std::vector<std::pair<std::string, bool>> order; // field, descending
    for (const Json& item : query.value("orderBy", Json::array())) {
        const std::string direction = item.value("direction", std::string("ASCENDING"));
        if (direction != "ASCENDING" && direction != "DESCENDING")
            throw BadRequest("invalid direction \"" + direction + "\"");
        order.emplace_back(fieldName(item.value("field", Json())), direction == "DESCENDING");
    }
    // An inequality orders by its field first, as Firestore requires.
    for (const FieldCondition& condition : conditions) {
        if (!isInequality(condition.op))
            continue;
        // Without an orderBy, a filter such as amount > 5 sorts by amount ascending. A second
        // inequality on another field then fails the test below, because the first one already
        // holds the front place. An order by __name__ is let through.
        if (order.empty())
            order.emplace_back(condition.field, false);
        else if (order.front().first != condition.field && order.front().first != "__name__")
            throw BadRequest("the first orderBy must be on the field of the inequality filter, " +
                             condition.field);
    }
    // -1 stands for no limit, while a limit of 0 is valid and gives no documents.
    int limit = -1;
    if (auto value = query.find("limit"); value != query.end()) {
        // The limit may come as a plain number or wrapped in an object with a "value" member.
        const Json& number = value->is_object() ? value->value("value", Json()) : *value;
        if (!number.is_number_integer() || number.get<int>() < 0)
            throw BadRequest("limit must be a non-negative integer");
        limit = number.get<int>();
    }

    const QStringList prefix = parent + QStringList{collection};
    // Holds pointers into the store instead of copies. They stay valid because this method changes
    // nothing in the map.
    std::vector<std::pair<QStringList, const Stored*>> found;
    for (auto it = _documents.lower_bound(prefix); it != _documents.end() && startsWith(it->first, prefix);
         ++it) {
        if (it->first.size() != prefix.size() + 1)
            continue;
        const Json& fields = it->second.fields;
        // With no conditions this is true, so a query without "where" takes the whole collection.
        bool matches = std::all_of(conditions.begin(), conditions.end(),
                                   [&](const FieldCondition& condition) { return holds(condition, fields); });
        // A document without an ordered field is not in the result.
        for (const auto& [field, descending] : order)
            matches = matches && (field == "__name__" || fields.contains(field));
        if (matches)
            found.emplace_back(it->first, &it->second);
    }
    // Compares field by field until two differ, turning the result round for a descending field;
    // ties go by ascending id. Amounts 5, 9, 9 in descending order give both 9s by id, then 5. The
    // at() calls find their field because documents without it were left out above.
    std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
        for (const auto& [field, descending] : order) {
            const int result =
                field == "__name__"
                    ? (a.first.last() < b.first.last() ? -1 : (b.first.last() < a.first.last()))
                    : compareValues(a.second->fields.at(field), b.second->fields.at(field));
            if (result != 0)
                return descending ? result > 0 : result < 0;
        }
        return a.first.last() < b.first.last();
    });
    // Cut after sorting, so the limit keeps the first documents of the requested order and not the
    // first ones of the map.
    if (limit >= 0 && found.size() > static_cast<std::size_t>(limit))
        found.resize(static_cast<std::size_t>(limit));

    const std::string readTime = rfc3339(now()).toStdString();
    Json answer = Json::array();
    for (const auto& [path, stored] : found)
        answer.push_back({{"document", documentJson(path, *stored)}, {"readTime", readTime}});
    // A query without results still answers with one element, which has a read time but no
    // document. Clients have to skip such elements.
    if (answer.empty())
        answer.push_back({{"readTime", readTime}});
    return StandInResponse{.status = 200, .body = QByteArray::fromStdString(answer.dump(2))};
}

// Turns a full name from a write into a path, undoing documentName: the part after the root,
// users/u1, becomes two segments. A name from another project, a collection name or an invalid id
// throws.
QStringList FirestoreStandIn::pathOfName(const std::string& name) const {
    const std::string root = documentName({}).toStdString();
    // The name must be longer than the root, so the root alone is refused before it is split.
    if (name.size() <= root.size() || name.compare(0, root.size(), root) != 0)
        throw BadRequest("the document name must lie below " + root + ": " + name);
    const QStringList path = QString::fromStdString(name.substr(root.size())).split(QLatin1Char('/'));
    if (path.size() % 2 != 0)
        throw BadRequest("not a document name: " + name);
    for (const QString& segment : path) {
        if (const QString problem = invalidSegment(segment); !problem.isEmpty())
            throw BadRequest("Invalid resource name: " + problem.toStdString());
    }
    return path;
}

// Applies one write to the given map, which is the live store for a batch and a copy for a commit.
// Failures come back as a code, not as an exception, so that a batch can go on with its next
// write.
FirestoreStandIn::WriteOutcome FirestoreStandIn::applyWrite(std::map<QStringList, Stored>& documents,
                                                            const PlannedWrite& write, const Caller& caller) {
    // The same owner rule as in answer(), which could not see this path. It comes first, so a
    // stranger does not learn from the error whether the document exists.
    if (_rules && write.path.size() >= 2 && write.path[0] == QLatin1String("users") &&
        write.path[1] != caller.uid)
        return {codePermissionDenied, QStringLiteral("Missing or insufficient permissions."), {}};
    if (write.tooLarge)
        return {
            codeInvalidArgument,
            QStringLiteral("Document %1 exceeds the maximum size of 1 MiB.").arg(documentName(write.path)),
            {}};
    const auto it = documents.find(write.path);
    if (write.exists && *write.exists && it == documents.end())
        return {codeNotFound, QStringLiteral("No document to update: %1").arg(documentName(write.path)), {}};
    if (write.exists && !*write.exists && it != documents.end())
        return {codeAlreadyExists,
                QStringLiteral("Document already exists: %1").arg(documentName(write.path)),
                {}};
    // The time is compared with the document in the given map. In a commit that includes the
    // changes of the writes before it.
    if (write.updateTime && (it == documents.end() || !sameInstant(it->second.updateTime, *write.updateTime)))
        return {codeFailedPrecondition, QStringLiteral("The update time does not match."), {}};
    if (write.isDelete) {
        documents.erase(write.path);
        // A delete takes no stamp and returns an invalid time, which writeMany reports as an empty
        // write result. Deleting a missing document is a success.
        return {codeOk, {}, {}};
    }
    const QDateTime moment = nextUpdateTime();
    if (it == documents.end())
        documents.emplace(write.path, Stored{write.fields, moment, moment});
    else
        it->second = Stored{write.fields, it->second.createTime, moment};
    return {codeOk, {}, moment};
}

// Handles commit (atomic) and batchWrite. Both first plan all writes; a commit then takes effect
// as a whole or not at all, while in a batch each write succeeds or fails alone.
StandInResponse FirestoreStandIn::writeMany(const RecordedRequest& request, const Caller& caller,
                                            bool atomic) {
    if (request.body.size() > maximumRequestBytes)
        throw BadRequest("the request exceeds the maximum size of 10 MiB");
    const Json body = Json::parse(request.body.constData(), request.body.constData() + request.body.size());
    if (!body.is_object())
        throw BadRequest("the body must be an object");
    const Json writes = body.value("writes", Json::array());
    if (!writes.is_array())
        throw BadRequest("\"writes\" must be a list");
    if (!atomic && writes.size() > maximumBatchWrites)
        throw BadRequest("a batch write holds at most 500 writes");

    // Every write is read and checked before any is applied.
    std::vector<PlannedWrite> planned;
    // Used for batches, where a second write to a document is refused. A commit may write one
    // document several times, and each write sees the result of the former.
    std::set<QStringList> seen;
    for (const Json& write : writes) {
        if (!write.is_object())
            throw BadRequest("a write must be an object");
        PlannedWrite plan;
        if (auto update = write.find("update"); update != write.end()) {
            if (!update->is_object() || !update->contains("name") || !update->at("name").is_string())
                throw BadRequest("an update needs a document with a name");
            plan.path = pathOfName(update->at("name").get<std::string>());
            plan.fields = checkedFields(update->value("fields", Json::object()));
            // Noted in the plan instead of thrown, so in a batch the oversized document fails
            // alone. Faults in the shape of a write do throw and refuse the whole request.
            plan.tooLarge = static_cast<qsizetype>(update->dump().size()) > maximumDocumentBytes;
            if (write.contains("updateMask"))
                throw BadRequest("the stand-in replaces whole documents in batches (no updateMask)");
        } else if (auto remove = write.find("delete"); remove != write.end()) {
            if (!remove->is_string())
                throw BadRequest("a delete names a document");
            plan.path = pathOfName(remove->get<std::string>());
            plan.isDelete = true;
        } else {
            throw BadRequest("a write must be an update or a delete");
        }
        // Without a currentDocument both optionals stay empty and applyWrite tests neither.
        if (auto condition = write.find("currentDocument"); condition != write.end()) {
            if (!condition->is_object() || condition->size() != 1)
                throw BadRequest("currentDocument holds exactly one of exists and updateTime");
            if (condition->contains("exists")) {
                if (!condition->at("exists").is_boolean())
                    throw BadRequest("currentDocument.exists must be a boolean");
                plan.exists = condition->at("exists").get<bool>();
            } else if (condition->contains("updateTime") && condition->at("updateTime").is_string()) {
                plan.updateTime = QString::fromStdString(condition->at("updateTime").get<std::string>());
            } else {
                throw BadRequest("invalid currentDocument");
            }
        }
        if (!atomic && !seen.insert(plan.path).second)
            throw BadRequest("a batch write cannot write to the same document more than once");
        planned.push_back(std::move(plan));
    }

    Json results = Json::array();
    if (atomic) {
        // All or nothing, in order: the writes run on a copy that replaces the store only when every
        // one of them held.
        std::map<QStringList, Stored> copy = _documents;
        // The stamp is a member and not part of the copy, so applying writes moves it. A failed
        // commit puts it back and leaves no trace in the store or its clock.
        const QDateTime stampBefore = _lastStamp;
        for (const PlannedWrite& plan : planned) {
            const WriteOutcome outcome = applyWrite(copy, plan, caller);
            if (outcome.code != codeOk) {
                _lastStamp = stampBefore;
                return error(httpStatusFor(outcome.code), outcome.message, statusNameForCode(outcome.code));
            }
            results.push_back(outcome.updateTime.isValid()
                                  ? Json{{"updateTime", rfc3339(outcome.updateTime).toStdString()}}
                                  : Json::object());
        }
        _documents = std::move(copy);
        // An empty commit is valid and answers 200, but there is nothing to write to the file.
        if (!planned.empty())
            saved();
        return StandInResponse{
            .status = 200,
            .body = QByteArray::fromStdString(
                Json{{"writeResults", results}, {"commitTime", rfc3339(now()).toStdString()}}.dump())};
    }

    // Results and statuses run in parallel, one entry per write in the order sent. The HTTP status
    // is 200 even if every write failed, so a client must read the statuses.
    Json statuses = Json::array();
    bool any = false;
    for (const PlannedWrite& plan : planned) {
        const WriteOutcome outcome = applyWrite(_documents, plan, caller);
        any = any || outcome.code == codeOk;
        results.push_back(outcome.updateTime.isValid()
                              ? Json{{"updateTime", rfc3339(outcome.updateTime).toStdString()}}
                              : Json::object());
        // As proto3 JSON writes it: an OK status is an empty object.
        statuses.push_back(outcome.code == codeOk
                               ? Json::object()
                               : Json{{"code", outcome.code}, {"message", outcome.message.toStdString()}});
    }
    // Saved once after the loop, and not at all when no write succeeded.
    if (any)
        saved();
    return StandInResponse{
        .status = 200,
        .body = QByteArray::fromStdString(Json{{"writeResults", results}, {"status", statuses}}.dump())};
}
