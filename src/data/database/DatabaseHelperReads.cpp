// The store's list and record reads.
#include "DatabaseHelper.h"

#include "Query.h"
#include "StoreGuard.h"
#include "StoreReads.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"
#include "data/models/RowReader.h"

#include <QHash>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using StoreGuard::guarded;
using StoreReads::ftsPhrase;
using StoreReads::likePattern;
using StoreReads::readable;
using StoreReads::readAll;
using StoreReads::unreadable;

// The rowids that `order` gives (its only column), each with its place in that order.
class RowOrder {
public:
    explicit RowOrder(Query& order) {
        while (order.step())
            _rowids.push_back(sqlite3_column_int64(order.handle(), 0));
        if (_rowids.empty())
            return;
        const auto [low, high] = std::minmax_element(_rowids.begin(), _rowids.end());
        _first = *low;
        // Rowids are nearly always dense; a table of places then beats hashing them.
        const auto span = static_cast<std::uint64_t>(*high) - static_cast<std::uint64_t>(*low);
        if (span < 4 * _rowids.size() + 1024) {
            _dense.assign(span + 1, -1);
            for (std::size_t place = 0; place < _rowids.size(); ++place)
                _dense[static_cast<std::uint64_t>(_rowids[place]) - static_cast<std::uint64_t>(_first)] =
                    static_cast<qsizetype>(place);
        } else {
            _sparse.reserve(_rowids.size());
            for (std::size_t place = 0; place < _rowids.size(); ++place)
                _sparse.emplace(_rowids[place], static_cast<qsizetype>(place));
        }
    }

    qsizetype size() const { return static_cast<qsizetype>(_rowids.size()); }

    // -1 for a rowid the order does not hold.
    qsizetype place(std::int64_t rowid) const {
        if (!_dense.empty()) {
            const auto offset = static_cast<std::uint64_t>(rowid) - static_cast<std::uint64_t>(_first);
            return offset < _dense.size() ? _dense[offset] : -1;
        }
        const auto found = _sparse.find(rowid);
        return found == _sparse.end() ? -1 : found->second;
    }

private:
    std::vector<std::int64_t> _rowids;
    std::int64_t _first = 0;
    std::vector<qsizetype> _dense;
    std::unordered_map<std::int64_t, qsizetype> _sparse;
};

// The records of `rows` (rowid first, then the table's columns) in the order of `order`. Reading
// a table straight through and placing each row costs a fraction of walking an index and fetching
// every row from the table by its rowid. Both queries must run in one read snapshot and select
// the same rows; should a row still be missing from the order, it goes last, in table order.
template <typename Record>
QList<Record> readInOrder(Query& order, Query& rows, const char* table, Record (*fromRow)(const RowReader&),
                          TextPool* pool) {
    const RowOrder places(order);
    const ColumnLookup columns(rows.handle());
    QList<Record> records;
    records.reserve(places.size());
    std::vector<qsizetype> wanted; // each record's place in the order
    wanted.reserve(static_cast<std::size_t>(places.size()));
    int skipped = 0;
    while (rows.step()) {
        auto record = readable(fromRow, RowReader(rows.handle(), columns, table, pool), skipped);
        if (!record)
            continue;
        const qsizetype place = places.place(sqlite3_column_int64(rows.handle(), 0));
        wanted.push_back(place < 0 ? places.size() + records.size() : place);
        records.append(std::move(*record));
    }
    unreadable()[table] = skipped;
    // Every wanted place is distinct and below places + records: number them in that order, so
    // they run 0..n-1 with no gaps.
    std::vector<qsizetype> holder(static_cast<std::size_t>(places.size() + records.size()), -1);
    for (std::size_t i = 0; i < wanted.size(); ++i)
        holder[static_cast<std::size_t>(wanted[i])] = static_cast<qsizetype>(i);
    qsizetype rank = 0;
    for (const qsizetype record : holder)
        if (record >= 0)
            wanted[static_cast<std::size_t>(record)] = rank++;
    // Moves every record to its place by following the permutation's cycles (no second list).
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        while (wanted[i] != static_cast<qsizetype>(i)) {
            const auto target = static_cast<std::size_t>(wanted[i]);
            std::swap(records[static_cast<qsizetype>(i)], records[static_cast<qsizetype>(target)]);
            std::swap(wanted[i], wanted[target]);
        }
    }
    return records;
}

// Holds one read snapshot across several statements, so they all see the same rows (a savepoint
// nests inside a transaction that is already open).
class ReadSnapshot {
public:
    explicit ReadSnapshot(SQLite::Database& database) : _database(database) {
        _database.exec("SAVEPOINT read_snapshot");
    }
    ~ReadSnapshot() {
        // Nothing was written, so releasing is all there is to do, even after a failure. Should the
        // release fail, rolling back to the savepoint first must not leave a transaction open that
        // would swallow every later write.
        sqlite3* handle = _database.getHandle();
        if (sqlite3_exec(handle, "RELEASE read_snapshot", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(handle, "ROLLBACK TO read_snapshot; RELEASE read_snapshot", nullptr, nullptr,
                         nullptr);
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    SQLite::Database& _database;
};

// Whole packs and opened-pack tablets of one medicine's batches.
struct StockTotal {
    std::int64_t packs = 0;
    std::int64_t tablets = 0;

    void applyTo(MedicineModel& medicine) const {
        constexpr auto low = std::numeric_limits<int>::min();
        constexpr auto high = std::numeric_limits<int>::max();
        if (packs < low || packs > high || tablets < low || tablets > high)
            throw RecordError(
                QStringLiteral("Cannot read a medicines row: column current_stock is out of range"));
        medicine.currentStock = static_cast<int>(packs);
        medicine.looseTablets = static_cast<int>(tablets);
    }
};

} // namespace

// The catalogue reads below take their order from an index and join here rather than in SQL: on
// a shop of 20,000 medicines and 60,000 batches, SQLite's sorter and a keyed look-up per row cost
// several times as much as the plain walks.

QList<MedicineModel> DatabaseHelper::getMedicines() {
    return guarded([&] {
        const ReadSnapshot snapshot(database());
        // Stock per medicine: the (medicine_id, stock_quantity) index in order, summed a run at a
        // time (SQLite's own GROUP BY costs three times as much).
        QHash<QString, StockTotal> stock;
        {
            Query totals(database(), "SELECT medicine_id, stock_quantity, loose_tablets FROM batches "
                                     "ORDER BY medicine_id");
            std::string current;
            StockTotal sum;
            bool any = false;
            const auto close = [&] {
                if (any)
                    stock.insert(QString::fromUtf8(current.data(), static_cast<qsizetype>(current.size())),
                                 sum);
            };
            while (totals.step()) {
                const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(totals.handle(), 0));
                const std::string_view medicineId(
                    id ? id : "", static_cast<std::size_t>(sqlite3_column_bytes(totals.handle(), 0)));
                if (!any || medicineId != current) {
                    close();
                    current.assign(medicineId);
                    sum = {};
                    any = true;
                }
                sum.packs += sqlite3_column_int64(totals.handle(), 1);
                sum.tablets += sqlite3_column_int64(totals.handle(), 2);
            }
            close();
        }

        // By name, same names in id order; the (name, id) index gives the order alone.
        Query order(database(), "SELECT rowid FROM medicines ORDER BY name ASC, id ASC");
        Query rows(database(), "SELECT rowid, * FROM medicines");
        TextPool pool;
        QList<MedicineModel> medicines =
            readInOrder(order, rows, "medicines", &MedicineModel::fromRow, &pool);
        for (MedicineModel& medicine : medicines)
            stock.value(medicine.id).applyTo(medicine);
        return medicines;
    });
}

QList<MedicineModel> DatabaseHelper::getMedicinesByIds(const QStringList& ids) {
    return guarded([&] {
        Query row(database(), "SELECT * FROM medicines WHERE id = ?");
        Query totals(database(), "SELECT COALESCE(SUM(stock_quantity), 0), COALESCE(SUM(loose_tablets), 0) "
                                 "FROM batches WHERE medicine_id = ?");
        const ColumnLookup columns(row.handle());
        QList<MedicineModel> medicines;
        for (const QString& id : ids) {
            row.reset();
            row.bind(1, id);
            if (!row.step())
                continue;
            MedicineModel medicine = MedicineModel::fromRow(RowReader(row.handle(), columns, "medicines"));
            totals.reset();
            totals.bind(1, id);
            StockTotal total;
            if (totals.step()) {
                total.packs = sqlite3_column_int64(totals.handle(), 0);
                total.tablets = sqlite3_column_int64(totals.handle(), 1);
            }
            total.applyTo(medicine);
            medicines.append(std::move(medicine));
        }
        return medicines;
    });
}

QList<BatchModel> DatabaseHelper::getBatchesByIds(const QStringList& ids) {
    return guarded([&] {
        Query row(database(),
                  "SELECT batches.*, medicines.name AS medicine_name FROM batches "
                  "LEFT JOIN medicines ON medicines.id = batches.medicine_id WHERE batches.id = ?");
        const ColumnLookup columns(row.handle());
        QList<BatchModel> batches;
        for (const QString& id : ids) {
            row.reset();
            row.bind(1, id);
            if (row.step())
                batches.append(BatchModel::fromRow(RowReader(row.handle(), columns, "batches")));
        }
        return batches;
    });
}

template <typename Record>
QList<Record> DatabaseHelper::_rowsByIds(const char* table, const QStringList& ids,
                                         Record (*fromRow)(const RowReader&)) {
    return guarded([&] {
        Query row(database(), std::string("SELECT * FROM ") + table + " WHERE id = ?");
        const ColumnLookup columns(row.handle());
        QList<Record> records;
        for (const QString& id : ids) {
            row.reset();
            row.bind(1, id);
            if (row.step())
                records.append(fromRow(RowReader(row.handle(), columns, table)));
        }
        return records;
    });
}

std::optional<MedicineModel> DatabaseHelper::findMedicineByBarcode(const QString& barcode,
                                                                   const QString& exceptId) {
    return guarded([&]() -> std::optional<MedicineModel> {
        Query query(database(), "SELECT * FROM medicines WHERE TRIM(barcode) = ? AND id <> ? LIMIT 1");
        query.bind(1, barcode);
        query.bind(2, exceptId);
        const QList<MedicineModel> found = readAll(query, "medicines", &MedicineModel::fromRow);
        return found.isEmpty() ? std::nullopt : std::optional<MedicineModel>(found.first());
    });
}

QList<CustomerModel> DatabaseHelper::getCustomersByIds(const QStringList& ids) {
    return _rowsByIds("customers", ids, &CustomerModel::fromRow);
}

QList<SupplierModel> DatabaseHelper::getSuppliersByIds(const QStringList& ids) {
    return _rowsByIds("suppliers", ids, &SupplierModel::fromRow);
}

QList<NrxRecordModel> DatabaseHelper::getNrxRecordsByIds(const QStringList& ids) {
    return _rowsByIds("nrx_register", ids, &NrxRecordModel::fromRow);
}

QList<ExpenseModel> DatabaseHelper::getExpensesByIds(const QStringList& ids) {
    return _rowsByIds("expenses", ids, &ExpenseModel::fromRow);
}

QList<BatchModel> DatabaseHelper::getAllBatches() {
    return guarded([&] {
        const ReadSnapshot snapshot(database());
        QHash<QString, QString> names;
        {
            Query medicines(database(), "SELECT id, name FROM medicines");
            while (medicines.step())
                names.insert(medicines.text(0), medicines.text(1));
        }

        // In expiry order, which the partial index of saleable batches gives alone; the rows
        // come from one pass over the table.
        Query order(database(), "SELECT rowid FROM batches WHERE stock_quantity > 0 OR loose_tablets > 0 "
                                "ORDER BY expiry_date ASC");
        Query rows(database(),
                   "SELECT rowid, * FROM batches NOT INDEXED WHERE stock_quantity > 0 OR loose_tablets > 0");
        // Expiry texts and supplier ids repeat across batches.
        TextPool pool;
        QList<BatchModel> batches = readInOrder(order, rows, "batches", &BatchModel::fromRow, &pool);
        // Only batches of a known medicine (as an inner join gives them), named after it.
        bool orphans = false;
        for (BatchModel& batch : batches) {
            const auto name = names.constFind(batch.medicineId);
            if (name == names.constEnd())
                orphans = true;
            else
                batch.medicineName = *name;
        }
        if (orphans)
            batches.removeIf([](const BatchModel& batch) { return !batch.medicineName; });
        return batches;
    });
}

QList<BatchModel> DatabaseHelper::getBatchesForMedicine(const QString& medicineId) {
    return guarded([&] {
        Query query(database(), "SELECT * FROM batches WHERE medicine_id = ? "
                                "AND (stock_quantity > 0 OR loose_tablets > 0) ORDER BY expiry_date ASC");
        query.bind(1, medicineId);
        return readAll(query, "batches", &BatchModel::fromRow);
    });
}

QList<CustomerModel> DatabaseHelper::getCustomers() {
    return guarded([&] {
        Query query(database(), "SELECT * FROM customers ORDER BY name ASC");
        return readAll(query, "customers", &CustomerModel::fromRow);
    });
}

QList<SupplierModel> DatabaseHelper::getSuppliers() {
    return guarded([&] {
        Query query(database(), "SELECT * FROM suppliers ORDER BY name ASC");
        return readAll(query, "suppliers", &SupplierModel::fromRow);
    });
}

QList<ExpenseModel> DatabaseHelper::getExpenses() {
    return guarded([&] {
        Query query(database(), "SELECT * FROM expenses ORDER BY date DESC");
        return readAll(query, "expenses", &ExpenseModel::fromRow);
    });
}

QList<LedgerEntryModel> DatabaseHelper::getLedgerEntries(const std::optional<QString>& partyType,
                                                         const std::optional<QString>& partyId) {
    return guarded([&] {
        std::string sql = "SELECT * FROM ledger_entries";
        QStringList values;
        if (partyType) {
            sql += " WHERE party_type = ?";
            values << *partyType;
        }
        if (partyId) {
            sql += values.isEmpty() ? " WHERE party_id = ?" : " AND party_id = ?";
            values << *partyId;
        }
        sql += " ORDER BY created_at DESC";
        Query query(database(), sql);
        for (int i = 0; i < values.size(); ++i)
            query.bind(i + 1, values[i]);
        return readAll(query, "ledger_entries", &LedgerEntryModel::fromRow);
    });
}

namespace {

// Above this many invoices holding the text, walking the newest first finds a page of them sooner
// than collecting and sorting them all.
constexpr int kIndexedSearchLimit = 2000;

} // namespace

QList<InvoiceModel> DatabaseHelper::getInvoices(int limit, const InvoiceFilter& filter) {
    return guarded([&] {
        QStringList conditions;
        QStringList values;
        const QString text = filter.query ? filter.query->trimmed() : QString();
        // The search index serves texts of three characters or more that few invoices hold; the
        // same LIKE test below then keeps exactly the invoices it has always matched.
        bool indexed = false;
        if (text.toUcs4().size() >= 3) {
            SQLite::Statement hits(database(), "SELECT COUNT(*) FROM (SELECT rowid FROM invoices_search "
                                               "WHERE invoices_search MATCH ? LIMIT ?)");
            hits.bind(1, ftsPhrase(text).toStdString());
            hits.bind(2, kIndexedSearchLimit + 1);
            hits.executeStep();
            indexed = hits.getColumn(0).getInt() <= kIndexedSearchLimit;
        }
        if (!text.isEmpty()) {
            conditions << QStringLiteral(
                "(invoice_number LIKE ?1 ESCAPE '\\' OR customer_name LIKE ?1 ESCAPE '\\' "
                "OR customer_phone LIKE ?1 ESCAPE '\\')");
            values << likePattern(text);
        }
        if (filter.paymentMode && *filter.paymentMode != QLatin1String("All")) {
            conditions << QStringLiteral("payment_mode = ?%1").arg(values.size() + 1);
            values << *filter.paymentMode;
        }
        if (filter.startDate) {
            conditions << QStringLiteral("created_at >= ?%1").arg(values.size() + 1);
            values << DateTimeText::write(*filter.startDate);
        }
        if (filter.endDate) {
            conditions << QStringLiteral("created_at <= ?%1").arg(values.size() + 1);
            values << DateTimeText::write(*filter.endDate);
        }
        std::string sql = "SELECT * FROM invoices";
        if (indexed) {
            // CROSS JOIN keeps the index's few hits as the outer loop.
            conditions << QStringLiteral("invoices.rowid = hits.hit");
            values << ftsPhrase(text);
            sql = "SELECT invoices.* FROM (SELECT rowid AS hit FROM invoices_search WHERE "
                  "invoices_search MATCH ?" +
                  std::to_string(values.size()) + ") AS hits CROSS JOIN invoices";
        }
        if (!conditions.isEmpty())
            sql += " WHERE " + conditions.join(QStringLiteral(" AND ")).toStdString();
        sql += " ORDER BY created_at DESC LIMIT ?" + std::to_string(values.size() + 1);

        Query query(database(), sql);
        for (int i = 0; i < values.size(); ++i)
            query.bind(i + 1, values[i]);
        query.bind(static_cast<int>(values.size()) + 1, static_cast<std::int64_t>(limit));

        // A line sold before lines kept their HSN reads its medicine's code.
        Query lines(database(),
                    "SELECT invoice_items.*, medicines.hsn_code AS medicine_hsn_code FROM invoice_items "
                    "LEFT JOIN medicines ON medicines.id = invoice_items.medicine_id WHERE invoice_id = ?");
        const ColumnLookup columns(query.handle());
        QList<InvoiceModel> invoices;
        int skipped = 0;
        while (query.step()) {
            // The record first, so a row it cannot read is reported as such.
            auto read = readable([](const RowReader& row) { return InvoiceModel::fromRow(row); },
                                 RowReader(query.handle(), columns, "invoices"), skipped);
            if (!read)
                continue;
            InvoiceModel invoice = std::move(*read);
            lines.reset();
            lines.bind(1, invoice.id);
            invoice.items = readAll(lines, "invoice_items", &InvoiceItemModel::fromRow);
            invoices.append(std::move(invoice));
        }
        unreadable()["invoices"] = skipped;
        return invoices;
    });
}

DatabaseHelper::DashboardFigures DatabaseHelper::getDashboardFigures() {
    return guarded([&] {
        // Both kept by triggers: reading them costs the same for the first sale as for the millionth.
        SQLite::Statement sales(database(),
                                "SELECT (SELECT value FROM store_counters WHERE name = 'invoices'), "
                                "(SELECT value FROM store_counters WHERE name = 'invoice_paise')");
        sales.executeStep();
        DashboardFigures figures;
        figures.invoiceCount = sales.getColumn(0).getInt();
        figures.salesTotal = static_cast<double>(sales.getColumn(1).getInt64()) / 100.0;
        figures.purchaseCount = database().execAndGet("SELECT COUNT(*) FROM purchases").getInt();
        figures.customerDues =
            database().execAndGet("SELECT COALESCE(SUM(outstanding_balance), 0) FROM customers").getDouble();
        return figures;
    });
}

std::optional<PurchaseModel> DatabaseHelper::findPurchase(const QString& supplierId,
                                                          const QString& invoiceNumber) {
    return guarded([&]() -> std::optional<PurchaseModel> {
        Query query(database(),
                    "SELECT * FROM purchases WHERE supplier_id = ?1 AND "
                    "TRIM(invoice_number) = TRIM(?2) COLLATE NOCASE ORDER BY created_at ASC LIMIT 1");
        query.bind(1, supplierId);
        query.bind(2, invoiceNumber);
        const QList<PurchaseModel> found = readAll(
            query, "purchases", +[](const RowReader& row) { return PurchaseModel::fromRow(row); });
        return found.isEmpty() ? std::nullopt : std::optional<PurchaseModel>(found.first());
    });
}
