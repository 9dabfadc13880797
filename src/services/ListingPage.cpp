// A listing's pages, read so that every listing ends.
#include "ListingPage.h"
#include "FirebaseSyncService.h"
#include "FirestoreRest.h"

#include <stdexcept>

namespace ListingPage {

namespace {

// The id of a listed document: the last segment of its "name". A document without one cannot be
// placed anywhere and is refused.
std::string listedId(const Json& document) {
    const auto name = document.find("name");
    if (name == document.end() || !name->is_string())
        throw FirestoreRest::UnreadableValue("a listed document has no name");
    const std::string text = name->get<std::string>();
    // A name ending in /documents/users/u1/sales/42 gives 42. A name without a slash is taken
    // whole, and one that ends in a slash leaves an empty id and is refused.
    const auto slash = text.rfind('/');
    std::string id = slash == std::string::npos ? text : text.substr(slash + 1);
    if (id.empty())
        throw FirestoreRest::UnreadableValue("a listed document has an empty id");
    return id;
}

// Files one listed element under records or rejected. Only UnreadableValue is caught, and it costs
// just this document; any other exception, such as the one for a repeated name or for an element
// that is not an object, passes through read and ends the listing.
void takeDocument(const Json& document, Progress& progress) {
    if (document.is_object()) {
        if (const auto name = document.find("name"); name != document.end() && name->is_string()) {
            // Listed in name order, a document never comes twice: it would if the store went round.
            const QString full = QString::fromStdString(name->get<std::string>());
            if (progress.names.contains(full))
                throw std::runtime_error("the store listed a document twice: " + full.toStdString());
            // Noted before the conversion, so a document that ends up rejected still counts as
            // seen.
            progress.names.insert(full);
        }
    }
    try {
        progress.records.push_back(listedRecord(document));
    } catch (const FirestoreRest::UnreadableValue& problem) {
        // One document that cannot be read does not hide the others.
        QString id;
        // The problem being reported may be the missing name itself. The id then stays empty and
        // the first reason is kept.
        try {
            id = QString::fromStdString(listedId(document));
        } catch (const FirestoreRest::UnreadableValue&) {
        }
        progress.rejected.push_back({id, QString::fromUtf8(problem.what())});
        FirestoreRest::logLine(QStringLiteral("[FirebaseSync] Skipped listed document \"%1\": %2")
                                   .arg(id, QString::fromUtf8(problem.what())));
    }
}

} // namespace

Json listedRecord(const Json& document) {
    if (!document.is_object())
        throw std::runtime_error("a listed document is not a JSON object");
    Json record = Json::object();
    // Firestore leaves "fields" out of a document that has none, so a missing key is no error and
    // gives a record holding only its id.
    if (auto fields = document.find("fields"); fields != document.end()) {
        if (!fields->is_object())
            throw FirestoreRest::UnreadableValue("a listed document's \"fields\" is not an object");
        record = FirebaseSyncService::convertFromFirestoreFields(*fields);
    }
    // Set after the conversion, so the id from the name replaces a stored field that is also
    // called "id".
    record["id"] = listedId(document);
    return record;
}

QString read(const QByteArray& body, Progress& progress) {
    // Raised before the comparison: page 20,000 is still read and the next one throws before its
    // body is parsed.
    if (++progress.pages > maxPages)
        throw std::runtime_error("the listing ran past " + std::to_string(maxPages) + " pages");
    const Json answer = FirestoreRest::parseObject(body);
    std::size_t listed = 0;
    if (auto documents = answer.find("documents"); documents != answer.end()) {
        if (!documents->is_array())
            throw std::runtime_error("\"documents\" is not a list");
        // Counts rejected documents too, so a page of nothing but unreadable documents is not
        // taken for an empty one.
        listed = documents->size();
        for (const Json& document : *documents)
            takeDocument(document, progress);
    }
    QString nextToken;
    if (auto next = answer.find("nextPageToken"); next != answer.end()) {
        if (!next->is_string())
            throw std::runtime_error("\"nextPageToken\" is not text");
        nextToken = QString::fromStdString(next->get<std::string>());
    }
    // A missing token and an empty one both mean the last page. This comes before the empty-page
    // test, so an empty collection ends normally.
    if (nextToken.isEmpty())
        return nextToken;
    if (listed == 0)
        throw std::runtime_error("the store sent an empty page that is not the last");
    // Compared with every earlier token, not just the previous one: the sequence A, B, A fails on
    // the third page.
    if (progress.tokens.contains(nextToken))
        throw std::runtime_error("the store handed out a page token a second time");
    progress.tokens.insert(nextToken);
    return nextToken;
}

} // namespace ListingPage
