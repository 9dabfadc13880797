/*
 * Runs the register provider against a temporary SQLite store and checks the rows it shows and the
 * figures beside them. A fresh store exists before each provider is built, and rows go in through
 * the database helper's singleton, so they take the same path as rows written elsewhere in the
 * program. Changing the filter, search or page starts a load, which signals once at its start and
 * once at its end; the tests then read rows, totals and paging back from the provider. Two tests
 * drop the table to see what stays on display when a load fails.
 */
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "providers/NrxProvider.h"
#include "support/TempStore.h"

#include <QSignalSpy>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

// Holds only the values that the filter, the search, the order and the figures depend on;
// seedRegister gives the remaining fields the same constants in every row.
struct Row {
    const char* batch;
    const char* schedule;
    const char* medicine;
    const char* patient;
    const char* doctor;
    int quantity;
    int dispensedDay; // of March 2025
};

// The batch number names each row in the checks.
const Row kRegister[] = {
    {"T-1", "Schedule H1", "Tramadol 50", "Ravi", "Dr. Rao", 5, 3},
    {"M-1", "Narcotic / NRX", "Morphine 10", "Sita", "Dr. Ram Prasad", 2, 4},
    {"RAM-9", "Schedule H1", "Alprazolam 0.5", "ravi", "Dr. Iyer", 3, 1},
    {"C-1", "Schedule H1", "Clonazepam 1", "Ravi", "Dr. Iyer", 1, 5},
    {"P-1", "Narcotic / NRX", "Pentazocine", "Meena", "Dr. Rao", 4, 2},
};

// Inserts the rows in array order, days 3, 4, 1, 5 and 2, so a newest-first list can't come from
// insertion order. Every row has its own day, which leaves no ties in the expected order.
void seedRegister() {
    for (const Row& row : kRegister) {
        const QDateTime dispensed(QDate(2025, 3, row.dispensedDay), QTime(11, 0), Qt::LocalTime);
        NrxRecordModel record;
        record.invoiceId = "inv";
        record.invoiceNumber = "INV-2025-0001";
        record.medicineId = "med";
        record.medicineName = row.medicine;
        record.scheduleType = row.schedule;
        record.batchNumber = row.batch;
        record.quantity = row.quantity;
        record.patientName = row.patient;
        record.doctorName = row.doctor;
        record.doctorRegNo = "KMC-1";
        record.dispensingDate = dispensed;
        store().insertRow("nrx_register", record.toMap());
    }
}

// Keeps the order of the records, so comparing the result checks sorting as well as membership.
QStringList batchesOf(const QList<NrxRecordModel>& records) {
    QStringList batches;
    for (const NrxRecordModel& r : records)
        batches << r.batchNumber;
    return batches;
}

} // namespace

class TestNrx : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every data row, so seeding once per row never piles up
    // on rows from an earlier one.
    void init() { _store = std::make_unique<TempStore>(); }
    void cleanup() { _store.reset(); }

    void filterAndSearch_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("rows"); // newest dispensing first
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("patients");
        QTest::addColumn<int>("doctors");

        // The units are 5 + 2 + 3 + 1 + 4 = 15. There are four patients because Ravi and ravi
        // count separately, and three doctors because Dr. Rao and Dr. Iyer each appear twice.
        QTest::newRow("everything") << "All"
                                    << "" << QStringList{"C-1", "M-1", "T-1", "P-1", "RAM-9"} << 15LL << 4
                                    << 3;
        // "ram" is found inside Tramadol and in batch RAM-9, giving 5 + 3 = 8 units. Dr. Ram
        // Prasad matches too, but his row is a narcotic, so the filter and the search must both
        // hold for a row to appear.
        QTest::newRow("H1 and ram: medicine or batch, not the narcotic's doctor")
            << "Schedule H1"
            << "ram" << QStringList{"T-1", "RAM-9"} << 8LL << 2 << 2;
        QTest::newRow("any letter case") << "Schedule H1"
                                         << "RAM" << QStringList{"T-1", "RAM-9"} << 8LL << 2 << 2;
        QTest::newRow("search trimmed, doctor matched")
            << "All"
            << "  ram prasad " << QStringList{"M-1"} << 2LL << 1 << 1;
        // The search ignores letter case while the patient count respects it: three rows match, 1
        // + 5 + 3 = 9 units, under two spellings of the name.
        QTest::newRow("Ravi and ravi are two patients")
            << "Schedule H1"
            << "ravi" << QStringList{"C-1", "T-1", "RAM-9"} << 9LL << 2 << 2;
        QTest::newRow("narcotics only") << "Narcotic / NRX"
                                        << "" << QStringList{"M-1", "P-1"} << 6LL << 2 << 2;
        QTest::newRow("no rows") << "Schedule H1"
                                 << "morphine" << QStringList{} << 0LL << 0 << 0;
    }
    void filterAndSearch() {
        QFETCH(QString, filter);
        QFETCH(QString, search);
        QFETCH(QStringList, rows);
        QFETCH(qint64, units);
        QFETCH(int, patients);
        QFETCH(int, doctors);
        seedRegister();

        NrxProvider nrx;
        QSignalSpy changed(&nrx, &NrxProvider::changed);
        nrx.setScheduleFilter(filter);
        nrx.setSearchQuery(search);
        QCOMPARE(changed.count(), 4); // each change reloads: loading on, loading off
        QCOMPARE(nrx.searchQuery(), search.trimmed());
        QCOMPARE(nrx.scheduleFilter(), filter);
        QVERIFY(!nrx.isLoading());
        QCOMPARE(batchesOf(nrx.records()), rows);
        QCOMPARE(nrx.totalDispensedUnits(), units);
        QCOMPARE(nrx.uniquePatientsCount(), patients);
        QCOMPARE(nrx.uniqueDoctorsCount(), doctors);
    }

    void emptyRegister() {
        NrxProvider nrx;
        nrx.loadRecords();
        QVERIFY(nrx.records().isEmpty());
        QCOMPARE(nrx.totalDispensedUnits(), qint64(0));
        QCOMPARE(nrx.uniquePatientsCount(), 0);
        QCOMPARE(nrx.uniqueDoctorsCount(), 0);
    }

    // Rows written after the register was read (a sale with scheduled lines, then another) reach the
    // page and its figures without a reload by hand; before the first read nothing is read for it.
    void newRowsReachTheReadRegister() {
        NrxProvider nrx;
        QSignalSpy changed(&nrx, &NrxProvider::changed);
        seedRegister();
        QCOMPARE(changed.count(), 0);
        nrx.loadRecords();
        QCOMPARE(nrx.totalRecords(), qint64(5));
        for (int sale = 1; sale <= 2; ++sale) {
            NrxRecordModel record;
            record.invoiceId = QStringLiteral("inv-%1").arg(sale);
            record.invoiceNumber = QStringLiteral("INV-2025-01%1").arg(sale);
            record.medicineId = "med";
            record.medicineName = "Tramadol 50";
            record.scheduleType = "Schedule H1";
            record.batchNumber = QStringLiteral("NEW-%1").arg(sale);
            record.quantity = 2;
            record.patientName = "Asha";
            record.doctorName = "Dr. Rao";
            record.doctorRegNo = "KMC-1";
            // The new sales fall on 11 and 12 March, after the latest seeded day, so each one must
            // move to the head of the list.
            record.dispensingDate = QDateTime(QDate(2025, 3, 10 + sale), QTime(9, 0), Qt::LocalTime);
            store().insertRow("nrx_register", record.toMap());
            // No event loop runs between the insert and this check, so the reload has to finish
            // before insertRow returns; a queued or delayed reload would fail here.
            QCOMPARE(nrx.totalRecords(), qint64(5 + sale));
            QCOMPARE(nrx.records().first().batchNumber, record.batchNumber); // newest first
        }
        QCOMPARE(nrx.totalDispensedUnits(), qint64(15 + 4));
    }

    // A failing load keeps the rows shown and turns the indicator off; the setters do not throw
    // because their caller never waits on the load.
    void failingLoadKeepsRows() {
        seedRegister();
        NrxProvider nrx;
        nrx.loadRecords();
        QCOMPARE(nrx.records().size(), 5);
        // Dropping the table makes the next read fail in the database itself, after a good load
        // has left five rows to keep.
        store().database().exec("DROP TABLE nrx_register");

        QList<bool> loadingSeen;
        // Records the loading state as seen at each signal, which shows that the indicator is
        // already set when listeners are told, both at the start and after the failure.
        connect(&nrx, &NrxProvider::changed, &nrx, [&] { loadingSeen << nrx.isLoading(); });
        // A direct load passes the storage error on to its caller, unlike the setters below, which
        // keep the new search and filter values even though their load fails.
        QVERIFY_THROWS_EXCEPTION(StorageError, nrx.loadRecords());
        QCOMPARE(loadingSeen, (QList<bool>{true, false}));
        QCOMPARE(nrx.records().size(), 5);

        nrx.setSearchQuery("ravi");
        nrx.setScheduleFilter("Schedule H1");
        QCOMPARE(nrx.searchQuery(), QStringLiteral("ravi"));
        QCOMPARE(nrx.scheduleFilter(), QStringLiteral("Schedule H1"));
        QVERIFY(!nrx.isLoading());
        QCOMPARE(nrx.records().size(), 5);
        QCOMPARE(nrx.totalDispensedUnits(), qint64(15));
    }

    // A page at a time, the figures over all of them; a new search starts again at the first page.
    void pagesAndFigures() {
        // The counts follow from i: odd values give 115 Tramadol rows, i % 40 gives 40 patients,
        // and 230 rows of 2 units give 460. With pages of 100 that makes two full pages and one of
        // 30.
        for (int i = 0; i < 230; ++i) {
            NrxRecordModel record;
            record.invoiceId = "inv";
            record.invoiceNumber = QStringLiteral("INV-%1").arg(i, 4, 10, QLatin1Char('0'));
            record.medicineId = "med";
            record.medicineName = i % 2 ? "Tramadol 50" : "Alprazolam 0.5";
            record.batchNumber = "B";
            record.quantity = 2;
            record.patientName = QStringLiteral("Patient %1").arg(i % 40);
            record.doctorName = "Dr. Rao";
            record.doctorRegNo = "KMC-1";
            // One minute apart from 08:00, the last row falls at 11:49, so all rows share one day
            // yet have a strict order, with INV-0229 newest and INV-0000 oldest.
            record.dispensingDate = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::LocalTime).addSecs(60 * i);
            store().insertRow("nrx_register", record.toMap());
        }
        NrxProvider nrx;
        nrx.loadRecords();
        QCOMPARE(nrx.records().size(), NrxProvider::pageSize);
        QCOMPARE(nrx.records().first().invoiceNumber, QStringLiteral("INV-0229"));
        QCOMPARE(nrx.pageCount(), 3);
        QCOMPARE(nrx.totalRecords(), qint64(230));
        QCOMPARE(nrx.totalDispensedUnits(), qint64(460));
        QCOMPARE(nrx.uniquePatientsCount(), 40);
        // Pages count from zero, so 2 is the last of three.
        nrx.setPage(2);
        QCOMPARE(nrx.records().size(), 30);
        QCOMPARE(nrx.records().last().invoiceNumber, QStringLiteral("INV-0000"));
        nrx.setPage(7); // held within the pages there are
        QCOMPARE(nrx.page(), 2);
        nrx.setSearchQuery("tramadol");
        QCOMPARE(nrx.page(), 0);
        QCOMPARE(nrx.totalRecords(), qint64(115));
        QCOMPARE(nrx.pageCount(), 2);
        QCOMPARE(nrx.totalDispensedUnits(), qint64(230));

        // The inspection register of a period takes no notice of the search.
        QCOMPARE(nrx.recordsForPeriod(QDate(2025, 3, 1), QDate(2025, 3, 1)).size(), 230);
        // Both ends of a period belong to it: a period from 1 March to 1 March finds all rows, and
        // one starting on 2 March finds none.
        QCOMPARE(nrx.recordsForPeriod(QDate(2025, 3, 2), QDate(2025, 3, 31)).size(), 0);
        QCOMPARE(nrx.firstDispensingDay(), std::optional<QDate>(QDate(2025, 3, 1)));
        QVERIFY(!nrx.loadError());
        store().database().exec("DROP TABLE nrx_register");
        // The second page of this search would hold 15 rows, so still seeing a full page proves
        // that the first one was kept.
        nrx.setPage(1);
        QVERIFY(nrx.loadError());
        QCOMPARE(nrx.records().size(), NrxProvider::pageSize); // the page shown stays
    }

private:
    std::unique_ptr<TempStore> _store;
};

QTEST_GUILESS_MAIN(TestNrx)
#include "tst_nrx.moc"
