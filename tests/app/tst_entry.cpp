// The program's entry: the main window it opens, and how it ends when its data cannot be opened.
#include "app/AppEntry.h"
#include "support/AppHarness.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>
#include <SQLiteCpp/Database.h>

class TestEntry : public QObject {
    Q_OBJECT

private slots:
    void mainWindowTitleAndPlace();
    void unopenableStoreEndsWithCodeOne_data();
    void unopenableStoreEndsWithCodeOne();
};

namespace {

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

void TestEntry::mainWindowTitleAndPlace() {
    AppHarness app;
    // Somewhere else first, so only the entry's own placing can give the figures below.
    app.root->setWindowTitle(QStringLiteral("Elsewhere"));
    app.root->move(300, 200);
    app.root->resize(640, 480);

    QVERIFY(prepareMainWindow(*app.root));
    QVERIFY(app.root->windowHandle());
    QVERIFY(!app.root->isVisible()); // readied; the entry shows it afterwards
    app.root->show();
    QCoreApplication::processEvents();

    QCOMPARE(app.root->windowTitle(), QStringLiteral("Kestora"));
    QCOMPARE(app.root->pos(), QPoint(10, 10));
    QCOMPARE(app.root->size(), QSize(1280, 720));
    // What the platform window got, not only what the widget asked for: the origin is the frame's,
    // the size the content's.
    QCOMPARE(app.root->windowHandle()->framePosition(), QPoint(10, 10));
    QCOMPARE(app.root->windowHandle()->size(), QSize(1280, 720));
    QCOMPARE(app.root->windowHandle()->title(), QStringLiteral("Kestora"));
}

void TestEntry::unopenableStoreEndsWithCodeOne_data() {
    QTest::addColumn<QString>("damage");
    QTest::newRow("documents folder is a file") << "folder";
    QTest::newRow("store file is not a database") << "garbage";
    QTest::newRow("store file from a newer program") << "newer";
}

void TestEntry::unopenableStoreEndsWithCodeOne() {
    QFETCH(QString, damage);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString documents = home.filePath(QStringLiteral("Documents"));
    const QString storeFile = documents + QStringLiteral("/Kestora/kestora_pharmacy.db");
    QString named = storeFile; // what the message must name
    if (damage == QLatin1String("folder")) {
        QVERIFY(writeFile(documents, "not a folder"));
        named = documents;
    } else {
        QVERIFY(QDir().mkpath(documents + QStringLiteral("/Kestora")));
        if (damage == QLatin1String("garbage")) {
            QVERIFY(writeFile(storeFile, QByteArray("Kestora backup notes, not a database\n").repeated(200)));
        } else {
            SQLite::Database newer(storeFile.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            newer.exec("PRAGMA user_version = 1000");
        }
    }

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTORA_DOCUMENTS_DIR"), documents);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Never the desktop's real secret service: without a session bus the program keeps secrets in memory.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KESTORA_PROGRAM), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    // A program that got past its store would wait for its window to close: stop it and fail.
    if (!program.waitForFinished(120000)) {
        program.kill();
        program.waitForFinished();
        QFAIL("The program did not end over a store it cannot open");
    }
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(errors.contains(QStringLiteral("Kestora cannot open its data: ")), qPrintable(errors));
    QVERIFY2(errors.contains(named), qPrintable(errors));
}

QTEST_MAIN(TestEntry)
#include "tst_entry.moc"
