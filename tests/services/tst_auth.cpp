// Sign-up, sign-in, sign-out and the saved sign-in against the Firebase Auth emulator, and the
// renewal of an expired ID token when the document-store stand-in refuses it.
#include "FirestoreStandIn.h"
#include "core/Config.h"
#include "data/database/DatabaseHelper.h"
#include "services/AuthService.h"
#include "services/FirebaseSyncService.h"
#include "services/MemoryCredentialStore.h"
#include "support/AuthEmulator.h"
#include "support/LogCapture.h"
#include "support/TempStore.h"

#include <QCoroTask>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

// An identity endpoint that gives one fixed answer, for answers the real service would not give.
class FixedAnswer : public StandInServer {
public:
    // Set before the server starts listening. Every request gets this same answer, whatever its
    // path or body, so a sign-in and the account lookup after it see identical JSON.
    StandInResponse response;

protected:
    StandInResponse answer(const RecordedRequest&) override { return response; }
};

// Keeps what `task` gives in `result`, so a test can wait for it without blocking on it.
QCoro::Task<void> keepResult(QCoro::Task<bool> task, std::optional<bool>* result) {
    *result = co_await task;
}

// True while the process runs (a process that ended but was not yet reaped counts as gone).
bool processRuns(qint64 pid) {
    // The /proc file exists as long as the process has an entry in the kernel's table, so failing
    // to open it means the process is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The line reads "pid (name) state ...", and the name may itself hold spaces or brackets, so
    // the search runs from the end. For "4711 (a) b) S 1" the last ")" is the one that closes the
    // name.
    const qsizetype afterName = line.lastIndexOf(')');
    // The state letter stands two characters after the closing bracket, past one space. "Z" marks
    // a zombie: ended, but not yet collected by its parent. The size check comes first, so a
    // truncated or empty line yields false instead of an index out of range.
    return afterName >= 0 && line.size() > afterName + 2 && line[afterName + 2] != 'Z';
}

// Gives the saved sign-in as raw text, or an empty string when the key is absent, so a test can
// use isEmpty() to check that nothing was saved.
QString savedRecord(MemoryCredentialStore& store) {
    return store.value(QString::fromLatin1(AuthService::savedSignInKey)).value_or(QString());
}

} // namespace

// One emulator process serves the whole run, while accounts, store, credentials and service are
// made afresh for each test. Configuration, DatabaseHelper and FirebaseSyncService are shared by
// the whole process, so a test that redirects an endpoint or sets a token source affects what runs
// after it until that is set back.
class TestAuth : public QObject {
    Q_OBJECT

private:
    AuthEmulator _emulator;
    std::unique_ptr<TempStore> _store;
    std::unique_ptr<MemoryCredentialStore> _credentials;
    // Built on a reference to *_credentials, so it is declared after that member and is destroyed
    // before it.
    std::unique_ptr<AuthService> _auth;

    void pointAtEmulator() { _emulator.applyToEnvironment(); }

    // A document store whose clock runs two hours ahead, so it refuses the signed-in user's token as
    // expired; the cloud client takes its tokens from this test's AuthService. None when it cannot listen.
    std::unique_ptr<FirestoreStandIn> storeRefusingTheToken() {
        auto store =
            std::make_unique<FirestoreStandIn>(AuthEmulator::projectId(), Config::instance().webApiKey());
        if (!store->listenOnLoopback())
            return nullptr;
        store->advanceClock(2 * 3600);
        // The endpoint is known only once the server listens, because it contains the port. The
        // reload then makes the configuration take up the changed environment, including variables
        // the caller set just before calling this helper.
        qputenv("KESTORA_FIRESTORE_ENDPOINT", store->baseUrl().toEncoded());
        Config::reload();
        FirebaseSyncService::instance().setTokenSource(_auth.get());
        return store;
    }

private Q_SLOTS:
    // Qt Test runs this once before the tests, and a failure here stops them from running at all.
    void initTestCase() {
        QVERIFY2(_emulator.start(), qPrintable(_emulator.errorText()));
        pointAtEmulator();
    }

    // Qt Test runs this before each test function and again before each data row. Pointing at the
    // emulator again undoes the identity, token and store endpoints that an earlier test may have
    // put into the environment.
    void init() {
        pointAtEmulator();
        // Accounts outlive a test inside the emulator, so without the wipe a second data row could
        // not sign up the same address again.
        QVERIFY(_emulator.wipeAccounts());
        _store = std::make_unique<TempStore>();
        _credentials = std::make_unique<MemoryCredentialStore>();
        _auth = std::make_unique<AuthService>(*_credentials);
    }

    // The service goes first because it refers to the credential store. A test may already have
    // destroyed it, and resetting an empty pointer does nothing.
    void cleanup() {
        _auth.reset();
        _credentials.reset();
        _store.reset();
    }

    // A test program that crashes never stops its emulator itself; it must not keep running.
    void emulatorEndsWithItsTestProgram() {
        QProcess probe;
        // The probe is a separate program that starts an emulator of its own, so killing it leaves
        // this test's emulator alone.
        probe.start(QStringLiteral(KESTORA_AUTH_EMULATOR_PROBE), {});
        QVERIFY(probe.waitForStarted());
        // Ends as soon as a line arrives or the probe exits, so a probe that fails at once does
        // not use up the three minutes allowed for a slow emulator start.
        QTRY_VERIFY_WITH_TIMEOUT(probe.canReadLine() || probe.state() != QProcess::Running, 180000);
        // The probe reports one line of two fields separated by a space, the first being the
        // process id. If it exited without a report, the split gives a single empty field and the
        // next check prints its error output.
        const QList<QByteArray> started = probe.readLine().trimmed().split(' ');
        QVERIFY2(started.size() == 2, probe.readAllStandardError().constData());
        const qint64 pid = started[0].toLongLong();
        // toLongLong() gives 0 for text that is not a number, so this also rejects a malformed
        // report.
        QVERIFY(pid > 0);
        QVERIFY(processRuns(pid));

        // On Unix this is SIGKILL: the probe runs no destructors or exit handlers, just as in a
        // crash, so the emulator has to end without its help.
        probe.kill();
        QVERIFY(probe.waitForFinished());
        // The emulator notices the loss of its parent some time later, so its end is polled for up
        // to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!processRuns(pid), 30000);
    }

    void authErrorMessages_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        const QString invalid = QStringLiteral("Invalid email or password. Please verify and try again.");
        QTest::newRow("exists")
            << "EMAIL_EXISTS"
            << "An account already exists for this email address. Please sign in instead.";
        QTest::newRow("login credentials") << "INVALID_LOGIN_CREDENTIALS" << invalid;
        QTest::newRow("not found") << "EMAIL_NOT_FOUND" << invalid;
        QTest::newRow("password") << "INVALID_PASSWORD" << invalid;
        // The service may append an explanation to the code, so the code has to be found within
        // the message and not compared with the whole of it.
        QTest::newRow("weak with suffix") << "WEAK_PASSWORD : Password should be at least 6 characters"
                                          << "Password must be at least 6 characters long.";
        QTest::newRow("too many")
            << "TOO_MANY_ATTEMPTS_TRY_LATER : Try again later."
            << "Access temporarily blocked due to multiple attempts. Please try again later.";
        // Both codes occur in this text. The result shows that the order of the checks decides,
        // not the wording of the message.
        QTest::newRow("first code in table order wins") << "EMAIL_NOT_FOUND or WEAK_PASSWORD" << invalid;
        // A code without a translation of its own reaches the user as it came, so no failure is
        // hidden behind a general text.
        QTest::newRow("unknown shown unchanged") << "USER_DISABLED"
                                                 << "USER_DISABLED";
        QTest::newRow("default text unchanged") << "Sign-in failed"
                                                << "Sign-in failed";
    }
    void authErrorMessages() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // The translation is a static function, so these rows need neither an account nor a
        // request.
        QCOMPARE(AuthService::parseAuthError(message), shown);
    }

    void signUpSignsInAndOpensTheUsersFile() {
        QSignalSpy changed(_auth.get(), &AuthService::changed);
        // Both the address and the password carry surrounding blanks, one of them a tab. The
        // stored address is checked below, and the trimmed password is proven by signing in with
        // "secret1" afterwards.
        QVERIFY(QCoro::waitFor(_auth->signUp(QStringLiteral("  asha@example.com \t"),
                                             QStringLiteral(" secret1 "), QStringLiteral("Asha Rao"))));
        QVERIFY(_auth->currentUser().has_value());
        const AuthUser user = *_auth->currentUser();
        QVERIFY(!user.uid.isEmpty());
        QCOMPARE(user.email, QStringLiteral("asha@example.com"));
        QCOMPARE(user.displayName, QStringLiteral("Asha Rao"));
        QVERIFY(!user.idToken.isEmpty());
        QCOMPARE(_auth->currentUserId(), user.uid);
        QVERIFY(!_auth->isLoading());
        QVERIFY(!_auth->errorMessage());
        // The signal fires once when loading begins and once when it ends with the user set.
        // Another emission in between would break this count.
        QCOMPARE(changed.size(), 2); // started, finished

        // Signing up also switches the local database to a file named after the uid, which keeps
        // the data of different users apart.
        QCOMPARE(DatabaseHelper::instance().localId(), std::optional<QString>(user.uid));
        QVERIFY(DatabaseHelper::instance().databasePath().endsWith(
            QStringLiteral("kestora_user_%1.db").arg(user.uid)));
        // The saved text has to match the current user's serialised form exactly, since the next
        // start rebuilds the user from it.
        QCOMPARE(savedRecord(*_credentials), QString::fromStdString(user.toMap().dump()));
        QVERIFY(!_credentials->value(QString::fromLatin1(AuthService::refreshTokenKey))
                     .value_or(QString())
                     .isEmpty());

        // The password was sent trimmed, and the display name reached the account: the emulator's
        // sign-in answer leaves it out, so the sign-in reads it from the account's profile; the ID
        // token carries it as the "name" claim too. Twice, as on the next start of the program.
        for (int pass = 0; pass < 2; ++pass) {
            // A new service has no user in memory, so the name it reports has to come from the
            // sign-in itself. The second pass runs with the record the first one saved.
            AuthService later(*_credentials);
            QVERIFY(
                QCoro::waitFor(later.signIn(QStringLiteral("asha@example.com"), QStringLiteral("secret1"))));
            QCOMPARE(later.currentUser()->displayName, QStringLiteral("Asha Rao"));
            QCOMPARE(savedRecord(*_credentials), QString::fromStdString(later.currentUser()->toMap().dump()));
        }
        AuthService again(*_credentials);
        QVERIFY(QCoro::waitFor(again.signIn(QStringLiteral("asha@example.com"), QStringLiteral("secret1"))));
        QCOMPARE(again.currentUser()->uid, user.uid);
        // An ID token is three parts joined by dots: header, claims, signature. Section 1 is the
        // claims, so "h.c.s" gives "c". It uses the URL-safe Base64 alphabet, which the default
        // decoding does not accept.
        const QByteArray claims = QByteArray::fromBase64(
            again.currentIdToken().section(QLatin1Char('.'), 1, 1).toLatin1(), QByteArray::Base64UrlEncoding);
        QCOMPARE(Json::parse(claims.toStdString()).value("name", std::string()), std::string("Asha Rao"));
    }

    void signInWithoutDisplayNameIsPharmacist() {
        QVERIFY(QCoro::waitFor(
            _auth->signUp(QStringLiteral("b@example.com"), QStringLiteral("secret1"), QString())));
        // Signing out drops the user made by the sign-up, so the name checked below is the one the
        // sign-in settled on.
        QCoro::waitFor(_auth->signOut());
        QVERIFY(
            QCoro::waitFor(_auth->signIn(QStringLiteral(" b@example.com "), QStringLiteral(" secret1 "))));
        QCOMPARE(_auth->currentUser()->displayName, QStringLiteral("Pharmacist"));
        QCOMPARE(_auth->currentUser()->email, QStringLiteral("b@example.com"));
    }

    void refusedSignUpAndSignIn_data() {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Invalid email or password. Please verify and try again.");
        // The wrong password and the unknown address share one text, so the message does not
        // reveal whether an account exists.
        QTest::newRow("wrong password") << false << "known@example.com"
                                        << "wrong-1" << invalid;
        QTest::newRow("unknown e-mail") << false << "nobody@example.com"
                                        << "secret1" << invalid;
        QTest::newRow("existing account")
            << true << "known@example.com"
            << "secret1"
            << "An account already exists for this email address. Please sign in instead.";
        QTest::newRow("weak password") << true << "new@example.com"
                                       << "123"
                                       << "Password must be at least 6 characters long.";
    }
    void refusedSignUpAndSignIn() {
        QFETCH(bool, signUp);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, message);
        {
            // The existing account is made through a separate credential store. _credentials
            // therefore stays empty, and the later check that a refused attempt saved nothing
            // really tests the attempt.
            MemoryCredentialStore other;
            AuthService setup(other);
            QVERIFY(QCoro::waitFor(setup.signUp(QStringLiteral("known@example.com"),
                                                QStringLiteral("secret1"), QStringLiteral("Known"))));
            // The sign-up opened that user's database in the shared helper. Without this sign-out,
            // the check for no local id below would fail even for a correctly refused attempt.
            QCoro::waitFor(setup.signOut());
        }
        const bool done = signUp ? QCoro::waitFor(_auth->signUp(email, password, QStringLiteral("X")))
                                 : QCoro::waitFor(_auth->signIn(email, password));
        QVERIFY(!done);
        QCOMPARE(_auth->errorMessage(), std::optional<QString>(message));
        QVERIFY(!_auth->isLoading());
        QVERIFY(!_auth->currentUser());
        QVERIFY(savedRecord(*_credentials).isEmpty());
        // A refused attempt must not open a user's database either.
        QCOMPARE(DatabaseHelper::instance().localId(), std::nullopt);

        // The next attempt clears the message as it starts.
        QVERIFY(
            QCoro::waitFor(_auth->signIn(QStringLiteral("known@example.com"), QStringLiteral("secret1"))));
        QVERIFY(!_auth->errorMessage());
    }

    void unusualAnswers_data() {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // When the error body carries no message, each operation falls back on its own default
        // text, and parseAuthError passes such a text through unchanged.
        QTest::newRow("sign-up error without message") << true << 400 << QByteArray("{}") << "Signup failed";
        QTest::newRow("sign-in error without message")
            << false << 400 << QByteArray("{\"error\":{}}") << "Sign-in failed";
        // The expected text is only the beginning, because what follows the colon is the JSON
        // parser's own description.
        QTest::newRow("sign-in answer not JSON")
            << false << 200 << QByteArray("<html>") << "Network error during sign in: ";
        // Valid JSON with status 200 is still a failure when the uid is absent, since the user
        // record and the database file both depend on it.
        QTest::newRow("sign-in answer without localId")
            << false << 200 << QByteArray("{\"idToken\":\"t\"}")
            << "Network error during sign in: the answer has no \"localId\"";
        // The body is parsed before the status can yield a message, so a 500 with plain text is
        // reported as a connection error and not as "Signup failed".
        QTest::newRow("sign-up answer not JSON")
            << true << 500 << QByteArray("oops") << "Network connection error: ";
    }
    void unusualAnswers() {
        QFETCH(bool, signUp);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        FixedAnswer identity;
        identity.response = StandInResponse{.status = status, .body = body};
        QVERIFY(identity.listenOnLoopback());
        // Replaces the emulator's address for this row only; init() sets it back before the next
        // one.
        qputenv("KESTORA_IDENTITY_ENDPOINT", identity.baseUrl().toEncoded());
        Config::reload();
        const bool done =
            signUp
                ? QCoro::waitFor(_auth->signUp(QStringLiteral("a@example.com"), QStringLiteral("secret1"),
                                               QStringLiteral("A")))
                : QCoro::waitFor(_auth->signIn(QStringLiteral("a@example.com"), QStringLiteral("secret1")));
        QVERIFY(!done);
        // startsWith() is used because some rows give only the fixed beginning of the message.
        QVERIFY2(_auth->errorMessage()->startsWith(message), qPrintable(*_auth->errorMessage()));
        QVERIFY(!_auth->currentUser());
        QCOMPARE(identity.requests().first().header("Content-Type"), QByteArray("application/json"));
        QVERIFY(!identity.requests().first().queryValue(QStringLiteral("key")).isEmpty());
    }

    void signInTakesTheAnswersDisplayName() {
        FixedAnswer identity;
        identity.response = StandInResponse{
            .status = 200,
            .body = R"({"localId":"uidM1","idToken":"t1","refreshToken":"r1","displayName":"Meera"})"};
        QVERIFY(identity.listenOnLoopback());
        qputenv("KESTORA_IDENTITY_ENDPOINT", identity.baseUrl().toEncoded());
        Config::reload();
        QVERIFY(QCoro::waitFor(_auth->signIn(QStringLiteral("m@example.com"), QStringLiteral("secret1"))));
        QCOMPARE(_auth->currentUser()->displayName, QStringLiteral("Meera"));
        // The path excludes the query, which is where the API key travels.
        QCOMPARE(identity.requests().first().rawPath, QByteArray("/v1/accounts:signInWithPassword"));
        // Parsing and dumping again removes differences in spacing, so the comparison covers the
        // fields and their values. returnSecureToken asks the service for an ID token and a
        // refresh token.
        QCOMPARE(Json::parse(identity.requests().first().body.toStdString()).dump(),
                 std::string(R"({"email":"m@example.com","password":"secret1","returnSecureToken":true})"));
    }

    // An answer without a display name is followed by the account lookup; an account lookup that
    // names nobody leaves "Pharmacist" and the sign-in stands.
    void signInWithoutNameAsksTheAccount() {
        FixedAnswer identity;
        // The same body also answers the lookup. It has no list of accounts, so no name can be
        // found there.
        identity.response = StandInResponse{.status = 200, .body = R"({"localId":"uidM1","idToken":"t1"})"};
        QVERIFY(identity.listenOnLoopback());
        qputenv("KESTORA_IDENTITY_ENDPOINT", identity.baseUrl().toEncoded());
        Config::reload();
        QVERIFY(QCoro::waitFor(_auth->signIn(QStringLiteral("m@example.com"), QStringLiteral("secret1"))));
        QCOMPARE(_auth->currentUser()->displayName, QStringLiteral("Pharmacist"));
        // Exactly two: the sign-in and one lookup, with no retry when the lookup brings no name.
        QCOMPARE(identity.requests().size(), 2);
        QCOMPARE(identity.requests().at(1).rawPath, QByteArray("/v1/accounts:lookup"));
        // The lookup identifies the account by the ID token just received, not by its address or
        // uid.
        QCOMPARE(identity.requests().at(1).body, QByteArray(R"({"idToken":"t1"})"));
        QVERIFY(!identity.requests().at(1).queryValue(QStringLiteral("key")).isEmpty());
    }

    void unreachableIdentityService() {
        quint16 port = 0;
        {
            // Port 0 lets the system choose a free port. The inner scope closes the socket again,
            // so a connection to that port is refused at once and the test waits for no timeout.
            QTcpServer closed; // a port that nobody listens on any more
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            port = closed.serverPort();
        }
        qputenv("KESTORA_IDENTITY_ENDPOINT", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
        Config::reload();
        LogCapture log;
        QVERIFY(!QCoro::waitFor(_auth->signIn(QStringLiteral("a@example.com"), QStringLiteral("secret1"))));
        QVERIFY2(_auth->errorMessage()->startsWith(QStringLiteral("Network error during sign in: ")),
                 qPrintable(*_auth->errorMessage()));
        // The key is part of the request's URL, so an error text that quoted the URL would show it
        // to the user.
        QVERIFY(!_auth->errorMessage()->contains(Config::instance().webApiKey()));
        QVERIFY(
            !QCoro::waitFor(_auth->signUp(QStringLiteral("a@example.com"), QStringLiteral("secret1"), {})));
        // Sign-up and sign-in word the same network failure differently, so each beginning is
        // checked separately.
        QVERIFY(_auth->errorMessage()->startsWith(QStringLiteral("Network connection error: ")));
        for (const QString& line : log.lines())
            QVERIFY(!line.contains(QStringLiteral("secret1")));
    }

    void signOutForgetsTheUser() {
        QVERIFY(
            QCoro::waitFor(_auth->signUp(QStringLiteral("c@example.com"), QStringLiteral("secret1"), {})));
        // Created after the sign-up, so its signals are not counted and the single one expected
        // below belongs to the sign-out.
        QSignalSpy changed(_auth.get(), &AuthService::changed);
        QCoro::waitFor(_auth->signOut());
        QVERIFY(!_auth->currentUser());
        // Callers get a usable id even when nobody is signed in, so they need not handle an empty
        // one.
        QCOMPARE(_auth->currentUserId(), QStringLiteral("guest"));
        QCOMPARE(changed.size(), 1);
        QVERIFY(!_credentials->contains(QString::fromLatin1(AuthService::savedSignInKey)));
        // The refresh token has to go along with the record, since it alone is enough to obtain
        // new ID tokens.
        QVERIFY(!_credentials->contains(QString::fromLatin1(AuthService::refreshTokenKey)));
        QCOMPARE(DatabaseHelper::instance().localId(), std::nullopt);
    }

    void eachUserHasTheirOwnFile() {
        QVERIFY(QCoro::waitFor(
            _auth->signUp(QStringLiteral("first@example.com"), QStringLiteral("secret1"), {})));
        DatabaseHelper::instance().insertExpense(ExpenseModel{
            .category = QStringLiteral("Rent"), .title = QStringLiteral("Shop rent"), .amount = 12000});
        QCoro::waitFor(_auth->signOut());
        QVERIFY(QCoro::waitFor(
            _auth->signUp(QStringLiteral("second@example.com"), QStringLiteral("secret1"), {})));
        // The second user's file is new, so the first user's expense must not show up in it.
        QVERIFY(DatabaseHelper::instance().getExpenses().isEmpty());
        QCoro::waitFor(_auth->signOut());
        QVERIFY(
            QCoro::waitFor(_auth->signIn(QStringLiteral("first@example.com"), QStringLiteral("secret1"))));
        // Signing in again reopens the first user's file by its uid. The row is still there, so
        // signing out closes the file without deleting it.
        const auto expenses = DatabaseHelper::instance().getExpenses();
        QCOMPARE(expenses.size(), 1);
        QCOMPARE(expenses.first().title, QStringLiteral("Shop rent"));
    }

    void initRestoresTheSavedSignIn_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("full record")
            << R"({"uid":"uidA1","email":"a@example.com","displayName":"Asha","idToken":"t"})" << true
            << "Asha";
        // A restored record keeps the missing name empty. The "Pharmacist" default belongs to the
        // sign-in and is not applied here.
        QTest::newRow("without display name")
            << R"({"uid":"uidA1","email":"a@example.com","idToken":"t"})" << true << "";
        QTest::newRow("not JSON") << "{uid: broken" << false << "";
        // Valid JSON of the wrong shape: an array has no fields to read, so it has to be rejected
        // just like text that does not parse.
        QTest::newRow("not a user record") << R"(["uidA1"])" << false << "";
        QTest::newRow("uid not text") << R"({"uid":5,"email":"a@example.com"})" << false << "";
    }
    void initRestoresTheSavedSignIn() {
        QFETCH(QString, record);
        QFETCH(bool, restored);
        QFETCH(QString, displayName);
        _credentials->setValue(QString::fromLatin1(AuthService::savedSignInKey), record);
        QSignalSpy changed(_auth.get(), &AuthService::changed);
        // Only this call reads the saved record. The service was built before the record was
        // written, so the constructor cannot have restored it.
        QCoro::waitFor(_auth->init());
        QCOMPARE(_auth->currentUser().has_value(), restored);
        // Listeners are told only when a user was actually restored; a rejected record changes
        // nothing and emits nothing.
        QCOMPARE(changed.size(), restored ? 1 : 0);
        // The record stays as it was in both cases, even one that could not be read.
        QCOMPARE(savedRecord(*_credentials), record);
        if (restored) {
            QCOMPARE(_auth->currentUser()->uid, QStringLiteral("uidA1"));
            QCOMPARE(_auth->currentUser()->displayName, displayName);
            QCOMPARE(DatabaseHelper::instance().localId(), std::optional<QString>(QStringLiteral("uidA1")));
        } else {
            QCOMPARE(DatabaseHelper::instance().localId(), std::nullopt);
        }
    }

    void expiredTokenIsRenewedThroughTheRefreshToken() {
        QVERIFY(
            QCoro::waitFor(_auth->signUp(QStringLiteral("r@example.com"), QStringLiteral("secret1"), {})));
        const AuthUser user = *_auth->currentUser();
        // A restart an hour later: the saved sign-in holds a token that has expired since.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        AuthUser stale = user;
        // Only the ID token is replaced. The refresh token from the real sign-up remains in the
        // credential store, so the emulator can still renew.
        stale.idToken = FirestoreStandIn::makeIdToken(user.uid, AuthEmulator::projectId(), now.addSecs(60));
        _credentials->setValue(QString::fromLatin1(AuthService::savedSignInKey),
                               QString::fromStdString(stale.toMap().dump()));
        AuthService restarted(*_credentials);
        QCoro::waitFor(restarted.init());
        // init() takes the saved token as it is, without checking its expiry; the renewal begins
        // only when a server refuses the token.
        QCOMPARE(restarted.currentIdToken(), stale.idToken);

        FirestoreStandIn store(AuthEmulator::projectId(), Config::instance().webApiKey());
        QVERIFY(store.listenOnLoopback());
        // The stale token ends at now + 60 s and the store's clock stands at now + 120 s, so it is
        // 60 s too old. A renewed token lasts an hour from the present and is accepted.
        store.setNow(now.addSecs(120));
        qputenv("KESTORA_FIRESTORE_ENDPOINT", store.baseUrl().toEncoded());
        Config::reload();
        FirebaseSyncService& cloud = FirebaseSyncService::instance();
        cloud.setTokenSource(&restarted);

        // Two writes at once: both are refused, one renewal serves both, both are repeated.
        LogCapture log;
        // A QCoro task starts running when it is called, not when it is awaited. Both writes are
        // therefore under way with the stale token before either answer is read.
        auto first =
            cloud.pushDocument(QStringLiteral("customer"), Json{{"n", 1}}, QStringLiteral("c1"), user.uid);
        auto second =
            cloud.pushDocument(QStringLiteral("customer"), Json{{"n", 2}}, QStringLiteral("c2"), user.uid);
        QVERIFY(QCoro::waitFor(first));
        QVERIFY(QCoro::waitFor(second));
        QCOMPARE(log.linesContaining(QStringLiteral("[AuthService] ID token renewed.")).size(), 1);
        QCOMPARE(store.documentCount(), 2);

        const QString renewed = restarted.currentIdToken();
        QVERIFY(renewed != stale.idToken);
        // Two refused writes and their two repeats. The renewal goes to the emulator and so is not
        // counted here.
        QCOMPARE(store.requests().size(), 4);
        QCOMPARE(store.requests()[0].status, 401);
        QCOMPARE(store.requests()[1].status, 401);
        QCOMPARE(store.requests()[2].header("Authorization"), "Bearer " + renewed.toUtf8());
        QCOMPARE(store.requests()[3].header("Authorization"), "Bearer " + renewed.toUtf8());
        // The renewed token has to be saved as well, or the next start would begin with the
        // expired one again.
        QCOMPARE(AuthUser::fromMap(Json::parse(savedRecord(*_credentials).toStdString())).idToken, renewed);
        QVERIFY(!restarted.needsSignIn());
        for (const QString& line : log.lines())
            QVERIFY2(!line.contains(renewed) && !line.contains(stale.idToken), qPrintable(line));
        // The service is local to this test while the cloud client lives on, so the client must
        // not keep pointing at it.
        cloud.setTokenSource(nullptr);
    }

    void closedServiceStillAnswersEveryoneWaitingOnItsRenewal() {
        QVERIFY(
            QCoro::waitFor(_auth->signUp(QStringLiteral("w@example.com"), QStringLiteral("secret1"), {})));
        const QString uid = _auth->currentUserId();
        // A renewal whose answer comes late: the service closes before it arrives.
        FixedAnswer tokens;
        // The body is a complete renewal for this very user, so the failed writes below come from
        // the service closing and not from a bad answer.
        tokens.response.body =
            QByteArrayLiteral(R"({"id_token":"late","refresh_token":"later","user_id":")") + uid.toUtf8() +
            QByteArrayLiteral(R"("})");
        // Leaves time to see both refusals and the renewal request before the service is
        // destroyed.
        tokens.setDelay(std::chrono::milliseconds(1500));
        QVERIFY(tokens.listenOnLoopback());
        // Has to be set before storeRefusingTheToken(), whose Config::reload() makes it take
        // effect.
        qputenv("KESTORA_SECURE_TOKEN_ENDPOINT", tokens.baseUrl().toEncoded());
        const auto store = storeRefusingTheToken();
        QVERIFY(store);
        FirebaseSyncService& cloud = FirebaseSyncService::instance();

        // Both writes are refused; the first renews, the second waits on that renewal.
        std::optional<bool> first;
        std::optional<bool> second;
        auto firstTask = keepResult(
            cloud.pushDocument(QStringLiteral("customer"), Json{{"n", 1}}, QStringLiteral("c1"), uid),
            &first);
        auto secondTask = keepResult(
            cloud.pushDocument(QStringLiteral("customer"), Json{{"n", 2}}, QStringLiteral("c2"), uid),
            &second);
        // Both refusals must have been provoked and the renewal sent before the service closes;
        // otherwise the test would miss the state in which one write renews and the other waits.
        QTRY_COMPARE(store->requests().size(), 2);
        QTRY_COMPARE(tokens.requests().size(), 1);
        _auth.reset();

        // The macro keeps the event loop running while it waits, which the suspended writes need
        // in order to finish. A waiter that was never answered would fail here by timeout.
        QTRY_VERIFY(first.has_value() && second.has_value());
        QCOMPARE(*first, false);
        QCOMPARE(*second, false);
        QCOMPARE(store->documentCount(), 0);
        // The destroyed service has withdrawn itself from the cloud client, so no dangling pointer
        // is left for the next write.
        QCOMPARE(cloud.tokenSource(), nullptr);
    }

    void refusedRenewalAsksForSignInAndLosesNothing() {
        QVERIFY(
            QCoro::waitFor(_auth->signUp(QStringLiteral("s@example.com"), QStringLiteral("secret1"), {})));
        const QString uid = _auth->currentUserId();
        const auto store = storeRefusingTheToken();
        QVERIFY(store);
        FirebaseSyncService& cloud = FirebaseSyncService::instance();
        // The account is gone from the identity service: its refresh token no longer works.
        QVERIFY(_emulator.wipeAccounts());

        QSignalSpy changed(_auth.get(), &AuthService::changed);
        QVERIFY(!QCoro::waitFor(
            cloud.pushDocument(QStringLiteral("customer"), Json{{"n", 1}}, QStringLiteral("c1"), uid)));
        QVERIFY(_auth->needsSignIn());
        // The one signal announces that a new sign-in is needed, which lets the interface ask for
        // it.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(store->documentCount(), 0);
        // Just the refused write: without a new token it is not repeated.
        QCOMPARE(store->requests().size(), 1);
        // Still signed in locally: nothing of the user's is dropped.
        QCOMPARE(_auth->currentUserId(), uid);
        QVERIFY(!savedRecord(*_credentials).isEmpty());

        // The same address can sign up again because the accounts were wiped. A successful sign-in
        // of either kind should end the request for one; here it is the sign-up that clears it.
        QVERIFY(
            QCoro::waitFor(_auth->signUp(QStringLiteral("s@example.com"), QStringLiteral("secret1"), {})));
        QVERIFY(!_auth->needsSignIn());
        cloud.setTokenSource(nullptr);
    }
};

// Runs the tests under QCoreApplication, which supplies the event loop that networking and
// coroutines need without requiring a display.
QTEST_GUILESS_MAIN(TestAuth)
#include "tst_auth.moc"
