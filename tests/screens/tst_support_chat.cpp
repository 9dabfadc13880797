// The live support chat against the document-store stand-in: what a send writes (message and thread),
// a reply appearing within one poll, failed sends and polls keeping what the user has, local times,
// and the poll stopping when the chat is hidden or closed.
#include "components/common/BottomNotice.h"
#include "components/common/OverlayScreen.h"
#include "screens/home/MainNavigationShell.h"
#include "screens/settings/SettingsScreen.h"
#include "screens/support/SupportChatModel.h"
#include "screens/support/SupportChatScreen.h"
#include "services/CloudHttp.h"
#include "services/SettingsService.h"
#include "support/AppHarness.h"
#include "support/NoticeChecks.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

// The poll check in replyAppearsWithinOnePoll() spells this id out in the expected request path,
// so both have to change together.
const QString uid = QStringLiteral("uidChat1");
using namespace std::chrono_literals;

// Wraps a string the way Firestore's REST format does, where each field value is an object whose
// key names its type.
Json text(const QString& value) {
    return Json{{"stringValue", value.toStdString()}};
}

// Builds a message from the support side with the same five fields that the app writes for its own
// messages. The caller picks the time, which decides where the message lands in the conversation.
Json reply(const QString& words, const QString& timestamp) {
    return Json{{"sender", text(QStringLiteral("admin"))},
                {"sender_name", text(QStringLiteral("Tarnwell Support"))},
                {"text", text(words)},
                {"timestamp", text(timestamp)},
                {"read", Json{{"booleanValue", false}}}};
}

// Returns a string field as plain text and a value of another type as its JSON text. A missing
// field makes at() throw, so it cannot pass for an empty one.
QString field(const Json& fields, const char* name) {
    const Json& value = fields.at(name);
    if (value.contains("stringValue"))
        return QString::fromStdString(value.at("stringValue").get<std::string>());
    return QString::fromStdString(value.dump());
}

} // namespace

class TestSupportChat : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sendWritesTheMessageAndUpdatesTheThread_data();
    void sendWritesTheMessageAndUpdatesTheThread();
    void blankOrRepeatedSendDoesNothingMore();
    void replyAppearsWithinOnePoll();
    void failedSendKeepsTheText();
    void failedPollKeepsTheConversation();
    void timesAreLocal_data();
    void timesAreLocal();
    void messagesWithoutSenderOrTimeAndTheEmptyState();
    void pollStopsWhenHiddenOrClosed();
    void openedFromSettingsAndNotForAGuest();

private:
    SupportChatScreen* openFromShell();
    QList<QStringList> messagePaths() const;
    // Looked up on each call through _screen, so it always refers to the chat now open. It must
    // not be called once the chat is closed.
    QLineEdit* input() const { return _screen->findChild<QLineEdit*>(QStringLiteral("supportInput")); }
    void type(const QString& words);
    std::unique_ptr<AppHarness> _app;
    // Does not own the screen. It turns null when the chat is destroyed, which is how the closing
    // tests notice it.
    QPointer<SupportChatScreen> _screen;
};

// Starts the app with a saved sign-in, so the chat has a user id from the beginning and no login
// step is needed.
void TestSupportChat::init() {
    _app = std::make_unique<AppHarness>(
        AppHarness::savedSignIn(uid, QStringLiteral("asha@example.com"), QStringLiteral("Asha")));
    _app->show();
}

void TestSupportChat::cleanup() {
    _app.reset();
}

// Returns null if the top overlay is not the chat, so callers wrap it in QVERIFY. On return the
// first fetch has normally ended, successfully or not, and tests can start from a settled screen.
SupportChatScreen* TestSupportChat::openFromShell() {
    _app->root->shell()->findChild<QAbstractButton*>(QStringLiteral("supportButton"))->click();
    OverlayScreen* overlay = OverlayScreen::top(_app->root);
    _screen = overlay ? qobject_cast<SupportChatScreen*>(overlay->content()) : nullptr;
    // Waits only while loading is still going on. If the fetch had already ended, its signal would
    // be past and wait() would sit out the full ten seconds.
    if (_screen && _screen->isLoading()) {
        QSignalSpy finished(_screen.data(), &SupportChatScreen::fetchFinished);
        finished.wait(10000);
    }
    return _screen;
}

// A message path has four parts, as in support_chats / uid / messages / m1. The thread document
// has only two and is therefore not counted.
QList<QStringList> TestSupportChat::messagePaths() const {
    QList<QStringList> paths;
    for (const QStringList& path : _app->cloud->documentPaths())
        if (path.size() == 4 && path[0] == QLatin1String("support_chats") && path[1] == uid)
            paths << path;
    return paths;
}

// Replaces whatever the field holds, so text kept after a failed send is not doubled.
void TestSupportChat::type(const QString& words) {
    input()->setFocus();
    input()->setText(words);
}

// An empty shop name has two different fallbacks: the message is signed "Pharmacist", while the
// thread is listed as "Pharmacy Store".
void TestSupportChat::sendWritesTheMessageAndUpdatesTheThread_data() {
    QTest::addColumn<QString>("shop");
    QTest::addColumn<QString>("senderName");
    QTest::addColumn<QString>("threadShop");
    QTest::newRow("shop named") << "Sharma Medical"
                                << "Sharma Medical"
                                << "Sharma Medical";
    QTest::newRow("shop name empty") << ""
                                     << "Pharmacist"
                                     << "Pharmacy Store";
}

void TestSupportChat::sendWritesTheMessageAndUpdatesTheThread() {
    QFETCH(QString, shop);
    QFETCH(QString, senderName);
    QFETCH(QString, threadShop);
    // The shop details are saved before the chat opens, and waitFor() runs the event loop until
    // the coroutine has finished.
    QCoro::waitFor(_app->get<SettingsService>().updateShopDetails(
        shop, QStringLiteral("MG Road"), QStringLiteral("9822000000"), {}, {}, {}, {}));
    // Support staff keep their own fields on the thread.
    _app->cloud->putDocument({"support_chats", uid}, Json{{"assigned_to", text(QStringLiteral("Ravi"))},
                                                          {"unread_admin", Json{{"integerValue", "0"}}}});
    QVERIFY(openFromShell());
    QSignalSpy sent(_screen.data(), &SupportChatScreen::sendFinished);

    // One second of slack, so that rounding in the written timestamp cannot put it before the
    // start of the test.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    type(QStringLiteral("  Printer shows a blank invoice  "));
    QTest::keyClick(input(), Qt::Key_Return);
    QVERIFY(sent.wait(10000));
    QVERIFY(input()->text().isEmpty());

    QCOMPARE(messagePaths().size(), 1);
    const Json message = *_app->cloud->fields(messagePaths().first());
    // Each Firestore value has one key ending in "Value", so five hits mean exactly five fields:
    // sender, sender_name, text, timestamp and read. The message text itself must not contain that
    // word, or the count would be off.
    QCOMPARE(QString::fromStdString(message.dump()).count(QStringLiteral("Value")), 5);
    QCOMPARE(field(message, "sender"), QStringLiteral("user"));
    QCOMPARE(field(message, "sender_name"), senderName);
    QCOMPARE(field(message, "text"), QStringLiteral("Printer shows a blank invoice"));
    QCOMPARE(message.at("read").dump(), std::string(R"({"booleanValue":false})"));
    const QString stamp = field(message, "timestamp");
    // The stamp has to be in UTC and say so, because a time without a zone is read as local time
    // by the chat.
    QVERIFY2(stamp.endsWith(QLatin1Char('Z')), qPrintable(stamp));
    const QDateTime when = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    QVERIFY(when >= before && when <= QDateTime::currentDateTimeUtc());

    const Json thread = *_app->cloud->fields({"support_chats", uid});
    // The send must update only its own fields. Replacing the whole thread document would wipe the
    // assignment made by the support staff.
    QCOMPARE(field(thread, "assigned_to"), QStringLiteral("Ravi"));
    QCOMPARE(field(thread, "user_uid"), uid);
    QCOMPARE(field(thread, "shop_name"), threadShop);
    QCOMPARE(field(thread, "last_message"), QStringLiteral("Printer shows a blank invoice"));
    // Message and thread carry the identical stamp, so one time has to be taken for both writes.
    QCOMPARE(field(thread, "last_message_time"), stamp);
    // Goes from the stored 0 to 1. Firestore's JSON carries integers as strings, hence the quotes
    // around the number.
    QCOMPARE(thread.at("unread_admin").dump(), std::string(R"({"integerValue":"1"})"));

    QCOMPARE(_screen->messages().size(), 1);
    QVERIFY(_screen->messages().first().fromPharmacy());

    // The second message joins the first; the thread follows it.
    type(QStringLiteral("It is the 80 mm roll"));
    // The first message went out with Enter, this one uses the button, so both ways of sending are
    // covered.
    _screen->findChild<QAbstractButton*>(QStringLiteral("supportSendButton"))->click();
    QVERIFY(sent.wait(10000));
    QCOMPARE(messagePaths().size(), 2);
    QCOMPARE(_screen->messages().size(), 2);
    QCOMPARE(_screen->messages().last().text, QStringLiteral("It is the 80 mm roll"));
    QCOMPARE(field(*_app->cloud->fields({"support_chats", uid}), "last_message"),
             QStringLiteral("It is the 80 mm roll"));
    QCOMPARE(field(*_app->cloud->fields({"support_chats", uid}), "assigned_to"), QStringLiteral("Ravi"));
}

void TestSupportChat::blankOrRepeatedSendDoesNothingMore() {
    QVERIFY(openFromShell());
    QSignalSpy sent(_screen.data(), &SupportChatScreen::sendFinished);
    type(QStringLiteral("    "));
    QTest::keyClick(input(), Qt::Key_Return);
    // Can be checked right after the key press, because sending is marked as begun before any
    // reply is awaited. The blank text stays in the field as typed.
    QVERIFY(!_screen->isSending());
    QCOMPARE(input()->text(), QStringLiteral("    "));

    // Slows the replies, so the first send is certain to be under way when the second Enter
    // arrives.
    _app->cloud->setDelay(100ms);
    type(QStringLiteral("Hello"));
    QTest::keyClick(input(), Qt::Key_Return);
    QVERIFY(_screen->isSending());
    QVERIFY(!_screen->findChild<QAbstractButton*>(QStringLiteral("supportSendButton"))->isEnabled());
    QTest::keyClick(input(), Qt::Key_Return);
    QVERIFY(sent.wait(10000));
    // One finished send and one stored message: the second Enter was dropped, not queued for
    // later.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(messagePaths().size(), 1);
    QVERIFY(_screen->findChild<QAbstractButton*>(QStringLiteral("supportSendButton"))->isEnabled());
}

void TestSupportChat::replyAppearsWithinOnePoll() {
    _app->cloud->putDocument({"support_chats", uid, "messages", "m1"},
                             Json{{"sender", text(QStringLiteral("user"))},
                                  {"text", text(QStringLiteral("Is GST 12% right for syrups?"))},
                                  {"timestamp", text(QStringLiteral("2026-12-15T08:00:00.000Z"))}});
    QVERIFY(openFromShell());
    QCOMPARE(_screen->messages().size(), 1);
    // Shortens the interval so that the reply is picked up by a poll within the test's waiting
    // time.
    _screen->setPollIntervalForTesting(50ms);
    QVERIFY(_screen->isPolling());

    // Forgets the requests made on opening, so the first chat request found below belongs to a
    // poll.
    _app->cloud->clearRequests();
    _app->cloud->putDocument(
        {"support_chats", uid, "messages", "r1"},
        reply(QStringLiteral("Yes, 12% for most syrups."), QStringLiteral("2026-12-15T08:03:00.000Z")));
    QTRY_COMPARE_WITH_TIMEOUT(_screen->messages().size(), 2, 5000);
    const SupportMessage answer = _screen->messages().last();
    QVERIFY(!answer.fromPharmacy());
    QCOMPARE(answer.text, QStringLiteral("Yes, 12% for most syrups."));
    // The poll asked for what is new only, with an ordered query.
    QByteArray firstPoll;
    for (const RecordedRequest& request : _app->cloud->requests())
        if (firstPoll.isEmpty() && request.rawPath.contains("/support_chats/"))
            firstPoll = request.rawPath;
    // runQuery is Firestore's call for a structured query, here run below the user's thread
    // document, as opposed to listing the whole collection.
    QVERIFY2(firstPoll.endsWith("/support_chats/uidChat1:runQuery"), firstPoll.constData());

    // A second reply, even one whose clock runs a little behind, comes too.
    _app->cloud->putDocument(
        {"support_chats", uid, "messages", "r2"},
        reply(QStringLiteral("Which brand?"), QStringLiteral("2026-12-15T08:01:30.000Z")));
    // This reply is stamped 08:01:30, 90 seconds before the 08:03:00 one already shown. A poll
    // asking strictly for later times would miss it, so the query has to reach back past the
    // newest message.
    QTRY_COMPARE_WITH_TIMEOUT(_screen->messages().size(), 3, 5000);
    // Sorted by time and not by arrival: 08:01:30 falls between 08:00:00 and 08:03:00, hence the
    // middle place.
    QCOMPARE(_screen->messages()[1].text, QStringLiteral("Which brand?"));
    auto* list = _screen->findChild<QListView*>(QStringLiteral("supportMessages"));
    // Still three rows, so a message that a later poll returns again must be recognised and not
    // added twice.
    QCOMPARE(list->model()->rowCount(), 3);
    QVERIFY(list->isVisible());
}

void TestSupportChat::failedSendKeepsTheText() {
    QVERIFY(openFromShell());
    QSignalSpy sent(_screen.data(), &SupportChatScreen::sendFinished);
    // Covers an error answer (503) first and a dropped connection second; both must end the same
    // way for the user.
    for (const bool drop : {false, true}) {
        if (drop)
            _app->cloud->dropNext(1000);
        else
            _app->cloud->failNext(1000, 503);
        type(QStringLiteral("Please call me back"));
        QTest::keyClick(input(), Qt::Key_Return);
        QVERIFY(sent.wait(10000));
        // Both faults are switched off with a count of 0. The count of 1000 was meant to outlast
        // any repeated attempts, so much of it is left over.
        _app->cloud->dropNext(0);
        _app->cloud->failNext(0, 503);
        QCOMPARE(input()->text(), QStringLiteral("Please call me back"));
        QVERIFY(!input()->isReadOnly());
        QVERIFY(messagePaths().isEmpty());
        // The unsent message must not appear in the conversation either; it lives on only in the
        // input field, which can still be edited.
        QVERIFY(_screen->messages().isEmpty());
        BottomNotice* notice = BottomNotice::current(_screen);
        QVERIFY(notice);
        QCOMPARE(notice->kind(), BottomNotice::Kind::Error);
        QVERIFY2(notice->text().startsWith(QStringLiteral("Failed to send message: ")),
                 qPrintable(notice->text()));
    }

    // Sending the kept text again works.
    QTest::keyClick(input(), Qt::Key_Return);
    QVERIFY(sent.wait(10000));
    QVERIFY(input()->text().isEmpty());
    QCOMPARE(messagePaths().size(), 1);
    QCOMPARE(_screen->messages().size(), 1);
}

void TestSupportChat::failedPollKeepsTheConversation() {
    _app->cloud->putDocument(
        {"support_chats", uid, "messages", "m1"},
        reply(QStringLiteral("Welcome to support"), QStringLiteral("2026-12-15T08:00:00.000Z")));
    // The first read, which the user asked for by opening the page, fails and says so.
    _app->cloud->failNext(1000, 503);
    QVERIFY(openFromShell());
    // The helper returns an empty text when the notice fits, and otherwise the problem, which is
    // passed on as the failure message.
    QVERIFY2(
        errorNoticeProblem(_screen, QStringLiteral("Could not load the messages: "), QStringLiteral("503"))
            .isEmpty(),
        qPrintable(errorNoticeProblem(_screen, QStringLiteral("Could not load the messages: "),
                                      QStringLiteral("503"))));
    _app->cloud->failNext(0, 503);
    // Removes the notice of the failed first read. Otherwise the check for no notice further down
    // would find this old one.
    BottomNotice::current(_screen)->deleteLater();
    _screen->setPollIntervalForTesting(30ms);
    // The first read failed, so this message can only have come from a later poll: a failed start
    // does not stop polling.
    QTRY_COMPARE_WITH_TIMEOUT(_screen->messages().size(), 1, 5000);
    QSignalSpy polled(_screen.data(), &SupportChatScreen::fetchFinished);
    _screen->setPollIntervalForTesting(30ms);
    for (const bool drop : {false, true}) {
        if (drop)
            _app->cloud->dropNext(1000);
        else
            _app->cloud->failNext(1000, 500);
        polled.clear();
        // Waits for two fetches because the first to finish may have been sent before the fault
        // was switched on. The second one started under it.
        QTRY_VERIFY_WITH_TIMEOUT(polled.size() >= 2, 5000);
        _app->cloud->dropNext(0);
        _app->cloud->failNext(0, 500);
        QCOMPARE(_screen->messages().size(), 1);
        QVERIFY(_screen->findChild<QListView*>(QStringLiteral("supportMessages"))->isVisible());
        // A poll in the background retries on its own, without a notice.
        QVERIFY(!BottomNotice::current(_screen));
    }

    // Polling goes on after the failures.
    _app->cloud->putDocument(
        {"support_chats", uid, "messages", "m2"},
        reply(QStringLiteral("Still there?"), QStringLiteral("2026-12-15T08:05:00.000Z")));
    QTRY_COMPARE_WITH_TIMEOUT(_screen->messages().size(), 2, 5000);
}

void TestSupportChat::timesAreLocal_data() {
    QTest::addColumn<QString>("timestamp");
    QTest::addColumn<QString>("shown");
    // The tests run in Asia/Kolkata (UTC+05:30).
    QTest::newRow("UTC with Z") << "2026-12-15T08:00:00.000Z"
                                << "13:30";
    // 20:45 + 5:30 is 02:15 on the next day, so the conversion has to carry over midnight.
    QTest::newRow("UTC late evening") << "2026-12-15T20:45:10.250Z"
                                      << "02:15";
    // 09:00 at +01:00 is 08:00 UTC, and so 13:30 local: the offset in the text must be applied
    // first.
    QTest::newRow("with an offset") << "2026-12-15T09:00:00+01:00"
                                    << "13:30";
    // Without a zone the time is taken as local already and shown unchanged.
    QTest::newRow("local, no zone") << "2026-12-15T13:30:00.000"
                                    << "13:30";
}

void TestSupportChat::timesAreLocal() {
    QFETCH(QString, timestamp);
    QFETCH(QString, shown);
    _app->cloud->putDocument({"support_chats", uid, "messages", "m1"},
                             reply(QStringLiteral("Hi"), timestamp));
    QVERIFY(openFromShell());
    auto* list = _screen->findChild<QListView*>(QStringLiteral("supportMessages"));
    QCOMPARE(list->model()->index(0, 0).data(SupportChatModel::TimeRole).toString(), shown);
}

void TestSupportChat::messagesWithoutSenderOrTimeAndTheEmptyState() {
    QVERIFY(openFromShell());
    QVERIFY(_screen->findChild<QWidget*>(QStringLiteral("supportEmpty"))->isVisible());

    FirestoreStandIn& cloud = *_app->cloud;
    // The 2020 dates lie far in the past. The chat holds no message yet, so the next read must not
    // be limited to recent times.
    cloud.putDocument({"support_chats", uid, "messages", "a"},
                      Json{{"text", text(QStringLiteral("no sender"))},
                           {"timestamp", text(QStringLiteral("2020-01-15T08:00:00.000Z"))}});
    cloud.putDocument({"support_chats", uid, "messages", "b"},
                      Json{{"sender", text(QStringLiteral("admin"))},
                           {"text", text(QStringLiteral("bad time"))},
                           {"timestamp", text(QStringLiteral("soon"))}});
    cloud.putDocument({"support_chats", uid, "messages", "c"},
                      reply(QStringLiteral("<b>bold</b> <a href=\"https://x.example\">link</a>"),
                            QStringLiteral("2020-01-15T09:00:00.000Z")));
    // Created before the screen is hidden and shown again, as the fetch begins with the showing.
    QSignalSpy fetched(_screen.data(), &SupportChatScreen::fetchFinished);
    _screen->hide();
    _screen->show(); // back in view: catches up
    QVERIFY(fetched.wait(10000));
    QCOMPARE(_screen->messages().size(), 3);
    QCOMPARE(_screen->messages()[0].text, QStringLiteral("no sender"));
    // A message without a sender counts as the pharmacy's own.
    QVERIFY(_screen->messages()[0].fromPharmacy());
    // Markup in a message stays literal text and is not turned into formatting or a link. At 09:00
    // it comes after the 08:00 message.
    QCOMPARE(_screen->messages()[1].text,
             QStringLiteral("<b>bold</b> <a href=\"https://x.example\">link</a>"));
    QCOMPARE(_screen->messages()[2].text, QStringLiteral("bad time")); // an unreadable time counts as now
    QVERIFY(!_screen->messages()[2].fromPharmacy());
    auto* list = _screen->findChild<QListView*>(QStringLiteral("supportMessages"));
    QVERIFY(list->isVisible());
    // Row 1 is the admin message, so its spoken text begins with who wrote it.
    QVERIFY(list->model()
                ->index(1, 0)
                .data(Qt::AccessibleTextRole)
                .toString()
                .startsWith(QStringLiteral("Support, ")));
}

void TestSupportChat::pollStopsWhenHiddenOrClosed() {
    QVERIFY(openFromShell());
    _screen->setPollIntervalForTesting(20ms);
    QVERIFY(_screen->isPolling());
    _screen->hide();
    // Checked without waiting: hiding stops the timer at once, and showing the screen starts it
    // again just as directly.
    QVERIFY(!_screen->isPolling());
    _screen->show();
    QVERIFY(_screen->isPolling());

    // Counts the chat requests since the app started, the opening read included, so only
    // differences between two counts show new polling.
    const auto chatRequests = [this] {
        int count = 0;
        for (const RecordedRequest& request : _app->cloud->requests())
            count += request.rawPath.contains("/support_chats/") ? 1 : 0;
        return count;
    };
    QTRY_VERIFY_WITH_TIMEOUT(chatRequests() >= 3, 5000); // it polls
    OverlayScreen::top(_app->root)->findChild<QAbstractButton*>(QStringLiteral("overlayBackButton"))->click();
    // Closing destroys the screen through the event loop, so the pointer is awaited and not
    // checked at once.
    QTRY_VERIFY(_screen.isNull());
    // A request sent just before closing still arrives: count once the client has none running.
    const auto running = [] {
        // The replies are children of the shared network manager, which lets the test see requests
        // whose screen is already gone.
        const QList<QNetworkReply*> replies = CloudHttp::manager().findChildren<QNetworkReply*>();
        return std::any_of(replies.cbegin(), replies.cend(),
                           [](const QNetworkReply* reply) { return reply->isRunning(); });
    };
    QTRY_VERIFY(!running());
    const int after = chatRequests();
    // Nothing more may come: an absence can only be seen over time, here several poll intervals.
    QTest::qWait(150);
    // At 20 ms per poll, 150 ms would leave room for about seven more requests if the timer had
    // survived.
    QCOMPARE(chatRequests(), after);
}

void TestSupportChat::openedFromSettingsAndNotForAGuest() {
    _app->root->shell()->navigate(8);
    _app->root->shell()->page(8)->findChild<QAbstractButton*>(QStringLiteral("supportEntry"))->click();
    OverlayScreen* overlay = OverlayScreen::top(_app->root);
    QVERIFY(overlay);
    // The settings entry has to open the same screen class as the shell button; any other content
    // gives null here.
    _screen = qobject_cast<SupportChatScreen*>(overlay->content());
    QVERIFY(_screen);
    QCOMPARE(overlay->title(), QStringLiteral("Tarnwell Live Support"));

    // Signing out closes the chat: the conversation is the signed-in pharmacy's only.
    QCoro::waitFor(_app->get<AuthService>().signOut());
    QTRY_VERIFY(_screen.isNull());

    // Without a user nothing is fetched or sent.
    _app->cloud->clearRequests();
    // Built directly and opened as an overlay, since the case under test is the chat screen itself
    // without a signed-in user.
    auto* guestChat = new SupportChatScreen(_app->context());
    OverlayScreen::open(_app->root, QStringLiteral("Tarnwell Live Support"), guestChat);
    _screen = guestChat;
    // Loading has to end although nothing is fetched, or a guest would be left with a waiting
    // page.
    QTRY_VERIFY(!_screen->isLoading());
    QVERIFY(!_screen->isPolling());
    type(QStringLiteral("Hello"));
    QTest::keyClick(input(), Qt::Key_Return);
    // The send is refused before it starts, and the notice says why.
    QVERIFY(!_screen->isSending());
    QCOMPARE(BottomNotice::current(_screen)->text(),
             QStringLiteral("Please log in with your pharmacy account to chat with support."));
    // Looks through all requests recorded since the list was cleared, so an attempt that the
    // server would have turned down counts as a failure too.
    for (const RecordedRequest& request : _app->cloud->requests())
        QVERIFY2(!request.rawPath.contains("/support_chats/"), request.rawPath.constData());
}

// Generates main() for this test program; the moc file must follow because the class with Q_OBJECT
// is declared in this .cpp.
QTEST_MAIN(TestSupportChat)
#include "tst_support_chat.moc"
