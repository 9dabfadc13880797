// The cloud document client against the document-store stand-in: conversions both ways, exact
// addressing of hostile ids, paging, failures and their log lines, token renewal on 401, time limit.
#include "FirestoreStandIn.h"
#include "core/Config.h"
#include "services/CloudHttp.h"
#include "services/FirebaseSyncService.h"
#include "services/IdTokenSource.h"
#include "support/LogCapture.h"

#include <QCoroTask>
#include <QtTest>

namespace {

const QString project = QStringLiteral("demo-kestora");
const QString apiKey = QStringLiteral("AIzaSy-kestora-test-key-000000000000000");

Json parsed(const char* text) {
    return Json::parse(text);
}

// A token source for one uid whose tokens the test controls.
class TestTokens : public IdTokenSource {
public:
    QString token;
    QString renewedToken; // empty: renewal fails
    int renewals = 0;

    QString currentIdToken() const override { return token; }
    QCoro::Task<bool> renewIdToken(QString rejected) override {
        ++renewals;
        if (rejected != token || renewedToken.isEmpty())
            co_return false;
        token = renewedToken;
        co_return true;
    }
};

} // namespace

class TestCloudDocuments : public QObject {
    Q_OBJECT

private:
    enum class Listing { User, Root, Chat };
    enum class Fault { Unavailable, Denied, Dropped, NotJson, LaterPage };

    std::unique_ptr<FirestoreStandIn> _store;
    TestTokens _tokens;
    FirebaseSyncService& cloud() { return FirebaseSyncService::instance(); }
    QStringList userPath(const QString& collection, const QString& id,
                         const QString& uid = QStringLiteral("u1")) {
        return {QStringLiteral("users"), uid, collection, id};
    }

    QStringList listedPath(Listing listing, const QString& id) {
        switch (listing) {
        case Listing::User:
            return userPath(QStringLiteral("batch"), id);
        case Listing::Root:
            return {QStringLiteral("platform_broadcasts"), id};
        case Listing::Chat:
            return {QStringLiteral("support_chats"), QStringLiteral("u1"), QStringLiteral("messages"), id};
        }
        return {};
    }
    QString operation(Listing listing) {
        switch (listing) {
        case Listing::User:
            return QStringLiteral("getCollectionDocuments");
        case Listing::Root:
            return QStringLiteral("getRootCollectionDocuments");
        case Listing::Chat:
            return QStringLiteral("getNestedCollectionDocuments");
        }
        return {};
    }
    // None: the listing failed.
    std::optional<std::vector<Json>> list(Listing listing) {
        switch (listing) {
        case Listing::User:
            return QCoro::waitFor(
                cloud().listCollectionDocuments(QStringLiteral("batch"), QStringLiteral("u1")));
        case Listing::Root:
            return QCoro::waitFor(cloud().listRootCollectionDocuments(QStringLiteral("platform_broadcasts")));
        case Listing::Chat:
            return QCoro::waitFor(cloud().listNestedCollectionDocuments(QStringLiteral("u1")));
        }
        return std::nullopt;
    }

    // Runs the named call for `id` (its document, or the collection or thread it lists) and tells
    // whether it reported a failure.
    bool callFails(const QString& call, const QString& id) {
        const QString uid = QStringLiteral("u1");
        const QString collection = QStringLiteral("medicine");
        const Json record{{"a", 1}};
        using Outcome = FirebaseSyncService::DocumentRead::Outcome;
        const std::map<QString, std::function<bool()>> calls{
            {"getDocument", [&] { return !QCoro::waitFor(cloud().getDocument(collection, id, uid)); }},
            {"readDocument",
             [&] {
                 return QCoro::waitFor(cloud().readDocument(collection, id, uid)).outcome == Outcome::Failed;
             }},
            {"readDocumentVersion",
             [&] {
                 return QCoro::waitFor(cloud().readDocumentVersion(collection, id, uid)).outcome ==
                        Outcome::Failed;
             }},
            {"getRootDocument", [&] { return !QCoro::waitFor(cloud().getRootDocument(id)); }},
            {"pushDocument",
             [&] { return !QCoro::waitFor(cloud().pushDocument(collection, record, id, uid)); }},
            {"deleteDocument", [&] { return !QCoro::waitFor(cloud().deleteDocument(collection, id, uid)); }},
            {"setRootDocument", [&] { return !QCoro::waitFor(cloud().setRootDocument(record, id)); }},
            {"updateRootDocument", [&] { return !QCoro::waitFor(cloud().updateRootDocument(record, id)); }},
            {"addNestedDocument", [&] { return !QCoro::waitFor(cloud().addNestedDocument(record, id)); }},
            {"listCollectionDocuments",
             [&] { return !QCoro::waitFor(cloud().listCollectionDocuments(id, uid)); }},
            {"listUserCollection", [&] { return !QCoro::waitFor(cloud().listUserCollection(id, uid)); }},
            {"listRootCollectionDocuments",
             [&] { return !QCoro::waitFor(cloud().listRootCollectionDocuments(id)); }},
            {"listNestedCollectionDocuments",
             [&] { return !QCoro::waitFor(cloud().listNestedCollectionDocuments(id)); }},
            {"queryNestedDocumentsFrom",
             [&] {
                 return !QCoro::waitFor(
                     cloud().queryNestedDocumentsFrom(id, QStringLiteral("timestamp"), Json("2026")));
             }},
        };
        const auto found = calls.find(call);
        if (found == calls.end())
            qFatal("no call named %s", qPrintable(call));
        return found->second();
    }

private Q_SLOTS:
    void init() {
        _store = std::make_unique<FirestoreStandIn>(project, apiKey);
        QVERIFY(_store->listenOnLoopback());
        qputenv("KESTORA_FIRESTORE_ENDPOINT", _store->baseUrl().toEncoded());
        qputenv("KESTORA_PROJECT_ID", project.toUtf8());
        qputenv("KESTORA_WEB_API_KEY", apiKey.toUtf8());
        Config::reload();
        _tokens = TestTokens{};
        _tokens.token = FirestoreStandIn::makeIdToken(QStringLiteral("u1"), project,
                                                      QDateTime::currentDateTimeUtc().addSecs(3600));
        cloud().setTokenSource(&_tokens);
        CloudHttp::setTransferTimeoutForTesting(std::nullopt);
    }

    void cleanup() {
        cloud().setTokenSource(nullptr);
        _store.reset();
    }

    void toFirestoreFields_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("fields");
        const auto row = [](const char* name, const char* record, const char* fields) {
            QTest::newRow(name) << QByteArray(record) << QByteArray(fields);
        };
        row("integer as text", R"({"n":5})", R"({"n":{"integerValue":"5"}})");
        row("negative and large integers", R"({"a":-7,"b":9007199254740993})",
            R"({"a":{"integerValue":"-7"},"b":{"integerValue":"9007199254740993"}})");
        row("floating point stays floating", R"({"x":5.0,"y":2.75})",
            R"({"x":{"doubleValue":5.0},"y":{"doubleValue":2.75}})");
        row("text, boolean, null", R"({"s":"Crocin","b":true,"z":null})",
            R"({"s":{"stringValue":"Crocin"},"b":{"booleanValue":true},"z":{"nullValue":null}})");
        row("nested map", R"({"m":{"k":1,"t":"v"}})",
            R"({"m":{"mapValue":{"fields":{"k":{"integerValue":"1"},"t":{"stringValue":"v"}}}}})");
        row("empty map keeps its fields", R"({"m":{}})", R"({"m":{"mapValue":{"fields":{}}}})");
        row("list numbers keep their kinds", R"({"l":[1,2.5]})",
            R"({"l":{"arrayValue":{"values":[{"integerValue":"1"},{"doubleValue":2.5}]}}})");
        row("list booleans and nulls keep their kinds", R"({"l":[true,null,"x"]})",
            R"({"l":{"arrayValue":{"values":[{"booleanValue":true},{"nullValue":null},{"stringValue":"x"}]}}})");
        row("list maps use the record table", R"({"items":[{"qty":2,"ok":false}]})",
            R"({"items":{"arrayValue":{"values":[{"mapValue":{"fields":{"qty":{"integerValue":"2"},"ok":{"booleanValue":false}}}}]}}})");
        row("key order kept", R"({"z":1,"a":2,"m":3})",
            R"({"z":{"integerValue":"1"},"a":{"integerValue":"2"},"m":{"integerValue":"3"}})");
    }
    void toFirestoreFields() {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, fields);
        QCOMPARE(
            QByteArray::fromStdString(FirebaseSyncService::convertToFirestoreFields(parsed(record)).dump()),
            QByteArray::fromStdString(parsed(fields).dump()));
    }

    void fromFirestoreFields_data() {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QByteArray>("record");
        const auto row = [](const char* name, const char* fields, const char* record) {
            QTest::newRow(name) << QByteArray(fields) << QByteArray(record);
        };
        row("integer text to integer", R"({"n":{"integerValue":"5"}})", R"({"n":5})");
        row("double, boolean, null, text",
            R"({"d":{"doubleValue":2.5},"b":{"booleanValue":false},"z":{"nullValue":null},"s":{"stringValue":"x"}})",
            R"({"d":2.5,"b":false,"z":null,"s":"x"})");
        row("whole double stays floating", R"({"d":{"doubleValue":5}})", R"({"d":5.0})");
        row("timestamp text unchanged", R"({"t":{"timestampValue":"2025-01-02T03:04:05.123456Z"}})",
            R"({"t":"2025-01-02T03:04:05.123456Z"})");
        row("nested map", R"({"m":{"mapValue":{"fields":{"k":{"integerValue":"1"}}}}})", R"({"m":{"k":1}})");
        row("map without fields is an empty map", R"({"m":{"mapValue":{}},"k":{"stringValue":"v"}})",
            R"({"m":{},"k":"v"})");
        row("list kinds kept",
            R"({"l":{"arrayValue":{"values":[{"integerValue":"3"},{"booleanValue":true},{"nullValue":null}]}}})",
            R"({"l":[3,true,null]})");
        row("list read back",
            R"({"l":{"arrayValue":{"values":[{"doubleValue":1.0},{"stringValue":"a"},{"mapValue":{"fields":{"q":{"integerValue":"2"}}}}]}}})",
            R"({"l":[1.0,"a",{"q":2}]})");
        row("empty list read back", R"({"l":{"arrayValue":{}}})", R"({"l":[]})");
        row("a field that is not a typed value is dropped", R"({"w":5})", R"({})");
        row("answer order kept", R"({"z":{"integerValue":"1"},"a":{"stringValue":"2"}})",
            R"({"z":1,"a":"2"})");
    }
    void fromFirestoreFields() {
        QFETCH(QByteArray, fields);
        QFETCH(QByteArray, record);
        QCOMPARE(
            QByteArray::fromStdString(FirebaseSyncService::convertFromFirestoreFields(parsed(fields)).dump()),
            QByteArray::fromStdString(parsed(record).dump()));
    }

    // What cannot be converted exactly is refused, never read as something else.
    void unconvertibleValuesAreRefused_data() {
        QTest::addColumn<QByteArray>("fields");
        QTest::newRow("integer with letters") << QByteArray(R"({"n":{"integerValue":"12abc"}})");
        QTest::newRow("integer as a word") << QByteArray(R"({"n":{"integerValue":"abc"}})");
        QTest::newRow("kind not read")
            << QByteArray(R"({"g":{"geoPointValue":{"latitude":1,"longitude":2}}})");
        QTest::newRow("double as text") << QByteArray(R"({"d":{"doubleValue":"NaN"}})");
        QTest::newRow("inside a list")
            << QByteArray(R"({"l":{"arrayValue":{"values":[{"integerValue":"x"}]}}})");
    }
    void unconvertibleValuesAreRefused() {
        QFETCH(QByteArray, fields);
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 FirebaseSyncService::convertFromFirestoreFields(parsed(fields)));
    }

    void pushSendsTheDocumentAndReadsItBack() {
        const Json record = parsed(R"({"id":"m1","name":"Crocin 650","pack_size":15,"mrp":32.5,"is_nrx":false,
                                       "barcode":null,"tags":[1,2],"extra":{"rack":"A1"}})");
        QTest::ignoreMessage(QtDebugMsg, "[FirebaseSync] Synced medicine/m1 successfully.");
        QVERIFY(QCoro::waitFor(cloud().pushDocument(QStringLiteral("medicine"), record, QStringLiteral("m1"),
                                                    QStringLiteral("u1"))));

        QCOMPARE(_store->requests().size(), 1);
        const RecordedRequest& sent = _store->requests().first();
        QCOMPARE(sent.method, QByteArray("PATCH"));
        QCOMPARE(sent.rawPath,
                 QByteArray("/v1/projects/demo-kestora/databases/(default)/documents/users/u1/medicine/m1"));
        QCOMPARE(sent.queryValue(QStringLiteral("key")), apiKey);
        QCOMPARE(sent.header("Authorization"), "Bearer " + _tokens.token.toUtf8());
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(QByteArray::fromStdString(Json::parse(sent.body.toStdString()).dump()),
                 QByteArray::fromStdString(
                     Json{{"fields", FirebaseSyncService::convertToFirestoreFields(record)}}.dump()));

        const auto read = QCoro::waitFor(
            cloud().getDocument(QStringLiteral("medicine"), QStringLiteral("m1"), QStringLiteral("u1")));
        QVERIFY(read.has_value());
        QCOMPARE(QByteArray::fromStdString(read->dump()),
                 QByteArray(R"({"id":"m1","name":"Crocin 650","pack_size":15,"mrp":32.5,"is_nrx":false,)"
                            R"("barcode":null,"tags":[1,2],"extra":{"rack":"A1"}})"));
        QCOMPARE(_store->requests().last().method, QByteArray("GET"));
    }

    void hostileIdsAddressExactlyTheirDocument_data() {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("id");
        QTest::newRow("question mark") << "medicine"
                                       << "a?b=c";
        QTest::newRow("hash") << "medicine"
                              << "a#b";
        QTest::newRow("percent") << "medicine"
                                 << "100%";
        QTest::newRow("plus") << "medicine"
                              << "a+b";
        QTest::newRow("space") << "medicine"
                               << "a b";
        QTest::newRow("ampersand and key") << "medicine"
                                           << "x&key=other";
        QTest::newRow("non-ASCII") << "medicine" << QString::fromUtf8("डोलो-650");
        QTest::newRow("hostile collection") << "odd coll?#%+"
                                            << "plain";
    }
    void hostileIdsAddressExactlyTheirDocument() {
        QFETCH(QString, collection);
        QFETCH(QString, id);
        _store->putDocument(userPath(collection, QStringLiteral("a")),
                            parsed(R"({"n":{"integerValue":"0"}})"));
        const Json record = parsed(R"({"n":1})");

        QVERIFY(QCoro::waitFor(cloud().pushDocument(collection, record, id, QStringLiteral("u1"))));
        QVERIFY(_store->fields(userPath(collection, id)).has_value());
        QCOMPARE(_store->documentCount(), 2);
        QCOMPARE(_store->fields(userPath(collection, QStringLiteral("a")))->dump(),
                 parsed(R"({"n":{"integerValue":"0"}})").dump());

        const auto read = QCoro::waitFor(cloud().getDocument(collection, id, QStringLiteral("u1")));
        QVERIFY(read.has_value());
        QCOMPARE(read->dump(), record.dump());

        const auto listed = QCoro::waitFor(cloud().listCollectionDocuments(collection, QStringLiteral("u1")));
        QVERIFY(listed.has_value());
        QStringList ids;
        for (const Json& document : *listed)
            ids << QString::fromStdString(document["id"].get<std::string>());
        QVERIFY2(ids.contains(id), qPrintable(ids.join(QLatin1Char('|'))));

        QVERIFY(QCoro::waitFor(cloud().deleteDocument(collection, id, QStringLiteral("u1"))));
        QVERIFY(!_store->fields(userPath(collection, id)).has_value());
        QCOMPARE(_store->documentCount(), 1);
    }

    void segmentsNoDocumentCanHaveAreRefused_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("slash") << "a/b";
    }
    void segmentsNoDocumentCanHaveAreRefused() {
        QFETCH(QString, id);
        _store->putDocument(userPath(QStringLiteral("medicine"), QStringLiteral("a")), Json::object());
        LogCapture log;
        QVERIFY(!QCoro::waitFor(cloud().pushDocument(QStringLiteral("medicine"), parsed(R"({"n":1})"), id,
                                                     QStringLiteral("u1"))));
        QVERIFY(
            !QCoro::waitFor(cloud().deleteDocument(QStringLiteral("medicine"), id, QStringLiteral("u1"))));
        QVERIFY(!QCoro::waitFor(cloud().getDocument(QStringLiteral("medicine"), id, QStringLiteral("u1"))));
        QVERIFY(_store->requests().isEmpty());
        QCOMPARE(_store->documentCount(), 1);
        QCOMPARE(
            log.linesContaining(QStringLiteral("[FirebaseSync] Exception during sync: document id")).size(),
            1);
        QCOMPARE(
            log.linesContaining(QStringLiteral("[FirebaseSync] Exception during deleteDocument:")).size(), 1);
        QCOMPARE(log.linesContaining(QStringLiteral("[FirebaseSync] Exception during getDocument:")).size(),
                 1);
    }

    void emptyUserIdWritesToDefaultStore() {
        _store->setAccessRules(false);
        QVERIFY(QCoro::waitFor(cloud().pushDocument(QStringLiteral("expense"), parsed(R"({"a":1})"),
                                                    QStringLiteral("e1"), QString())));
        QVERIFY(_store->fields(
            userPath(QStringLiteral("expense"), QStringLiteral("e1"), QStringLiteral("default_store"))));
        QVERIFY(_store->requests().first().rawPath.contains("/users/default_store/expense/e1"));
    }

    void listingFollowsEveryPage() {
        for (int i = 0; i < 650; ++i)
            _store->putDocument(
                userPath(QStringLiteral("batch"), QStringLiteral("b%1").arg(i, 4, 10, QLatin1Char('0'))),
                Json{{"n", {{"integerValue", std::to_string(i)}}}});
        // A document of a sub-collection and one of another user are not part of the listing.
        _store->putDocument({"users", "u1", "batch", "b0001", "notes", "x"}, Json::object());
        _store->putDocument(userPath(QStringLiteral("batch"), QStringLiteral("other"), QStringLiteral("u2")),
                            Json::object());
        // A document without fields is listed with its id alone.
        _store->putDocument(userPath(QStringLiteral("batch"), QStringLiteral("zzz")), Json::object());

        const auto listed =
            QCoro::waitFor(cloud().listCollectionDocuments(QStringLiteral("batch"), QStringLiteral("u1")));
        QVERIFY(listed.has_value());
        QCOMPARE(listed->size(), size_t(651));
        for (int i = 0; i < 650; ++i) {
            QCOMPARE((*listed)[i]["id"].get<std::string>(),
                     QStringLiteral("b%1").arg(i, 4, 10, QLatin1Char('0')).toStdString());
            QCOMPARE((*listed)[i]["n"].get<int>(), i);
        }
        QCOMPARE(QByteArray::fromStdString(listed->back().dump()), QByteArray(R"({"id":"zzz"})"));

        QCOMPARE(_store->requests().size(), 3);
        QVERIFY(_store->requests()[0].queryValue(QStringLiteral("pageToken")).isNull());
        QVERIFY(!_store->requests()[1].queryValue(QStringLiteral("pageToken")).isEmpty());
        QVERIFY(!_store->requests()[2].queryValue(QStringLiteral("pageToken")).isEmpty());
    }

    void emptyAndFailedListings() {
        const auto empty =
            QCoro::waitFor(cloud().listCollectionDocuments(QStringLiteral("batch"), QStringLiteral("u1")));
        QVERIFY(empty.has_value());
        QVERIFY(empty->empty());

        _store->putDocument(userPath(QStringLiteral("batch"), QStringLiteral("b1")), Json::object());
        _store->failNext(1, 500);
        LogCapture log;
        QVERIFY(
            !QCoro::waitFor(cloud().listCollectionDocuments(QStringLiteral("batch"), QStringLiteral("u1"))));
        _store->failNext(1, 503);
        QVERIFY(
            !QCoro::waitFor(cloud().listCollectionDocuments(QStringLiteral("batch"), QStringLiteral("u1"))));
        QVERIFY2(log.linesContaining(QStringLiteral("[FirebaseSync]")).isEmpty(),
                 qPrintable(log.lines().join('\n')));
    }

    // Each listing the client offers, over a collection that holds documents: a read that fails on
    // any page says so, and is never handed back as the collection's contents (nor as an empty one).
    void failedListingIsNoCollection_data() {
        QTest::addColumn<int>("listing");
        QTest::addColumn<int>("fault");
        const struct {
            Listing listing;
            const char* name;
        } listings[] = {{Listing::User, "user collection"},
                        {Listing::Root, "shared collection"},
                        {Listing::Chat, "chat messages"}};
        const struct {
            Fault fault;
            const char* name;
        } faults[] = {{Fault::Unavailable, "unavailable"},
                      {Fault::Denied, "denied"},
                      {Fault::Dropped, "dropped connection"},
                      {Fault::NotJson, "answer not JSON"},
                      {Fault::LaterPage, "second page fails"}};
        for (const auto& listing : listings)
            for (const auto& fault : faults)
                QTest::addRow("%s, %s", listing.name, fault.name) << int(listing.listing) << int(fault.fault);
    }
    void failedListingIsNoCollection() {
        QFETCH(int, listing);
        QFETCH(int, fault);
        const auto kind = Listing(listing);
        // One page more than a request asks for, so the listing takes two requests.
        const int count = FirebaseSyncService::listPageSize + 1;
        for (int i = 0; i < count; ++i)
            _store->putDocument(listedPath(kind, QStringLiteral("d%1").arg(i, 3, 10, QLatin1Char('0'))),
                                Json{{"n", {{"integerValue", std::to_string(i)}}}});

        _store->setFaultPlan([fault](const RecordedRequest& request) {
            switch (Fault(fault)) {
            case Fault::Unavailable:
                return RequestFault::failWith(503);
            case Fault::Denied:
                return RequestFault::failWith(403);
            case Fault::Dropped:
                // Every try: the HTTP client repeats a GET whose reused connection closed.
                return RequestFault::drop();
            case Fault::NotJson:
                return RequestFault::answer(200, "<html>Service Unavailable</html>", "text/html");
            case Fault::LaterPage:
                return request.queryValue(QStringLiteral("pageToken")).isNull() ? RequestFault{}
                                                                                : RequestFault::failWith(500);
            }
            return RequestFault{};
        });
        LogCapture log;
        const auto failed = list(kind);
        QVERIFY2(!failed.has_value(), "the failed listing came back as a list");
        // A read that got no answer, or one that cannot be read, is one line naming the listing.
        if (Fault(fault) == Fault::Dropped || Fault(fault) == Fault::NotJson)
            QCOMPARE(log.linesContaining(QStringLiteral("[FirebaseSync] Exception during ") + operation(kind))
                         .size(),
                     1);

        // The store answers again: the same listing reads every document.
        _store->setFaultPlan(nullptr);
        const auto listed = list(kind);
        QVERIFY(listed.has_value());
        QCOMPARE(listed->size(), std::size_t(count));
    }

    void failuresGiveFailureResultsAndTheirLines() {
        LogCapture log;
        // A missing document: null, nothing logged.
        QVERIFY(!QCoro::waitFor(cloud().getDocument(QStringLiteral("profile"), QStringLiteral("settings"),
                                                    QStringLiteral("u1"))));
        QCOMPARE(_store->requests().last().status, 404);
        // A document with no fields: null for getDocument, found for readDocument.
        _store->putDocument(userPath(QStringLiteral("profile"), QStringLiteral("settings")), Json::object());
        QVERIFY(!QCoro::waitFor(cloud().getDocument(QStringLiteral("profile"), QStringLiteral("settings"),
                                                    QStringLiteral("u1"))));
        QCOMPARE(QCoro::waitFor(cloud().readDocument(QStringLiteral("profile"), QStringLiteral("settings"),
                                                     QStringLiteral("u1")))
                     .outcome,
                 FirebaseSyncService::DocumentRead::Outcome::Found);
        QVERIFY(log.lines().filter(QStringLiteral("[FirebaseSync]")).isEmpty());

        // Another user's area: the store refuses with 403, the push says so in its line.
        QVERIFY(!QCoro::waitFor(cloud().pushDocument(QStringLiteral("medicine"), parsed(R"({"a":1})"),
                                                     QStringLiteral("m1"), QStringLiteral("u2"))));
        const QStringList refused =
            log.linesContaining(QStringLiteral("[FirebaseSync] Error syncing medicine: 403 - "));
        QCOMPARE(refused.size(), 1);
        QVERIFY(refused.first().contains(QStringLiteral("PERMISSION_DENIED")));
        QVERIFY(!refused.first().contains(QLatin1Char('\n')));

        _store->failNext(1, 500);
        QVERIFY(!QCoro::waitFor(
            cloud().deleteDocument(QStringLiteral("supplier"), QStringLiteral("s1"), QStringLiteral("u1"))));
        QCOMPARE(log.linesContaining(QStringLiteral("[FirebaseSync] Error deleting supplier: 500 - ")).size(),
                 1);

        // A dropped connection is an exception line; the document store holds nothing new.
        _store->dropNext(10);
        QVERIFY(!QCoro::waitFor(cloud().pushDocument(QStringLiteral("medicine"), parsed(R"({"a":1})"),
                                                     QStringLiteral("m2"), QStringLiteral("u1"))));
        QCOMPARE(log.linesContaining(QStringLiteral("[FirebaseSync] Exception during sync: ")).size(), 1);
        _store->dropNext(0);

        // Nothing logged ever carries the key or the token.
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains(apiKey), qPrintable(line));
            QVERIFY2(!line.contains(_tokens.token), qPrintable(line));
        }
        QVERIFY(!_store->fields(userPath(QStringLiteral("medicine"), QStringLiteral("m2"))));
    }

    // Every call whose request cannot be built (an id no document can have: nothing is sent) or gets
    // no answer reports a failure and logs it once, in one form naming its operation.
    void failedRequestIsOneLine_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("answerless");
        const auto rows = [](const char* call, const char* operation) {
            QTest::addRow("%s, id no document can have", call) << call << operation << false;
            QTest::addRow("%s, no answer", call) << call << operation << true;
        };
        rows("getDocument", "getDocument");
        rows("readDocument", "getDocument");
        rows("readDocumentVersion", "getDocument");
        rows("getRootDocument", "getRootDocument");
        rows("pushDocument", "sync");
        rows("deleteDocument", "deleteDocument");
        rows("setRootDocument", "setRootDocument");
        rows("updateRootDocument", "setRootDocument");
        rows("addNestedDocument", "addNestedDocument");
        rows("listCollectionDocuments", "getCollectionDocuments");
        rows("listUserCollection", "getCollectionDocuments");
        rows("listRootCollectionDocuments", "getRootCollectionDocuments");
        rows("listNestedCollectionDocuments", "getNestedCollectionDocuments");
        rows("queryNestedDocumentsFrom", "queryNestedDocumentsFrom");
    }
    void failedRequestIsOneLine() {
        QFETCH(QString, call);
        QFETCH(QString, operation);
        QFETCH(bool, answerless);
        const QString id = answerless ? QStringLiteral("x1") : QStringLiteral("a/b");
        if (answerless)
            _store->setFaultPlan([](const RecordedRequest&) { return RequestFault::drop(); });
        LogCapture log;
        QVERIFY(callFails(call, id));
        const QStringList lines = log.linesContaining(QStringLiteral("[FirebaseSync]"));
        QCOMPARE(lines.size(), 1);
        const QString expected = QStringLiteral("[FirebaseSync] Exception during %1: ").arg(operation);
        QVERIFY2(lines.first().startsWith(expected), qPrintable(lines.first()));
        if (!answerless) {
            QVERIFY2(lines.first().contains(QStringLiteral("\"a/b\" cannot name a document path segment")),
                     qPrintable(lines.first()));
            QVERIFY(_store->requests().isEmpty());
        } else {
            QVERIFY(!_store->requests().isEmpty());
        }
    }

    // A batch that cannot be sent tells each write why, in the batch's own lines: one that cannot be
    // built is refused as it stands, one without a usable answer goes again.
    void failedBatchIsEachWritesOutcome_data() {
        QTest::addColumn<QString>("documentId");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("line");
        using Kind = FirebaseSyncService::WriteOutcome::Kind;
        // Nothing is sent, so the store's fault is never reached.
        QTest::newRow("id no document can have")
            << "a/b" << int(Fault::Unavailable) << 0 << int(Kind::Refused)
            << "[FirebaseSync] Exception during batchWrite: document id \"a/b\"";
        QTest::newRow("no answer") << "b1" << int(Fault::Dropped) << 0 << int(Kind::Retry)
                                   << "[FirebaseSync] Error syncing a batch of 2 writes: ";
        QTest::newRow("unavailable") << "b1" << int(Fault::Unavailable) << 503 << int(Kind::Retry)
                                     << "[FirebaseSync] Error syncing a batch of 2 writes: 503 - ";
        QTest::newRow("answer not JSON") << "b1" << int(Fault::NotJson) << 200 << int(Kind::Retry)
                                         << "[FirebaseSync] Exception during batchWrite: ";
    }
    void failedBatchIsEachWritesOutcome() {
        QFETCH(QString, documentId);
        QFETCH(int, fault);
        QFETCH(int, status);
        QFETCH(int, kind);
        QFETCH(QString, line);
        _store->setFaultPlan([fault](const RecordedRequest&) {
            switch (Fault(fault)) {
            case Fault::Dropped:
                return RequestFault::drop();
            case Fault::NotJson:
                return RequestFault::answer(200, "<html>Service Unavailable</html>", "text/html");
            default:
                return RequestFault::failWith(503);
            }
        });
        std::vector<FirebaseSyncService::DocumentWrite> writes(2);
        writes[0] = {QStringLiteral("batch"), QStringLiteral("b0"), Json{{"n", 1}}, {}, {}};
        writes[1] = {QStringLiteral("batch"), documentId, Json{{"n", 2}}, {}, {}};
        LogCapture log;
        const auto result = QCoro::waitFor(cloud().batchWrite(writes, QStringLiteral("u1")));
        QCOMPARE(result.status, status);
        QCOMPARE(result.outcomes.size(), std::size_t(2));
        for (const auto& outcome : result.outcomes) {
            QCOMPARE(int(outcome.kind), kind);
            QVERIFY(!outcome.error.isEmpty());
        }
        const QStringList lines = log.linesContaining(QStringLiteral("[FirebaseSync]"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(line), qPrintable(lines.first()));
        QCOMPARE(_store->requests().isEmpty(), documentId == QLatin1String("a/b"));
        QVERIFY(!_store->fields(userPath(QStringLiteral("batch"), QStringLiteral("b0"))));
    }

    void unauthorizedRenewsTheTokenOnceAndRepeats() {
        // The stand-in's clock moves past the token's expiry; the renewed token is valid again.
        const QDateTime issued = QDateTime::currentDateTimeUtc();
        _tokens.token = FirestoreStandIn::makeIdToken(QStringLiteral("u1"), project, issued.addSecs(3600));
        _tokens.renewedToken =
            FirestoreStandIn::makeIdToken(QStringLiteral("u1"), project, issued.addSecs(3 * 3600));
        _store->setNow(issued.addSecs(3600 + 60));

        QVERIFY(QCoro::waitFor(cloud().pushDocument(QStringLiteral("customer"), parsed(R"({"a":1})"),
                                                    QStringLiteral("c1"), QStringLiteral("u1"))));
        QCOMPARE(_tokens.renewals, 1);
        QCOMPARE(_store->requests().size(), 2);
        QCOMPARE(_store->requests()[0].status, 401);
        QCOMPARE(_store->requests()[1].header("Authorization"), "Bearer " + _tokens.renewedToken.toUtf8());
        QCOMPARE(_store->requests()[1].status, 200);

        // When the renewal fails the caller gets the failure, after one attempt.
        _store->setNow(issued.addSecs(4 * 3600));
        _tokens.renewedToken.clear();
        _store->clearRequests();
        QVERIFY(!QCoro::waitFor(cloud().pushDocument(QStringLiteral("customer"), parsed(R"({"a":2})"),
                                                     QStringLiteral("c1"), QStringLiteral("u1"))));
        QCOMPARE(_tokens.renewals, 2);
        QCOMPARE(_store->requests().size(), 1);
        QCOMPARE(_store->fields(userPath(QStringLiteral("customer"), QStringLiteral("c1")))->dump(),
                 parsed(R"({"a":{"integerValue":"1"}})").dump());
    }

    void everyRequestHasATimeLimit() {
        CloudHttp::setTransferTimeoutForTesting(std::chrono::milliseconds(150));
        _store->setDelay(std::chrono::milliseconds(3000));
        LogCapture log;
        QVERIFY(!QCoro::waitFor(cloud().pushDocument(QStringLiteral("invoice"), parsed(R"({"a":1})"),
                                                     QStringLiteral("i1"), QStringLiteral("u1"))));
        QCOMPARE(log.linesContaining(
                        QStringLiteral("[FirebaseSync] Exception during sync: No answer within 150 ms"))
                     .size(),
                 1);
        QCOMPARE(CloudHttp::transferTimeout(), std::chrono::milliseconds(150));
        CloudHttp::setTransferTimeoutForTesting(std::nullopt);
        QCOMPARE(CloudHttp::transferTimeout(), std::chrono::milliseconds(30000));
    }

    void sharedCollections() {
        _store->putDocument({"platform_broadcasts", "n1"}, parsed(R"({"title":{"stringValue":"Hello"}})"));
        _store->putDocument({"platform_config", "terms"}, parsed(R"({"body":{"stringValue":"Terms"}})"));
        const auto broadcasts =
            QCoro::waitFor(cloud().listRootCollectionDocuments(QStringLiteral("platform_broadcasts")));
        QVERIFY(broadcasts.has_value());
        QCOMPARE(QByteArray::fromStdString(Json(*broadcasts).dump()),
                 QByteArray(R"([{"title":"Hello","id":"n1"}])"));
        const auto terms = QCoro::waitFor(cloud().getRootDocument(QStringLiteral("terms")));
        QCOMPARE(QByteArray::fromStdString(terms->dump()), QByteArray(R"({"body":"Terms"})"));

        QVERIFY(QCoro::waitFor(cloud().setRootDocument(parsed(R"({"shop":"A"})"), QStringLiteral("u1"))));
        QVERIFY(QCoro::waitFor(cloud().addNestedDocument(parsed(R"({"text":"hi"})"), QStringLiteral("u1"))));
        QVERIFY(
            QCoro::waitFor(cloud().addNestedDocument(parsed(R"({"text":"again"})"), QStringLiteral("u1"))));
        QCOMPARE(_store->requests().last().method, QByteArray("POST"));
        const auto messages = QCoro::waitFor(cloud().listNestedCollectionDocuments(QStringLiteral("u1")));
        QVERIFY(messages.has_value());
        QCOMPARE(messages->size(), size_t(2));
        for (const Json& message : *messages)
            QCOMPARE(message["id"].get<std::string>().size(), size_t(20));
        QVERIFY(_store->fields({"support_chats", "u1"}).has_value());
    }
};

QTEST_GUILESS_MAIN(TestCloudDocuments)
#include "tst_cloud_documents.moc"
