// The customer and supplier directories on a large shop (5,000 customers, 500 suppliers, 500,000
// ledger entries), offscreen: a search keystroke until the list is laid out and drawn again, and
// opening one customer's khata history (the ledger read and the sheet's first drawn frame).

#include "support/LargeShop.h"
#include "support/ProgramServices.h"
#include "support/TargetReporter.h"

#include "app/AppContext.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/SqlRow.h"
#include "providers/CustomerProvider.h"
#include "providers/SupplierProvider.h"
#include "screens/customers/CustomerDirectoryModel.h"
#include "screens/customers/CustomerListScreen.h"
#include "screens/customers/CustomerSheet.h"
#include "screens/suppliers/SupplierListScreen.h"
#include "screens/suppliers/SupplierTableModel.h"
#include "services/AuthService.h"
#include "services/MemoryCredentialStore.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>
#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kRepetitions = 5;

// The program's services and the two directory pages shown over them.
struct Directories : ProgramServices {
    std::unique_ptr<CustomerListScreen> customers;
    std::unique_ptr<SupplierListScreen> suppliers;

    Directories() {
        customers = std::make_unique<CustomerListScreen>(ctx);
        customers->resize(1280, 720);
        customers->show(); // the first showing loads the customers
        suppliers = std::make_unique<SupplierListScreen>(ctx);
        suppliers->resize(1280, 720);
        suppliers->show();
        QCoreApplication::processEvents();
    }
};

Directories& directories() {
    static Directories instance;
    return instance;
}

void keystroke(QWidget* target, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// Types `word` and takes it back, one key per iteration, each until the view is laid out and
// drawn as the next frame would show it.
template <class View>
void typeAndTakeBack(benchmark::State& state, QLineEdit* search, View* view, const QString& word) {
    search->setFocus();
    search->clear();
    QCoreApplication::processEvents();
    QPixmap frame(view->viewport()->size());
    const int length = static_cast<int>(word.size());
    int step = 0;
    qint64 shown = 0;
    for (auto _ : state) {
        const int at = step % (2 * length);
        if (at < length)
            keystroke(search, Qt::Key_A + (word.at(at).unicode() - 'a'), word.mid(at, 1));
        else
            keystroke(search, Qt::Key_Backspace, QString());
        ++step;
        view->doItemsLayout();
        view->viewport()->render(&frame);
        shown += view->model()->rowCount();
    }
    state.counters["rows shown (mean)"] = static_cast<double>(shown) / static_cast<double>(step);
    search->clear();
}

void BM_CustomerSearchKeystroke(benchmark::State& state) {
    Directories& d = directories();
    typeAndTakeBack(state, d.customers->searchField(), d.customers->list(), QStringLiteral("sha"));
    state.counters["customers"] = static_cast<double>(d.ctx.get<CustomerProvider>().customers().size());
}
BENCHMARK(BM_CustomerSearchKeystroke)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// For information: the same on the supplier table.
void BM_SupplierSearchKeystroke(benchmark::State& state) {
    Directories& d = directories();
    typeAndTakeBack(state, d.suppliers->searchField(), d.suppliers->table(), QStringLiteral("med"));
    state.counters["suppliers"] = static_cast<double>(d.ctx.get<SupplierProvider>().suppliers().size());
}
BENCHMARK(BM_SupplierSearchKeystroke)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// The customer with the most ledger entries: the khata slowest to open.
QString busiestCustomerId() {
    SQLite::Statement query(DatabaseHelper::instance().database(),
                            "SELECT party_id FROM ledger_entries WHERE party_type = 'customer' "
                            "GROUP BY party_id ORDER BY COUNT(*) DESC LIMIT 1");
    if (!query.executeStep())
        throw std::runtime_error("the large shop has no customer with ledger entries");
    return QString::fromStdString(query.getColumn(0).getString());
}

// A click on the row: the customer's ledger read, the sheet built and its first frame drawn.
void BM_OpenKhataHistory(benchmark::State& state) {
    Directories& d = directories();
    const QString id = busiestCustomerId();
    d.customers->searchField()->clear();
    int row = -1;
    for (int i = 0; i < d.customers->model()->rowCount() && row < 0; ++i)
        if (d.customers->model()->customerAt(i).id == id)
            row = i;
    if (row < 0) {
        state.SkipWithError("the busiest customer is not listed");
        return;
    }
    qsizetype entries = 0;
    for (auto _ : state) {
        CustomerSheet* sheet = d.customers->openSheet(row);
        if (!sheet) {
            state.SkipWithError("the khata history could not be read");
            return;
        }
        benchmark::DoNotOptimize(sheet->grab());
        state.PauseTiming();
        entries = sheet->history() ? sheet->history()->model()->rowCount() : 0;
        delete sheet;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_OpenKhataHistory)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // Widgets without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarksWithTargets(
        argc, argv, "Cannot prepare the large shop's directories",
        [] {
            LargeShop::open();
            directories();
        },
        {
            {"customer search keystroke to the list laid out (5,000 customers)", "BM_CustomerSearchKeystroke",
             16},
            {"opening the busiest customer's khata history", "BM_OpenKhataHistory", 50},
        });
}
