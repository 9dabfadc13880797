// The purchase page on a large shop (20,000 medicines, 500 suppliers), offscreen: opening it to its
// first drawn frame, one keystroke in its medicine picker until the suggestions are laid out and
// drawn, and a 30-line purchase recorded (committed).

#include "support/LargeShop.h"
#include "support/ProgramServices.h"
#include "support/TargetReporter.h"

#include "app/AppContext.h"
#include "data/database/DatabaseHelper.h"
#include "providers/InventoryProvider.h"
#include "providers/PurchaseProvider.h"
#include "providers/SupplierProvider.h"
#include "screens/purchases/LineItemForm.h"
#include "screens/purchases/MedicinePicker.h"
#include "screens/purchases/PurchaseEntryScreen.h"
#include "services/AuthService.h"
#include "services/MemoryCredentialStore.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRepetitions = 5;

// The program's services, with the catalogue and the suppliers loaded as start-up leaves them.
struct Shop : ProgramServices {

    // The base class is built first, so ctx is ready here. The purchase benchmark takes its
    // medicines and supplier from these loaded lists and throws if they are too short.
    Shop() {
        ctx.get<InventoryProvider>().loadInventory();
        ctx.get<SupplierProvider>().loadSuppliers();
    }
};

// Built on the first call, which main makes while preparing, so the loading stays out of the
// timings. All the benchmarks share this one instance and see what an earlier one left in it.
Shop& shop() {
    static Shop instance;
    return instance;
}

// sendEvent returns only after the target has handled the event, so the work done directly in the
// handlers falls inside the caller's timed iteration. A posted event would run later, outside it.
void keystroke(QWidget* target, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// Each iteration builds a new page, so construction, showing and drawing are all counted, while
// tearing it down happens with the clock paused.
void BM_OpenPurchaseScreen(benchmark::State& state) {
    Shop& s = shop();
    for (auto _ : state) {
        auto screen = std::make_unique<PurchaseEntryScreen>(s.ctx);
        screen->resize(1280, 720);
        screen->show();
        // grab() draws the page into a pixmap at once, without waiting for the event loop to
        // deliver a paint.
        benchmark::DoNotOptimize(screen->grab());
        state.PauseTiming();
        screen.reset(); // before its deferred reload runs: only the opening is measured
        // Clears events still queued from this page while the clock is stopped, so they don't run
        // during a later opening.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPurchaseScreen)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// Typing "para" and taking it back: each keystroke asks the catalogue for suggestions and lays out
// and draws the open list.
void BM_PickerKeystroke(benchmark::State& state) {
    Shop& s = shop();
    PurchaseEntryScreen screen(s.ctx);
    screen.resize(1280, 720);
    screen.show();
    // Keyboard focus belongs to the active window, so the page is made active before the field
    // asks for focus. The events are then run so that work already queued is not charged to the
    // first key.
    QApplication::setActiveWindow(&screen);
    QCoreApplication::processEvents();
    QLineEdit* field = screen.lineForm()->picker()->field();
    field->setFocus();
    QAbstractItemView* popup = screen.lineForm()->picker()->completer()->popup();
    const QString word = QStringLiteral("para");
    int step = 0;
    qint64 shown = 0;
    for (auto _ : state) {
        // One cycle is eight steps, twice the four letters: steps 0 to 3 type p, a, r, a and 4 to
        // 7 delete them, so step 8 starts on an empty field again. A word of another length needs
        // both the 8 and the 4 changed.
        const int at = step % 8;
        // The key code is the letter's distance from 'a' added to Key_A: 'p' is 15 further on,
        // giving Key_P. This holds only for lowercase a to z.
        if (at < 4)
            keystroke(field, Qt::Key_A + (word.at(at).unicode() - 'a'), word.mid(at, 1));
        else
            keystroke(field, Qt::Key_Backspace, QString());
        ++step;
        // Views normally put off their layout; calling it here makes this keystroke pay for its
        // own.
        popup->doItemsLayout();
        // Made anew for each key because the popup's size can change with the number of
        // suggestions.
        QPixmap frame(popup->viewport()->size());
        popup->viewport()->render(&frame);
        shown += popup->model()->rowCount();
    }
    // Averages over all keystrokes, deletions included.
    state.counters["suggestions (mean)"] = static_cast<double>(shown) / static_cast<double>(step);
}
BENCHMARK(BM_PickerKeystroke)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// An empty table gives 0 instead of NULL, and removeRowsAfter then clears whatever was added to
// it. The name is joined into the SQL because a table name can't be bound, so pass only fixed
// names.
std::int64_t lastRowid(const char* table) {
    return DatabaseHelper::instance()
        .database()
        .execAndGet(std::string("SELECT COALESCE(MAX(rowid), 0) FROM ") + table)
        .getInt64();
}

// Relies on new rows getting rowids above the mark. It undoes inserts only; a changed older row
// has to be restored separately.
void removeRowsAfter(const char* table, std::int64_t rowid) {
    SQLite::Statement remove(DatabaseHelper::instance().database(),
                             std::string("DELETE FROM ") + table + " WHERE rowid > ?");
    remove.bind(1, rowid);
    remove.exec();
}

// 30 lines of different medicines into new batches, unpaid (the supplier's payable and ledger move).
// Everything it writes is taken out again afterwards so the cached shop keeps its counts.
void BM_Save30LinePurchase(benchmark::State& state) {
    Shop& s = shop();
    PurchaseProvider& purchases = s.ctx.get<PurchaseProvider>();
    const QList<MedicineModel> medicines = s.ctx.get<InventoryProvider>().medicines().mid(0, 30);
    // A copy taken before any purchase, so its balance is the one to put back at the end. On an
    // empty list value(0) gives a default supplier, which the id check below catches.
    const SupplierModel supplier = s.ctx.get<SupplierProvider>().suppliers().value(0);
    if (medicines.size() != 30 || supplier.id.isEmpty())
        throw std::runtime_error("the large shop has too few medicines or no supplier");
    // Each table that gains rows from a purchase must be listed, or those rows stay in the cached
    // shop.
    const char* tables[] = {"purchases", "purchase_items", "batches", "ledger_entries", "sync_queue"};
    std::vector<std::int64_t> before;
    for (const char* table : tables)
        before.push_back(lastRowid(table));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied first so that each draft holds just its own 30 lines.
        purchases.clearDraft();
        purchases.setSupplier(supplier);
        purchases.setInvoiceInfo(QStringLiteral("BENCH-%1").arg(++n), QDateTime::currentDateTime(),
                                 QStringLiteral("Unpaid"), {});
        for (const MedicineModel& medicine : medicines) {
            PurchaseDraftItem item;
            item.medicine = medicine;
            // All 30 lines of a purchase share one batch number, BENCH1 on the first pass and
            // BENCH2 on the next. A new number matters to the clean-up, which can delete added
            // batches but not undo stock put into an existing one.
            item.batchNumber = QStringLiteral("BENCH%1").arg(n);
            item.expiryDate = QStringLiteral("12/28");
            item.purchaseRate = 42.5;
            item.mrp = 60;
            item.saleRate = 60;
            item.quantity = 10;
            item.freeQuantity = 1;
            purchases.addDraftItem(item);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(purchases.submitPurchase());
    }
    // before was filled in the order of tables, so the same index pairs each table with its mark.
    for (std::size_t i = 0; i < std::size(tables); ++i)
        removeRowsAfter(tables[i], before[i]);
    // The balance sits in a supplier row that was already there, so deleting new rows can't bring
    // it back.
    SQLite::Statement restore(DatabaseHelper::instance().database(),
                              "UPDATE suppliers SET outstanding_balance = ? WHERE id = ?");
    restore.bind(1, supplier.outstandingBalance);
    restore.bind(2, supplier.id.toStdString());
    restore.exec();
}
BENCHMARK(BM_Save30LinePurchase)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarksWithTargets(
        argc, argv, "Cannot prepare the large shop's purchase page",
        [] {
            // The store has to be open before shop() is first called, since building it loads the
            // catalogue and suppliers.
            LargeShop::open();
            shop();
        },
        {
            {"opening the purchase page to its first frame", "BM_OpenPurchaseScreen", 50},
            {"one keystroke in the medicine picker (20,000 medicines)", "BM_PickerKeystroke", 16},
            {"a 30-line purchase recorded", "BM_Save30LinePurchase", 50},
        });
}
