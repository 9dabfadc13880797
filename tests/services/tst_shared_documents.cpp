// The document client's calls for the shared collections (announcements, support chat, legal texts)
// against the document-store stand-in: listings that tell a failed read from an empty collection, the
// ordered query a chat poll uses, and the thread update that writes only its own fields.
#include "FirestoreStandIn.h"
#include "core/Config.h"
#include "services/CloudHttp.h"
#include "services/FirebaseSyncService.h"

#include <QCoroTask>
#include <QtTest>

namespace {

const QString project = QStringLiteral("demo-kestora");
const QString apiKey = QStringLiteral("AIzaSy-kestora-test-key-000000000000000");

Json text(const char* value) {
    return Json{{"stringValue", value}};
}

QStringList ids(const std::vector<Json>& records) {
    QStringList result;
    for (const Json& record : records)
        result << QString::fromStdString(record.at("id").get<std::string>());
    return result;
}

} // namespace

class TestSharedDocuments : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FirestoreStandIn> _store;
    FirebaseSyncService& cloud() { return FirebaseSyncService::instance(); }
    QStringList message(const QString& id) { return {"support_chats", "u1", "messages", id}; }

private Q_SLOTS:
    void init() {
        _store = std::make_unique<FirestoreStandIn>(project, apiKey);
        _store->setAccessRules(false);
        QVERIFY(_store->listenOnLoopback());
        qputenv("KESTORA_FIRESTORE_ENDPOINT", _store->baseUrl().toEncoded());
        qputenv("KESTORA_PROJECT_ID", project.toUtf8());
        qputenv("KESTORA_WEB_API_KEY", apiKey.toUtf8());
        Config::reload();
        CloudHttp::setTransferTimeoutForTesting(std::nullopt);
    }

    void cleanup() { _store.reset(); }

    void listingsTellFailureFromEmptiness_data() {
        QTest::addColumn<bool>("nested");
        QTest::newRow("root collection") << false;
        QTest::newRow("chat messages") << true;
    }
    void listingsTellFailureFromEmptiness() {
        QFETCH(bool, nested);
        const auto list = [&] {
            return QCoro::waitFor(
                nested ? cloud().listNestedCollectionDocuments(QStringLiteral("u1"))
                       : cloud().listRootCollectionDocuments(QStringLiteral("platform_broadcasts")));
        };
        const QStringList path =
            nested ? message(QStringLiteral("m1")) : QStringList{"platform_broadcasts", "b1"};

        const auto empty = list();
        QVERIFY(empty.has_value());
        QVERIFY(empty->empty());

        _store->putDocument(path, Json{{"text", text("Hello")}});
        const auto one = list();
        QVERIFY(one.has_value());
        QCOMPARE(ids(*one), QStringList{path.last()});

        _store->failNext(1, 503);
        QVERIFY(!list().has_value());
        // The HTTP client repeats a GET whose reused connection closed, so every try is dropped.
        _store->dropNext(1000);
        QVERIFY(!list().has_value());
        _store->dropNext(0);
        // And the next read works again.
        QCOMPARE(list()->size(), std::size_t{1});
    }

    void orderedQueryReadsFromTheGivenTextOldestFirst() {
        const struct {
            const char* id;
            const char* timestamp;
        } rows[] = {{"a", "2026-12-15T08:00:00.000Z"},
                    {"b", "2026-12-15T09:30:00.000Z"},
                    {"c", "2026-12-15T09:00:00.000Z"},
                    {"d", "2026-12-15T08:59:59.999Z"},
                    {"e", "2026-12-15T09:00:00.000Z"}};
        for (const auto& row : rows)
            _store->putDocument(message(QString::fromLatin1(row.id)),
                                Json{{"text", text(row.id)}, {"timestamp", text(row.timestamp)}});
        // No timestamp, or one of another kind: not part of a text range.
        _store->putDocument(message(QStringLiteral("f")), Json{{"text", text("f")}});
        _store->putDocument(message(QStringLiteral("g")), Json{{"timestamp", {{"integerValue", "5"}}}});
        // Another thread's message.
        _store->putDocument({"support_chats", "u2", "messages", "x"},
                            Json{{"timestamp", text("2026-12-16")}});

        const auto found = QCoro::waitFor(cloud().queryNestedDocumentsFrom(
            QStringLiteral("u1"), QStringLiteral("timestamp"), Json("2026-12-15T09:00:00.000Z")));
        QVERIFY(found.has_value());
        QCOMPARE(ids(*found), (QStringList{"c", "e", "b"}));
        QCOMPARE(QString::fromStdString(found->front().at("text").get<std::string>()), QStringLiteral("c"));

        const RecordedRequest& sent = _store->requests().last();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(
            sent.rawPath,
            QByteArray("/v1/projects/demo-kestora/databases/(default)/documents/support_chats/u1:runQuery"));

        // Nothing that late: an empty result, not a failure.
        const auto none = QCoro::waitFor(cloud().queryNestedDocumentsFrom(
            QStringLiteral("u1"), QStringLiteral("timestamp"), Json("2027")));
        QVERIFY(none.has_value());
        QVERIFY(none->empty());

        _store->failNext(1, 500);
        QVERIFY(!QCoro::waitFor(cloud().queryNestedDocumentsFrom(QStringLiteral("u1"),
                                                                 QStringLiteral("timestamp"), Json("2026")))
                     .has_value());
    }

    void threadUpdateKeepsFieldsItDoesNotWrite() {
        const QStringList thread{"support_chats", "u1"};
        _store->putDocument(thread, Json{{"assigned_to", text("Ravi")},
                                         {"last_message", text("old")},
                                         {"unread_admin", {{"integerValue", "0"}}}});
        const Json update{
            {"user_uid", "u1"}, {"last_message", "Invoice print is blank"}, {"unread_admin", 1}};
        QVERIFY(QCoro::waitFor(cloud().updateRootDocument(update, QStringLiteral("u1"))));
        QCOMPARE(QByteArray::fromStdString(_store->fields(thread)->dump()),
                 QByteArray::fromStdString(Json{
                     {"assigned_to", text("Ravi")},
                     {"last_message", text("Invoice print is blank")},
                     {"unread_admin", {{"integerValue", "1"}}},
                     {"user_uid", text("u1")}}.dump()));
        QCOMPARE(_store->requests().last().queryValues(QStringLiteral("updateMask.fieldPaths")),
                 (QStringList{"user_uid", "last_message", "unread_admin"}));

        // A thread not there yet is made; a refused write is false.
        const QStringList other{"support_chats", "u9"};
        QVERIFY(QCoro::waitFor(cloud().updateRootDocument(update, QStringLiteral("u9"))));
        QCOMPARE(_store->fields(other)->size(), std::size_t{3});
        _store->failNext(1, 403);
        QVERIFY(!QCoro::waitFor(cloud().updateRootDocument(update, QStringLiteral("u9"))));
    }
};

QTEST_GUILESS_MAIN(TestSharedDocuments)
#include "tst_shared_documents.moc"
