// The counter's screen on a large shop (20,000 medicines), offscreen: one search keystroke until the
// product list is laid out and drawn again, and opening the payment dialog for a ten-line bill until
// its first frame is drawn.

#include "support/LargeShop.h"
#include "support/ProgramServices.h"
#include "support/TargetReporter.h"

#include "app/AppContext.h"
#include "components/dialogs/PaymentDialog.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"
#include "providers/InventoryProvider.h"
#include "providers/PosProvider.h"
#include "screens/home/MainNavigationShell.h"
#include "screens/inventory/CatalogueListModel.h"
#include "screens/inventory/CatalogueRowDelegate.h"
#include "screens/pos/PosScreen.h"
#include "screens/pos/ProductSide.h"
#include "services/AuthService.h"
#include "services/MemoryCredentialStore.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QTemporaryDir>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <stdexcept>

namespace {

constexpr int kRepetitions = 5;

// The program's services and the counter page shown over them.
struct Counter : ProgramServices {
    std::unique_ptr<PosScreen> screen;

    Counter() {
        ctx.get<InventoryProvider>().loadInventory();
        screen = std::make_unique<PosScreen>(ctx);
        screen->resize(1280, 720);
        screen->show();
        QCoreApplication::processEvents();
    }
};

// Held until main ends, so the widgets go before the application object does.
std::unique_ptr<Counter>& counterSlot() {
    static std::unique_ptr<Counter> slot;
    return slot;
}

Counter& counter() {
    std::unique_ptr<Counter>& slot = counterSlot();
    if (!slot)
        slot = std::make_unique<Counter>();
    return *slot;
}

void keystroke(QWidget* target, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// Typing "para" and taking it back again: every keystroke refilters the whole catalogue, from one
// letter's thousands of matches to the full list of 20,000.
void typeAndTakeBack(benchmark::State& state, AppContext& ctx, PosScreen& screen) {
    QLineEdit* search = screen.productSide()->searchField();
    QListView* list = screen.productSide()->productList();
    search->setFocus();
    search->clear();
    QCoreApplication::processEvents();
    QPixmap frame(list->viewport()->size());
    const QString word = QStringLiteral("para");
    int step = 0;
    qint64 shown = 0;
    for (auto _ : state) {
        const int at = step % 8;
        if (at < 4)
            keystroke(search, Qt::Key_A + (word.at(at).unicode() - 'a'), word.mid(at, 1));
        else
            keystroke(search, Qt::Key_Backspace, QString());
        ++step;
        // Laid out and drawn, as the next frame would show it.
        list->doItemsLayout();
        list->viewport()->render(&frame);
        shown += list->model()->rowCount();
    }
    state.counters["medicines"] = static_cast<double>(ctx.get<InventoryProvider>().medicines().size());
    state.counters["rows shown (mean)"] = static_cast<double>(shown) / static_cast<double>(step);
    search->clear();
}

// The counter page on its own.
void BM_SearchKeystroke(benchmark::State& state) {
    Counter& c = counter();
    typeAndTakeBack(state, c.ctx, *c.screen);
}
BENCHMARK(BM_SearchKeystroke)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// The counter as page 1 of the whole shell: the hidden pages that follow the catalogue (the stock
// page shares its search) redraw on the same keystroke.
void BM_SearchKeystrokeInShell(benchmark::State& state) {
    Counter& c = counter();
    c.screen->hide();
    MainNavigationShell shell(c.ctx);
    shell.resize(1280, 720);
    shell.show();
    shell.navigate(1);
    QCoreApplication::processEvents();
    auto* page = shell.findChild<PosScreen*>();
    if (!page) {
        state.SkipWithError("the shell has no counter page");
        return;
    }
    typeAndTakeBack(state, c.ctx, *page);
    shell.hide();
    c.screen->show();
}
BENCHMARK(BM_SearchKeystrokeInShell)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// Ten in-stock batches of different medicines on the bill.
void fillCart(PosProvider& pos) {
    DatabaseHelper& store = DatabaseHelper::instance();
    SQLite::Statement query(store.database(),
                            "SELECT b.id AS batch_id, m.id AS medicine_id FROM batches b JOIN medicines m "
                            "ON m.id = b.medicine_id WHERE b.stock_quantity > 0 GROUP BY m.id LIMIT 10");
    while (query.executeStep()) {
        const Json ids = SqlRow::read(query);
        const QString batchId = QString::fromStdString(ids["batch_id"].get<std::string>());
        const QString medicineId = QString::fromStdString(ids["medicine_id"].get<std::string>());
        pos.addItem(MedicineModel::fromMap(store.rowById(QStringLiteral("medicines"), medicineId)),
                    BatchModel::fromMap(store.rowById(QStringLiteral("batches"), batchId)));
    }
    if (pos.items().size() != 10)
        throw std::runtime_error("the large shop has fewer than ten medicines in stock");
}

void BM_OpenPaymentDialog(benchmark::State& state) {
    Counter& c = counter();
    PosProvider& pos = c.ctx.get<PosProvider>();
    pos.clearCart();
    fillCart(pos);
    for (auto _ : state) {
        auto dialog = std::make_unique<PaymentDialog>(pos, c.settings, c.screen.get());
        dialog->show();
        benchmark::DoNotOptimize(dialog->grab());
        state.PauseTiming();
        dialog.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(pos.items().size());
    pos.clearCart();
}
BENCHMARK(BM_OpenPaymentDialog)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// The stock page's catalogue (all 20,000 medicines, 48,000 batches behind their stock) taking the
// list after a sale changed one medicine's stock. Timed: the model taking the list and telling its
// view (the view's own slots run inside that); beside it, what the view then does in the event loop
// and its next frame. The same steps with the whole model reset, as it used to be, for comparison.
class ResettingCatalogue : public CatalogueListModel {
public:
    void resetTo(QList<MedicineModel> medicines) {
        beginResetModel();
        _rows = std::move(medicines);
        endResetModel();
    }
};

template <typename Take>
void catalogueTakesASale(benchmark::State& state, CatalogueListModel& model, Take take) {
    Counter& c = counter();
    const QList<MedicineModel> before = c.ctx.get<InventoryProvider>().filteredMedicines();
    model.setMedicines(before);
    QListView list;
    list.setUniformItemSizes(true);
    list.setItemDelegate(new CatalogueRowDelegate(&list));
    list.setModel(&model);
    list.resize(1280, 600);
    list.show();
    list.setCurrentIndex(model.index(100));
    list.scrollTo(model.index(100));
    QCoreApplication::processEvents();
    QPixmap frame(list.viewport()->size());
    QList<MedicineModel> after = before;
    after[before.size() / 2].currentStock -= 1;
    bool odd = false;
    qint64 eventsNs = 0;
    qint64 frameNs = 0;
    qint64 rounds = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        take(odd ? before : after);
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        clock.restart();
        QCoreApplication::processEvents();
        eventsNs += clock.nsecsElapsed();
        clock.restart();
        list.viewport()->render(&frame);
        frameNs += clock.nsecsElapsed();
        ++rounds;
        odd = !odd;
    }
    state.counters["medicines"] = static_cast<double>(before.size());
    state.counters["view events ms"] = static_cast<double>(eventsNs) / 1e6 / static_cast<double>(rounds);
    state.counters["next frame ms"] = static_cast<double>(frameNs) / 1e6 / static_cast<double>(rounds);
    state.counters["current row kept"] = list.currentIndex().row() == 100 ? 1 : 0;
}

void BM_CatalogueTakesASale(benchmark::State& state) {
    CatalogueListModel model;
    catalogueTakesASale(state, model, [&](const QList<MedicineModel>& fresh) { model.setMedicines(fresh); });
}
BENCHMARK(BM_CatalogueTakesASale)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(200)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

void BM_CatalogueTakesASaleByReset(benchmark::State& state) {
    ResettingCatalogue model;
    catalogueTakesASale(state, model, [&](const QList<MedicineModel>& fresh) { model.resetTo(fresh); });
}
BENCHMARK(BM_CatalogueTakesASaleByReset)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    // A reset is timed in microseconds; a fixed count keeps the untimed frames from running for minutes.
    ->Iterations(200)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // Widgets without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int result = runBenchmarksWithTargets(
        argc, argv, "Cannot prepare the large shop's counter",
        [] {
            LargeShop::open();
            counter();
        },
        {
            {"search keystroke to the product list laid out (20,000 medicines)", "BM_SearchKeystroke", 16},
            {"the same keystroke with the counter inside the shell", "BM_SearchKeystrokeInShell", 16},
            {"opening the payment dialog (10 lines)", "BM_OpenPaymentDialog", 50},
            {"the stock page's catalogue taking a sale's stock change", "BM_CatalogueTakesASale", 2},
        });
    counterSlot().reset();
    return result;
}
