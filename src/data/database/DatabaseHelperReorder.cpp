// The reorder list's figures: each medicine's saleable stock, its sales of a recent period, and the
// last purchase of the medicines that need ordering. Sums are made in SQL; only the expiry texts,
// whose forms SQL cannot read, are judged here.
#include "DatabaseHelper.h"

#include "Query.h"
#include "StoreGuard.h"
#include "core/DateTimeText.h"
#include "core/Formatters.h"

#include <SQLiteCpp/Database.h>
// Declared the same way wherever the store includes it (the system's SQLite has the pre-update hook).
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK
#endif
#include <sqlite3.h>

using StoreGuard::guarded;

QList<DatabaseHelper::ReorderFigures> DatabaseHelper::getReorderFigures(const QDateTime& salesSince,
                                                                        const QDateTime& now) {
    return guarded([&] {
        SQLite::Database& db = database();
        QList<ReorderFigures> figures;
        QHash<QString, qsizetype> at;
        Query medicines(db, "SELECT id, name, COALESCE(min_stock_alert, 0) FROM medicines ORDER BY name, id");
        while (medicines.step()) {
            at.insert(medicines.text(0), figures.size());
            figures << ReorderFigures{.medicineId = medicines.text(0),
                                      .medicineName = medicines.text(1),
                                      .minStockAlert = sqlite3_column_int(medicines.handle(), 2)};
        }
        // Batches with whole packs; each expiry text is read once against one "now".
        Query batches(
            db, "SELECT medicine_id, expiry_date, stock_quantity FROM batches WHERE stock_quantity > 0");
        const QDate today = now.date();
        const QTime timeOfDay = now.time();
        while (batches.step()) {
            const auto it = at.constFind(batches.text(0));
            if (it == at.constEnd() || Formatters::expiryStatus(batches.text(1), today, timeOfDay).expired)
                continue;
            figures[*it].saleableStock += sqlite3_column_int(batches.handle(), 2);
        }
        // A loose-tablet line sold tablets: a pack's worth of them is one pack.
        Query sold(db, "SELECT ii.medicine_id, SUM(CASE WHEN ii.unit = 'Tablet' THEN ii.quantity * 1.0 / "
                       "MAX(COALESCE(m.pack_size, 1), 1) ELSE ii.quantity END) "
                       "FROM invoices i JOIN invoice_items ii ON ii.invoice_id = i.id "
                       "LEFT JOIN medicines m ON m.id = ii.medicine_id "
                       "WHERE i.created_at >= ?1 AND i.created_at <= ?2 GROUP BY ii.medicine_id");
        sold.bind(1, DateTimeText::write(salesSince));
        sold.bind(2, DateTimeText::write(now));
        while (sold.step()) {
            const auto it = at.constFind(sold.text(0));
            if (it != at.constEnd())
                figures[*it].soldPacks = sqlite3_column_double(sold.handle(), 1);
        }
        return figures;
    });
}

QHash<QString, DatabaseHelper::LastPurchase>
DatabaseHelper::getLastPurchases(const QStringList& medicineIds) {
    return guarded([&] {
        QHash<QString, LastPurchase> last;
        Query newest(database(), "SELECT p.supplier_id, p.supplier_name, pi.purchase_rate, p.invoice_date "
                                 "FROM purchase_items pi JOIN purchases p ON p.id = pi.purchase_id "
                                 "WHERE pi.medicine_id = ?1 ORDER BY p.invoice_date DESC, p.created_at DESC, "
                                 "pi.rowid DESC LIMIT 1");
        for (const QString& id : medicineIds) {
            newest.bind(1, id);
            if (newest.step()) {
                last.insert(id, LastPurchase{.supplierId = newest.text(0),
                                             .supplierName = newest.text(1),
                                             .purchaseRate = sqlite3_column_double(newest.handle(), 2),
                                             .invoiceDate =
                                                 DateTimeText::read(newest.text(3)).value_or(QDateTime())});
            }
            newest.reset();
        }
        return last;
    });
}
