// The platform announcements screen against the document-store stand-in: opened from the shell's
// notifications action, the kinds with their texts, colours and dates newest first, the rules for
// missing fields, a failed refresh keeping the list, and the empty state.
#include "components/common/OverlayScreen.h"
#include "core/Formatters.h"
#include "screens/home/MainNavigationShell.h"
#include "screens/notifications/NotificationsScreen.h"
#include "support/AppHarness.h"
#include "support/NoticeChecks.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Wraps a string the way the store types its values: "info" becomes {"stringValue": "info"}.
Json text(const QString& value) {
    return Json{{"stringValue", value.toStdString()}};
}

// A broadcast document in the store's typed form; empty arguments leave the field out.
Json broadcast(const QString& title, const QString& priority, const QString& createdAt,
               const QString& message = QStringLiteral("Details follow.")) {
    Json fields{{"message", text(message)}};
    // Only a null QString leaves a field out. An argument of "" is not null, so it would be stored
    // as an empty stringValue, which is a different case from a missing key.
    if (!title.isNull())
        fields["title"] = text(title);
    if (!priority.isNull())
        fields["priority"] = text(priority);
    if (!createdAt.isNull())
        fields["created_at"] = text(createdAt);
    return fields;
}

// Gathers the texts of the labels with this object name in the order findChildren walks the object
// tree, so the order checks below rest on the cards being laid out as children in list order.
// isVisibleTo leaves out labels that are hidden, or sit in a hidden parent, within the screen,
// whether or not the window itself is showing.
QStringList texts(QWidget* screen, const char* name) {
    QStringList result;
    for (QLabel* label : screen->findChildren<QLabel*>(QString::fromLatin1(name)))
        if (label->isVisibleTo(screen))
            result << label->text();
    return result;
}

} // namespace

// QtTest calls init and cleanup around each test function, and around each data row of the two
// data-driven ones, so every case gets a newly built application.
class TestNotifications : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fromMap_data();
    void fromMap();
    void kindsShownNewestFirstWithTheirTexts();
    void failedRefreshKeepsTheListAndTheNextOneUpdatesIt();
    void noBroadcastsGivesTheEmptyState_data();
    void noBroadcastsGivesTheEmptyState();

private:
    NotificationsScreen* openFromShell();
    std::unique_ptr<AppHarness> _app;
};

void TestNotifications::init() {
    _app = std::make_unique<AppHarness>(AppHarness::savedSignIn(
        QStringLiteral("uidNotices1"), QStringLiteral("asha@example.com"), QStringLiteral("Asha")));
    _app->show();
}

void TestNotifications::cleanup() {
    _app.reset();
}

// Opens the screen the way a user does and returns it once its first read has ended. The result is
// null when no overlay came up or when the overlay holds another kind of content, so callers check
// it before use.
NotificationsScreen* TestNotifications::openFromShell() {
    auto* button = _app->root->shell()->findChild<QAbstractButton*>(QStringLiteral("notificationsButton"));
    button->click();
    OverlayScreen* overlay = OverlayScreen::top(_app->root);
    auto* screen = overlay ? qobject_cast<NotificationsScreen*>(overlay->content()) : nullptr;
    if (screen) {
        // The spy is attached before isLoading is asked. If the read has already ended, its signal
        // has passed and waiting for it would use up the whole ten seconds, so the wait is entered
        // only while a read is still running.
        QSignalSpy finished(screen, &NotificationsScreen::fetchFinished);
        if (screen->isLoading())
            finished.wait(10000);
    }
    return screen;
}

// The documents here are plain JSON values, not the typed form that broadcast() builds, because
// they go straight into fromMap. The style is carried as an int and cast the same way on both
// sides of the comparison.
void TestNotifications::fromMap_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("dated");
    using S = BroadcastItem::Style;
    QTest::newRow("all fields")
        << QByteArray(
               R"({"title":"Maintenance","priority":"warning","active":true,"created_at":"2026-12-01T10:00:00"})")
        << "Maintenance"
        << "WARNING" << int(S::Warning) << true << true;
    QTest::newRow("no active key is shown") << QByteArray(R"({"title":"A"})") << "A"
                                            << "INFO" << int(S::Info) << true << false;
    // Only a real JSON false hides an item. The next row shows that the text "false" does not, and
    // the row above that a missing key does not either.
    QTest::newRow("active false is hidden") << QByteArray(R"({"title":"A","active":false})") << "A"
                                            << "INFO" << int(S::Info) << false << false;
    QTest::newRow("active as text false is shown") << QByteArray(R"({"title":"A","active":"false"})") << "A"
                                                   << "INFO" << int(S::Info) << true << false;
    QTest::newRow("no title") << QByteArray(R"({"priority":"success"})") << "Announcement"
                              << "SUCCESS" << int(S::Success) << true << false;
    // A title of the wrong type is treated like a missing one: 42 gives the fallback
    // "Announcement", not "42".
    QTest::newRow("title not text") << QByteArray(R"({"title":42})") << "Announcement"
                                    << "INFO" << int(S::Info) << true << false;
    QTest::newRow("capital DANGER") << QByteArray(R"({"priority":"DANGER"})") << "Announcement"
                                    << "DANGER" << int(S::Danger) << true << false;
    // An unknown priority keeps its own word in capitals on the badge, here NEWS, but falls back
    // to the Info style.
    QTest::newRow("unknown priority") << QByteArray(R"({"priority":"news"})") << "Announcement"
                                      << "NEWS" << int(S::Info) << true << false;
    // A date that cannot be read leaves createdAt without a value and the rest of the item intact.
    QTest::newRow("malformed date") << QByteArray(R"({"created_at":"yesterday"})") << "Announcement"
                                    << "INFO" << int(S::Info) << true << false;
}

void TestNotifications::fromMap() {
    QFETCH(QByteArray, document);
    QFETCH(QString, title);
    QFETCH(QString, badge);
    QFETCH(int, style);
    QFETCH(bool, active);
    QFETCH(bool, dated);
    const BroadcastItem item = BroadcastItem::fromMap(Json::parse(document.toStdString()));
    QCOMPARE(item.title, title);
    QCOMPARE(item.badge(), badge);
    QCOMPARE(int(item.style()), style);
    QCOMPARE(item.active, active);
    QCOMPARE(item.createdAt.has_value(), dated);
}

// Expected order: b (12 Dec), c (11 Dec), a (10 Dec), then d without a date, then f from 1999. The
// undated item therefore sorts below the 2026 ones yet above f. The documents are stored in
// another order, so the list cannot pass by keeping the order of arrival.
void TestNotifications::kindsShownNewestFirstWithTheirTexts() {
    FirestoreStandIn& cloud = *_app->cloud;
    cloud.putDocument(
        {"platform_broadcasts", "a"},
        broadcast("Server maintenance", "DANGER", "2026-12-10T09:00:00", "Sync pauses 02:00-03:00."));
    cloud.putDocument({"platform_broadcasts", "b"},
                      broadcast("GST rates updated", "warning", "2026-12-12T18:30:00"));
    cloud.putDocument({"platform_broadcasts", "c"},
                      broadcast("Backup restored", "success", "2026-12-11T08:15:00"));
    cloud.putDocument({"platform_broadcasts", "d"}, broadcast(QString(), QString(), QString(), "Welcome!"));
    // This one carries the latest date of all, so if the active flag were ignored it would turn up
    // at the top of the list.
    Json hidden = broadcast("Old notice", "info", "2026-12-14T00:00:00");
    hidden["active"] = Json{{"booleanValue", false}};
    cloud.putDocument({"platform_broadcasts", "e"}, hidden);
    cloud.putDocument({"platform_broadcasts", "f"},
                      broadcast("Dated before 2000", "info", "1999-06-01T00:00:00"));

    NotificationsScreen* screen = openFromShell();
    QVERIFY(screen);
    QCOMPARE(OverlayScreen::top(_app->root)->title(), QStringLiteral("Broadcasts & Notifications"));
    QCOMPARE(texts(screen, "broadcastTitle"),
             (QStringList{"GST rates updated", "Backup restored", "Server maintenance", "Announcement",
                          "Dated before 2000"}));
    QCOMPARE(texts(screen, "broadcastBadge"), (QStringList{"WARNING", "SUCCESS", "DANGER", "INFO", "INFO"}));
    // Expected dates go through the same formatter as the screen, so these checks pin the moment
    // and not the layout. The stored times have no zone and must come out unshifted:
    // "2026-12-12T18:30:00" is shown as 18:30 local time.
    const auto local = [](int day, int hour, int minute) {
        return Formatters::dateTime(QDateTime(QDate(2026, 12, day), QTime(hour, minute)));
    };
    // The undated one has no date line.
    QCOMPARE(texts(screen, "broadcastDate"),
             (QStringList{local(12, 18, 30), local(11, 8, 15), local(10, 9, 0),
                          Formatters::dateTime(QDateTime(QDate(1999, 6, 1), QTime(0, 0)))}));
    QCOMPARE(texts(screen, "broadcastMessage").value(2), QStringLiteral("Sync pauses 02:00-03:00."));
    QCOMPARE(texts(screen, "broadcastMessage").value(3), QStringLiteral("Welcome!"));

    // Each kind's colour on its badge.
    const QList<QLabel*> badges = screen->findChildren<QLabel*>(QStringLiteral("broadcastBadge"));
    // The positions follow the title order checked above: 0 is the warning, 1 the success, 2 the
    // danger and 3 the item with no priority, which takes the info colour.
    QVERIFY(badges.value(0)->styleSheet().contains(QStringLiteral("#f59e0b")));
    QVERIFY(badges.value(1)->styleSheet().contains(QStringLiteral("#10b981")));
    QVERIFY(badges.value(2)->styleSheet().contains(QStringLiteral("#ef4444")));
    QVERIFY(badges.value(3)->styleSheet().contains(QStringLiteral("#1e1b4b")));
    // Texts from the cloud are never read as mark-up.
    for (QLabel* label : screen->findChildren<QLabel*>())
        if (label->objectName().startsWith(QLatin1String("broadcast")) && !label->text().isEmpty())
            QCOMPARE(label->textFormat(), Qt::PlainText);
}

void TestNotifications::failedRefreshKeepsTheListAndTheNextOneUpdatesIt() {
    FirestoreStandIn& cloud = *_app->cloud;
    cloud.putDocument({"platform_broadcasts", "a"}, broadcast("First", "info", "2026-12-10T09:00:00"));
    NotificationsScreen* screen = openFromShell();
    QVERIFY(screen);
    QCOMPARE(texts(screen, "broadcastTitle"), QStringList{"First"});

    auto* refresh = OverlayScreen::top(_app->root)
                        ->findChild<QAbstractButton*>(QStringLiteral("notificationsRefreshButton"));
    QVERIFY(refresh);
    QCOMPARE(refresh->toolTip(), QStringLiteral("Refresh"));
    QSignalSpy finished(screen, &NotificationsScreen::fetchFinished);
    // Stored after the first read has ended, so "Second" can only appear through a refresh that
    // works. Its absence below shows that the old list was kept.
    cloud.putDocument({"platform_broadcasts", "b"}, broadcast("Second", "info", "2026-12-11T09:00:00"));
    // Two ways to fail: first an answer with status 503, then a dropped request. The large count
    // makes every request of a refresh fail, including any repeated ones.
    for (const bool drop : {false, true}) {
        if (drop)
            cloud.dropNext(1000);
        else
            cloud.failNext(1000, 503);
        // wait() counts only signals that arrive after it starts, so this depends on the read
        // ending later in the event loop and not inside click().
        refresh->click();
        QVERIFY(finished.wait(10000));
        // Both counts go back to zero before the checks, so neither failure spills into the next
        // round or into the F5 read at the end.
        cloud.dropNext(0);
        cloud.failNext(0, 503);
        QVERIFY(!screen->isLoading());
        QCOMPARE(texts(screen, "broadcastTitle"), QStringList{"First"});
        // The user asked for the read: the failure is said, with what went wrong.
        const QString problem =
            errorNoticeProblem(screen, QStringLiteral("Could not load the notifications: "),
                               drop ? QString() : QStringLiteral("503"));
        // The helper returns a description of what is wrong with the notice, and an empty string
        // when it is as expected. A dropped request has no status to look for, hence the empty
        // detail in that round.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        finished.clear();
    }

    // F5 refreshes too, and now the read works.
    QTest::keyClick(screen, Qt::Key_F5);
    QVERIFY(finished.wait(10000));
    QCOMPARE(texts(screen, "broadcastTitle"), (QStringList{"Second", "First"}));
}

void TestNotifications::noBroadcastsGivesTheEmptyState_data() {
    QTest::addColumn<bool>("failing");
    QTest::newRow("none published") << false;
    QTest::newRow("first read fails") << true;
}

void TestNotifications::noBroadcastsGivesTheEmptyState() {
    QFETCH(bool, failing);
    // A hidden broadcast is stored in both rows, so the empty state must also appear when the
    // collection has documents but none to show.
    Json hidden = broadcast("Hidden", "info", "2026-12-14T00:00:00");
    hidden["active"] = Json{{"booleanValue", false}};
    _app->cloud->putDocument({"platform_broadcasts", "e"}, hidden);
    // Has to be set before the screen is opened, since opening it starts the first read.
    if (failing)
        _app->cloud->failNext(1000, 500);
    NotificationsScreen* screen = openFromShell();
    _app->cloud->failNext(0, 500);
    QVERIFY(screen);
    QVERIFY(screen->broadcasts().isEmpty());
    auto* empty = screen->findChild<QWidget*>(QStringLiteral("notificationsEmpty"));
    QVERIFY(empty->isVisible());
    QCOMPARE(texts(screen, "notificationsEmptyTitle"), QStringList{"No notifications at this time"});
    QCOMPARE(texts(screen, "notificationsEmptyLine"),
             QStringList{"All platform announcements and alerts will appear here."});
}

QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
