// Reading a listing's pages: what makes a listing end, checked page by page.
#include "services/ListingPage.h"

#include <QTest>
#include <stdexcept>

namespace {

// Builds one answer page as JSON text. An empty id list leaves out "documents" and an empty token
// leaves out "nextPageToken", so page({"c"}, {}) is a last page and page({}, "t2") is an empty
// page that still promises more.
QByteArray page(const QStringList& ids, const QString& token) {
    Json documents = Json::array();
    for (const QString& id : ids)
        documents.push_back(
            Json{{"name", ("projects/p/databases/(default)/documents/users/u1/supplier/" + id).toStdString()},
                 {"fields", {{"name", {{"stringValue", "Apex"}}}}}});
    // Starting from an object makes a page with neither field come out as {} and not as null.
    Json answer = Json::object();
    if (!ids.isEmpty())
        answer["documents"] = documents;
    if (!token.isEmpty())
        answer["nextPageToken"] = token.toStdString();
    return QByteArray::fromStdString(answer.dump());
}

} // namespace

class TestListingPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pages read one after another: the last one fails the listing, with its reason, and what the
    // earlier pages held is kept as read.
    void listingThatWouldNotEndFails_data() {
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::addColumn<QString>("reason"); // empty: the listing ends normally
        QTest::newRow("three pages") << QList<QByteArray>{page({"a"}, "t1"), page({"b"}, "t2"),
                                                          page({"c"}, {})}
                                     << QString();
        QTest::newRow("an empty collection") << QList<QByteArray>{"{}"} << QString();
        // In the rows with a reason, each page before the last must be read without error, so the
        // fault has to sit in the last page.
        QTest::newRow("the last token again")
            << QList<QByteArray>{page({"a"}, "t1"), page({"b"}, "t1")} << "page token a second time";
        QTest::newRow("an earlier token again")
            << QList<QByteArray>{page({"a"}, "t1"), page({"b"}, "t2"), page({"c"}, "t1")}
            << "page token a second time";
        QTest::newRow("an empty page with a token")
            << QList<QByteArray>{page({"a"}, "t1"), page({}, "t2")} << "empty page";
        // The token t2 is new here, so only the repeated document b can give the listing away.
        QTest::newRow("a document again under a new token")
            << QList<QByteArray>{page({"a", "b"}, "t1"), page({"b"}, "t2")} << "listed a document twice";
        // Written as raw JSON because page() can only produce tokens that are text.
        QTest::newRow("a token that is not text")
            << QList<QByteArray>{R"({"documents":[],"nextPageToken":7})"} << "not text";
    }
    void listingThatWouldNotEndFails() {
        QFETCH(QList<QByteArray>, pages);
        QFETCH(QString, reason);
        // One progress object goes through all pages of a row; it is what lets a later page be
        // compared with earlier ones.
        ListingPage::Progress progress;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const bool last = i == pages.size() - 1;
            if (last && !reason.isEmpty()) {
                try {
                    ListingPage::read(pages[i], progress);
                    // Reached only if read() did not throw; QFAIL then ends this row as failed.
                    QFAIL("the page was taken");
                } catch (const std::runtime_error& error) {
                    QVERIFY2(QString::fromUtf8(error.what()).contains(reason), error.what());
                }
                break;
            }
            const QString next = ListingPage::read(pages[i], progress);
            // Every page but the last must hand back a token for the next, and the last an empty
            // one.
            QCOMPARE(next.isEmpty(), last);
        }
        // This also holds for rows that fail, so the refused page counts as read: two pages with
        // the same token give 2, not 1.
        QCOMPARE(progress.pages, static_cast<int>(pages.size()));
    }

    // However new each token and document, no listing reads more than the bound.
    void noListingPassesTheBound() {
        ListingPage::Progress progress;
        // Starts one page below the bound, so the first read is the last one allowed and the
        // second must throw.
        progress.pages = ListingPage::maxPages - 1;
        QCOMPARE(ListingPage::read(page({"a"}, "t1"), progress), QStringLiteral("t1"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ListingPage::read(page({"b"}, "t2"), progress));
        // Document a from the allowed page is kept, and b from the refused page was not added.
        QCOMPARE(progress.records.size(), std::size_t{1});
    }
};

QTEST_GUILESS_MAIN(TestListingPage)
#include "tst_listing_page.moc"
