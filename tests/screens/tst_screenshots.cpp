// Renders the screens to PNG files for a person to look at (scripts/screenshots.sh), and as a test
// checks that each of them draws something. Add a screen with one row in shots().
#include "ChatCompletionsStandIn.h"
#include "components/common/AppSidebar.h"
#include "components/common/OverlayScreen.h"
#include "components/common/SyncDetailsDialog.h"
#include "components/dialogs/AddMedicineDialog.h"
#include "components/dialogs/CollectDuesDialog.h"
#include "components/dialogs/NrxComplianceDialog.h"
#include "components/dialogs/PaySupplierDialog.h"
#include "components/dialogs/PaymentDialog.h"
#include "components/dialogs/SaleSuccessDialog.h"
#include "components/dialogs/SupplierPaymentReceiptDialog.h"
#include "data/database/DatabaseHelper.h"
#include "providers/CustomerProvider.h"
#include "providers/InventoryProvider.h"
#include "providers/InvoiceScanIntake.h"
#include "providers/LedgerProvider.h"
#include "providers/PosProvider.h"
#include "providers/PurchaseProvider.h"
#include "providers/SupplierProvider.h"
#include "screens/auth/AuthScreen.h"
#include "screens/customers/CustomerDirectoryModel.h"
#include "screens/customers/CustomerListScreen.h"
#include "screens/customers/CustomerProfileDialog.h"
#include "screens/customers/CustomerSheet.h"
#include "screens/home/MainNavigationShell.h"
#include "screens/inventory/BatchDetailsDialog.h"
#include "screens/inventory/DeleteMedicineDialog.h"
#include "screens/inventory/InventoryScreen.h"
#include "screens/ledger/ExpenseDialog.h"
#include "screens/ledger/LedgerDashboardScreen.h"
#include "screens/legal/LegalContentScreen.h"
#include "screens/notifications/NotificationsScreen.h"
#include "screens/nrx/Form35ExportDialog.h"
#include "screens/nrx/NrxRegisterScreen.h"
#include "screens/pos/BatchSelectorDialog.h"
#include "screens/pos/CustomerSelectDialog.h"
#include "screens/pos/DiscountDialog.h"
#include "screens/pos/HeldCartsDialog.h"
#include "screens/pos/InvoicePreviewScreen.h"
#include "screens/pos/SalesHistoryScreen.h"
#include "screens/pos/UnitChoiceDialog.h"
#include "screens/purchases/AddSupplierDialog.h"
#include "screens/purchases/EditLineDialog.h"
#include "screens/purchases/PurchaseEntryScreen.h"
#include "screens/suppliers/SupplierDialog.h"
#include "screens/suppliers/SupplierLedgerDialog.h"
#include "screens/suppliers/SupplierListScreen.h"
#include "screens/suppliers/SupplierTableModel.h"
#include "screens/support/SupportChatScreen.h"
#include "services/SettingsService.h"
#include "services/SyncService.h"
#include "support/AppHarness.h"
#include "support/InkCheck.h"
#include <QTabWidget>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPdfView>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Qt Test calls render() once for each row that render_data() adds. A row carries only an index
// into shots(), and render() turns that index into a harness with data, a shown window, a widget
// to grab, checks on the image and, on request, a PNG file. Rows share no harness: each call
// builds its own and drops it at the end.
class TestScreenshots : public QObject {
    Q_OBJECT

private slots:
    // The pair is matched by name: Qt Test looks for a slot called like the test with "_data"
    // added, so renaming one slot means renaming the other too.
    void render_data();
    void render();
};

namespace {

// Rows in shots() fill this struct by position, so a new or moved field has to be followed in
// every row there.
struct Shot {
    // Serves three purposes: the row name in the test output, the value that
    // KESTORA_SCREENSHOT_ONLY is compared with, and the base name of the PNG. It therefore has to
    // be unique and usable as a file name; two rows with one name would write the same picture.
    const char* name;
    // When true, render() starts with a saved sign-in, calls seed() and fills in the shop details.
    // When false none of that happens, so such a row must not use helpers like fillCounter() that
    // take the first seeded medicine.
    bool signedIn;
    // Size given to the window, and also the largest size a separate dialog may have in this shot.
    QSize size;
    // Brings the window into the state to photograph and returns the widget to grab.
    std::function<QWidget*(AppHarness&)> prepare;
};

// Base data for every signed-in shot: three customers and one medicine with one batch. render()
// calls it after the harness exists and before the window shows. The rows go straight to the
// database, so helpers that read them through a provider load that provider first.
void seed() {
    auto& db = DatabaseHelper::instance();
    for (int i = 0; i < 3; ++i) {
        CustomerModel customer;
        customer.name = QStringLiteral("Customer %1").arg(i + 1);
        customer.phone = QStringLiteral("98220000%1").arg(i);
        db.insertCustomer(customer);
    }
    MedicineModel medicine;
    medicine.name = QStringLiteral("Paracetamol 500");
    medicine.scheduleType = QStringLiteral("Schedule H");
    db.insertMedicine(medicine);
    BatchModel batch;
    // The batch belongs to its medicine through this id alone, so it is taken from the same object
    // that was just inserted.
    batch.medicineId = medicine.id;
    batch.batchNumber = QStringLiteral("PCM24A");
    batch.expiryDate = QStringLiteral("12/2027");
    batch.mrp = 30;
    batch.saleRate = 28;
    batch.stockQuantity = 120;
    db.insertBatch(batch);
}

// Stock for the inventory pictures: batches expired, expiring within 30 and within 90 days, and a
// Schedule H1 medicine, shown on the stock page.
InventoryScreen* stockPage(AppHarness& app) {
    auto& db = DatabaseHelper::instance();
    // Expiry dates are counted from today, so the batches stay in the same groups on whatever day
    // the pictures are made: -12 days is expired, 20 falls within 30 days, 70 within 90, and 400
    // lies beyond them all.
    const QDate today = QDate::currentDate();
    const struct {
        const char* name;
        const char* generic;
        const char* schedule;
        int days;
        int stock;
    } rows[] = {{"Azithral 500", "Azithromycin IP", "Schedule H1", -12, 6},
                {"Benadryl Syrup 100ml", "Diphenhydramine", "Normal", 20, 3},
                {"Crocin Advance", "Paracetamol IP", "Normal", 70, 40},
                {"Dolo 650", "Paracetamol IP", "Schedule H", 400, 8}};
    for (const auto& row : rows) {
        MedicineModel medicine;
        medicine.name = QString::fromUtf8(row.name);
        medicine.genericName = QString::fromUtf8(row.generic);
        medicine.manufacturer = QStringLiteral("Micro Labs");
        medicine.category = QStringLiteral("General");
        medicine.scheduleType = QString::fromUtf8(row.schedule);
        medicine.rackLocation = QStringLiteral("Rack B-02");
        db.insertMedicine(medicine);
        BatchModel batch;
        batch.medicineId = medicine.id;
        // The number of days doubles as the batch number, giving B20, B70 and B400. The expired
        // row is negative and gets B1 instead of "B-12".
        batch.batchNumber = QStringLiteral("B%1").arg(row.days < 0 ? 1 : row.days);
        // A full date, unlike the month and year used in seed(), because the 30 and 90 day limits
        // need the exact day.
        batch.expiryDate = today.addDays(row.days).toString(QStringLiteral("yyyy-MM-dd"));
        batch.purchaseRate = 40;
        batch.mrp = 60;
        batch.saleRate = 55.5;
        batch.stockQuantity = row.stock;
        db.insertBatch(batch);
    }
    // The medicines were written past the provider, so it has to load them before the page opens.
    // The medicine from seed() is still in stock as well, which makes five in all.
    app.get<InventoryProvider>().loadInventory();
    // Navigation comes before the lookup, since the page is searched for among the widgets of the
    // window.
    app.root->shell()->navigate(3);
    return app.root->findChild<InventoryScreen*>();
}

// A credit sale and a cash sale for the sales history pictures.
void seedSales(AppHarness& app) {
    // Needs the medicine from seed(). Both bills go through the real provider and checkout, so the
    // sales screens show records made the way the counter makes them.
    auto& inventory = app.get<InventoryProvider>();
    inventory.loadInventory();
    auto& pos = app.get<PosProvider>();
    const MedicineModel medicine = inventory.medicines().first();
    const BatchModel batch = inventory.getBatchesForMedicine(medicine.id).first();
    pos.addItem(medicine, batch);
    // This bill has no customer selected; the second one needs a customer, as its amount goes on a
    // person's account.
    pos.setPaymentMode(QStringLiteral("Cash"));
    pos.checkout();
    pos.addItem(medicine, batch);
    // The same batch again, sold as loose tablets this time, so the credit bill carries a line in
    // each unit.
    pos.addItem(medicine, batch, QStringLiteral("Tablet"));
    // seed() put the customers directly into the database; without this load the list read on the
    // next line could be empty.
    app.get<CustomerProvider>().loadCustomers();
    // value(0) gives a default customer on an empty list, where first() would not be allowed.
    pos.selectCustomer(app.get<CustomerProvider>().customers().value(0));
    pos.setPaymentMode(QStringLiteral("Credit (Khata)"));
    pos.checkout();
}

// Two bills with Schedule H1 and narcotic lines, for the register and dashboard pictures.
void seedRegister(AppHarness& app) {
    // Has to run before the two drugs below are inserted. seedSales() bills the first medicine in
    // the inventory, and at this point the seeded one is the only candidate, whatever the sort
    // order.
    seedSales(app);
    auto& db = DatabaseHelper::instance();
    const struct {
        const char* name;
        const char* schedule;
        const char* unit;
    } drugs[] = {{"Alprax 0.5", "Schedule H1", "Strip"}, {"Tramadol 50", "Narcotic / NRX", "Strip"}};
    QList<QPair<MedicineModel, BatchModel>> stock;
    for (const auto& drug : drugs) {
        MedicineModel medicine;
        medicine.name = QString::fromUtf8(drug.name);
        medicine.scheduleType = QString::fromUtf8(drug.schedule);
        medicine.unit = QString::fromUtf8(drug.unit);
        db.insertMedicine(medicine);
        BatchModel batch;
        batch.medicineId = medicine.id;
        // The list grows by one on each pass, so the batches are numbered NX7 and NX8.
        batch.batchNumber = QStringLiteral("NX%1").arg(stock.size() + 7);
        batch.expiryDate = QStringLiteral("12/2027");
        batch.mrp = 90;
        batch.saleRate = 85;
        batch.stockQuantity = 50;
        db.insertBatch(batch);
        // Keeping the models here lets them be billed directly below, with no reload of the
        // inventory. Index 0 is the Schedule H1 drug and index 1 the narcotic one.
        stock.append({medicine, batch});
    }
    auto& pos = app.get<PosProvider>();
    pos.addItem(stock[0].first, stock[0].second);
    pos.addItem(stock[1].first, stock[1].second, QStringLiteral("Tablet"));
    pos.updateQuantity(1, 6);
    // Set before checkout(), so the details are on the bill when it is saved. Designated
    // initialisers must follow the order in which the struct declares its fields, so new entries
    // cannot be put just anywhere.
    pos.setPrescriptionDetails({.doctorName = QStringLiteral("Dr. Anita Rao"),
                                .doctorRegNo = QStringLiteral("MMC-55512"),
                                .doctorAddress = QStringLiteral("Rao Clinic, FC Road, Pune"),
                                .patientName = QStringLiteral("Ramesh Kumar"),
                                .patientAddress = QStringLiteral("4 Lake View, Baner, Pune"),
                                .patientAge = 45,
                                .patientGender = QStringLiteral("M"),
                                .rxNumber = QStringLiteral("RX-2231")});
    pos.checkout(QStringLiteral("K. Srinivas"));
    // The second bill holds the Schedule H1 drug alone, and its prescription has no number, so the
    // register is also pictured with that value empty.
    pos.addItem(stock[0].first, stock[0].second);
    pos.setPrescriptionDetails({.doctorName = QStringLiteral("Dr. Iyer"),
                                .doctorRegNo = QStringLiteral("MMC-1002"),
                                .doctorAddress = QStringLiteral("City Hospital, Pune"),
                                .patientName = QStringLiteral("Sita Devi"),
                                .patientAddress = QStringLiteral("22 Aundh Road, Pune"),
                                .patientAge = 62,
                                .patientGender = QStringLiteral("F"),
                                .rxNumber = QString()});
    pos.checkout(QStringLiteral("K. Srinivas"));
}

// The counter's bill: the seeded medicine as a strip and as four loose tablets, for a customer.
PosProvider& fillCounter(AppHarness& app) {
    // Callers need a signed-in shot, because first() below requires at least one medicine with a
    // batch. The returned reference is the provider held by the harness, so a dialog may keep it
    // for as long as the shot lasts. The payment mode is left alone; paymentShot() sets it.
    auto& inventory = app.get<InventoryProvider>();
    inventory.loadInventory();
    app.get<CustomerProvider>().loadCustomers();
    auto& pos = app.get<PosProvider>();
    const MedicineModel medicine = inventory.medicines().first();
    const BatchModel batch = inventory.getBatchesForMedicine(medicine.id).first();
    pos.addItem(medicine, batch);
    pos.addItem(medicine, batch, QStringLiteral("Tablet"));
    pos.updateQuantity(1, 4);
    pos.selectCustomer(app.get<CustomerProvider>().customers().value(0));
    return pos;
}

// A counter dialog over the window, sized to its content.
QWidget* counterDialog(QDialog* dialog) {
    // The dialogs come from new or from a page's open method, and closing one deletes it. show()
    // is used because exec() would run its own event loop and not return until someone closed the
    // dialog, so no picture would be taken.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    // Fits the dialog to its size hint. render() then compares this size with the size of the
    // window, so content that grows too large fails the test.
    dialog->adjustSize();
    return dialog;
}

QWidget* paymentShot(AppHarness& app, const QString& mode) {
    PosProvider& pos = fillCounter(app);
    // The mode is on the bill before the dialog is constructed, so the dialog can open in the
    // state that belongs to this mode.
    pos.setPaymentMode(mode);
    return counterDialog(new PaymentDialog(pos, app.get<SettingsService>(), app.root));
}

// Finds a dialog that a page has opened itself, at any depth below parent, and fits it to its
// content. Call it after the page's open method, as the dialog must exist by then. The type cannot
// be deduced from the argument, so callers name it, as in shown<EditLineDialog>(page).
template <class Dialog> Dialog* shown(QWidget* parent) {
    Dialog* dialog = parent->findChild<Dialog*>();
    dialog->adjustSize();
    return dialog;
}

// The information screens over the window, with a few documents in the cloud to show.
QWidget* informationScreen(AppHarness& app, const char* which) {
    // Wraps a text the way Firestore's REST format types its values: text("warning") becomes
    // {"stringValue": "warning"}.
    const auto text = [](const char* value) { return Json{{"stringValue", value}}; };
    // All documents are stored before a screen opens, because a screen opened earlier could finish
    // reading while the cloud is still empty.
    FirestoreStandIn& cloud = *app.cloud;
    cloud.putDocument(
        {"platform_broadcasts", "a"},
        Json{{"title", text("Scheduled maintenance tonight")},
             {"message", text("Cloud backup pauses from 02:00 to 03:00. Billing keeps working offline.")},
             {"priority", text("warning")},
             {"created_at", text("2026-12-14T18:30:00")}});
    cloud.putDocument({"platform_broadcasts", "b"},
                      Json{{"title", text("New: Form 35 register export")},
                           {"message", text("Print the inspection register from the NRX page.")},
                           {"priority", text("success")},
                           {"created_at", text("2026-12-12T10:00:00")}});
    cloud.putDocument({"platform_broadcasts", "c"}, Json{{"title", text("GST portal outage")},
                                                         {"message", text("Upload e-invoices after 6 pm.")},
                                                         {"priority", text("danger")},
                                                         {"created_at", text("2026-12-10T09:15:00")}});
    // The second path part is the user id that render() signs in with. If one changes, the other
    // must too, or the chat would belong to a different user.
    cloud.putDocument({"support_chats", "uidShots1", "messages", "m1"},
                      Json{{"sender", text("user")},
                           {"text", text("The thermal receipt prints blank on the 58 mm roll.")},
                           {"timestamp", text("2026-12-15T04:30:00.000Z")}});
    // Dated four minutes after the question, so the two messages have a clear order in time.
    cloud.putDocument(
        {"support_chats", "uidShots1", "messages", "m2"},
        Json{{"sender", text("admin")},
             {"text", text("Please choose 58mm under Settings > POS Thermal Receipt Roll Configuration "
                           "and print again.")},
             {"timestamp", text("2026-12-15T04:34:00.000Z")}});
    // Each screen is photographed once it has read the cloud.
    if (qstrcmp(which, "notifications") == 0) {
        // open() returns the surrounding overlay, and the signal belongs to the screen inside it,
        // hence content() and the cast. The legal branch below also serves for any other value of
        // which.
        auto* screen = qobject_cast<NotificationsScreen*>(NotificationsScreen::open(app.root)->content());
        // wait() runs the event loop and returns when the signal arrives, or after ten seconds at
        // the latest. The spy is attached after open(), so this relies on the signal being sent
        // from the event loop and not during open() itself.
        QSignalSpy(screen, &NotificationsScreen::fetchFinished).wait(10000);
    } else if (qstrcmp(which, "support") == 0) {
        auto* screen =
            qobject_cast<SupportChatScreen*>(SupportChatScreen::open(app.context(), app.root)->content());
        QSignalSpy(screen, &SupportChatScreen::fetchFinished).wait(10000);
    } else {
        auto* screen = qobject_cast<LegalContentScreen*>(
            LegalContentScreen::open(app.root, LegalPageType::about)->content());
        QSignalSpy(screen, &LegalContentScreen::loaded).wait(10000);
    }
    // The window is grabbed, not the screen, so the picture shows the overlay in its place.
    return app.root;
}

// Accounts for the "Ledgers & Khata" pictures: dues, payables, a payment each way and expenses,
// shown on the accounts page with the given tab open.
LedgerDashboardScreen* ledgerPage(AppHarness& app, int tab) {
    // Everything is written to the database first and the page reads it afterwards. The customers
    // from seed() are present too, so the lists hold more than the three rows below.
    auto& db = DatabaseHelper::instance();
    const struct {
        const char* name;
        double owed;
        const char* doctor;
    } customers[] = {
        {"Meera Iyer", 4200, "Dr. Rao"}, {"Ravi Kumar", 1200, ""}, {"Sunita Desai", 0, "Dr. Shah"}};
    for (const auto& row : customers) {
        CustomerModel customer;
        customer.name = QString::fromUtf8(row.name);
        customer.phone =
            QStringLiteral("9822011%1").arg(static_cast<int>(row.owed) % 1000, 3, 10, QLatin1Char('0'));
        customer.outstandingBalance = row.owed;
        // Tests the first character, so the row with an empty string keeps the model's own doctor
        // value and the picture includes a customer without a doctor.
        if (*row.doctor)
            customer.doctorName = QString::fromUtf8(row.doctor);
        db.insertCustomer(customer);
    }
    SupplierModel supplier;
    supplier.name = QStringLiteral("Shree Distributors");
    supplier.phone = QStringLiteral("0204000000");
    supplier.gstin = QStringLiteral("27AAACS1234F1Z5");
    supplier.outstandingBalance = 18500;
    db.insertSupplier(supplier);
    // No balance is set here, so the payables tab has a supplier with nothing entered as owed
    // beside the one at 18500.
    SupplierModel paid;
    paid.name = QStringLiteral("Medico Pharma");
    paid.phone = QStringLiteral("0204111111");
    db.insertSupplier(paid);
    // Read back from the database, so the list includes the seeded customers and the payment goes
    // to whichever comes first. Id and name are taken from the same entry to keep the ledger text
    // matching its party.
    const QList<CustomerModel> all = db.getCustomers();
    db.recordPartyPayment(all.first().id, all.first().name, QStringLiteral("customer"), 800,
                          QStringLiteral("Cash"),
                          QStringLiteral("Payment Received from ") + all.first().name);
    db.recordPartyPayment(supplier.id, supplier.name, QStringLiteral("supplier"), 5000,
                          QStringLiteral("Bank Transfer"),
                          QStringLiteral("Payment Paid to ") + supplier.name);
    ExpenseModel rent;
    rent.category = QStringLiteral("Shop Rent");
    rent.title = QStringLiteral("December rent");
    rent.amount = 15000;
    db.insertExpense(rent);
    ExpenseModel tea;
    tea.category = QStringLiteral("Tea & Refreshments");
    tea.title = QStringLiteral("Tea for staff");
    tea.amount = 120;
    // Only this expense sets a payment mode; the rent keeps the model's default, so the two can
    // differ in the list.
    tea.paymentMode = QStringLiteral("UPI / QR");
    db.insertExpense(tea);
    app.root->shell()->navigate(5);
    auto* page = app.root->findChild<LedgerDashboardScreen*>();
    // The rows bypassed the providers, so the page is told to read again before the tab is chosen.
    page->reload();
    // Tabs as the shots use them: 0 for the khata, 1 for payables, 2 for the day book and 3 for
    // expenses.
    page->tabs()->setCurrentIndex(tab);
    return page;
}

// Customers with dues, a doctor and notes, and a khata history, on the customers page.
CustomerListScreen* customersPage(AppHarness& app) {
    auto& db = DatabaseHelper::instance();
    CustomerModel meera;
    meera.name = QStringLiteral("Meera Iyer");
    meera.phone = QStringLiteral("9876543210");
    meera.doctorName = QStringLiteral("Dr. Kulkarni");
    meera.notes = QStringLiteral("Type 2 diabetes; allergic to sulfa drugs");
    meera.outstandingBalance = 1200;
    db.insertCustomer(meera);
    // Recorded after the customer is inserted, since the entry refers to her id. It gives the
    // sheet and the profile a history to show.
    db.recordPartyPayment(meera.id, meera.name, QStringLiteral("customer"), 500, QStringLiteral("Cash"),
                          QStringLiteral("Part payment"));
    app.root->shell()->navigate(6);
    return app.root->findChild<CustomerListScreen*>();
}

// Suppliers with and without payables, one with a payment, on the suppliers page.
SupplierListScreen* suppliersPage(AppHarness& app) {
    auto& db = DatabaseHelper::instance();
    const struct {
        const char* name;
        const char* gstin;
        const char* licence;
        double balance;
    } rows[] = {{"Alpha Pharma Distributors", "27AAAPL1234C1Z5", "MH-PZ-20B-455", 2000},
                {"Lifeline Medicos", nullptr, nullptr, 0},
                {"Sai Surgicals", "27BBBSS9876D1Z2", "MH-PZ-21B-102", 640.5}};
    for (const auto& row : rows) {
        SupplierModel supplier;
        supplier.name = QString::fromUtf8(row.name);
        // Adding 10000 keeps the last part at five digits, so each number has ten: a balance of
        // 2000 gives 9822012000, 0 gives 9822010000, and 640.5 is cut to 640 and gives 9822010640.
        supplier.phone = QStringLiteral("98220%1").arg(static_cast<int>(row.balance) + 10000);
        // A null entry leaves the model's default in place, so one supplier is pictured without a
        // GSTIN, and without a licence by the check that follows.
        if (row.gstin)
            supplier.gstin = QString::fromUtf8(row.gstin);
        if (row.licence)
            supplier.dlNumber = QString::fromUtf8(row.licence);
        supplier.address = QStringLiteral("Unit 4, Market Yard, Gultekdi, Pune 411037");
        supplier.outstandingBalance = row.balance;
        db.insertSupplier(supplier);
    }
    // Taken from the database, so the payment belongs to whichever supplier the query lists first,
    // which need not be the first row above.
    const SupplierModel first = db.getSuppliers().first();
    db.recordPartyPayment(first.id, first.name, QStringLiteral("supplier"), 700,
                          QStringLiteral("Bank Transfer"), QStringLiteral("Payment Paid to ") + first.name);
    app.root->shell()->navigate(7);
    return app.root->findChild<SupplierListScreen*>();
}

// The purchase page with a supplier and five lines in its draft; scanned, one line and another
// read from a photo with values left for the user (a new medicine, an expiry not read).
PurchaseEntryScreen* purchasePage(AppHarness& app, bool scanned = false) {
    auto& db = DatabaseHelper::instance();
    SupplierModel supplier;
    supplier.name = QStringLiteral("Apex Pharma Distributors Pvt Ltd");
    supplier.phone = QStringLiteral("9822011111");
    supplier.outstandingBalance = 12450;
    db.insertSupplier(supplier);
    // Supplier and inventory providers are both loaded before they are used: the draft takes its
    // medicine from the inventory, and a scan result is applied against both.
    app.get<SupplierProvider>().loadSuppliers();
    auto& inventory = app.get<InventoryProvider>();
    inventory.loadInventory();
    // The page shows first: the lines are added as a user adds them, on the page in view.
    app.root->shell()->navigate(4);
    auto& purchases = app.get<PurchaseProvider>();
    purchases.setSupplier(supplier);
    PurchaseDraftItem line;
    line.medicine = inventory.medicines().first();
    line.batchNumber = QStringLiteral("PCM25B");
    line.expiryDate = QStringLiteral("09/27");
    line.purchaseRate = 21.5;
    line.mrp = 30;
    line.saleRate = 30;
    line.quantity = 20;
    line.freeQuantity = 2;
    purchases.addDraftItem(line);
    // Runs only for the typed draft. With the line above it makes five: PCM25B2 to PCM25B5 follow
    // with quantities 20, 30, 40 and 50. The same object is changed and added again, so rates,
    // expiry and the two free units carry over.
    for (int i = 2; !scanned && i <= 5; ++i) {
        line.batchNumber = QStringLiteral("PCM25B%1").arg(i);
        line.quantity = 10 * i;
        purchases.addDraftItem(line);
    }
    if (scanned) {
        OcrInvoiceResult result;
        // Shorter than the name of the stored supplier, so the scan result does not match it
        // letter for letter.
        result.supplierName = QStringLiteral("Apex Pharma");
        result.invoiceNumber = QStringLiteral("APX/889");
        // The text has no expiry date and names a medicine that was never inserted. Those are the
        // two gaps the scanned line leaves for the user; it goes through the same JSON parsing as
        // a model's answer.
        OcrPurchaseItem read = OcrPurchaseItem::fromJson(Json::parse(
            R"({"medicine_name": "Zincovit Syrup 200ml", "batch_number": "ZN24", "quantity": 6, "purchase_rate": 88.0,
                "mrp": 125.0, "gst_percent": 12})"));
        result.items.append(read);
        InvoiceScanIntake::apply(result, app.get<SupplierProvider>(), inventory, purchases);
    }
    // Lets queued signals and layout work run, so the page has taken in the new lines before it is
    // handed back.
    QCoreApplication::processEvents();
    return app.root->findChild<PurchaseEntryScreen*>();
}

// Built once, on the first call, and returned by reference. render_data() and render() therefore
// see the same order, which the index passed between them depends on, and render() can hold a
// reference to its row.
const QList<Shot>& shots() {
    // Page numbers for navigate(), as used here: 0 dashboard, 1 counter, 2 NRX register, 3
    // inventory, 4 purchases, 5 accounts, 6 customers, 7 suppliers, 8 settings, 9 sales history.
    // In rows like "return stockPage(app), app.root" the comma runs the helper for its effect and
    // returns the window.
    static const QList<Shot> list{
        {"signin", false, {1280, 720}, [](AppHarness& app) -> QWidget* { return app.root; }},
        {"signup",
         false,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             // The button is found by its object name, so renaming it in the sign-in screen breaks
             // this row. The click switches the form from sign-in to sign-up.
             app.root->authScreen()
                 ->findChild<QAbstractButton*>(QStringLiteral("authSwitchModeButton"))
                 ->click();
             return app.root;
         }},
        {"shell-wide", true, {1280, 720}, [](AppHarness& app) -> QWidget* { return app.root; }},
        {"shell-narrow", true, {900, 720}, [](AppHarness& app) -> QWidget* { return app.root; }},
        {"shell-drawer",
         true,
         {900, 720},
         [](AppHarness& app) -> QWidget* {
             app.root->shell()->openDrawer();
             return app.root;
         }},
        {"settings",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             app.root->shell()->navigate(8);
             return app.root;
         }},
        {"sync-dialog",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             auto* dialog = new SyncDetailsDialog(app.context(), app.root);
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             dialog->show();
             dialog->adjustSize();
             return dialog;
         }},
        {"inventory",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* { return stockPage(app), app.root; }},
        {"inventory-narrow",
         true,
         {900, 720},
         [](AppHarness& app) -> QWidget* { return stockPage(app), app.root; }},
        {"inventory-radar",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             // The radar is the second tab of the same stock page, so the data and the window are
             // those of the inventory shot.
             stockPage(app)->tabs()->setCurrentIndex(1);
             return app.root;
         }},
        {"batch-details",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             InventoryScreen* page = stockPage(app);
             page->openBatches(0);
             // The page opened the dialog itself, so it is looked up below the page and fitted to
             // its content.
             return shown<BatchDetailsDialog>(page);
         }},
        {"delete-medicine",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             InventoryScreen* page = stockPage(app);
             page->openDeleteConfirmation(0);
             return shown<DeleteMedicineDialog>(page);
         }},
        {"medicine-dialog-add",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             InventoryScreen* page = stockPage(app);
             page->openAddMedicine();
             // Returned without adjustSize(), unlike the dialogs found through shown(), so the
             // picture keeps the size the dialog chose for itself.
             return page->findChild<AddMedicineDialog*>();
         }},
        {"medicine-dialog-edit",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             InventoryScreen* page = stockPage(app);
             page->openEditMedicine(0);
             return page->findChild<AddMedicineDialog*>();
         }},
        {"dashboard",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             seedRegister(app);
             // The signed-in window already starts on the dashboard. Going to another page and
             // back enters it anew, after the sales were made.
             app.root->shell()->navigate(1);
             app.root->shell()->navigate(0);
             return app.root;
         }},
        {"dashboard-narrow",
         true,
         {900, 720},
         [](AppHarness& app) -> QWidget* {
             seedRegister(app);
             app.root->shell()->navigate(1);
             app.root->shell()->navigate(0);
             return app.root;
         }},
        {"nrx-register",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             seedRegister(app);
             app.root->shell()->navigate(2);
             return app.root;
         }},
        {"nrx-register-narrow",
         true,
         {900, 720},
         [](AppHarness& app) -> QWidget* {
             seedRegister(app);
             app.root->shell()->navigate(2);
             return app.root;
         }},
        {"form35-export",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             seedRegister(app);
             app.root->shell()->navigate(2);
             // The sales were made a moment ago, so they fall in the current month that the dialog
             // opens for. The register page is its parent.
             return counterDialog(
                 Form35ExportDialog::openForCurrentMonth(app.context(), app.root->shell()->page(2)));
         }},
        {"sales-history",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             seedSales(app);
             app.root->shell()->navigate(9);
             return app.root;
         }},
        {"sales-history-narrow",
         true,
         {900, 720},
         [](AppHarness& app) -> QWidget* {
             seedSales(app);
             app.root->shell()->navigate(9);
             return app.root;
         }},
        {"sales-history-page",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             seedSales(app);
             // Here the history opens over the counter through openAsPage(), whereas the two shots
             // above reach it as a page of the shell.
             app.root->shell()->navigate(1);
             SalesHistoryScreen::openAsPage(app.context(), app.root);
             return app.root;
         }},
        {"pos",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             fillCounter(app);
             app.root->shell()->navigate(1);
             return app.root;
         }},
        {"pos-narrow",
         true,
         {900, 720},
         [](AppHarness& app) -> QWidget* {
             fillCounter(app);
             app.root->shell()->navigate(1);
             return app.root;
         }},
        {"pos-batch-selector",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             auto& inventory = app.get<InventoryProvider>();
             inventory.loadInventory();
             const MedicineModel medicine = inventory.medicines().first();
             // Starts as a copy of the seeded batch; a new id, number and expiry turn it into a
             // second batch. January 2024 is in the past, so the selector shows an expired batch
             // next to a good one.
             BatchModel older = inventory.getBatchesForMedicine(medicine.id).first();
             // Without a new id the two list entries would stand for the same batch.
             older.id = Uuid::v4();
             older.batchNumber = QStringLiteral("PCM23K");
             older.expiryDate = QStringLiteral("01/2024");
             // The extra batch exists only in this list handed to the dialog; the database keeps
             // the single seeded one.
             QList<BatchModel> batches = inventory.getBatchesForMedicine(medicine.id);
             batches.append(older);
             return counterDialog(new BatchSelectorDialog(medicine, batches, app.root));
         }},
        {"pos-unit-choice",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             auto& inventory = app.get<InventoryProvider>();
             inventory.loadInventory();
             const MedicineModel medicine = inventory.medicines().first();
             return counterDialog(new UnitChoiceDialog(
                 medicine, inventory.getBatchesForMedicine(medicine.id).first(), app.root));
         }},
        {"pos-customer-dialog",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             // The compiler may evaluate the arguments in either order. That does no harm: both
             // are references, and fillCounter() has loaded the customers before the constructor
             // runs.
             return counterDialog(
                 new CustomerSelectDialog(fillCounter(app), app.get<CustomerProvider>(), app.root));
         }},
        {"pos-held-carts",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             PosProvider& pos = fillCounter(app);
             // The dialog lists held carts, so the filled bill is put on hold before it is
             // constructed.
             pos.holdCurrentCart(QStringLiteral("Hold #1"));
             return counterDialog(new HeldCartsDialog(pos, app.root));
         }},
        {"pos-discount",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             return counterDialog(new DiscountDialog(fillCounter(app), app.root));
         }},
        {"purchases",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* { return purchasePage(app), app.root; }},
        {"purchases-narrow",
         true,
         {900, 720},
         [](AppHarness& app) -> QWidget* { return purchasePage(app), app.root; }},
        {"purchase-scan-review",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* { return purchasePage(app, true), app.root; }},
        {"purchase-scanning",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             // A model that takes its time, so the page is caught while it waits.
             static std::unique_ptr<ChatCompletionsStandIn> model;
             // Static, because the request is still open when this function returns. A local
             // object would be destroyed here and its server with it, before the picture is taken.
             model = std::make_unique<ChatCompletionsStandIn>();
             // The page has to be grabbed within these three seconds after the click, or the
             // picture would show the answer instead of the waiting state.
             model->setDelay(std::chrono::milliseconds(3000));
             // qFatal() ends the whole run. QVERIFY does not fit here, as it leaves the function
             // without a value and this one returns a widget.
             if (!model->listenOnLoopback())
                 qFatal("cannot start the chat-completions stand-in");
             // The address must be in the environment before Config::reload(), which in turn comes
             // before the click, so that the request goes to the local server.
             qputenv("KESTORA_OPENROUTER_BASE_URL", model->baseUrl().toEncoded());
             Config::reload();
             // Saving the key is a coroutine; waitFor() runs the event loop until it is done, so
             // the key is in place before the scan starts.
             QCoro::waitFor(app.get<SettingsService>().setOpenRouterApiKey(QStringLiteral("sk-or-shots")));
             PurchaseEntryScreen* page = purchasePage(app);
             const QString photo = app.store.documentsFolder() + QStringLiteral("/invoice.jpg");
             QFile file(photo);
             // The content is not a real image. It only gives the scan a file to read, as the
             // local server stands in for the model.
             if (file.open(QIODevice::WriteOnly))
                 file.write("photo");
             file.close();
             // Replaces the file dialog, which would otherwise wait for a person. The path is
             // captured by value because the page keeps the chooser after this function has
             // returned.
             page->setImageChooser([photo](QWidget*) { return photo; });
             page->scanButton()->click();
             return app.root;
         }},
        {"purchase-edit-line",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             PurchaseEntryScreen* page = purchasePage(app, true);
             page->openEditLine(1);
             return shown<EditLineDialog>(page);
         }},
        {"purchase-add-supplier",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             PurchaseEntryScreen* page = purchasePage(app);
             page->openAddSupplier();
             return shown<AddSupplierDialog>(page);
         }},
        {"payment-cash", true, {1280, 720}, [](AppHarness& app) { return paymentShot(app, "Cash"); }},
        {"payment-upi", true, {1280, 720}, [](AppHarness& app) { return paymentShot(app, "UPI / QR"); }},
        {"payment-card", true, {1280, 720}, [](AppHarness& app) { return paymentShot(app, "Card / POS"); }},
        {"payment-credit",
         true,
         {1280, 720},
         [](AppHarness& app) { return paymentShot(app, "Credit (Khata)"); }},
        {"nrx-compliance",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             return counterDialog(new NrxComplianceDialog(fillCounter(app), app.root));
         }},
        {"sale-success",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             auto* dialog = new SaleSuccessDialog(fillCounter(app).checkout(), app.root);
             counterDialog(dialog);
             // Moves the animation to its end, so the picture shows the finished state and does
             // not depend on the moment of the grab.
             dialog->setAnimationTime(SaleSuccessDialog::kAnimationMs);
             return dialog;
         }},
        {"notifications",
         true,
         {1280, 720},
         [](AppHarness& app) { return informationScreen(app, "notifications"); }},
        {"notifications-narrow",
         true,
         {900, 720},
         [](AppHarness& app) { return informationScreen(app, "notifications"); }},
        {"support-chat",
         true,
         {1280, 720},
         [](AppHarness& app) { return informationScreen(app, "support"); }},
        {"support-chat-narrow",
         true,
         {900, 720},
         [](AppHarness& app) { return informationScreen(app, "support"); }},
        {"legal-pages", true, {1280, 720}, [](AppHarness& app) { return informationScreen(app, "legal"); }},
        {"legal-pages-narrow",
         true,
         {900, 720},
         [](AppHarness& app) { return informationScreen(app, "legal"); }},
        {"invoice-preview",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             // The preview itself is returned, so only it is grabbed. Its pages are drawn later on
             // another thread, which render() waits for through previewsDrawn().
             return InvoicePreviewScreen::open(app.context(), fillCounter(app).checkout(), app.root);
         }},
        {"ledger-khata",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* { return ledgerPage(app, 0), app.root; }},
        {"ledger-khata-narrow",
         true,
         {900, 720},
         [](AppHarness& app) -> QWidget* { return ledgerPage(app, 0), app.root; }},
        {"ledger-payables",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* { return ledgerPage(app, 1), app.root; }},
        {"ledger-daybook",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* { return ledgerPage(app, 2), app.root; }},
        {"ledger-daybook-narrow",
         true,
         {900, 720},
         [](AppHarness& app) -> QWidget* { return ledgerPage(app, 2), app.root; }},
        {"ledger-expenses",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* { return ledgerPage(app, 3), app.root; }},
        {"ledger-collect-dues",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             LedgerDashboardScreen* page = ledgerPage(app, 0);
             return counterDialog(page->openCollect(app.get<CustomerProvider>().customers().first()));
         }},
        {"ledger-pay-supplier",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             LedgerDashboardScreen* page = ledgerPage(app, 1);
             // last() has to be the supplier with the payable. There are two in the list, both
             // inserted by ledgerPage(), and the order of the provider decides which one comes
             // last.
             return counterDialog(page->openPay(app.get<SupplierProvider>().suppliers().last()));
         }},
        {"ledger-payment-receipt",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             LedgerDashboardScreen* page = ledgerPage(app, 1);
             const SupplierModel supplier = app.get<SupplierProvider>().suppliers().last();
             const LedgerEntryModel entry =
                 DatabaseHelper::instance().getLedgerEntries(QStringLiteral("supplier"), supplier.id).first();
             return counterDialog(
                 page->openReceipt(supplier, entry, app.get<SupplierProvider>().payableBeforePayment(entry)));
         }},
        {"ledger-expense-add",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* { return counterDialog(ledgerPage(app, 3)->openExpense()); }},
        {"ledger-expense-edit",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             LedgerDashboardScreen* page = ledgerPage(app, 3);
             // Passing an expense opens the dialog for editing; the row above calls the same
             // method without one to add a new expense.
             return counterDialog(page->openExpense(app.get<LedgerProvider>().expenses().first()));
         }},
        {"invoice-preview-a4",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             auto* page = InvoicePreviewScreen::open(app.context(), fillCounter(app).checkout(), app.root);
             // Switches from the thermal receipt to the A4 layout after opening. The old pages may
             // be replaced only then, so the ink check in render() matters here as well.
             page->setThermal(false);
             return page;
         }},
        {"customers",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* { return customersPage(app), app.root; }},
        {"customers-narrow",
         true,
         {900, 720},
         [](AppHarness& app) -> QWidget* { return customersPage(app), app.root; }},
        {"customer-sheet",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             customersPage(app)->openSheet(0);
             return app.root;
         }},
        {"customer-profile-add",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             // An empty optional means a new customer; the next row passes an existing one to the
             // same method for editing.
             return counterDialog(customersPage(app)->openProfile(std::nullopt));
         }},
        {"customer-profile-edit",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             CustomerListScreen* page = customersPage(app);
             return counterDialog(page->openProfile(page->model()->customerAt(0)));
         }},
        {"suppliers",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* { return suppliersPage(app), app.root; }},
        {"suppliers-narrow",
         true,
         {900, 720},
         [](AppHarness& app) -> QWidget* { return suppliersPage(app), app.root; }},
        {"supplier-dialog-add",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             return counterDialog(suppliersPage(app)->openEditor(std::nullopt));
         }},
        {"supplier-dialog-edit",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             SupplierListScreen* page = suppliersPage(app);
             // Index 0 is a row of the page's own model, so it follows the order on screen and not
             // the order of insertion.
             return counterDialog(page->openEditor(page->model()->supplierAt(0)));
         }},
        {"supplier-payment",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             SupplierListScreen* page = suppliersPage(app);
             return counterDialog(page->openPayment(page->model()->supplierAt(0)));
         }},
        {"supplier-ledger",
         true,
         {1280, 720},
         [](AppHarness& app) -> QWidget* {
             SupplierListScreen* page = suppliersPage(app);
             // Returned as the page opened it, without counterDialog(), so the ledger keeps its
             // own size.
             return page->openLedger(page->model()->supplierAt(0));
         }},
    };
    return list;
}

// A preview's pages are drawn by a worker thread some time after the view shows them: true once
// every visible PDF view shows ink (dark pixels), so the picture holds the document, not blank pages.
bool previewsDrawn(QWidget* target) {
    // Searches at any depth below target. With no PDF view there is nothing to wait for and the
    // result is true at once, so render() can call this for every shot.
    for (QPdfView* view : target->findChildren<QPdfView*>()) {
        // A hidden view may never be drawn, and waiting for it would run into the timeout.
        if (!view->isVisible())
            continue;
        // Only the viewport is grabbed, so dark pixels in the frame or the scroll bars do not
        // count as a drawn page.
        if (!hasInk(view->viewport()->grab().toImage()))
            return false;
    }
    return true;
}

} // namespace

void TestScreenshots::render_data() {
    // Name and type must match the QFETCH in render(). An index is enough, and it spares Shot from
    // being registered as a meta type.
    QTest::addColumn<int>("index");
    // Limits the run to one shot. The comparison is exact: "pos" selects that row and not
    // "pos-narrow". Unset or empty selects all of them.
    const QByteArray only = qgetenv("KESTORA_SCREENSHOT_ONLY");
    for (int i = 0; i < shots().size(); ++i)
        if (only.isEmpty() || only == shots()[i].name)
            QTest::newRow(shots()[i].name) << i;
}

void TestScreenshots::render() {
    QFETCH(int, index);
    const Shot& shot = shots()[index];
    // A signed-out shot passes an empty function, so nothing is put into the credential store. The
    // type is spelled out there to give both branches of the conditional a common type.
    AppHarness app(shot.signedIn ? AppHarness::savedSignIn(QStringLiteral("uidShots1"),
                                                           QStringLiteral("sharma@example.com"),
                                                           QStringLiteral("Sharma Medical"))
                                 : std::function<void(MemoryCredentialStore&)>());
    // Runs after the harness is built and before the window shows, so the screens find customers,
    // stock and shop details from the start.
    if (shot.signedIn) {
        seed();
        QCoro::waitFor(app.get<SettingsService>().updateShopDetails(
            QStringLiteral("Sharma Medical"), QStringLiteral("12 MG Road, Pune"),
            QStringLiteral("9822000000"), QStringLiteral("sharma@example.com"),
            QStringLiteral("27ABCDE1234F1Z5"), QStringLiteral("MH-PZ-20B-101"),
            QStringLiteral("sharma@upi")));
        // Comes last, after the inserts and the shop details, so the count of pending changes is
        // taken when they are all written.
        QCoro::waitFor(app.get<SyncService>().refreshPendingCount());
    }
    // The window shows before prepare() runs, because the dialogs open over it and the pages are
    // laid out at this size.
    app.show(shot.size.width(), shot.size.height());
    QWidget* target = shot.prepare(app);
    // target may be a page inside the main window or a dialog of its own; window() gives the
    // top-level widget in either case.
    QVERIFY(QTest::qWaitForWindowExposed(target->window()));
    QCoreApplication::processEvents();
    // Repeats the check while the event loop runs, so the worker's pages can arrive, and fails if
    // they are not there after ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(previewsDrawn(target), 10000);
    // Only separate dialogs are measured. The main window is a window too, hence the second
    // condition.
    if (target->isWindow() && target != app.root) {
        // A dialog fits the window it opens over, and at its smallest the narrow layout's window.
        QVERIFY2(target->width() <= shot.size.width() && target->height() <= shot.size.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(target->width()).arg(target->height())));
        // Takes the larger value in each direction: a hint of 400x300 with a set minimum of
        // 500x200 gives 500x300.
        const QSize smallest = target->minimumSizeHint().expandedTo(target->minimumSize());
        // 900x720 is the size of the narrow shots. A dialog pictured over the wide window must
        // also be able to shrink to this, even when no narrow row exists for it.
        QVERIFY2(smallest.width() <= 900 && smallest.height() <= 720,
                 qPrintable(QStringLiteral("%1x%2").arg(smallest.width()).arg(smallest.height())));
    }
    const QImage image = target->grab().toImage();
    QVERIFY(!image.isNull());
    // Something is drawn: more than one colour on the picture.
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    // Looks at every seventh pixel in both directions and stops at the first difference. At
    // 1280x720 that is 183 by 103 points at most, far fewer than the full image, though a lone
    // detail under seven pixels wide can fall between them.
    for (int y = 0; y < image.height() && !varied; y += 7)
        for (int x = 0; x < image.width() && !varied; x += 7)
            varied = image.pixel(x, y) != first;
    QVERIFY(varied);

    // Without this variable the checks above are the whole test and no file is written.
    const QString folder = qEnvironmentVariable("KESTORA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        // Creates missing parent folders as well, and also succeeds when the folder already
        // exists.
        QVERIFY(QDir().mkpath(folder));
        // The file is named after the shot alone, so a new run replaces the pictures of the last
        // one.
        const QString file = QDir(folder).filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
        QVERIFY2(image.save(file), qPrintable(file));
    }
}

// Supplies main() with the application object that widgets need. The .moc file included after it
// is required because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
