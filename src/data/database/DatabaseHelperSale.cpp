// The sale's side of the store: invoice numbers and the checkout transaction.
#include "DatabaseHelper.h"

#include "SqlRow.h"
#include "StoreGuard.h"
#include "core/Clock.h"
#include "core/Errors.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <nlohmann/json.hpp>

using StoreGuard::guarded;

namespace {

// Floor division, so an oversold batch keeps its opened-pack tablets between 0 and the pack size.
qint64 floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The tablets in one pack of the line's medicine: 1 unless the line sells loose tablets.
int saleLinePackSize(DatabaseHelper& store, const InvoiceItemModel& item) {
    int packSize = 1;
    if (item.unit == QLatin1String("Tablet")) {
        // The pack size as the catalogue stores it now, read the way the catalogue reads it.
        const Json medicine = store.rowById(QStringLiteral("medicines"), item.medicineId);
        if (!medicine.is_null()) {
            packSize = MedicineModel::fromMap(medicine).packSize;
        } else if (!store.rowById(QStringLiteral("batches"), item.batchId).is_null()) {
            // Guessing would count tablets as packs; refuse instead of corrupting the count.
            throw StorageError(
                QStringLiteral("Medicine %1 of batch %2 is missing, so its loose tablets cannot be "
                               "taken off stock")
                    .arg(item.medicineId, item.batchNumber));
        }
        // A medicine deleted with its batches leaves no stock to take.
    }
    return packSize;
}

// A whole-pack line takes packs; a loose-tablet line takes tablets from the opened pack first
// and opens whole packs only as it needs them.
struct SaleStockStatements {
    explicit SaleStockStatements(SQLite::Database& db)
        : takePacks(db, "UPDATE batches SET stock_quantity = stock_quantity - ? WHERE id = ?"),
          readStock(db, "SELECT stock_quantity, loose_tablets FROM batches WHERE id = ?"),
          setStock(db, "UPDATE batches SET stock_quantity = ?, loose_tablets = ? WHERE id = ?") {}
    SQLite::Statement takePacks;
    SQLite::Statement readStock;
    SQLite::Statement setStock;
};

void takeSaleLineOffStock(SaleStockStatements& stock, const InvoiceItemModel& item, int packSize) {
    if (packSize > 1) {
        SQLite::Statement& readStock = stock.readStock;
        SQLite::Statement& setStock = stock.setStock;
        readStock.reset();
        SqlRow::bind(readStock, 1, item.batchId);
        if (readStock.executeStep()) {
            const qint64 tablets = readStock.getColumn(0).getInt64() * packSize +
                                   readStock.getColumn(1).getInt64() - item.quantity;
            readStock.reset();
            setStock.reset();
            setStock.bind(1, static_cast<int64_t>(floorDiv(tablets, packSize)));
            setStock.bind(2, static_cast<int64_t>(tablets - floorDiv(tablets, packSize) * packSize));
            SqlRow::bind(setStock, 3, item.batchId);
            setStock.exec();
        }
    } else {
        SQLite::Statement& takePacks = stock.takePacks;
        takePacks.reset();
        takePacks.bind(1, static_cast<int64_t>(item.quantity));
        SqlRow::bind(takePacks, 2, item.batchId);
        takePacks.exec();
    }
}

// Stores the sale's lines and takes their stock off their batches, line by line; the lines' row
// forms come back for the queue, and each batch the sale changed is added once to changedBatches.
Json insertSaleItems(DatabaseHelper& store, const QList<InvoiceItemModel>& items,
                     QStringList& changedBatches) {
    SaleStockStatements stock(store.database());
    Json itemRows = Json::array();
    for (const InvoiceItemModel& item : items) {
        const Json row = item.toMap();
        store.insertRow(QStringLiteral("invoice_items"), row);
        itemRows.push_back(row);

        takeSaleLineOffStock(stock, item, saleLinePackSize(store, item));
        if (!changedBatches.contains(item.batchId))
            changedBatches.append(item.batchId);
    }
    return itemRows;
}

// A credit sale's due: raised on the customer's balance and written as a debit in the ledger,
// whose row form comes back for the queue.
Json chargeSaleToCustomer(DatabaseHelper& store, const InvoiceModel& invoice, const QDateTime& now) {
    SQLite::Database& db = store.database();
    const QString& customerId = *invoice.customerId;
    double oldBalance = 0;
    QString partyName = invoice.customerName;
    SQLite::Statement read(db, "SELECT COALESCE(outstanding_balance, 0), name FROM customers WHERE id = ?");
    SqlRow::bind(read, 1, customerId);
    if (read.executeStep()) {
        oldBalance = read.getColumn(0).getDouble();
        partyName = QString::fromStdString(read.getColumn(1).getString());
    }
    const double newBalance = oldBalance + invoice.dueAmount;
    SQLite::Statement update(db, "UPDATE customers SET outstanding_balance = ? WHERE id = ?");
    update.bind(1, newBalance);
    SqlRow::bind(update, 2, customerId);
    update.exec();

    const LedgerEntryModel entry{
        .id = QStringLiteral("led-") + invoice.id,
        .partyType = QStringLiteral("customer"),
        .partyId = customerId,
        .partyName = partyName,
        .transactionType = QStringLiteral("debit"),
        .amount = invoice.dueAmount,
        .referenceType = QStringLiteral("sale"),
        .referenceId = invoice.invoiceNumber,
        .paymentMode = invoice.paymentMode,
        .notes = QStringLiteral("Bill #%1 (Credit Sale)").arg(invoice.invoiceNumber),
        .balanceAfter = newBalance,
        .createdAt = now,
    };
    Json ledgerRow = entry.toMap();
    store.insertRow(QStringLiteral("ledger_entries"), ledgerRow);
    return ledgerRow;
}

// The sale's queue row: the invoice with its lines and register rows.
Json saleQueuePayload(const InvoiceModel& invoice, Json itemRows, Json nrxRows) {
    Json payload = invoice.toMap();
    payload["items"] = std::move(itemRows);
    // "nrx" keeps the first register row, as before; "nrx_records" carries all of them.
    if (!nrxRows.empty()) {
        payload["nrx"] = nrxRows.front();
        payload["nrx_records"] = std::move(nrxRows);
    }
    return payload;
}

} // namespace

QString DatabaseHelper::getNextInvoiceNumber() {
    // The counter the invoices' triggers keep equals the number of stored invoices.
    const qint64 count = guarded([&] {
        return database().execAndGet("SELECT value FROM store_counters WHERE name = 'invoices'").getInt64();
    });
    return QStringLiteral("INV-%1-%2")
        .arg(Clock::now().date().year())
        .arg(count + 1, 4, 10, QLatin1Char('0'));
}

void DatabaseHelper::createInvoiceTransaction(const InvoiceModel& invoice,
                                              const QList<InvoiceItemModel>& items,
                                              const QList<NrxRecordModel>& nrxRecords) {
    guarded([&] {
        SQLite::Transaction tx(database());
        // Queue rows and the ledger entry carry the real moment of recording, not the bill date.
        const QDateTime now = Clock::now();

        insertRow(QStringLiteral("invoices"), invoice.toMap());

        QStringList changedBatches;
        Json itemRows = insertSaleItems(*this, items, changedBatches);

        Json nrxRows = Json::array();
        for (const NrxRecordModel& record : nrxRecords) {
            const Json row = record.toMap();
            insertRow(QStringLiteral("nrx_register"), row);
            enqueue(QStringLiteral("sync-nrx-") + record.id, QStringLiteral("nrx_record"), record.id,
                    QStringLiteral("INSERT"), row, now);
            nrxRows.push_back(row);
        }

        const bool onCredit = invoice.customerId && invoice.dueAmount > 0;
        Json ledgerRow;
        if (onCredit)
            ledgerRow = chargeSaleToCustomer(*this, invoice, now);

        const Json payload = saleQueuePayload(invoice, std::move(itemRows), std::move(nrxRows));
        enqueue(QStringLiteral("sync-inv-") + invoice.id, QStringLiteral("invoice"), invoice.id,
                QStringLiteral("INSERT"), payload, now);

        // The cloud copy must restore with the right stock and balance: queue what the sale changed,
        // each row once, as it now stands.
        for (const QString& batchId : changedBatches)
            enqueueCurrentRow(QStringLiteral("batches"), QStringLiteral("batch"), batchId,
                              QStringLiteral("UPDATE"));
        if (onCredit)
            enqueueCurrentRow(QStringLiteral("customers"), QStringLiteral("customer"), *invoice.customerId,
                              QStringLiteral("UPDATE"));
        // The customer's debit, queued with the sale so the cloud copy (and a restore) has it too.
        if (!ledgerRow.is_null())
            enqueue(QStringLiteral("sync-") + QString::fromStdString(ledgerRow["id"].get<std::string>()),
                    QStringLiteral("ledger_entry"),
                    QString::fromStdString(ledgerRow["id"].get<std::string>()), QStringLiteral("INSERT"),
                    ledgerRow, now);

        tx.commit();
    });
}
