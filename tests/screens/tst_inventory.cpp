/*
 * Fills a store with medicines and batches, opens the inventory page on it and works the page by
 * mouse and keyboard, then checks the list models, tab labels, dialogs, notices and the store
 * itself. Tests put their first rows in with medicine() and batch() before openScreen(), whose
 * initial load reads them. Later changes go through the page, the shared InventoryProvider, or the
 * store directly, depending on which path the test is about. Expected day counts rest on the
 * pinned date, 14 March 2025.
 */
#include "components/common/BottomNotice.h"
#include "components/dialogs/AddMedicineDialog.h"
#include "core/Clock.h"
#include "data/database/DatabaseHelper.h"
#include "providers/InventoryProvider.h"
#include "providers/PosProvider.h"
#include "screens/inventory/BatchDetailsDialog.h"
#include "screens/inventory/CatalogueListModel.h"
#include "screens/inventory/CatalogueRowDelegate.h"
#include "screens/inventory/DeleteMedicineDialog.h"
#include "screens/inventory/ExpiryRadarTab.h"
#include "screens/inventory/InventoryFilterBar.h"
#include "screens/inventory/InventoryScreen.h"
#include "screens/inventory/MedicineCatalogueTab.h"
#include "screens/inventory/StockBatchModel.h"
#include "support/NoticeChecks.h"
#include "support/PinnedNow.h"
#include "support/ScreenContext.h"
#include "support/StoreRows.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>
#include <SQLiteCpp/Database.h>

#include <memory>

// The inventory page driven through its widgets over a real store.

namespace {

// Stores a medicine and returns it so that a test can attach batches to its id. The fixed fields
// are part of what tests expect: Azithral's row must read "Generic of Azithral • Cipla • Strip
// (10/pack) • Rack A-04", so a changed value here changes that text.
MedicineModel medicine(const QString& name, const QString& schedule = QStringLiteral("Normal")) {
    MedicineModel m;
    m.name = name;
    m.genericName = QStringLiteral("Generic of ") + name;
    m.manufacturer = QStringLiteral("Cipla");
    m.category = QStringLiteral("General");
    m.scheduleType = schedule;
    m.unit = QStringLiteral("Strip");
    m.packSize = 10;
    m.rackLocation = QStringLiteral("Rack A-04");
    store().insertMedicine(m);
    return m;
}

// Stores a batch under the given medicine. The expiry is passed on as typed, which lets tests try
// month forms, full dates, stray spaces and text that is no date. The three rates reappear in the
// batches dialog as ₹40.0, ₹60.0 and ₹42.75.
BatchModel batch(const MedicineModel& of, const QString& number, const QString& expiry, int stock = 10) {
    BatchModel b;
    b.medicineId = of.id;
    b.batchNumber = number;
    b.expiryDate = expiry;
    b.purchaseRate = 40;
    b.mrp = 60;
    b.saleRate = 42.75;
    b.stockQuantity = stock;
    store().insertBatch(b);
    return b;
}

// Comparing this count before and after an action shows whether the action queued something for
// sync.
int pendingQueueRows() {
    return store().getPendingSyncCount();
}

} // namespace

// The fixture and the page are built anew for each test function and data row, so dropped tables
// and edited rows do not carry over into the next run.
class TestInventoryScreen : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabLabelsCountAllMedicinesAndAlerts();
    void radarCardsListTheirBatches();
    void emptyRadarShowsItsTexts();
    void searchThatMatchesNothing();
    void filterLayoutFollowsTheWidth_data();
    void filterLayoutFollowsTheWidth();
    void categoryChoiceFiltersTheList();
    void batchesDialogShowsTheMedicinesBatches();
    void soldOutMedicineHasNoActiveBatches();
    void unreadableBatchesSayWhy();
    void deleteAsksFirst();
    void rowKeysAreToldToScreenReaders();
    void failingDeleteKeepsTheDialogOpen();
    void returnToSupplierOnlyShowsANotice();
    void addAndEditThroughTheDialog();
    void listKeepsItsPlaceWhenTheStockChanges();

private:
    void openScreen();
    QListView* catalogueList() const { return _screen->catalogueTab()->listView(); }
    CatalogueListModel* catalogueModel() const { return _screen->catalogueTab()->listModel(); }
    int rowOf(const QString& name) const;
    void clickAction(int row, CatalogueRowDelegate::Action action);
    // Finds a dialog by its type; the definition is further down in this same file, which is
    // enough because the template is used nowhere else.
    template <class Dialog> Dialog* openDialog() const;

    // The page is built with the fixture's context, so it is declared after the fixture and
    // destroyed before it. cleanup() keeps the same order.
    std::unique_ptr<ScreenContext> _fixture;
    std::unique_ptr<InventoryScreen> _screen;
};

void TestInventoryScreen::init() {
    _fixture = std::make_unique<ScreenContext>();
    Clock::setNowForTesting(pinnedNow());
}

void TestInventoryScreen::cleanup() {
    _screen.reset();
    _fixture.reset();
}

// Shows the page at 1280 x 720 and lets its first load run.
void TestInventoryScreen::openScreen() {
    _screen = std::make_unique<InventoryScreen>(_fixture->context());
    _screen->resize(1280, 720);
    _screen->show();
    QVERIFY(QTest::qWaitForWindowExposed(_screen.get()));
    // The second half of the condition is for a store without medicines, where the provider's list
    // stays empty and waiting for it alone would run into the timeout. The events handled
    // afterwards let the widgets catch up with the loaded data.
    QTRY_VERIFY(!_fixture->context().get<InventoryProvider>().medicines().isEmpty() ||
                store().getMedicines().isEmpty());
    QCoreApplication::processEvents();
}

// Looks the row up in the list as currently shown, so the answer holds until the list is filtered,
// sorted anew or changed. A name that is not listed gives -1, which clickAction() turns into a
// test failure.
int TestInventoryScreen::rowOf(const QString& name) const {
    for (int row = 0; row < catalogueModel()->rowCount(); ++row) {
        if (catalogueModel()->medicineAt(row).name == name)
            return row;
    }
    return -1;
}

// The row's buttons are painted by the delegate and are not widgets, so there is nothing to find
// by name. The click goes to the viewport, whose coordinates visualRect() uses, at the centre of
// the rectangle that the delegate reports for the action within that row.
void TestInventoryScreen::clickAction(int row, CatalogueRowDelegate::Action action) {
    QVERIFY(row >= 0);
    const QRect rowRect = catalogueList()->visualRect(catalogueModel()->index(row));
    QVERIFY(rowRect.isValid());
    QTest::mouseClick(catalogueList()->viewport(), Qt::LeftButton, {},
                      CatalogueRowDelegate::actionRect(rowRect, action).center());
}

// Hidden dialogs are passed over because a closed one can remain a child of the page until it is
// deleted. The result is null when none is open, which the tests also use to wait for a dialog to
// close. If several of the type were visible, the last one found would be returned.
template <class Dialog> Dialog* TestInventoryScreen::openDialog() const {
    Dialog* found = nullptr;
    for (Dialog* dialog : _screen->findChildren<Dialog*>()) {
        if (dialog->isVisible())
            found = dialog;
    }
    return found;
}

void TestInventoryScreen::tabLabelsCountAllMedicinesAndAlerts() {
    const MedicineModel a = medicine(QStringLiteral("Amoxyclav"));
    const MedicineModel b = medicine(QStringLiteral("Benadryl"));
    medicine(QStringLiteral("Crocin"));
    // 3 expired, 2 within 30 days, 5 within 90 days, and batches the radar never counts.
    batch(a, QStringLiteral("E1"), QStringLiteral("02/25"));
    // A month without a day runs to its last day, so 02/25 and 01/25 are past on 14 March. E3
    // covers the nearest full date that counts as expired, the day before.
    batch(a, QStringLiteral("E2"), QStringLiteral("01/25"));
    batch(b, QStringLiteral("E3"), QStringLiteral("2025-03-13"));
    // 03/25 runs to 31 March, 17 days ahead. With U2 on 13 April, exactly 30 days ahead, it makes
    // up the urgent group; N1, one day later at 31, already belongs to the next.
    batch(a, QStringLiteral("U1"), QStringLiteral("03/25"));
    batch(b, QStringLiteral("U2"), QStringLiteral("2025-04-13"));
    batch(a, QStringLiteral("N1"), QStringLiteral("2025-04-14"));
    batch(a, QStringLiteral("N2"), QStringLiteral("04/25"));
    batch(b, QStringLiteral("N3"), QStringLiteral("05/25"));
    batch(b, QStringLiteral("N4"), QStringLiteral("2025-06-01"));
    // 12 June is exactly 90 days ahead and still counts, while F1 on 13 June, at 91, does not.
    batch(b, QStringLiteral("N5"), QStringLiteral("2025-06-12"));
    batch(a, QStringLiteral("F1"), QStringLiteral("2025-06-13"));
    // An expiry that cannot be read as a date puts the batch in no group, and a batch with no
    // stock is left out although its date has passed.
    batch(a, QStringLiteral("X1"), QStringLiteral("soon"));
    batch(b, QStringLiteral("S0"), QStringLiteral("01/25"), 0);
    openScreen();

    QTabWidget* tabs = _screen->tabs();
    QCOMPARE(tabs->tabText(0), QStringLiteral("Medicine Catalogue (3)"));
    // The tab counts expired and urgent batches, 3 + 2 = 5. The five batches of the 90 day group
    // have their own header but raise no alert.
    QCOMPARE(tabs->tabText(1), QStringLiteral("Expiry Radar (5 Alerts)"));
    ExpiryRadarTab* radar = _screen->radarTab();
    QCOMPARE(radar->header(StockBatchModel::Kind::Expired)->text(), QStringLiteral("Expired Batches (3)"));
    QCOMPARE(radar->header(StockBatchModel::Kind::Urgent)->text(),
             QStringLiteral("Expiring within 30 Days (2)"));
    QCOMPARE(radar->header(StockBatchModel::Kind::Near)->text(),
             QStringLiteral("Expiring within 90 Days (5)"));

    // A sale elsewhere that empties a batch is seen at once.
    SQLite::Statement sell(store().database(),
                           "UPDATE batches SET stock_quantity = 0 WHERE batch_number = 'U1'");
    // The statement changes the table behind the provider's back, so loadInventory() is called to
    // read it again. U1 then has no stock and the alerts fall to 3 + 1 = 4.
    sell.exec();
    _fixture->context().get<InventoryProvider>().loadInventory();
    QCOMPARE(tabs->tabText(1), QStringLiteral("Expiry Radar (4 Alerts)"));
}

void TestInventoryScreen::radarCardsListTheirBatches() {
    const MedicineModel a = medicine(QStringLiteral("Amoxyclav"));
    batch(a, QStringLiteral("E1"), QStringLiteral("02/25"), 7);
    // The spaces around the month must neither stop it from being read nor show up in the
    // subtitle.
    batch(a, QStringLiteral("U1"), QStringLiteral(" 03/25 "), 3);
    batch(a, QStringLiteral("N1"), QStringLiteral("2025-05-01"), 12);
    openScreen();
    _screen->tabs()->setCurrentIndex(1);
    ExpiryRadarTab* radar = _screen->radarTab();

    StockBatchModel* expired = radar->model(StockBatchModel::Kind::Expired);
    QCOMPARE(expired->rowCount(), 1);
    QCOMPARE(expired->title(0), QStringLiteral("Amoxyclav"));
    QCOMPARE(expired->subtitle(0), QStringLiteral("Batch: E1 • Expired on 02/25 • Stock: 7"));
    // 02/25 ended on 28 February, 14 days before the pinned date.
    QCOMPARE(expired->pill(0).text, QStringLiteral("EXPIRED (14d ago)"));

    StockBatchModel* urgent = radar->model(StockBatchModel::Kind::Urgent);
    QCOMPARE(urgent->subtitle(0), QStringLiteral("Batch: U1 • Expiry: 03/25 • Stock: 3"));
    QCOMPARE(urgent->pill(0).text, QStringLiteral("17d Left"));
    QCOMPARE(urgent->pill(0).foreground, QColor(QStringLiteral("#EF4444")));

    StockBatchModel* near = radar->model(StockBatchModel::Kind::Near);
    // The subtitle shortens a full date to month and year, but the pill still counts to the exact
    // day: 17 days left in March, 30 in April and 1 in May make 48. Counting to the end of May
    // would give 78.
    QCOMPARE(near->subtitle(0), QStringLiteral("Batch: N1 • Expiry: 05/25 • Stock: 12"));
    QCOMPARE(near->pill(0).text, QStringLiteral("48d Left"));
    QCOMPARE(near->pill(0).foreground, QColor(QStringLiteral("#F59E0B")));

    // The return button belongs to the expired group: it shows here because E1 is expired, and
    // emptyRadarShowsItsTexts() checks that it is hidden when nothing is.
    QVERIFY(radar->returnButton()->isVisible());
    QVERIFY(!radar->findChild<QLabel*>(QStringLiteral("expiredEmpty"))->isVisible());
    QVERIFY(radar->findChild<QListView*>(QStringLiteral("expiredList"))->isVisible());
}

void TestInventoryScreen::emptyRadarShowsItsTexts() {
    const MedicineModel a = medicine(QStringLiteral("Amoxyclav"));
    // One batch in stock that expires well beyond 90 days makes the groups empty because of the
    // dates, not because the store has no batches.
    batch(a, QStringLiteral("F1"), QStringLiteral("12/27"));
    openScreen();
    _screen->tabs()->setCurrentIndex(1);
    ExpiryRadarTab* radar = _screen->radarTab();
    QCOMPARE(_screen->tabs()->tabText(1), QStringLiteral("Expiry Radar (0 Alerts)"));
    const QStringList expected{QStringLiteral("No expired medicines in stock. Great work! 👍"),
                               QStringLiteral("No medicines expiring within 30 days."),
                               QStringLiteral("No medicines expiring in 90 days.")};
    const QStringList names{QStringLiteral("expiredEmpty"), QStringLiteral("urgentEmpty"),
                            QStringLiteral("nearEmpty")};
    for (int i = 0; i < names.size(); ++i) {
        QLabel* empty = radar->findChild<QLabel*>(names.at(i));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), expected.at(i));
    }
    QVERIFY(!radar->returnButton()->isVisible());
}

void TestInventoryScreen::searchThatMatchesNothing() {
    medicine(QStringLiteral("Paracetamol 500"));
    medicine(QStringLiteral("Crocin"));
    openScreen();
    MedicineCatalogueTab* tab = _screen->catalogueTab();
    // currentListState() is the widget shown in the list's place: the list itself while there are
    // rows, or a label with a message when there are none.
    QCOMPARE(tab->currentListState(), catalogueList());
    QCOMPARE(catalogueModel()->rowCount(), 2);

    QTest::keyClicks(tab->filterBar()->searchField(), QStringLiteral("zzz"));
    QCOMPARE(_fixture->context().get<InventoryProvider>().searchQuery(), QStringLiteral("zzz"));
    auto* empty = qobject_cast<QLabel*>(tab->currentListState());
    QVERIFY(empty);
    QCOMPARE(empty->text(), QStringLiteral("No medicines found."));
    // The tab label keeps counting the whole catalogue, so it still says 2 while the search leaves
    // no row.
    QCOMPARE(_screen->tabs()->tabText(0), QStringLiteral("Medicine Catalogue (2)"));

    // The billing screen's search filters this list too, and this field shows the text that
    // filters it (never an empty field over a filtered list); the second change as well.
    for (const QString& typed : {QStringLiteral("para"), QString()}) {
        // The query is set on the provider and not typed, as another screen would do it. "para"
        // replaces the "zzz" still in the field and leaves one row; the empty text then clears the
        // field and brings both rows back.
        _fixture->context().get<InventoryProvider>().setSearchQuery(typed);
        QCOMPARE(catalogueModel()->rowCount(), typed.isEmpty() ? 2 : 1);
        QCOMPARE(tab->filterBar()->searchField()->text(), typed);
    }
    // The list is sorted by name, so Crocin comes first although Paracetamol 500 was stored before
    // it.
    QCOMPARE(catalogueModel()->medicineAt(0).name, QStringLiteral("Crocin"));
}

void TestInventoryScreen::filterLayoutFollowsTheWidth_data() {
    QTest::addColumn<int>("barWidth");
    QTest::addColumn<bool>("sideBySide");
    QTest::addColumn<QString>("hint");
    // 600 is the first width that puts the two controls side by side, so 599 and 600 test both
    // sides of the switch. The narrow layout also has a shorter hint.
    QTest::newRow("599") << 599 << false << "Search medicine name, generic, barcode...";
    QTest::newRow("600") << 600 << true << "Search medicine name, generic composition, barcode...";
    QTest::newRow("900") << 900 << true << "Search medicine name, generic composition, barcode...";
}

void TestInventoryScreen::filterLayoutFollowsTheWidth() {
    QFETCH(int, barWidth);
    QFETCH(bool, sideBySide);
    QFETCH(QString, hint);
    openScreen();
    InventoryFilterBar* bar = _screen->catalogueTab()->filterBar();
    // The page's margins around the filter controls do not depend on the width.
    const int margins = _screen->width() - bar->width();
    _screen->resize(barWidth + margins, 720);
    // The bar gets its new width when the layout reacts to the resize, so the test waits for it
    // before measuring.
    QTRY_COMPARE(bar->width(), barWidth);
    QCoreApplication::processEvents();

    QCOMPARE(bar->isWide(), sideBySide);
    QLineEdit* search = bar->searchField();
    QCOMPARE(search->placeholderText(), hint);
    const QRect searchBox = search->geometry();
    // The combo box sits inside a container of its own, and geometry() is relative to the direct
    // parent. The container's box is therefore the one to compare with the search field.
    const QRect categoryBox = bar->categoryField()->parentWidget()->geometry();
    // The ratio is tested without division: widths of 360 and 240 give 720 - 720 = 0. The
    // allowance of 30 leaves room for spacing and rounding.
    if (sideBySide) {
        QVERIFY(categoryBox.left() > searchBox.right());
        QCOMPARE(categoryBox.top(), searchBox.top());
        // Three fifths and two fifths of the width.
        QVERIFY(qAbs(searchBox.width() * 2 - categoryBox.width() * 3) < 30);
    } else {
        QVERIFY(categoryBox.top() > searchBox.bottom());
        QCOMPARE(categoryBox.left(), searchBox.left());
    }
}

void TestInventoryScreen::categoryChoiceFiltersTheList() {
    // Built by hand because medicine() puts everything in the category General, and this test
    // needs a second one.
    MedicineModel syrup;
    syrup.name = QStringLiteral("Benadryl");
    syrup.category = QStringLiteral("Cough & Cold");
    store().insertMedicine(syrup);
    medicine(QStringLiteral("Crocin"));
    openScreen();
    QComboBox* category = _screen->catalogueTab()->filterBar()->categoryField();
    // The entries are All followed by the categories in use in alphabetical order, here Cough &
    // Cold and General. One Down key from All therefore selects Cough & Cold.
    QCOMPARE(category->count(), 3);
    QCOMPARE(category->itemText(0), QStringLiteral("All"));
    category->setFocus();
    QTest::keyClick(category, Qt::Key_Down);
    QCOMPARE(_fixture->context().get<InventoryProvider>().selectedCategory(), QStringLiteral("Cough & Cold"));
    QCOMPARE(catalogueModel()->rowCount(), 1);
    QCOMPARE(catalogueModel()->medicineAt(0).name, QStringLiteral("Benadryl"));

    // A medicine of a new category brings its entry; a search keystroke keeps the entries.
    MedicineModel drops;
    drops.name = QStringLiteral("Refresh Tears");
    drops.category = QStringLiteral("Eye & Ear Drops");
    // Adding through the provider lets the page hear of the change at once. The new category is
    // sorted in at index 2, between Cough & Cold and General, and rebuilding the entries must not
    // lose the user's choice.
    _fixture->context().get<InventoryProvider>().addMedicine(drops);
    QCOMPARE(category->count(), 4);
    QCOMPARE(category->itemText(2), QStringLiteral("Eye & Ear Drops"));
    QCOMPARE(category->currentText(), QStringLiteral("Cough & Cold"));
    QTest::keyClicks(_screen->catalogueTab()->filterBar()->searchField(), QStringLiteral("b"));
    QCOMPARE(category->count(), 4);
    // Search and category apply together: Benadryl is in the chosen category and contains a "b".
    QCOMPARE(catalogueModel()->rowCount(), 1);
}

void TestInventoryScreen::batchesDialogShowsTheMedicinesBatches() {
    const MedicineModel a = medicine(QStringLiteral("Azithral"), QStringLiteral("Schedule H1"));
    // The batches are stored out of order on purpose for the checks below: the dialog must list
    // AZ1, which expires first, before AZ2, and leave out AZ0, which has no stock. The total is 4
    // + 10 + 0 = 14.
    batch(a, QStringLiteral("AZ2"), QStringLiteral("09/26"), 4);
    batch(a, QStringLiteral("AZ1"), QStringLiteral("03/25"), 10);
    batch(a, QStringLiteral("AZ0"), QStringLiteral("01/25"), 0);
    openScreen();
    const int row = rowOf(QStringLiteral("Azithral"));
    QCOMPARE(catalogueModel()->schedule(row).text, QStringLiteral("SCH H1"));
    QCOMPARE(catalogueModel()->subtitle(row),
             QStringLiteral("Generic of Azithral • Cipla • Strip (10/pack) • Rack A-04"));
    QCOMPARE(catalogueModel()->stock(row).text, QStringLiteral("14 In Stock"));

    clickAction(row, CatalogueRowDelegate::Action::Batches);
    auto* dialog = openDialog<BatchDetailsDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("batchDialogInfo"))->text(),
             QStringLiteral("Rack / Shelf Location: Rack A-04 • Total Stock: 14"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("batchDialogGeneric"))->text(),
             QStringLiteral("Generic of Azithral"));
    StockBatchModel* batches = dialog->batchModel();
    QCOMPARE(batches->rowCount(), 2);
    QCOMPARE(batches->title(0), QStringLiteral("Batch #AZ1"));
    QCOMPARE(batches->pill(0).text, QStringLiteral("17d Left"));
    QCOMPARE(batches->subtitle(0), QStringLiteral("Exp: 03/25 | Pur: ₹40.0 | MRP: ₹60.0 | Sale: ₹42.75"));
    QCOMPARE(batches->trailing(0), QStringLiteral("10 Strips"));
    QCOMPARE(batches->title(1), QStringLiteral("Batch #AZ2"));
    QCOMPARE(batches->trailing(1), QStringLiteral("4 Strips"));

    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("closeButton")), Qt::LeftButton);
    QTRY_VERIFY(!openDialog<BatchDetailsDialog>());
}

void TestInventoryScreen::unreadableBatchesSayWhy() {
    const MedicineModel a = medicine(QStringLiteral("Azithral"));
    batch(a, QStringLiteral("AZ1"), QStringLiteral("03/27"), 10);
    openScreen();
    // The table is dropped after the page has loaded, so the row is still there to click and the
    // failure happens when the dialog's batches are read.
    store().database().exec("DROP TABLE batches");
    clickAction(rowOf(QStringLiteral("Azithral")), CatalogueRowDelegate::Action::Batches);
    QVERIFY(!openDialog<BatchDetailsDialog>());
    // The helper returns an empty text when the notice is as expected, and otherwise a description
    // that QVERIFY2 prints.
    const QString problem = errorNoticeProblem(_screen.get(), QStringLiteral("Could not read the batches: "),
                                               QStringLiteral("batches"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestInventoryScreen::soldOutMedicineHasNoActiveBatches() {
    const MedicineModel a = medicine(QStringLiteral("Allegra"));
    // The medicine does have a batch, but with stock 0, so the dialog must say that none is active
    // instead of listing it.
    batch(a, QStringLiteral("A0"), QStringLiteral("12/26"), 0);
    openScreen();
    QCOMPARE(catalogueModel()->stock(0).text, QStringLiteral("Out of Stock"));
    // Keyboard: Down from the search field into the list, Enter opens the batches.
    QLineEdit* search = _screen->catalogueTab()->filterBar()->searchField();
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Down);
    // The key has to move the focus and also leave a current row, because Enter in the list acts
    // on the current row.
    QVERIFY(catalogueList()->hasFocus());
    QTest::keyClick(catalogueList(), Qt::Key_Return);
    auto* dialog = openDialog<BatchDetailsDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("noBatchesLabel"))->text(),
             QStringLiteral("No active batches in stock"));
}

void TestInventoryScreen::deleteAsksFirst() {
    const MedicineModel crocin = medicine(QStringLiteral("Crocin"));
    batch(crocin, QStringLiteral("C1"), QStringLiteral("12/26"));
    batch(crocin, QStringLiteral("C2"), QStringLiteral("02/25"));
    const MedicineModel dolo = medicine(QStringLiteral("Dolo 650"));
    batch(dolo, QStringLiteral("D1"), QStringLiteral("12/26"));
    openScreen();
    // C2 ended on 28 February and is the one alert. It belongs to Crocin, so deleting that
    // medicine must bring the count to 0 later on.
    QCOMPARE(_screen->tabs()->tabText(1), QStringLiteral("Expiry Radar (1 Alerts)"));

    clickAction(rowOf(QStringLiteral("Crocin")), CatalogueRowDelegate::Action::Delete);
    auto* dialog = openDialog<DeleteMedicineDialog>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Delete Product from Inventory?"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("deleteText"))->text(),
             QStringLiteral("Are you sure you want to remove \"Crocin\" and all associated batches?\n"
                            "This will also remove it from cloud storage."));
    // Cancel is the default button, so Enter keeps the medicine.
    QTest::keyClick(dialog, Qt::Key_Return);
    QTRY_VERIFY(!openDialog<DeleteMedicineDialog>());
    QCOMPARE(store().getMedicines().size(), 2);

    clickAction(rowOf(QStringLiteral("Crocin")), CatalogueRowDelegate::Action::Delete);
    // The dialog is looked up again because the first one has been closed, and the old pointer may
    // no longer be valid.
    dialog = openDialog<DeleteMedicineDialog>();
    QVERIFY(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("deleteButton")), Qt::LeftButton);
    QTRY_VERIFY(!openDialog<DeleteMedicineDialog>());

    QCOMPARE(store().getMedicines().size(), 1);
    // Deleting the medicine must take its batches along. Dolo 650 and its own batch are there to
    // show that the deletion stops at the chosen medicine.
    QVERIFY(store().getBatchesForMedicine(crocin.id).isEmpty());
    QCOMPARE(catalogueModel()->rowCount(), 1);
    QCOMPARE(catalogueModel()->medicineAt(0).name, QStringLiteral("Dolo 650"));
    QCOMPARE(_screen->tabs()->tabText(0), QStringLiteral("Medicine Catalogue (1)"));
    QCOMPARE(_screen->tabs()->tabText(1), QStringLiteral("Expiry Radar (0 Alerts)"));
}

// The row's buttons are painted, so a screen reader hears their keys, and the keys do what it hears.
void TestInventoryScreen::rowKeysAreToldToScreenReaders() {
    const MedicineModel crocin = medicine(QStringLiteral("Crocin"));
    batch(crocin, QStringLiteral("C1"), QStringLiteral("12/26"));
    openScreen();
    // Queries the list the way assistive technology does. The interface can be null or have no
    // children, so both are checked before the first row is read.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(catalogueList());
    QVERIFY(list && list->childCount() > 0);
    QAccessibleInterface* row = list->child(0);
    QVERIFY(row);
    QCOMPARE(row->text(QAccessible::Description),
             QStringLiteral("Enter shows the batches, F2 edits, Delete deletes."));

    catalogueList()->setFocus();
    // The keys act on the list's current row, so it is set explicitly before the first one is
    // sent.
    catalogueList()->setCurrentIndex(catalogueModel()->index(rowOf(QStringLiteral("Crocin"))));
    QTest::keyClick(catalogueList(), Qt::Key_Return);
    QTRY_VERIFY(openDialog<BatchDetailsDialog>());
    // Each dialog is closed, and its closing awaited, before the next key goes to the list. That
    // way a dialog found afterwards was opened by that key.
    openDialog<BatchDetailsDialog>()->close();
    QTRY_VERIFY(!openDialog<BatchDetailsDialog>());
    QTest::keyClick(catalogueList(), Qt::Key_F2);
    QTRY_VERIFY(openDialog<AddMedicineDialog>());
    openDialog<AddMedicineDialog>()->close();
    QTRY_VERIFY(!openDialog<AddMedicineDialog>());
    QTest::keyClick(catalogueList(), Qt::Key_Delete);
    QTRY_VERIFY(openDialog<DeleteMedicineDialog>());
    openDialog<DeleteMedicineDialog>()->close();
}

void TestInventoryScreen::failingDeleteKeepsTheDialogOpen() {
    const MedicineModel crocin = medicine(QStringLiteral("Crocin"));
    openScreen();
    // The missing table makes the deletion fail, since a medicine is removed together with its
    // batches. It is dropped once the page is open, so that the row is already listed.
    store().database().exec("DROP TABLE batches");
    clickAction(0, CatalogueRowDelegate::Action::Delete);
    auto* dialog = openDialog<DeleteMedicineDialog>();
    QVERIFY(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("deleteButton")), Qt::LeftButton);
    // Pending events are handled first, so a dialog that was about to close would be gone by the
    // time of the check. Comparing the pointers also makes sure that it is the same dialog and not
    // a second one.
    QCoreApplication::processEvents();
    QCOMPARE(openDialog<DeleteMedicineDialog>(), dialog);
    QCOMPARE(catalogueModel()->rowCount(), 1);
}

void TestInventoryScreen::returnToSupplierOnlyShowsANotice() {
    const MedicineModel a = medicine(QStringLiteral("Amoxyclav"));
    batch(a, QStringLiteral("E1"), QStringLiteral("02/25"), 7);
    openScreen();
    _screen->tabs()->setCurrentIndex(1);
    // Counted before the click, because storing the medicine and batch may already have put rows
    // in the queue.
    const int queued = pendingQueueRows();
    QPushButton* button = _screen->radarTab()->returnButton();
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Return to Supplier"));
    QTest::mouseClick(button, Qt::LeftButton);

    BottomNotice* notice = BottomNotice::current(_screen.get());
    QVERIFY(notice);
    QCOMPARE(notice->text(), QStringLiteral("Marked expired batches for return debit note."));
    // Despite the wording of the notice, the click must leave the data alone: the queue has not
    // grown and the expired batch still has its stock of 7.
    QCOMPARE(pendingQueueRows(), queued);
    QCOMPARE(store().getAllBatches().first().stockQuantity, 7);
}

void TestInventoryScreen::addAndEditThroughTheDialog() {
    medicine(QStringLiteral("Crocin"));
    openScreen();
    QTest::mouseClick(_screen->findChild<QPushButton*>(QStringLiteral("addMedicineButton")), Qt::LeftButton);
    auto* dialog = openDialog<AddMedicineDialog>();
    QVERIFY(dialog);
    QVERIFY(!dialog->isEditMode());
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("nameField")), QStringLiteral("Pan 40"));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("batchNumberField")),
                     QStringLiteral("p-1"));
    // 03/25 has 17 days left on the pinned date, so saving this batch also raises the alert count
    // from 0 to 1.
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("expiryField")), QStringLiteral("03/25"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    QTRY_VERIFY(!openDialog<AddMedicineDialog>());

    BottomNotice* notice = BottomNotice::current(_screen.get());
    QVERIFY(notice);
    QCOMPARE(notice->kind(), BottomNotice::Kind::Success);
    QCOMPARE(notice->text(), QStringLiteral("Pan 40 added to inventory successfully!"));
    QCOMPARE(_screen->tabs()->tabText(0), QStringLiteral("Medicine Catalogue (2)"));
    QCOMPARE(_screen->tabs()->tabText(1), QStringLiteral("Expiry Radar (1 Alerts)"));
    const int row = rowOf(QStringLiteral("Pan 40"));
    QCOMPARE(catalogueModel()->stock(row).text, QStringLiteral("Low: 1")); // 10 tablets: one strip

    clickAction(row, CatalogueRowDelegate::Action::Edit);
    dialog = openDialog<AddMedicineDialog>();
    QVERIFY(dialog);
    QVERIFY(dialog->isEditMode());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("nameField"));
    QCOMPARE(name->text(), QStringLiteral("Pan 40"));
    // The form opens filled with the saved name, and typed keys are added to the text in the
    // field, so it is cleared first.
    name->clear();
    QTest::keyClicks(name, QStringLiteral("Pan 40 DSR"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    QTRY_VERIFY(!openDialog<AddMedicineDialog>());
    QCOMPARE(BottomNotice::current(_screen.get())->text(),
             QStringLiteral("Pan 40 DSR updated successfully!"));
    QVERIFY(rowOf(QStringLiteral("Pan 40 DSR")) >= 0);
    // Saving the edit must update the medicine without storing its batch a second time. Crocin was
    // stored without a batch, so the one left is that of Pan 40 DSR.
    QCOMPARE(store().getAllBatches().size(), 1);

    // From the keyboard: Ctrl+N opens the form, Escape leaves it without saving.
    _screen->activateWindow();
    // Keyboard shortcuts are delivered for the active window, so the test waits until the page is
    // active before sending Ctrl+N.
    QVERIFY(QTest::qWaitForWindowActive(_screen.get()));
    QTest::keyClick(_screen->catalogueTab()->filterBar()->searchField(), Qt::Key_N, Qt::ControlModifier);
    dialog = openDialog<AddMedicineDialog>();
    QVERIFY(dialog);
    QVERIFY(!dialog->isEditMode());
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!openDialog<AddMedicineDialog>());
    // Escape added nothing: the two are still Crocin and Pan 40 DSR.
    QCOMPARE(store().getMedicines().size(), 2);
}

// The macro needs just the class declaration, so it can stand above the last test's body. It
// supplies main() with the application object that widgets need.
QTEST_MAIN(TestInventoryScreen)
// A sale at the counter and a medicine added elsewhere change a few rows of the catalogue: the page
// updates those rows in place, so its current row and scroll position stay where the user left them.
void TestInventoryScreen::listKeepsItsPlaceWhenTheStockChanges() {
    QList<BatchModel> batches;
    for (int i = 1; i <= 40; ++i) {
        // The zero padding makes the order by name equal the order of creation, since "Med 10"
        // would otherwise sort before "Med 2". Row 30 is therefore Med 31, and batches.at(30) is
        // its batch.
        const MedicineModel m = medicine(QStringLiteral("Med %1").arg(i, 2, 10, QLatin1Char('0')));
        batches.append(batch(m, QStringLiteral("B%1").arg(i), QStringLiteral("12/2030"), 20));
    }
    openScreen();
    QListView* list = catalogueList();
    list->setFocus();
    list->setCurrentIndex(catalogueModel()->index(30));
    list->scrollTo(catalogueModel()->index(30), QAbstractItemView::PositionAtTop);
    const int scrolled = list->verticalScrollBar()->value();
    // The list must really have scrolled, or the later comparison would hold even if an update
    // threw the list back to the top.
    QVERIFY(scrolled > 0);
    const QString chosen = catalogueModel()->medicineAt(30).name;
    QCOMPARE(chosen, QStringLiteral("Med 31"));

    // Two strips of Med 31 sold at the counter.
    PosProvider counter;
    const MedicineModel sold = catalogueModel()->medicineAt(30);
    counter.addItem(sold, batches.at(30));
    counter.addItem(sold, batches.at(30));
    counter.checkout();
    // Each addItem() call adds one strip, so 20 - 2 = 18. The update arrives some time after
    // checkout(), hence the wait; the current row and scroll position are compared once it is in.
    QTRY_COMPARE(catalogueModel()->medicineAt(30).currentStock, 18);
    QCOMPARE(list->currentIndex().row(), 30);
    QCOMPARE(list->verticalScrollBar()->value(), scrolled);

    // A medicine added above it moves it down one row; it stays the current one.
    medicine(QStringLiteral("Med 05 Forte"));
    QTRY_COMPARE(catalogueModel()->rowCount(), 41);
    // The name is checked as well as the row number, because the selection must follow the
    // medicine and not stay at the old position.
    QCOMPARE(catalogueModel()->medicineAt(list->currentIndex().row()).name, chosen);
    QCOMPARE(list->currentIndex().row(), 31);
}

#include "tst_inventory.moc"
