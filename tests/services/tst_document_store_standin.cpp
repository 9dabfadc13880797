// The document-store stand-in itself, spoken to with plain HTTP requests (not the program's client):
// the documented answers it gives, its checks of key and token, its faults, and its file.
#include "ChatCompletionsStandIn.h"
#include "FirestoreStandIn.h"
#include "StandInServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Repeated as literal text in the URL built by send, in the hand-made request of
// heldAndDelayedRequests and in the expected document names, so a change here must be made in
// those places too.
const QString project = QStringLiteral("demo-kestora");
// The queries spell this value out as "key=test-key", so the two must stay equal.
const QString key = QStringLiteral("test-key");

// What a test sees of one reply. Transport errors are not kept apart: they show only as status 0.
struct Answer {
    // Stays 0 when the connection closed without an HTTP answer, which faultsAreInjected relies
    // on.
    int status = 0;
    // A discarded value, not an exception, when the reply is not JSON.
    Json body;
};

} // namespace

// Each test function, and each data row, starts with an empty store and a fresh token from init,
// so tests do not depend on each other's documents or faults. Within one test the order matters,
// as later requests build on what earlier ones stored.
class TestDocumentStoreStandIn : public QObject {
    Q_OBJECT

private:
    // Replaced by init, which destroys the store of the previous test; there is no cleanup step.
    std::unique_ptr<FirestoreStandIn> _store;
    QNetworkAccessManager _network;
    // Belongs to user u1 and runs out one hour after init; send uses it unless told otherwise.
    QString _token;

    // Sends one request and blocks until it has finished, successfully or not. The path must
    // already be percent-encoded. An empty query leaves out the "?", an empty token leaves out the
    // Authorization header, and the word "default" as token stands for _token. An empty base means
    // the store of this test; documentsSurviveInTheirFile passes the address of a separate process
    // instead.
    Answer send(const QByteArray& verb, const QString& path,
                const QString& query = QStringLiteral("key=test-key"), const QByteArray& body = {},
                const QString& token = QStringLiteral("default"), QUrl base = {}) {
        if (base.isEmpty())
            base = _store->baseUrl();
        // A path starting with ':' names a method of the database ("documents:batchWrite").
        const QByteArray separator = path.startsWith(QLatin1Char(':')) ? QByteArray() : QByteArray("/");
        // Built from encoded bytes so that escapes reach the server as written: "a%2Fb" must
        // arrive with its %2F, not as two path segments.
        QNetworkRequest request(QUrl::fromEncoded(
            base.toEncoded() + "/v1/projects/demo-kestora/databases/(default)/documents" + separator +
            path.toUtf8() + (query.isEmpty() ? QByteArray() : "?" + query.toUtf8())));
        // A marker is needed because a default argument cannot name a member, and because empty
        // already means "send no token".
        const QString bearer = token == QLatin1String("default") ? _token : token;
        if (!bearer.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* reply = _network.sendCustomRequest(request, verb, body);
        // A nested loop lets network events run while the test waits. The finished signal also
        // comes after an error, so a dropped connection ends the wait as well.
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer;
        // Without an HTTP answer the attribute is an invalid QVariant, and toInt turns that into
        // 0.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray bytes = reply->readAll();
        // The last argument switches exceptions off, so a broken or empty body cannot end the test
        // here.
        answer.body = Json::parse(bytes.toStdString(), nullptr, false);
        reply->deleteLater();
        return answer;
    }
    // For error answers only: reading "error" from a const object requires that the member is
    // there. A missing "status" inside it gives an empty string, which then fails the comparison.
    static std::string statusOf(const Answer& answer) {
        return answer.body["error"].value("status", std::string());
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, but after the _data
    // function that supplies the rows.
    void init() {
        _store = std::make_unique<FirestoreStandIn>(project, key);
        QVERIFY(_store->listenOnLoopback());
        // The lifetime of 3600 seconds is matched by the clock step in clockDecidesExpiry.
        _token = FirestoreStandIn::makeIdToken(QStringLiteral("u1"), project,
                                               QDateTime::currentDateTimeUtc().addSecs(3600));
    }

    void documentLifecycle() {
        // The integer is sent as a JSON number on purpose, to show that it is turned into text on
        // the way back.
        const QByteArray body = R"({"fields":{"n":{"integerValue":7},"s":{"stringValue":"x"}}})";
        // Without a precondition, PATCH creates the document when it does not exist yet.
        Answer answer =
            send("PATCH", QStringLiteral("users/u1/medicine/m1"), QStringLiteral("key=test-key"), body);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body["name"],
                 "projects/demo-kestora/databases/(default)/documents/users/u1/medicine/m1");
        QCOMPARE(answer.body["fields"]["n"]["integerValue"], "7"); // integers come back as text
        QVERIFY(answer.body["updateTime"].get<std::string>().ends_with("Z"));

        answer = send("GET", QStringLiteral("users/u1/medicine/m1"));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body["fields"]["s"]["stringValue"], "x");

        answer = send("DELETE", QStringLiteral("users/u1/medicine/m1"));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body.dump(), "{}");
        QCOMPARE(send("DELETE", QStringLiteral("users/u1/medicine/m1")).status,
                 200); // gone already: still 200

        answer = send("GET", QStringLiteral("users/u1/medicine/m1"));
        QCOMPARE(answer.status, 404);
        QCOMPARE(statusOf(answer), "NOT_FOUND");
        QCOMPARE(answer.body["error"]["message"],
                 "Document \"projects/demo-kestora/databases/(default)/documents/users/u1/medicine/m1\" not "
                 "found.");
        // Three segments name a collection, not a document. A collection without documents is no
        // error: the list is an empty object with no "documents" member.
        QCOMPARE(send("GET", QStringLiteral("users/u1/empty")).body.dump(), "{}");
    }

    void createAndPreconditions() {
        // POST goes to the collection and takes the new id from the query; the second request with
        // the same id must then collide.
        Answer answer = send("POST", QStringLiteral("users/u1/notes"),
                             QStringLiteral("key=test-key&documentId=n1"), R"({"fields":{}})");
        QCOMPARE(answer.status, 200);
        answer = send("POST", QStringLiteral("users/u1/notes"), QStringLiteral("key=test-key&documentId=n1"),
                      "{}");
        QCOMPARE(answer.status, 409);
        QCOMPARE(statusOf(answer), "ALREADY_EXISTS");
        answer = send("POST", QStringLiteral("users/u1/notes"), QStringLiteral("key=test-key"), "{}");
        QCOMPARE(answer.status, 200);
        // With no documentId the store makes up an id of 20 characters, read here as the last
        // segment of the returned name.
        QCOMPARE(QString::fromStdString(answer.body["name"]).section(QLatin1Char('/'), -1).size(), 20);

        // n2 was never created, so requiring it to exist fails; the next check is the reverse
        // case, with n1 already there.
        QCOMPARE(send("PATCH", QStringLiteral("users/u1/notes/n2"),
                      QStringLiteral("key=test-key&currentDocument.exists=true"), "{}")
                     .status,
                 404);
        QCOMPARE(send("PATCH", QStringLiteral("users/u1/notes/n1"),
                      QStringLiteral("key=test-key&currentDocument.exists=false"), "{}")
                     .status,
                 409);
        // A field mask changes only the named fields.
        send("PATCH", QStringLiteral("users/u1/notes/n1"), QStringLiteral("key=test-key"),
             R"({"fields":{"a":{"integerValue":"1"},"b":{"integerValue":"2"}}})");
        // The mask names a and c, the body holds a and b. So a becomes 5, b keeps 2 although the
        // body says 9, and c, which has no value in the body, does not appear.
        send("PATCH", QStringLiteral("users/u1/notes/n1"),
             QStringLiteral("key=test-key&updateMask.fieldPaths=a&updateMask.fieldPaths=c"),
             R"({"fields":{"a":{"integerValue":"5"},"b":{"integerValue":"9"}}})");
        // Read straight from the store, so the check does not depend on GET. The text comparison
        // expects the keys in alphabetical order.
        QCOMPARE(_store->fields({"users", "u1", "notes", "n1"})->dump(),
                 R"({"a":{"integerValue":"5"},"b":{"integerValue":"2"}})");
    }

    // batchWrite applies or refuses each write on its own, by its precondition; commit is all or
    // nothing. Every applied update gets a new updateTime, which a later write names.
    void manyWritesInOneRequest() {
        // Writes inside a request body name documents by full resource name, without the "/v1/"
        // that the URL carries.
        const QString root =
            QStringLiteral("projects/demo-kestora/databases/(default)/documents/users/u1/c/");
        const auto name = [&](const char* id) { return (root + QLatin1String(id)).toStdString(); };
        // A null condition leaves "currentDocument" out, which makes the write unconditional.
        const auto update = [&](const char* id, const char* value, const Json& condition) {
            Json write{{"update", {{"name", name(id)}, {"fields", {{"v", {{"stringValue", value}}}}}}}};
            if (!condition.is_null())
                write["currentDocument"] = condition;
            return write;
        };
        // Gives a null string when the document does not exist, so comparing with QString() checks
        // for absence.
        const auto valueOf = [&](const char* id) {
            const auto fields = _store->fields({"users", "u1", "c", QString::fromLatin1(id)});
            return fields ? QString::fromStdString((*fields)["v"]["stringValue"].get<std::string>())
                          : QString();
        };
        // Keeps the updateTime of a's first version; it serves below first as a matching
        // precondition and later as an outdated one.
        const std::string first =
            send("PATCH", QStringLiteral("users/u1/c/a"), QStringLiteral("key=test-key"),
                 R"({"fields":{"v":{"stringValue":"a1"}}})")
                .body["updateTime"];
        send("PATCH", QStringLiteral("users/u1/c/z"), QStringLiteral("key=test-key"),
             R"({"fields":{"v":{"stringValue":"z1"}}})");

        // Two writes that must succeed and two that must fail: a still has the named time, b does
        // not exist yet, "missing" is required to exist but does not, and z was changed later than
        // 2001.
        const Json writes = Json::array(
            {update("a", "a2", {{"updateTime", first}}), update("b", "b1", {{"exists", false}}),
             update("missing", "m", {{"exists", true}}),
             Json{{"delete", name("z")}, {"currentDocument", {{"updateTime", "2001-01-01T00:00:00Z"}}}}});
        Answer answer = send("POST", QStringLiteral(":batchWrite"), QStringLiteral("key=test-key"),
                             QByteArray::fromStdString(Json{{"writes", writes}}.dump()));
        // The request as a whole succeeds although two writes are refused; the outcome of each is
        // in "status", in the order of the writes.
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body["status"].size(), std::size_t{4});
        // A successful write may leave "code" out, so absence counts as 0.
        QCOMPARE(answer.body["status"][0].value("code", 0), 0);
        QCOMPARE(answer.body["status"][1].value("code", 0), 0);
        QCOMPARE(answer.body["status"][2].value("code", 0), 5); // NOT_FOUND
        QCOMPARE(answer.body["status"][3].value("code", 0), 9); // FAILED_PRECONDITION
        const std::string second = answer.body["writeResults"][0]["updateTime"];
        // A comparison of text, which follows the order of time only while both stamps have the
        // same format and width. The times must differ even for writes in quick succession, or a
        // stale precondition would still match.
        QVERIFY(second > first);
        QCOMPARE(valueOf("a"), QStringLiteral("a2"));
        QCOMPARE(valueOf("b"), QStringLiteral("b1"));
        QCOMPARE(valueOf("missing"), QString());
        // The refused delete left z in place.
        QCOMPARE(valueOf("z"), QStringLiteral("z1"));

        // The same request again, arriving late: every precondition now names an older state.
        answer =
            send("POST", QStringLiteral(":batchWrite"), QStringLiteral("key=test-key"),
                 QByteArray::fromStdString(Json{{"writes", Json::array({writes[0], writes[1]})}}.dump()));
        // The first batch moved a from first to second, so first no longer matches; b now exists,
        // so "must not exist" fails too. A repeated request therefore does no harm.
        QCOMPARE(answer.body["status"][0].value("code", 0), 9);
        QCOMPARE(answer.body["status"][1].value("code", 0), 6); // ALREADY_EXISTS
        QCOMPARE(valueOf("a"), QStringLiteral("a2"));

        // A commit with one failing write applies none of them.
        answer = send("POST", QStringLiteral(":commit"), QStringLiteral("key=test-key"),
                      QByteArray::fromStdString(
                          Json{{"writes", Json::array({update("c", "c1", {{"exists", false}}),
                                                       update("a", "a3", {{"updateTime", first}})})}}
                              .dump()));
        // Unlike batchWrite, the failure becomes the HTTP status of the whole request.
        QCOMPARE(answer.status, 400);
        QCOMPARE(statusOf(answer), "FAILED_PRECONDITION");
        // The write of c was valid by itself and came first, so its absence shows that nothing is
        // applied before all writes have passed.
        QCOMPARE(valueOf("c"), QString());
        answer = send("POST", QStringLiteral(":commit"), QStringLiteral("key=test-key"),
                      QByteArray::fromStdString(
                          Json{{"writes", Json::array({update("c", "c1", {{"exists", false}}),
                                                       update("a", "a3", {{"updateTime", second}})})}}
                              .dump()));
        // The same two writes pass once a's precondition names its current time.
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body["writeResults"].size(), std::size_t{2});
        QVERIFY(answer.body.contains("commitTime"));
        QCOMPARE(valueOf("a"), QStringLiteral("a3"));
        QCOMPARE(valueOf("c"), QStringLiteral("c1"));

        // A batch writes each document once.
        answer = send("POST", QStringLiteral(":batchWrite"), QStringLiteral("key=test-key"),
                      QByteArray::fromStdString(Json{
                          {"writes", Json::array({update("d", "1", nullptr), update("d", "2", nullptr)})}}
                                                    .dump()));
        // Neither write has a precondition, so the repeated name alone causes the refusal, and it
        // refuses the whole request instead of reporting a code per write.
        QCOMPARE(answer.status, 400);
        QCOMPARE(valueOf("d"), QString());
    }

    // A held request is neither applied nor answered until released, then applied although its
    // client gave up; a delayed one is applied at once and answered later.
    void heldAndDelayedRequests() {
        // Faults are used up in order of arrival: the hold meets the first PATCH, the 50 ms delay
        // the second.
        _store->queueFaults({RequestFault::hold(), RequestFault::delayBy(std::chrono::milliseconds(50))});
        // Built by hand because send waits for the end of the request, and a held one would never
        // end.
        QNetworkRequest request(QUrl::fromEncoded(
            _store->baseUrl().toEncoded() +
            "/v1/projects/demo-kestora/databases/(default)/documents/users/u1/c/h?key=test-key"));
        request.setRawHeader("Authorization", "Bearer " + _token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply* held = _network.sendCustomRequest(request, "PATCH", R"({"fields":{}})");
        // Runs the event loop until the request has arrived. Without this wait the document count
        // below would be 0 simply because nothing had been received yet.
        QTRY_COMPARE(_store->heldCount(), 1);
        QCOMPARE(_store->documentCount(), 0);
        held->abort(); // the client's time limit
        held->deleteLater();

        // The delayed write still gets its 200, as send waits for it.
        QCOMPARE(send("PATCH", QStringLiteral("users/u1/c/d"), QStringLiteral("key=test-key"), "{}").status,
                 200);
        // Only d counts; h is still held.
        QCOMPARE(_store->documentCount(), 1);
        _store->releaseHeld();
        QCOMPARE(_store->heldCount(), 0);
        // Checked with no wait in between, so releaseHeld must apply the held write before it
        // returns. The two documents are h, whose client is gone, and d.
        QCOMPARE(_store->documentCount(), 2);
    }

    // Each row is a body that must be refused, the last one before its fields can even be read.
    void invalidValuesAreRefused_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("two kinds") << QByteArray(
            R"({"fields":{"x":{"stringValue":"a","integerValue":"1"}}})");
        QTest::newRow("integer not a number") << QByteArray(R"({"fields":{"x":{"integerValue":"12a"}}})");
        // An array directly inside another array is refused, even when the inner one is empty.
        QTest::newRow("array in array")
            << QByteArray(R"({"fields":{"x":{"arrayValue":{"values":[{"arrayValue":{}}]}}}})");
        QTest::newRow("unknown kind") << QByteArray(R"({"fields":{"x":{"decimalValue":"1"}}})");
        QTest::newRow("bad timestamp") << QByteArray(R"({"fields":{"x":{"timestampValue":"yesterday"}}})");
        QTest::newRow("not JSON") << QByteArray("{fields:");
    }
    void invalidValuesAreRefused() {
        QFETCH(QByteArray, body);
        const Answer answer =
            send("PATCH", QStringLiteral("users/u1/c/d"), QStringLiteral("key=test-key"), body);
        QCOMPARE(answer.status, 400);
        QCOMPARE(statusOf(answer), "INVALID_ARGUMENT");
        // A refused body must not leave an empty document behind either.
        QCOMPARE(_store->documentCount(), 0);
    }

    // Apart from the row for the shared collection, each row spoils one part of an otherwise good
    // request, so the expected status can be traced to that part.
    void keyTokenAndRules_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("grpcStatus");
        // The marker is passed on rather than _token itself, because this function runs before
        // init has made the token for the row.
        const QString valid = QStringLiteral("default");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // A missing key and a wrong key are told apart: 403 here, 400 in the next row.
        QTest::newRow("no key") << "users/u1/c/d"
                                << "" << valid << 403 << "PERMISSION_DENIED";
        QTest::newRow("wrong key") << "users/u1/c/d"
                                   << "key=other" << valid << 400 << "INVALID_ARGUMENT";
        QTest::newRow("no token") << "users/u1/c/d"
                                  << "key=test-key"
                                  << "" << 403 << "PERMISSION_DENIED";
        // Ran out one second before the rows were made, so it is already expired when used.
        QTest::newRow("expired token")
            << "users/u1/c/d"
            << "key=test-key" << FirestoreStandIn::makeIdToken(QStringLiteral("u1"), project, now.addSecs(-1))
            << 401 << "UNAUTHENTICATED";
        // Still valid for ten minutes, so only the project can be the reason for the refusal.
        QTest::newRow("token of another project")
            << "users/u1/c/d"
            << "key=test-key"
            << FirestoreStandIn::makeIdToken(QStringLiteral("u1"), QStringLiteral("other"), now.addSecs(600))
            << 401 << "UNAUTHENTICATED";
        QTest::newRow("not a token") << "users/u1/c/d"
                                     << "key=test-key"
                                     << "garbage" << 401 << "UNAUTHENTICATED";
        QTest::newRow("another user's area") << "users/u2/c/d"
                                             << "key=test-key" << valid << 403 << "PERMISSION_DENIED";
        // NOT_FOUND rather than PERMISSION_DENIED shows that a signed-in user may read here; the
        // document just does not exist.
        QTest::newRow("shared collection") << "platform_config/terms"
                                           << "key=test-key" << valid << 404 << "NOT_FOUND";
        QTest::newRow("encoded slash in an id") << "users/u1/c/a%2Fb"
                                                << "key=test-key" << valid << 400 << "INVALID_ARGUMENT";
        QTest::newRow("empty segment") << "users/u1//d"
                                       << "key=test-key" << valid << 400 << "INVALID_ARGUMENT";
    }
    void keyTokenAndRules() {
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QString, token);
        QFETCH(int, status);
        QFETCH(QString, grpcStatus);
        const Answer answer = send("GET", path, query, {}, token);
        QCOMPARE(answer.status, status);
        QCOMPARE(QString::fromStdString(statusOf(answer)), grpcStatus);
    }

    // The same token is used all the way through; only the store's clock moves. It is accepted,
    // refused once the clock has gone forward by its full lifetime of 3600 seconds, and accepted
    // again when the clock is set back to the present.
    void clockDecidesExpiry() {
        QCOMPARE(send("GET", QStringLiteral("users/u1/c")).status, 200);
        _store->advanceClock(3600);
        QCOMPARE(send("GET", QStringLiteral("users/u1/c")).status, 401);
        _store->setNow(QDateTime::currentDateTimeUtc());
        QCOMPARE(send("GET", QStringLiteral("users/u1/c")).status, 200);
    }

    // 45 documents give a first page of 20 and leave 25 for the second, more than the default, so
    // the larger pageSize must take effect.
    void pagesOfTwentyByDefault() {
        // Two-digit ids, d00 to d44, keep the order of the text equal to the order of the numbers.
        for (int i = 0; i < 45; ++i)
            _store->putDocument({"users", "u1", "c", QStringLiteral("d%1").arg(i, 2, 10, QLatin1Char('0'))},
                                Json::object());
        Answer page = send("GET", QStringLiteral("users/u1/c"));
        QCOMPARE(page.body["documents"].size(), size_t(20));
        const std::string token = page.body["nextPageToken"];
        // The token continues behind the first page; with the rest delivered, no further token may
        // be offered.
        page = send("GET", QStringLiteral("users/u1/c"),
                    QStringLiteral("key=test-key&pageSize=1000&pageToken=") + QString::fromStdString(token));
        QCOMPARE(page.body["documents"].size(), size_t(25));
        QVERIFY(!page.body.contains("nextPageToken"));
        QCOMPARE(
            send("GET", QStringLiteral("users/u1/c"), QStringLiteral("key=test-key&pageToken=bogus")).status,
            400);
    }

    void faultsAreInjected() {
        // Exactly two requests get the 503, the GET and the PATCH below; the third one is answered
        // normally.
        _store->failNext(2, 503);
        QCOMPARE(statusOf(send("GET", QStringLiteral("users/u1/c/d"))), "UNAVAILABLE");
        QCOMPARE(send("PATCH", QStringLiteral("users/u1/c/d"), QStringLiteral("key=test-key"), "{}").status,
                 503);
        QCOMPARE(_store->documentCount(), 0); // a faulted write changes nothing
        // A 404 shows both that the faults are used up and that the failed PATCH stored nothing.
        QCOMPARE(send("GET", QStringLiteral("users/u1/c/d")).status, 404);

        _store->dropNext(3);
        QCOMPARE(send("PATCH", QStringLiteral("users/u1/c/d"), QStringLiteral("key=test-key"), "{}").status,
                 0);
        QCOMPARE(_store->documentCount(), 0);
        // The store logs a dropped request too, with status 0 because it sent no answer.
        QVERIFY(_store->requests().last().status == 0);
        _store->dropNext(0);
        // Qt's client resends a request whose connection closed unanswered (once or twice), so a
        // dropped request needs three drops to fail for sure.
        QVERIFY(_store->requests().size() >= 3 + 2);
    }

    // The file is written by one store, then read by a second store in this process and by the
    // standalone program.
    void documentsSurviveInTheirFile() {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("documents.json"));
        QVERIFY(_store->setStorageFile(file));
        // The escaped space is decoded before storing: the document's id is "d e", as the direct
        // lookup below shows.
        QCOMPARE(send("PATCH", QStringLiteral("users/u1/c/d%20e"), QStringLiteral("key=test-key"),
                      R"({"fields":{"n":{"doubleValue":1.5}}})")
                     .status,
                 200);
        // The first store is still alive, so the document must be in the file by the time its
        // write was answered, not only at shutdown.
        FirestoreStandIn restarted(project, key);
        QVERIFY(restarted.setStorageFile(file));
        QCOMPARE(restarted.fields({"users", "u1", "c", "d e"})->dump(), R"({"n":{"doubleValue":1.5}})");

        // The program form keeps its documents in the same kind of file.
        const QString program =
            QCoreApplication::applicationDirPath() + QStringLiteral("/peers/kestora_firestore_standin");
        // The program is looked for in "peers" beside the test's own executable.
        QVERIFY2(QFile::exists(program), "build the kestora_firestore_standin target");
        QProcess process;
        process.start(program, {QStringLiteral("--project"), project, QStringLiteral("--key"), key,
                                QStringLiteral("--data"), file});
        // The first output line doubles as the sign that the server is ready and as the source of
        // its address.
        QVERIFY(process.waitForReadyRead(10000));
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        QVERIFY2(line.startsWith(QStringLiteral("Firestore stand-in listening on http://127.0.0.1:")),
                 qPrintable(line));
        // The last word of the line is the address, with the port the program is listening on.
        const QUrl base(line.section(QLatin1Char(' '), -1));
        // The token was made in this process, yet the program accepts it: it needs only the same
        // project and a time that has not run out.
        const Answer answer =
            send("GET", QStringLiteral("users/u1/c/d%20e"), QStringLiteral("key=test-key"), {}, _token, base);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body["fields"]["n"]["doubleValue"], 1.5);
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
    }

    void chatCompletionsStandIn() {
        ChatCompletionsStandIn model;
        QVERIFY(model.listenOnLoopback());
        model.setRequiredApiKey(QStringLiteral("sk-or-test"));
        // The code fence belongs to the content and must come back unchanged, not stripped or
        // parsed.
        model.setAssistantContent(QStringLiteral("```json\n{\"items\":[]}\n```"));
        // Like send, but for this server: it takes the complete Authorization value, and an empty
        // one leaves the header out.
        const auto post = [&](const QByteArray& authorization) {
            QNetworkRequest request(
                QUrl(model.baseUrl().toString() + QStringLiteral("/api/v1/chat/completions")));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            if (!authorization.isEmpty())
                request.setRawHeader("Authorization", authorization);
            QNetworkReply* reply = _network.post(request, QByteArray(R"({"model":"m"})"));
            QEventLoop loop;
            connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            // Only schedules the deletion for a later turn of the event loop, so the reply can
            // still be read in the return statement.
            reply->deleteLater();
            return std::pair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                             Json::parse(reply->readAll().toStdString(), nullptr, false));
        };
        QCOMPARE(post({}).first, 401);
        const auto [status, body] = post("Bearer sk-or-test");
        QCOMPARE(status, 200);
        QCOMPARE(body["choices"][0]["message"]["content"], "```json\n{\"items\":[]}\n```");
        // The log keeps the body byte for byte as it was sent.
        QCOMPARE(model.requests().last().body, QByteArray(R"({"model":"m"})"));
        model.setAnswer(429,
                        ChatCompletionsStandIn::openRouterErrorBody(429, QStringLiteral("Rate limited")));
        // The key is correct, so the 429 comes from the answer set above and not from the key
        // check.
        QCOMPARE(post("Bearer sk-or-test").first, 429);
    }
};

// Supplies a main with a QCoreApplication and no GUI; the network classes and applicationDirPath
// need that object. The moc include below is required because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestDocumentStoreStandIn)
#include "tst_document_store_standin.moc"
