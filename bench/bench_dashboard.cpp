// The dashboard and the NRX register page, offscreen, on a store the size of a busy shop: 300,000
// invoices over two years, 5,000 customers, 50,000 purchases and 50,000 register rows over three
// years (about 1,400 a month). Opening the dashboard to its first frame, the register page's load,
// one search keystroke's query once typing pauses, and the Form 35 export of one month.

#include "support/ProgramServices.h"
#include "support/TargetReporter.h"

#include "app/AppContext.h"
#include "core/DateTimeText.h"
#include "data/database/DatabaseHelper.h"
#include "providers/NrxProvider.h"
#include "screens/dashboard/DashboardScreen.h"
#include "screens/nrx/NrxRegisterScreen.h"
#include "services/AuthService.h"
#include "services/MemoryCredentialStore.h"
#include "services/PdfService.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kRepetitions = 5;
constexpr int kInvoices = 300'000;
constexpr int kCustomers = 5'000;
constexpr int kPurchases = 50'000;
constexpr int kRegisterRows = 50'000;
// The newest moment of the generated trade; every date counts back from it.
const QDateTime kLatest(QDate(2026, 12, 14), QTime(20, 0), Qt::LocalTime);

// Fills an empty store in one transaction per table, with the store's own row forms.
void generate() {
    SQLite::Database& db = DatabaseHelper::instance().database();
    const std::string patients[] = {"Ravi Kumar", "Sita Devi", "Meena Iyer", "Arjun Rao", "Lakshmi"};
    const std::string doctors[] = {"Dr. Anita Rao", "Dr. Iyer", "Dr. Kulkarni", "Dr. Shah"};
    const std::string drugs[] = {"Alprazolam 0.5", "Tramadol 50", "Clonazepam 1", "Codeine Syrup"};
    {
        SQLite::Transaction tx(db);
        SQLite::Statement insert(db, "INSERT INTO invoices (id, invoice_number, customer_name, subtotal, "
                                     "total_amount, payment_mode, paid_amount, created_at, updated_at) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < kInvoices; ++i) {
            // Two years back, a little over three minutes apart.
            const QString at = DateTimeText::write(kLatest.addSecs(-qint64(i) * 210));
            const double total = 50 + (i * 37) % 2000;
            insert.reset();
            insert.bind(1, "inv-" + std::to_string(i));
            insert.bind(2, "INV-" + std::to_string(i));
            insert.bind(3, "Customer " + std::to_string(i % kCustomers));
            insert.bind(4, total);
            insert.bind(5, total);
            insert.bind(6, i % 9 ? "Cash" : "Credit (Khata)");
            insert.bind(7, i % 9 ? total : 0.0);
            insert.bind(8, at.toStdString());
            insert.bind(9, at.toStdString());
            insert.exec();
        }
        tx.commit();
    }
    {
        SQLite::Transaction tx(db);
        SQLite::Statement insert(
            db, "INSERT INTO customers (id, name, phone, outstanding_balance) VALUES (?, ?, ?, ?)");
        for (int i = 0; i < kCustomers; ++i) {
            insert.reset();
            insert.bind(1, "cust-" + std::to_string(i));
            insert.bind(2, "Customer " + std::to_string(i));
            insert.bind(3, "98" + std::to_string(10'000'000 + i));
            insert.bind(4, double(i % 7) * 125.5);
            insert.exec();
        }
        SQLite::Statement purchase(
            db, "INSERT INTO purchases (id, supplier_id, supplier_name, invoice_number, "
                "invoice_date, subtotal, total_amount) VALUES (?, 's', 'Apex', ?, ?, 100, 112)");
        for (int i = 0; i < kPurchases; ++i) {
            purchase.reset();
            purchase.bind(1, "pur-" + std::to_string(i));
            purchase.bind(2, "P-" + std::to_string(i));
            purchase.bind(3, DateTimeText::write(kLatest.addSecs(-qint64(i) * 1200)).toStdString());
            purchase.exec();
        }
        tx.commit();
    }
    {
        SQLite::Transaction tx(db);
        SQLite::Statement insert(db,
                                 "INSERT INTO nrx_register (id, invoice_id, invoice_number, medicine_id, "
                                 "medicine_name, schedule_type, batch_number, quantity, patient_name, "
                                 "patient_age, patient_gender, patient_address, doctor_name, doctor_reg_no, "
                                 "doctor_address, prescription_date, dispensing_date, pharmacist_name, unit) "
                                 "VALUES (?, ?, ?, 'med', ?, ?, ?, ?, ?, 40, 'M', 'Street 4, Pune', ?, "
                                 "'MMC-1', 'Clinic Road', ?, ?, 'K. Srinivas', 'Strip')");
        for (int i = 0; i < kRegisterRows; ++i) {
            // Three years back, about half an hour apart.
            const std::string at = DateTimeText::write(kLatest.addSecs(-qint64(i) * 1890)).toStdString();
            insert.reset();
            insert.bind(1, "nrx-" + std::to_string(i));
            insert.bind(2, "inv-" + std::to_string(i));
            insert.bind(3, "INV-" + std::to_string(i));
            insert.bind(4, drugs[i % 4] + " " + std::to_string(i % 97));
            insert.bind(5, i % 3 ? "Schedule H1" : "Narcotic / NRX");
            insert.bind(6, "B-" + std::to_string(i % 500));
            insert.bind(7, 1 + i % 5);
            insert.bind(8, patients[i % 5] + " " + std::to_string(i % 2000));
            insert.bind(9, doctors[i % 4] + " " + std::to_string(i % 300));
            insert.bind(10, at);
            insert.bind(11, at);
            insert.exec();
        }
        tx.commit();
    }
}

// The services and the context a running program would hand the pages.
struct Pages {
    QTemporaryDir documents;
    std::unique_ptr<ProgramServices> services; // made once the generated store is in place

    Pages() {
        qputenv("KESTORA_DOCUMENTS_DIR", documents.path().toUtf8());
        DatabaseHelper::instance().resetForTesting();
        QElapsedTimer timer;
        timer.start();
        generate();
        std::printf("Generated the shop in %.1f s\n", double(timer.elapsed()) / 1000);
        services = std::make_unique<ProgramServices>();
    }
};

Pages& pages() {
    static Pages instance;
    return instance;
}

// A new dashboard page shown for the first time, to its first drawn frame.
void BM_OpenDashboard(benchmark::State& state) {
    Pages& p = pages();
    for (auto _ : state) {
        auto screen = std::make_unique<DashboardScreen>(p.services->ctx, [](int) {});
        screen->resize(1280, 720);
        screen->show();
        benchmark::DoNotOptimize(screen->grab());
        state.PauseTiming();
        if (!screen->summary())
            state.SkipWithError("the dashboard could not read its figures");
        screen.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDashboard)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// Made on first use and ended in main, while the application still runs: a widget left for the
// static destructors would outlive it and crash the exit.
std::unique_ptr<NrxRegisterScreen> shownRegisterPage;

NrxRegisterScreen& registerPage() {
    if (!shownRegisterPage) {
        shownRegisterPage = std::make_unique<NrxRegisterScreen>(pages().services->ctx);
        shownRegisterPage->resize(1280, 720);
        shownRegisterPage->show();
        QCoreApplication::processEvents();
    }
    return *shownRegisterPage;
}

// Showing the register page again: its first page and figures read and drawn.
void BM_RegisterPage(benchmark::State& state) {
    NrxRegisterScreen& screen = registerPage();
    for (auto _ : state) {
        screen.hide();
        screen.show();
        benchmark::DoNotOptimize(screen.grab());
    }
    state.counters["rows"] = static_cast<double>(pages().services->ctx.get<NrxProvider>().totalRecords());
}
BENCHMARK(BM_RegisterPage)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// One search once typing pauses: the page and figures for a patient's name, then for a medicine.
void BM_RegisterSearch(benchmark::State& state) {
    NrxRegisterScreen& screen = registerPage();
    auto* search = screen.findChild<QLineEdit*>(QStringLiteral("nrxSearch"));
    const QString words[] = {QStringLiteral("ravi"), QStringLiteral("tramadol 5"),
                             QStringLiteral("dr. shah 12"), QStringLiteral("nobody")};
    int step = 0;
    qint64 found = 0;
    for (auto _ : state) {
        search->setText(words[step++ % 4]);
        screen.applySearch();
        benchmark::DoNotOptimize(screen.grab());
        found += pages().services->ctx.get<NrxProvider>().totalRecords();
    }
    state.counters["rows found (mean)"] = static_cast<double>(found) / static_cast<double>(step);
    search->clear();
    screen.applySearch();
}
BENCHMARK(BM_RegisterSearch)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

// The inspection register of the last full month, read and built.
void BM_Form35ExportMonth(benchmark::State& state) {
    Pages& p = pages();
    const QDate from(2026, 11, 1);
    const QDate to(2026, 11, 30);
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<NrxRecordModel> month = p.services->ctx.get<NrxProvider>().recordsForPeriod(from, to);
        const QByteArray pdf =
            PdfService::generateInspectionRegisterPdf(month, p.services->settings.shopDetails(), from, to);
        rows = month.size();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Form35ExportMonth)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int status =
        runBenchmarksWithTargets(argc, argv, "Cannot prepare the shop", [] { pages(); },
                                 {
                                     {"opening the dashboard (300,000 sales)", "BM_OpenDashboard", 50},
                                     {"the register page (50,000 rows)", "BM_RegisterPage", 50},
                                     {"a register search once typing pauses", "BM_RegisterSearch", 16},
                                     {"Form 35 export of one month", "BM_Form35ExportMonth", 2000},
                                 });
    shownRegisterPage.reset();
    return status;
}
