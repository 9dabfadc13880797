#include "BatchStock.h"

#include "data/database/DatabaseHelper.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

QString text(SQLite::Statement& query, int column) {
    return QString::fromStdString(query.getColumn(column).getString());
}

} // namespace

bool storeKeepsLooseTablets() {
    SQLite::Statement columns(DatabaseHelper::instance().database(),
                              "SELECT 1 FROM pragma_table_info('batches') WHERE name = 'loose_tablets'");
    return columns.executeStep();
}

QList<BatchStock> batchStock() {
    const std::string loose = storeKeepsLooseTablets() ? "COALESCE(b.loose_tablets, 0)" : "0";
    SQLite::Statement query(
        DatabaseHelper::instance().database(),
        "SELECT b.id, b.medicine_id, COALESCE(m.name, ''), b.batch_number, b.expiry_date, b.sale_rate, "
        "MAX(COALESCE(m.pack_size, 10), 1) AS pack, b.stock_quantity, " +
            loose + " FROM batches b LEFT JOIN medicines m ON m.id = b.medicine_id ORDER BY b.rowid");
    QList<BatchStock> result;
    while (query.executeStep()) {
        BatchStock batch{.id = text(query, 0),
                         .medicineId = text(query, 1),
                         .medicineName = text(query, 2),
                         .batchNumber = text(query, 3),
                         .expiryDate = text(query, 4),
                         .saleRate = query.getColumn(5).getDouble(),
                         .packSize = query.getColumn(6).getInt(),
                         .tablets = 0};
        // A pack of one holds no loose tablets: its packs are its tablets.
        const qint64 loose = batch.packSize > 1 ? query.getColumn(8).getInt64() : 0;
        batch.tablets = query.getColumn(7).getInt64() * batch.packSize + loose;
        result << batch;
    }
    return result;
}
