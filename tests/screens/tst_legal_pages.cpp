// The legal pages: the line mark-up, the cloud document's texts with the built-in ones standing in per
// missing field or for an unreadable document, cloud text shown as plain characters, and the settings
// entries opening their own tabs.
#include "components/common/OverlayScreen.h"
#include "screens/home/MainNavigationShell.h"
#include "screens/legal/LegalContentScreen.h"
#include "screens/legal/LegalMarkup.h"
#include "screens/legal/LegalTexts.h"
#include "support/AppHarness.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>

// Lets the enum be stored in a QVariant, which is how a data table hands its values from
// markup_data() to markup().
Q_DECLARE_METATYPE(LegalMarkup::Block::Kind)

namespace {

// Wraps a string as a typed field value, for example {"stringValue": "cloud"}. The type name
// inside the value is what lets a test also supply a field that is present but not text.
Json text(const QString& value) {
    return Json{{"stringValue", value.toStdString()}};
}

// What a tab draws, one "name: text" line per block.
QStringList drawn(LegalContentScreen* screen, int tab) {
    QStringList lines;
    auto* page = screen->findChild<QScrollArea*>(QStringLiteral("legalPage%1").arg(tab));
    // The direct children come in the order they were added, so the list also checks the order of
    // the blocks. A layout is a child object too but no widget, and the cast below skips it.
    for (QObject* child : page->widget()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        // Only a label adds its text. A block drawn without one gives its bare object name, which
        // is why a blank line is expected as "legalGap" with no colon.
        const auto* label = qobject_cast<QLabel*>(widget);
        lines << widget->objectName() + (label ? QStringLiteral(": ") + label->text() : QString());
    }
    return lines;
}

} // namespace

// Qt Test runs each private slot as a test, apart from init() and cleanup(), which it calls around
// each test and each data row. A slot ending in _data fills the table for the slot of the same
// name without that ending.
class TestLegalPages : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void markup_data();
    void markup();
    void cloudTextsWithBuiltInPerMissingField();
    void unreadableDocumentGivesAllThreeBuiltIn_data();
    void unreadableDocumentGivesAllThreeBuiltIn();
    void markupInCloudTextIsShownAsCharacters();
    void settingsEntriesOpenTheirTab_data();
    void settingsEntriesOpenTheirTab();

private:
    LegalContentScreen* openFromSettings(const QString& entry);
    // Built anew for each test and row, so documents put into the cloud by one never reach the
    // next.
    std::unique_ptr<AppHarness> _app;
};

void TestLegalPages::init() {
    _app = std::make_unique<AppHarness>(AppHarness::savedSignIn(
        QStringLiteral("uidLegal1"), QStringLiteral("asha@example.com"), QStringLiteral("Asha")));
    _app->show();
}

void TestLegalPages::cleanup() {
    _app.reset();
}

// Clicks the settings button with this object name and returns the legal screen on top, waiting
// for its texts first. The result is null when no overlay opened or it holds another kind of
// content, so callers check it before use.
LegalContentScreen* TestLegalPages::openFromSettings(const QString& entry) {
    _app->root->shell()->navigate(8);
    _app->root->shell()->page(8)->findChild<QAbstractButton*>(entry)->click();
    OverlayScreen* overlay = OverlayScreen::top(_app->root);
    auto* screen = overlay ? qobject_cast<LegalContentScreen*>(overlay->content()) : nullptr;
    // Waiting only makes sense while loading is under way: if the texts were already there, the
    // signal would not come again and the wait would last its full ten seconds.
    if (screen && screen->isLoading()) {
        QSignalSpy loaded(screen, &LegalContentScreen::loaded);
        loaded.wait(10000);
    }
    return screen;
}

void TestLegalPages::markup_data() {
    using Kind = LegalMarkup::Block::Kind;
    QTest::addColumn<QString>("line");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("heading") << "### Terms & Conditions" << Kind::Heading << "Terms & Conditions";
    QTest::newRow("heading after blanks") << "   ### Terms" << Kind::Heading << "Terms";
    QTest::newRow("heading keeps stars") << "### **Bold** title" << Kind::Heading << "**Bold** title";
    QTest::newRow("sub-heading") << "#### Key Highlights:" << Kind::SubHeading << "Key Highlights:";
    QTest::newRow("sub-heading keeps stars") << "#### **A**" << Kind::SubHeading << "**A**";
    QTest::newRow("bullet") << "- **Offline:** works without network" << Kind::Bullet
                            << "Offline: works without network";
    // The number stays part of the words and the line is an ordinary paragraph; only the paired
    // stars go. In headings, by contrast, the stars are kept.
    QTest::newRow("numbered clause") << "2. **Compliance** with State FDA" << Kind::Paragraph
                                     << "2. Compliance with State FDA";
    QTest::newRow("plain") << "  Plain words.  " << Kind::Paragraph << "Plain words.";
    QTest::newRow("blank") << "" << Kind::Gap << "";
    QTest::newRow("spaces only") << "   \t" << Kind::Gap << "";
    // The three rows from here on hold the limits of the markers: without the blank after it, or
    // with a fifth hash, a marker is plain text and nothing is cut off.
    QTest::newRow("marker without its blank") << "###Title" << Kind::Paragraph << "###Title";
    QTest::newRow("dash without blank") << "-5% off" << Kind::Paragraph << "-5% off";
    QTest::newRow("five hashes") << "##### x" << Kind::Paragraph << "##### x";
}

void TestLegalPages::markup() {
    QFETCH(QString, line);
    QFETCH(LegalMarkup::Block::Kind, kind);
    QFETCH(QString, text);
    const QList<LegalMarkup::Block> blocks = LegalMarkup::parse(line);
    // An empty line must also give one block, a gap, rather than an empty list; first() below
    // relies on that.
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks.first().kind, kind);
    QCOMPARE(blocks.first().text, text);
}

// The document has a usable about_us, a refund_policy holding an integer, and no terms, so one
// load covers all three cases. The Windows line ends in about_us must leave no trace in the drawn
// text.
void TestLegalPages::cloudTextsWithBuiltInPerMissingField() {
    _app->cloud->putDocument(
        {"platform_config", "legal_content"},
        Json{{"about_us", text(QStringLiteral("### About Us\r\n\r\n- **Fast** billing\n1. First"))},
             {"refund_policy", Json{{"integerValue", "7"}}}});
    LegalContentScreen* screen = openFromSettings(QStringLiteral("aboutEntry"));
    QVERIFY(screen);
    QCOMPARE(screen->currentTab(), 2);
    // The four lines give four blocks. The bullet sign is put in place of the dash, and "1. First"
    // keeps its number as a paragraph.
    QCOMPARE(drawn(screen, 2), (QStringList{"legalHeading: About Us", "legalGap",
                                            "legalBullet: • Fast billing", "legalParagraph: 1. First"}));
    // A field that is missing, or not text, shows the built-in page.
    QCOMPARE(screen->pageText(0), LegalTexts::terms());
    QCOMPARE(screen->pageText(1), LegalTexts::refundPolicy());
    QCOMPARE(drawn(screen, 0).first(), QStringLiteral("legalHeading: Terms & Conditions"));
    QCOMPARE(drawn(screen, 1).first(), QStringLiteral("legalHeading: Cancellation & Refund Policy"));

    // Switching tabs needs no further reading.
    const auto requests = _app->cloud->requests().size();
    // The count was taken after loading, so any request made by the switch itself would show as a
    // difference.
    screen->findChild<QTabBar*>(QStringLiteral("legalTabs"))->setCurrentIndex(0);
    QVERIFY(screen->findChild<QScrollArea*>(QStringLiteral("legalPage0"))->isVisible());
    QCOMPARE(_app->cloud->requests().size(), requests);
}

void TestLegalPages::unreadableDocumentGivesAllThreeBuiltIn_data() {
    // Zero removes the document, a positive number is the status the failing requests answer with,
    // and a negative one drops the connection.
    QTest::addColumn<int>("fault");
    QTest::newRow("missing") << 0;
    QTest::newRow("server error") << 500;
    QTest::newRow("connection dropped") << -1;
}

void TestLegalPages::unreadableDocumentGivesAllThreeBuiltIn() {
    QFETCH(int, fault);
    // For the other faults the document exists with "cloud" as its terms, so a read that got
    // through would show that word instead of the built-in page.
    if (fault == 0)
        _app->cloud->removeDocument({"platform_config", "legal_content"});
    else
        _app->cloud->putDocument({"platform_config", "legal_content"},
                                 Json{{"terms", text(QStringLiteral("cloud"))}});
    // Every request fails until the screen has loaded, whatever else the program asks meanwhile.
    if (fault > 0)
        _app->cloud->failNext(1000, fault);
    if (fault < 0)
        _app->cloud->dropNext(1000);
    LegalContentScreen* screen = openFromSettings(QStringLiteral("termsEntry"));
    // The faults end before the first check, because a failed QVERIFY leaves the function at once.
    _app->cloud->failNext(0, 500);
    _app->cloud->dropNext(0);
    QVERIFY(screen);
    // The helper returns the screen even when its wait runs out, so this tells a finished load
    // from a timeout.
    QVERIFY(!screen->isLoading());
    QCOMPARE(screen->pageText(0), LegalTexts::terms());
    QCOMPARE(screen->pageText(1), LegalTexts::refundPolicy());
    QCOMPARE(screen->pageText(2), LegalTexts::aboutUs());
    const QStringList about = drawn(screen, 2);
    // These two lines are quoted from the built-in page, so a change to its wording or version
    // must be made here as well.
    QVERIFY(about.contains(QStringLiteral("legalSubHeading: Key Highlights:")));
    QVERIFY(about.contains(QStringLiteral("legalParagraph: Version 2.0.0")));
}

void TestLegalPages::markupInCloudTextIsShownAsCharacters() {
    // The same tagged string goes into a heading, a bullet and a paragraph, since each is a
    // separate block kind that could be drawn differently.
    const QString hostile = QStringLiteral("<b>Bold</b> and <a href=\"https://evil.example\">a link</a>");
    _app->cloud->putDocument({"platform_config", "legal_content"},
                             Json{{"terms", text(QStringLiteral("### ") + hostile + QStringLiteral("\n- ") +
                                                 hostile + QStringLiteral("\n") + hostile)}});
    LegalContentScreen* screen = openFromSettings(QStringLiteral("termsEntry"));
    QVERIFY(screen);
    QCOMPARE(drawn(screen, 0), (QStringList{QStringLiteral("legalHeading: ") + hostile,
                                            QStringLiteral("legalBullet: • ") + hostile,
                                            QStringLiteral("legalParagraph: ") + hostile}));
    const QList<QLabel*> labels =
        screen->findChild<QScrollArea*>(QStringLiteral("legalPage0"))->findChildren<QLabel*>();
    // Makes sure the loop below has labels to look at; with none it would pass without checking
    // anything.
    QCOMPARE(labels.size(), 3);
    for (QLabel* label : labels) {
        // QLabel::text() returns the source string even when tags are rendered, so the comparison
        // above cannot tell the two apart. The default format guesses rich text from the tags;
        // only PlainText rules that out.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(!label->openExternalLinks());
        QVERIFY(!(label->textInteractionFlags() & Qt::LinksAccessibleByMouse));
    }
}

void TestLegalPages::settingsEntriesOpenTheirTab_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("tab");
    QTest::newRow("terms") << "termsEntry" << 0;
    QTest::newRow("refund") << "refundEntry" << 1;
    QTest::newRow("about") << "aboutEntry" << 2;
}

void TestLegalPages::settingsEntriesOpenTheirTab() {
    QFETCH(QString, entry);
    QFETCH(int, tab);
    LegalContentScreen* screen = openFromSettings(entry);
    QVERIFY(screen);
    QCOMPARE(OverlayScreen::top(_app->root)->title(), QStringLiteral("Policies & About Kestora"));
    QCOMPARE(screen->currentTab(), tab);
    QVERIFY(screen->findChild<QScrollArea*>(QStringLiteral("legalPage%1").arg(tab))->isVisible());
    const auto* tabs = screen->findChild<QTabBar*>(QStringLiteral("legalTabs"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Terms of Service"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Refund Policy"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("About Us"));

    // Closing and opening another entry shows that one's tab.
    OverlayScreen::top(_app->root)->closeScreen();
    // Picks an entry with a different tab: after terms (0) it opens about (2), after refund (1) or
    // about (2) it opens terms (0). A tab remembered from the first opening would therefore fail.
    LegalContentScreen* again =
        openFromSettings(tab == 0 ? QStringLiteral("aboutEntry") : QStringLiteral("termsEntry"));
    QVERIFY(again);
    QCOMPARE(again->currentTab(), tab == 0 ? 2 : 0);
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestLegalPages)
#include "tst_legal_pages.moc"
