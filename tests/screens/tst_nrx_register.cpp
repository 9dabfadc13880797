/*
 * Checks that the register page, its summary cards and its printed papers agree with the rows of
 * the nrx_register table. Rows get there either through storeRows, which inserts them directly, or
 * through bills checked out with PosProvider. open() then builds the page, which reads them
 * through NrxProvider, so rows are stored before it is called; later changes need a reload, such
 * as showing the page again or calling loadRecords. The clock is pinned, which fixes row times and
 * the default export period. Printing is answered by a callback that sends the output to a PDF in
 * a temporary folder, and PdfReader reads it back.
 */
#include "components/common/BottomNotice.h"
#include "components/common/DocumentOutput.h"
#include "components/common/MetricCard.h"
#include "components/common/StatusPill.h"
#include "providers/NrxProvider.h"
#include "screens/CounterFixture.h"
#include "screens/nrx/Form35ExportDialog.h"
#include "screens/nrx/NrxRegisterDelegate.h"
#include "screens/nrx/NrxRegisterModel.h"
#include "screens/nrx/NrxRegisterScreen.h"
#include "services/PdfService.h"
#include "support/PdfReader.h"
#include "support/PinnedNow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// The register page over a real store: rows written by real checkouts, the waiting search, pages,
// the voucher and the Form 35 export of a period.

namespace {

// `count` register rows, one a minute back from `last`, written straight into the table.
void storeRows(int count, const QDateTime& last, const QString& medicine, const QString& patient) {
    for (int i = 0; i < count; ++i) {
        NrxRecordModel record;
        // Invoice ids start again at inv-0 on each call, so rows from two calls can share an id.
        // The invoice number tells them apart by the medicine's first three letters.
        record.invoiceId = QStringLiteral("inv-%1").arg(i);
        // The counter is padded to four digits: row 249 of "Alprax" becomes INV-Alp-0249. Row 0 is
        // the newest, so the number also gives the row's place in a newest-first list.
        record.invoiceNumber =
            QStringLiteral("INV-%1-%2").arg(medicine.left(3)).arg(i, 4, 10, QLatin1Char('0'));
        record.medicineId = QStringLiteral("med");
        record.medicineName = medicine;
        record.batchNumber = QStringLiteral("B-1");
        // With one unit in each row, the units card must equal the number of matching rows.
        record.quantity = 1;
        record.unit = QStringLiteral("Strip");
        record.patientName = patient;
        record.doctorName = QStringLiteral("Dr. Rao");
        record.doctorRegNo = QStringLiteral("KMC-1");
        record.dispensingDate = last.addSecs(-60 * i);
        store().insertRow(QStringLiteral("nrx_register"), record.toMap());
    }
}

// A missing card gives a text that no expected value equals, so the comparison fails with a
// readable message instead of following a null pointer.
QString cardValue(QWidget* screen, const char* name) {
    auto* card = screen->findChild<MetricCard*>(QString::fromLatin1(name));
    return card ? card->value() : QStringLiteral("<no card>");
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QtTest runs the private slots as tests, apart from init and cleanup, which it calls around each
// of them. open() is an ordinary private method and so is not taken for a test.
class TestNrxRegister : public QObject {
    Q_OBJECT

private slots:
    void init() {
        _fixture = std::make_unique<CounterFixture>(); // its store starts on the real clock
        Clock::setNowForTesting(pinnedNow());          // 14 March 2025
        // Replacing the old folder object deletes the previous test's folder and the PDFs in it.
        // cleanup() leaves it alone.
        _files = std::make_unique<QTemporaryDir>();
    }
    // The order matters. The print answer goes first because its lambda may refer to local
    // variables of the test that has just ended. The screen goes before the fixture whose context
    // it was given, and objects waiting for deleteLater are destroyed in between, while that
    // context still exists. The real clock comes back last.
    void cleanup() {
        DocumentOutput::setNextPrintAnswer({});
        _screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        _fixture.reset();
        Clock::setNowForTesting(std::nullopt);
    }

    void emptyRegister() {
        open();
        QCOMPARE(cardValue(_screen.get(), "nrxUnitsCard"), QStringLiteral("0 Units"));
        QCOMPARE(cardValue(_screen.get(), "nrxPatientsCard"), QStringLiteral("0 Patients"));
        QCOMPARE(cardValue(_screen.get(), "nrxDoctorsCard"), QStringLiteral("0 Practitioners"));
        QVERIFY(_screen->findChild<QLabel*>(QStringLiteral("nrxEmpty"))->isVisible());
    }

    // A bill with two scheduled lines and an ordinary one: two rows, each with its own drug, batch,
    // quantity and unit, and the prescription as it was given; a second bill adds its own row.
    void checkoutRowsAreShown() {
        const MedicineModel alprax = _fixture->addMedicine(
            QStringLiteral("Alprax 0.5"), QStringLiteral("Strip"), 10, QStringLiteral("Schedule H1"));
        const MedicineModel tramadol = _fixture->addMedicine(
            QStringLiteral("Tramadol 50"), QStringLiteral("Strip"), 10, QStringLiteral("Schedule H1"));
        // Added without a schedule, unlike the other two, so its line on the bill must leave no
        // row in the register.
        const MedicineModel dolo =
            _fixture->addMedicine(QStringLiteral("Dolo 650"), QStringLiteral("Strip"), 15);
        PosProvider& pos = _fixture->pos();
        pos.addItem(alprax,
                    _fixture->addBatch(alprax, QStringLiteral("AL-7"), QStringLiteral("12/2027"), 60, 20));
        pos.addItem(dolo,
                    _fixture->addBatch(dolo, QStringLiteral("DL-1"), QStringLiteral("12/2027"), 30, 20));
        const BatchModel tramadolBatch =
            _fixture->addBatch(tramadol, QStringLiteral("TR-3"), QStringLiteral("12/2027"), 90, 20);
        pos.addItem(tramadol, tramadolBatch, QStringLiteral("Tablet"));
        // Index 2 is the third line added, the tramadol sold by the tablet. The alprax line keeps
        // its quantity of one strip, which gives the "1 Strip" and "6 Tablet" expected below.
        pos.updateQuantity(2, 6);
        pos.setPrescriptionDetails({.doctorName = QStringLiteral("Dr. Anita Rao"),
                                    .doctorRegNo = QStringLiteral("KMC-55555"),
                                    .doctorAddress = QStringLiteral("Rao Clinic, Basavanagudi"),
                                    .patientName = QStringLiteral("Ramesh Kumar"),
                                    .patientAddress = QStringLiteral("4th Cross, Jayanagar"),
                                    .patientAge = 45,
                                    .patientGender = QStringLiteral("M"),
                                    .rxNumber = QString()});
        pos.checkout(QStringLiteral("K. Srinivas"));
        open();

        NrxRegisterModel* model = _screen->model();
        QCOMPARE(model->rowCount(), 2);
        QStringList quantities;
        QStringList batches;
        for (int row = 0; row < 2; ++row) {
            quantities << model->index(row, NrxRegisterModel::QuantityColumn).data().toString();
            batches << model->index(row, NrxRegisterModel::BatchColumn).data().toString();
            // The prescription was given without an Rx number, and the model shows a dash in its
            // place.
            QCOMPARE(model->index(row, NrxRegisterModel::RxColumn).data().toString(),
                     QStringLiteral("\u2014"));
            QCOMPARE(model->index(row, NrxRegisterModel::PatientColumn).data().toString(),
                     QStringLiteral("Ramesh Kumar (45y/M)"));
            QCOMPARE(model->index(row, NrxRegisterModel::PatientColumn)
                         .data(NrxRegisterModel::SecondLineRole)
                         .toString(),
                     QStringLiteral("4th Cross, Jayanagar"));
            QCOMPARE(model->index(row, NrxRegisterModel::DoctorColumn)
                         .data(NrxRegisterModel::SecondLineRole)
                         .toString(),
                     QStringLiteral("Reg: KMC-55555 \u00b7 Rao Clinic, Basavanagudi"));
        }
        // Both rows come from one checkout at the pinned time, so nothing fixes which is first.
        // Sorting keeps the test from depending on it.
        quantities.sort();
        batches.sort();
        QCOMPARE(quantities, (QStringList{"1 Strip", "6 Tablet"}));
        QCOMPARE(batches, (QStringList{"AL-7", "TR-3"}));
        // Units are added up whatever they are: 1 strip and 6 tablets make 7.
        QCOMPARE(cardValue(_screen.get(), "nrxUnitsCard"), QStringLiteral("7 Units"));
        // Patients are counted once each, not once per row: both rows belong to the same person.
        QCOMPARE(cardValue(_screen.get(), "nrxPatientsCard"), QStringLiteral("1 Patients"));

        // The second time: another bill, seen when the page is shown again.
        _screen->hide();
        pos.addItem(alprax,
                    _fixture->addBatch(alprax, QStringLiteral("AL-8"), QStringLiteral("12/2027"), 60, 5));
        pos.setPrescriptionDetails({.doctorName = QStringLiteral("Dr. Iyer"),
                                    .doctorRegNo = QStringLiteral("MCI-9"),
                                    .doctorAddress = QStringLiteral("Ward 4"),
                                    .patientName = QStringLiteral("Sita"),
                                    .patientAddress = QStringLiteral("Malleshwaram"),
                                    .patientAge = 30,
                                    .patientGender = QStringLiteral("F"),
                                    .rxNumber = QStringLiteral("RX-12")});
        // Moves the clock on by a minute so that the second bill is strictly newer and must be row
        // 0. At an equal time its place among the three rows would be open.
        Clock::setNowForTesting(pinnedNow().addSecs(60));
        pos.checkout();
        _screen->show();
        // The model pointer was taken before the page was hidden, so this also requires the page
        // to refill the same model and not put a new one in its place.
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->index(0, NrxRegisterModel::RxColumn).data().toString(), QStringLiteral("RX-12"));
        QCOMPARE(cardValue(_screen.get(), "nrxDoctorsCard"), QStringLiteral("2 Practitioners"));
    }

    // Keystrokes only restart the wait; the register is asked once typing pauses.
    void searchWaitsForTypingToPause() {
        storeRows(3, pinnedNow(), QStringLiteral("Alprax"), QStringLiteral("Ravi"));
        storeRows(2, pinnedNow().addDays(-1), QStringLiteral("Morphine"), QStringLiteral("Sita"));
        open();
        QCOMPARE(_screen->model()->rowCount(), 5);
        QTimer* timer = _screen->searchTimer();
        QCOMPARE(timer->interval(), 300);
        QTest::keyClicks(_screen->findChild<QLineEdit*>(QStringLiteral("nrxSearch")),
                         QStringLiteral("morph"));
        // Nothing between here and applySearch() returns to the event loop, so the 300 ms wait
        // cannot run out by itself. The provider must still have its old, empty query and the
        // table all five rows.
        QVERIFY(timer->isActive());
        QCOMPARE(_fixture->context().get<NrxProvider>().searchQuery(), QString());
        QCOMPARE(_screen->model()->rowCount(), 5);
        _screen->applySearch(); // as the timer does
        // Applying the search by hand also has to stop the wait, or the same search would run a
        // second time when it ended.
        QVERIFY(!timer->isActive());
        QCOMPARE(_fixture->context().get<NrxProvider>().searchQuery(), QStringLiteral("morph"));
        // "morph" finds "Morphine", so the search ignores case. The cards follow the search as
        // well: two rows of one unit, both for the same patient.
        QCOMPARE(_screen->model()->rowCount(), 2);
        QCOMPARE(cardValue(_screen.get(), "nrxUnitsCard"), QStringLiteral("2 Units"));
        QCOMPARE(cardValue(_screen.get(), "nrxPatientsCard"), QStringLiteral("1 Patients"));

        auto* schedule = _screen->findChild<QComboBox*>(QStringLiteral("nrxScheduleFilter"));
        schedule->setCurrentIndex(1);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand to stand for the click.
        emit schedule->activated(1);
        QCOMPARE(_fixture->context().get<NrxProvider>().scheduleFilter(), QStringLiteral("Narcotic / NRX"));
        QVERIFY(_screen->findChild<QLabel*>(QStringLiteral("nrxEmpty"))->isVisible()); // rows are H1
    }

    void pagesOfTheRegister() {
        // At 100 rows to a page, 250 rows make pages of 100, 100 and 50.
        storeRows(250, pinnedNow(), QStringLiteral("Alprax"), QStringLiteral("Ravi"));
        open();
        auto* label = _screen->findChild<QLabel*>(QStringLiteral("nrxPageLabel"));
        auto* next = _screen->findChild<QPushButton*>(QStringLiteral("nrxNextPage"));
        auto* previous = _screen->findChild<QPushButton*>(QStringLiteral("nrxPreviousPage"));
        QCOMPARE(label->text(), QStringLiteral("Page 1 of 3 \u00b7 250 records"));
        QCOMPARE(_screen->model()->rowCount(), 100);
        QVERIFY(!previous->isEnabled());
        QCOMPARE(cardValue(_screen.get(), "nrxUnitsCard"), QStringLiteral("250 Units")); // every page
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("Page 3 of 3 \u00b7 250 records"));
        QCOMPARE(_screen->model()->rowCount(), 50);
        // Page 3 starts at row 200, so its position 49 is row 200 + 49 = 249, the oldest one
        // stored. Going back one page puts row 100 at the top.
        QCOMPARE(_screen->model()->recordAt(49).invoiceNumber, QStringLiteral("INV-Alp-0249"));
        QVERIFY(!next->isEnabled());
        QTest::mouseClick(previous, Qt::LeftButton);
        QCOMPARE(_screen->model()->recordAt(0).invoiceNumber, QStringLiteral("INV-Alp-0100"));
    }

    // The columns fit what is painted in the rows in view: the bold patient line and the schedule
    // pill, not the plain display text; long addresses stop at the column's cap.
    void columnsFitThePaintedRows() {
        storeRows(3, pinnedNow(), QStringLiteral("Alprax"), QStringLiteral("Ravi Shankar Iyer"));
        open();
        QTableView* table = _screen->table();
        // Bold text is usually wider than plain text in the same font, so a column sized from the
        // plain text could cut the name off. The bold font is measured here to match what is
        // painted.
        QFont bold = table->font();
        bold.setBold(true);
        const QString patient = _screen->model()->index(0, NrxRegisterModel::PatientColumn).data().toString();
        QVERIFY(patient.startsWith(QStringLiteral("Ravi Shankar Iyer")));
        QVERIFY(table->columnWidth(NrxRegisterModel::PatientColumn) >=
                QFontMetrics(bold).horizontalAdvance(patient) + 16);
        const QString schedule = _screen->model()
                                     ->index(0, NrxRegisterModel::ScheduleColumn)
                                     .data(NrxRegisterModel::ScheduleTypeRole)
                                     .toString();
        // The pill's width depends on its look as well as the font, so the minimum is taken from
        // the look for this row's schedule, plus 16 pixels of room.
        QVERIFY(table->columnWidth(NrxRegisterModel::ScheduleColumn) >=
                StatusPill::naturalSize(StatusPill::scheduleLook(schedule), table->font()).width() + 16);

        // A patient's very long address does not widen the column past its cap.
        store().database().exec(
            "UPDATE nrx_register SET patient_address = 'Flat 12, Building 4, Very Long Housing Society "
            "Name, Off The Main Road Near The Old Temple, Baner, Pune 411045'");
        // The update went straight to the database, past the provider, so the page learns of it
        // only through this reload, which must also size the columns again.
        _fixture->context().get<NrxProvider>().loadRecords();
        QCOMPARE(table->columnWidth(NrxRegisterModel::PatientColumn), 260);
    }

    void voucherGoesToThePrinter() {
        storeRows(1, pinnedNow(), QStringLiteral("Alprax"), QStringLiteral("Ravi"));
        open();
        const QString target = _files->filePath(QStringLiteral("voucher.pdf"));
        QString docName;
        // Stands in for the print dialog: it notes the document name, turns the printer into a PDF
        // writer for the target file and returns true, as if the user had accepted.
        DocumentOutput::setNextPrintAnswer([&](QPrinter& printer) {
            docName = printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            return true;
        });
        QTableView* table = _screen->table();
        const QModelIndex action = _screen->model()->index(0, NrxRegisterModel::ActionColumn);
        QCOMPARE(action.data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("View & Print Regulatory Voucher"));
        // visualRect gives a position relative to the viewport, and a cell scrolled out of view
        // lies outside it. The action column is therefore brought into view before the click is
        // aimed at the middle of its button.
        table->scrollTo(action);
        const QRect cell = table->visualRect(action);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          RowButtonDelegate::buttonRect(cell).center());
        // The name is built from the invoice number of the row that was clicked, here the first
        // one. It can be checked at once because the click does not return until the printing is
        // done.
        QCOMPARE(docName, QStringLiteral("NRX_Receipt_INV-Alp-0000.pdf"));
        QCOMPARE(PdfReader(readAll(target)).pageCount(), 1);
        QVERIFY(!BottomNotice::current(_screen.get()));

        // A printer that cannot start is reported, and the page carries on.
        DocumentOutput::setNextPrintAnswer([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            // The folder missing/folder does not exist in the temporary directory, so the file
            // cannot be created and the printer fails to start although the dialog was accepted.
            printer.setOutputFileName(_files->filePath(QStringLiteral("missing/folder/voucher.pdf")));
            return true;
        });
        _screen->printVoucher(0);
        BottomNotice* notice = BottomNotice::current(_screen.get());
        QVERIFY(notice);
        QCOMPARE(notice->kind(), BottomNotice::Kind::Error);
        QVERIFY2(notice->text().startsWith(QStringLiteral("Voucher error: ")), qPrintable(notice->text()));
    }

    // The export covers the chosen period whatever the page is searching for, and prints the period.
    void exportIgnoresTheSearch() {
        // Sets up 120 + 1 = 121 rows in March and 4 in February. The search below leaves one of
        // them on screen, so the page, the month and the whole table all have different counts.
        storeRows(120, pinnedNow(), QStringLiteral("Alprax"), QStringLiteral("Ravi"));
        storeRows(1, pinnedNow().addSecs(-3600 * 5), QStringLiteral("Morphine"), QStringLiteral("Sita"));
        storeRows(4, pinnedNow().addMonths(-1), QStringLiteral("Codeine"),
                  QStringLiteral("Meena")); // February
        open();
        auto* search = _screen->findChild<QLineEdit*>(QStringLiteral("nrxSearch"));
        search->setText(QStringLiteral("morphine"));
        _screen->applySearch();
        QCOMPARE(_screen->model()->rowCount(), 1);

        QTest::mouseClick(_screen->findChild<QPushButton*>(QStringLiteral("nrxExportButton")),
                          Qt::LeftButton);
        auto* dialog = _screen->findChild<Form35ExportDialog*>();
        QVERIFY(dialog);
        // With the clock pinned to 14 March, the dialog must open on the whole of that month, up
        // to its last day and not just up to today.
        QCOMPARE(dialog->from(), QDate(2025, 3, 1));
        QCOMPARE(dialog->to(), QDate(2025, 3, 31));

        const QList<NrxRecordModel> march =
            _fixture->context().get<NrxProvider>().recordsForPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31));
        QCOMPARE(march.size(), 121);
        // Built with the same service, records and period that the export should use. Its text
        // shows what the register holds, and its page count is the measure for the file that was
        // really printed.
        const QByteArray expected = PdfService::generateInspectionRegisterPdf(
            march, _fixture->settings().shopDetails(), QDate(2025, 3, 1), QDate(2025, 3, 31));
        const QString text = PdfReader(expected).text();
        QVERIFY(text.contains(QStringLiteral("Period: 01 Mar 2025 \u2013 31 Mar 2025")));
        QVERIFY(text.contains(QStringLiteral("Total Records: 121")));
        QVERIFY(!text.contains(QStringLiteral("Codeine")));

        const QString target = _files->filePath(QStringLiteral("register.pdf"));
        QString docName;
        DocumentOutput::setNextPrintAnswer([&](QPrinter& printer) {
            docName = printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            return true;
        });
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("form35Export")), Qt::LeftButton);
        QCOMPARE(docName, PdfService::inspectionRegisterDocumentName());
        // Every page of the month's register reached the printer, not the one row on screen.
        QVERIFY(PdfReader(expected).pageCount() > 2);
        // Compares page counts and not bytes. The check above that there are more than two pages
        // matters here, because a register of only the one row on screen could otherwise have the
        // same count.
        QCOMPARE(PdfReader(readAll(target)).pageCount(), PdfReader(expected).pageCount());
        // Exporting must leave the page's own search as it was.
        QCOMPARE(_fixture->context().get<NrxProvider>().searchQuery(), QStringLiteral("morphine"));
    }

    void exportRefusesABackwardPeriod() {
        open();
        // The dialog lives on the stack although the screen is its parent. That works because it
        // is destroyed when the test returns, before cleanup() deletes the screen, and so it is no
        // longer among the screen's children by then.
        Form35ExportDialog dialog(_fixture->context(), QDate(2025, 3, 10), QDate(2025, 3, 1), _screen.get());
        dialog.show();
        bool printed = false;
        // The assignment is also the return value, so the answer would both record the call and
        // accept the print. It must never be asked here, and cleanup() takes it away before
        // anything could use the dead variable.
        DocumentOutput::setNextPrintAnswer([&](QPrinter&) { return printed = true; });
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("form35Export")), Qt::LeftButton);
        // A refused period keeps the dialog open, so the dates can be corrected, and shows the
        // reason inside it.
        QVERIFY(dialog.isVisible());
        QVERIFY(!printed);
        auto* error = dialog.findChild<QLabel*>(QStringLiteral("form35PeriodError"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("The period must not end before it starts"));
    }

private:
    void open() {
        _screen = std::make_unique<NrxRegisterScreen>(_fixture->context());
        // A fixed size keeps the column widths and the rows in view from depending on the
        // platform's default window. The page must then be shown, since isVisible() is false for
        // anything in a hidden window.
        _screen->resize(1280, 720);
        _screen->show();
    }

    // Members are destroyed in reverse order, so the screen again goes before the fixture if the
    // object is torn down without cleanup().
    std::unique_ptr<CounterFixture> _fixture;
    std::unique_ptr<QTemporaryDir> _files;
    std::unique_ptr<NrxRegisterScreen> _screen;
};

QTEST_MAIN(TestNrxRegister)
#include "tst_nrx_register.moc"
