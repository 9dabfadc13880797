// Records sales, unpaid purchases and payment pairs into an existing store file, as fast as the
// store allows, until it is killed: the crash test kills it at random moments and then checks that
// the file holds only whole writes.
//
//   kestora_store_crash_driver <documents>/Kestora/<store file> <seed>
//
// Prints "ready" once the file is open, then one line per committed write: "invoice <id>",
// "purchase <id>" and "payment <ledger entry id>". A failing write ends it with status 2 and the
// error on standard error.
#include "data/database/DatabaseHelper.h"
#include "support/BatchStock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace {

DatabaseHelper& store() {
    return DatabaseHelper::instance();
}

void report(const char* kind, const QString& id) {
    std::printf("%s %s\n", kind, qPrintable(id));
    std::fflush(stdout);
}

// Points the store at the given file: its folder must be the store folder ("Kestora") of some
// documents folder and its name one the store gives its files.
void openStoreFile(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile())
        throw std::runtime_error("No store file at " + path.toStdString());
    QDir folder = file.absoluteDir();
    if (folder.dirName() != QLatin1String("Kestora") || !folder.cdUp())
        throw std::runtime_error("A store file lives in a folder named Kestora: " + path.toStdString());
    qputenv("KESTORA_DOCUMENTS_DIR", folder.absolutePath().toUtf8());
    static const QRegularExpression userFile(QStringLiteral("^kestora_user_(.+)\\.db$"));
    const QRegularExpressionMatch user = userFile.match(file.fileName());
    store().switchUser(user.hasMatch() ? std::optional<QString>(user.captured(1)) : std::nullopt);
    if (QFileInfo(store().databasePath()).canonicalFilePath() != file.canonicalFilePath())
        throw std::runtime_error("Not a store file name: " + path.toStdString());
}

class Driver {
public:
    explicit Driver(quint32 seed) : _random(seed) {
        for (const CustomerModel& customer : store().getCustomers())
            _customers << customer;
        for (const SupplierModel& supplier : store().getSuppliers())
            _suppliers << supplier;
        for (const MedicineModel& medicine : store().getMedicines())
            _medicines << medicine;
        if (_customers.isEmpty() || _suppliers.isEmpty() || _medicines.isEmpty())
            throw std::runtime_error("The store needs customers, suppliers and medicines");
    }

    [[noreturn]] void run() {
        for (;;) {
            switch (_random.bounded(3)) {
            case 0:
                sell();
                break;
            case 1:
                buy();
                break;
            default:
                payBoth();
                break;
            }
        }
    }

private:
    template <typename T> const T& pick(const QList<T>& list) {
        return list[static_cast<qsizetype>(_random.bounded(static_cast<quint32>(list.size())))];
    }
    int between(int low, int high) { return low + static_cast<int>(_random.bounded(high - low + 1)); }

    // One to three lines of strips or loose tablets, never more than a batch holds; every other sale
    // goes on a customer's account.
    void sell() {
        QList<BatchStock> batches = batchStock();
        batches.removeIf([](const BatchStock& b) { return b.tablets <= 0 || b.medicineName.isEmpty(); });
        if (batches.isEmpty())
            return;
        const bool credit = _random.bounded(2) == 0;
        InvoiceModel sale;
        sale.invoiceNumber = store().getNextInvoiceNumber();
        if (credit || _random.bounded(2) == 0) {
            const CustomerModel& customer = pick(_customers);
            sale.customerId = customer.id;
            sale.customerName = customer.name;
            sale.customerPhone = customer.phone;
        }
        QHash<QString, qint64> left;
        for (const BatchStock& batch : batches)
            left.insert(batch.id, batch.tablets);
        QList<InvoiceItemModel> items;
        const int lines = between(1, 3);
        for (int i = 0; i < lines; ++i) {
            const BatchStock& batch = pick(batches);
            qint64& available = left[batch.id];
            const bool strips = batch.packSize > 1 && _random.bounded(2) == 0 && available >= batch.packSize;
            const qint64 most = strips ? std::min<qint64>(3, available / batch.packSize)
                                       : std::min<qint64>(available, 2 * batch.packSize + 3);
            if (most <= 0)
                continue;
            InvoiceItemModel item;
            item.invoiceId = sale.id;
            item.medicineId = batch.medicineId;
            item.medicineName = batch.medicineName;
            item.batchId = batch.id;
            item.batchNumber = batch.batchNumber;
            item.expiryDate = batch.expiryDate;
            item.quantity = between(1, static_cast<int>(most));
            item.unit = strips ? QStringLiteral("Strip") : QStringLiteral("Tablet");
            // Whole rupees keep every total exact.
            item.unitPrice = strips ? 60 : 6;
            item.mrp = 70;
            item.totalAmount = item.unitPrice * item.quantity;
            available -= strips ? item.quantity * batch.packSize : item.quantity;
            sale.subtotal += item.totalAmount;
            items << item;
        }
        if (items.isEmpty())
            return;
        sale.totalAmount = sale.subtotal;
        if (credit) {
            sale.paymentMode = QStringLiteral("Credit (Khata)");
            sale.dueAmount = sale.totalAmount;
        } else {
            sale.paidAmount = sale.totalAmount;
        }
        store().createInvoiceTransaction(sale, items, QList<NrxRecordModel>{});
        report("invoice", sale.id);
    }

    // One or two lines, mostly topping up a batch the medicine has, sometimes a new batch.
    void buy() {
        const SupplierModel& supplier = pick(_suppliers);
        PurchaseModel purchase;
        purchase.supplierId = supplier.id;
        purchase.supplierName = supplier.name;
        purchase.invoiceNumber = QStringLiteral("SUP-%1").arg(_random.bounded(1000000));
        QList<PurchaseItemModel> lines;
        const int count = between(1, 2);
        for (int i = 0; i < count; ++i) {
            const MedicineModel& medicine = pick(_medicines);
            QString batchNumber = QStringLiteral("P%1").arg(_random.bounded(100000));
            if (_random.bounded(5) != 0) {
                const QList<BatchModel> existing = store().getBatchesForMedicine(medicine.id);
                if (!existing.isEmpty())
                    batchNumber = pick(existing).batchNumber;
            }
            PurchaseItemModel line;
            line.purchaseId = purchase.id;
            line.medicineId = medicine.id;
            line.medicineName = medicine.name;
            line.batchNumber = batchNumber;
            line.expiryDate = QStringLiteral("12/2028");
            line.purchaseRate = 40;
            line.mrp = 70;
            line.saleRate = 60;
            line.quantity = between(1, 6);
            line.freeQuantity = between(0, 1);
            line.totalAmount = line.purchaseRate * line.quantity;
            purchase.subtotal += line.totalAmount;
            lines << line;
        }
        purchase.totalAmount = purchase.subtotal;
        store().createPurchaseTransaction(lines, purchase);
        report("purchase", purchase.id);
    }

    // A customer pays in and the shop pays a supplier, one right after the other; now and then a
    // payment is larger than what is owed.
    void payBoth() {
        const CustomerModel& customer = pick(_customers);
        store().recordPartyPayment(customer.id, customer.name, QStringLiteral("customer"), between(1, 400),
                                   QStringLiteral("Cash"), QStringLiteral("crash test"));
        report("payment", lastPaymentId(customer.id, "payment_in"));
        const SupplierModel& supplier = pick(_suppliers);
        store().recordPartyPayment(supplier.id, supplier.name, QStringLiteral("supplier"), between(1, 600),
                                   QStringLiteral("UPI"), QStringLiteral("crash test"));
        report("payment", lastPaymentId(supplier.id, "payment_out"));
    }

    static QString lastPaymentId(const QString& partyId, const char* referenceType) {
        SQLite::Statement query(store().database(),
                                "SELECT id FROM ledger_entries WHERE party_id = ? AND reference_type = ? "
                                "ORDER BY rowid DESC LIMIT 1");
        query.bind(1, partyId.toStdString());
        query.bind(2, referenceType);
        if (!query.executeStep())
            throw std::runtime_error("The payment just recorded is not in the ledger");
        return QString::fromStdString(query.getColumn(0).getString());
    }

    QRandomGenerator _random;
    QList<CustomerModel> _customers;
    QList<SupplierModel> _suppliers;
    QList<MedicineModel> _medicines;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool seedRead = false;
    const quint32 seed = args.size() == 3 ? args[2].toUInt(&seedRead) : 0;
    if (!seedRead) {
        std::fprintf(stderr, "usage: %s <store file> <seed>\n", argv[0]);
        return 1;
    }
    try {
        openStoreFile(args[1]);
        Driver driver(seed);
        std::printf("ready\n");
        std::fflush(stdout);
        driver.run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
