// Listings: every document of a collection, page by page, and the ordered query of a chat's messages.
#include "FirebaseSyncService.h"
#include "FirestoreRest.h"
#include "ListingPage.h"

#include <stdexcept>

namespace {

// A query for the messages whose `field` is at least `from`, oldest first.
QByteArray messagesFromQuery(const QString& field, const Json& from) {
    // Shared by the filter and the ordering, so both name the same field.
    const Json fieldReference{{"fieldPath", FirestoreRest::fieldPath(field).toStdString()}};
    // The converter works on a whole record, so the bare value is wrapped under "v" and taken out
    // again in its converted form. The comparison includes `from` itself, so a message exactly at
    // that value is returned too.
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

// A failure's words for an answer that was not the listing.
QString answeredWith(int status) {
    return QStringLiteral("the cloud answered with status %1").arg(status);
}

// The documents a query found.
std::vector<Json> queryRecords(const QByteArray& body) {
    // The answer is a list of results; one without "document" only reports the read time.
    const Json answer = Json::parse(body.constData(), body.constData() + body.size());
    if (!answer.is_array())
        throw std::runtime_error("the query answer is not a list");
    // Stays empty when no result holds a document, which the caller can tell from the none of a
    // failed query.
    std::vector<Json> records;
    for (const Json& result : answer) {
        if (!result.is_object())
            throw std::runtime_error("a query result is not a JSON object");
        if (auto document = result.find("document"); document != result.end())
            records.push_back(ListingPage::listedRecord(*document));
    }
    return records;
}

} // namespace

// Asks for one page after another until a page names no next token, gathering everything in
// `progress`. It is all or nothing: a failed exchange, a status other than 200 or an unreadable
// answer on page three also discards pages one and two, so a caller never takes part of a
// collection for the whole.
QCoro::Task<std::optional<std::vector<Json>>>
FirebaseSyncService::list(const char* operation, std::function<QString()> path,
                          std::vector<RejectedDocument>* rejected, QString* why) {
    ListingPage::Progress progress;
    QString pageToken;
    for (;;) {
        QString query = QStringLiteral("pageSize=%1").arg(listPageSize);
        // The token becomes part of a query string, where characters such as & or + have a meaning
        // of their own, so it is percent-encoded.
        if (!pageToken.isEmpty())
            query += QStringLiteral("&pageToken=") + FirestoreRest::percentEncoded(pageToken);
        // The lambda evaluates path() when the request is built, not before; its references stay
        // valid because this frame waits for the exchange to end.
        const auto reply = co_await exchange(
            operation,
            [&] {
                return Request{"GET", path(), query, {}};
            },
            why);
        if (!reply)
            co_return std::nullopt;
        if (reply->status != 200) {
            if (why)
                *why = answeredWith(reply->status);
            co_return std::nullopt;
        }
        // Two kinds of nothing come back here: none means the page could not be read, an empty
        // text means it was the last page.
        const auto nextToken = FirestoreRest::attempt(
            operation, [&] { return ListingPage::read(reply->body, progress); }, why);
        if (!nextToken)
            co_return std::nullopt;
        if (nextToken->isEmpty())
            break;
        pageToken = *nextToken;
    }
    // Handed over only after the last page, so a failed listing leaves the caller's list as it
    // was; entries are appended to what it already holds.
    if (rejected) {
        for (ListingPage::Rejected& document : progress.rejected)
            rejected->push_back({std::move(document.id), std::move(document.reason)});
    }
    co_return std::move(progress.records);
}

QCoro::Task<std::optional<std::vector<Json>>> FirebaseSyncService::listCollectionDocuments(QString collection,
                                                                                           QString userId) {
    // Awaited here rather than handing on the task itself: the lambda refers to this frame's
    // parameters, which must live until the last page is read.
    co_return co_await list("getCollectionDocuments",
                            [&] { return FirestoreRest::userCollectionPath(collection, userId); });
}

QCoro::Task<std::optional<FirebaseSyncService::ListedDocuments>>
FirebaseSyncService::listUserCollection(QString collection, QString userId, QString* why) {
    ListedDocuments listed;
    // Refused documents land in listed.rejected, so they reach the caller beside the records.
    auto records = co_await list(
        "getCollectionDocuments", [&] { return FirestoreRest::userCollectionPath(collection, userId); },
        &listed.rejected, why);
    if (!records)
        co_return std::nullopt;
    listed.records = std::move(*records);
    co_return listed;
}

QCoro::Task<std::optional<std::vector<Json>>>
FirebaseSyncService::listRootCollectionDocuments(QString collection, QString* why) {
    // With nullptr for the refused documents, this listing returns the records without saying
    // which documents were left out.
    co_return co_await list(
        "getRootCollectionDocuments",
        [&] {
            return FirestoreRest::rootPath({{collection, "collection"}});
        },
        nullptr, why);
}

QCoro::Task<std::optional<std::vector<Json>>>
FirebaseSyncService::listNestedCollectionDocuments(QString parentId, QString* why) {
    co_return co_await list(
        "getNestedCollectionDocuments", [&] { return FirestoreRest::messagesPath(parentId); }, nullptr, why);
}

QCoro::Task<std::optional<std::vector<Json>>>
FirebaseSyncService::queryNestedDocumentsFrom(QString parentId, QString field, Json from, QString* why) {
    static const char* operation = "queryNestedDocumentsFrom";
    // One request brings the whole answer; unlike list there is no page token to follow.
    const auto reply = co_await exchange(
        operation,
        [&] {
            // The query runs on the parent document and names the sub-collection.
            return Request{"POST",
                           FirestoreRest::supportChatPath(parentId) + QStringLiteral(":runQuery"),
                           {},
                           messagesFromQuery(field, from)};
        },
        why);
    if (!reply)
        co_return std::nullopt;
    if (reply->status != 200) {
        if (why)
            *why = answeredWith(reply->status);
        co_return std::nullopt;
    }
    // queryRecords throws on a malformed answer, so it runs inside attempt, which gives an
    // optional and takes `why` for the reason.
    co_return FirestoreRest::attempt(
        operation, [&] { return queryRecords(reply->body); }, why);
}
