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

// Stock is counted in packs. A loose-tablet line opens whole packs, so it takes its tablets divided
// by the pack size, rounded up (5 tablets of a 10-tablet strip take 1); any other line takes its
// quantity.
qint64 packsTaken(const InvoiceItemModel& item, int packSize) {
    if (item.unit != QLatin1String("Tablet") || packSize <= 1)
        return item.quantity;
    const qint64 quantity = item.quantity;
    return quantity / packSize + (quantity % packSize > 0 ? 1 : 0);
}

} // namespace

QString DatabaseHelper::getNextInvoiceNumber() {
    const qint64 count =
        guarded([&] { return database().execAndGet("SELECT COUNT(*) as count FROM invoices").getInt64(); });
    return QStringLiteral("INV-%1-%2")
        .arg(Clock::now().date().year())
        .arg(count + 1, 4, 10, QLatin1Char('0'));
}

void DatabaseHelper::createInvoiceTransaction(const InvoiceModel& invoice,
                                              const QList<InvoiceItemModel>& items,
                                              const std::optional<NrxRecordModel>& nrx) {
    guarded([&] {
        SQLite::Database& db = database();
        SQLite::Transaction tx(db);
        // Queue rows and the ledger entry carry the real moment of recording, not the bill date.
        const QDateTime now = Clock::now();

        insertRow(QStringLiteral("invoices"), invoice.toMap());

        SQLite::Statement takeStock(db,
                                    "UPDATE batches SET stock_quantity = stock_quantity - ? WHERE id = ?");
        QStringList changedBatches;
        Json itemRows = Json::array();
        for (const InvoiceItemModel& item : items) {
            const Json row = item.toMap();
            insertRow(QStringLiteral("invoice_items"), row);
            itemRows.push_back(row);

            int packSize = 1;
            if (item.unit == QLatin1String("Tablet")) {
                // The pack size as the catalogue stores it now, read the way the catalogue reads it.
                const Json medicine = rowById(QStringLiteral("medicines"), item.medicineId);
                if (!medicine.is_null()) {
                    packSize = MedicineModel::fromMap(medicine).packSize;
                } else if (!rowById(QStringLiteral("batches"), item.batchId).is_null()) {
                    // Guessing would count tablets as packs; refuse instead of corrupting the count.
                    throw StorageError(
                        QStringLiteral("Medicine %1 of batch %2 is missing, so its loose tablets cannot be "
                                       "taken off stock")
                            .arg(item.medicineId, item.batchNumber));
                }
                // A medicine deleted with its batches leaves no stock to take.
            }
            takeStock.reset();
            takeStock.bind(1, static_cast<int64_t>(packsTaken(item, packSize)));
            SqlRow::bind(takeStock, 2, item.batchId);
            takeStock.exec();
            if (!changedBatches.contains(item.batchId))
                changedBatches.append(item.batchId);
        }

        if (nrx) {
            const Json row = nrx->toMap();
            insertRow(QStringLiteral("nrx_register"), row);
            enqueue(QStringLiteral("sync-nrx-") + nrx->id, QStringLiteral("nrx_record"), nrx->id,
                    QStringLiteral("INSERT"), row, now);
        }

        const bool onCredit = invoice.customerId && invoice.dueAmount > 0;
        if (onCredit) {
            const QString& customerId = *invoice.customerId;
            double oldBalance = 0;
            QString partyName = invoice.customerName;
            SQLite::Statement read(
                db, "SELECT COALESCE(outstanding_balance, 0), name FROM customers WHERE id = ?");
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
            insertRow(QStringLiteral("ledger_entries"), entry.toMap());
        }

        Json payload = invoice.toMap();
        payload["items"] = std::move(itemRows);
        if (nrx)
            payload["nrx"] = nrx->toMap();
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

        tx.commit();
    });
}
