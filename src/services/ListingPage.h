#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <vector>

// Reading a listing's pages. A store that answers wrongly (a page token handed out before, an empty
// page that is not the last, a document listed twice, pages without end) must not keep a listing
// running: each of these fails it at once, and no listing reads more than maxPages pages.
namespace ListingPage {

// At 300 documents a page, 6 million documents: years beyond the largest shop's history in one
// collection, yet a bound on the requests and memory a misbehaving store can take.
inline constexpr int maxPages = 20'000;

// A listed document that could not be converted exactly, and why.
struct Rejected {
    QString id; // empty when the document had no usable name
    QString reason;
};

// What a listing has read so far.
struct Progress {
    QSet<QString> tokens; // every page token the store handed out
    QSet<QString> names;  // every document listed
    int pages = 0;
    std::vector<Json> records;
    std::vector<Rejected> rejected;
};

// A listed document as a record with its id (the last segment of its name); throws for a document
// that cannot be read (FirestoreRest::UnreadableValue for one whose values cannot be converted).
Json listedRecord(const Json& document);

// Reads one page's answer into `progress` (a document that cannot be converted goes to `rejected`
// and the log instead) and gives the next page's token, empty after the last page. Throws
// std::runtime_error for an answer that is not a page, or that would not let the listing end.
QString read(const QByteArray& body, Progress& progress);

} // namespace ListingPage
