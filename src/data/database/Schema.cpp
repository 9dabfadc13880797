#include "Schema.h"

#include "data/models/BatchModel.h"
#include "data/models/CustomerModel.h"
#include "data/models/ExpenseModel.h"
#include "data/models/InvoiceItemModel.h"
#include "data/models/InvoiceModel.h"
#include "data/models/LedgerEntryModel.h"
#include "data/models/MedicineModel.h"
#include "data/models/NrxRecordModel.h"
#include "data/models/PurchaseItemModel.h"
#include "data/models/PurchaseModel.h"
#include "data/models/PurchaseOrderModel.h"
#include "data/models/SupplierModel.h"
#include "data/models/SyncRecordModel.h"

#include <deque>
#include <string>

namespace Schema {

const std::vector<Table>& tables() {
    // Each table is described by its record, beside the record's row form and readings.
    static const std::vector<Table> all = {
        MedicineModel::table(),      BatchModel::table(),
        CustomerModel::table(),      SupplierModel::table(),
        InvoiceModel::table(),       InvoiceItemModel::table(),
        NrxRecordModel::table(),     PurchaseModel::table(),
        PurchaseItemModel::table(),  LedgerEntryModel::table(),
        ExpenseModel::table(),       SyncRecordModel::table(),
        PurchaseOrderModel::table(), PurchaseOrderItemModel::table(),
    };
    return all;
}

namespace {

const char* kept(std::string text) {
    // A deque never moves what it holds, so the texts handed out stay valid.
    static std::deque<std::string> texts;
    return texts.emplace_back(std::move(text)).c_str();
}

} // namespace

const char* defaultClause(double value) {
    return kept("DEFAULT " + QString::number(value, 'f', 1).toStdString());
}

const char* defaultClause(const QString& text) {
    return kept("DEFAULT '" + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")).toStdString() +
                "'");
}

const Table* table(const QString& name) {
    for (const Table& t : tables()) {
        if (name == QLatin1String(t.name))
            return &t;
    }
    return nullptr;
}

bool hasColumn(const Table& table, const std::string& column) {
    for (const Column& c : table.columns) {
        if (column == c.name)
            return true;
    }
    return false;
}

namespace {

QString columnSql(const Column& c) {
    QString part = QStringLiteral("%1 %2").arg(QLatin1String(c.name), QLatin1String(c.type));
    if (*c.constraint)
        part += QLatin1Char(' ') + QLatin1String(c.constraint);
    return part;
}

std::vector<const char*> invoiceCounterStatements() {
    return {
        // The next invoice number is the count of stored invoices plus one; a counter kept by
        // triggers answers that without counting every sale ever made.
        "CREATE TABLE store_counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL)",
        "INSERT INTO store_counters (name, value) SELECT 'invoices', COUNT(*) FROM invoices",
        "CREATE TRIGGER invoices_counted_in AFTER INSERT ON invoices BEGIN "
        "UPDATE store_counters SET value = value + 1 WHERE name = 'invoices'; END",
        "CREATE TRIGGER invoices_counted_out AFTER DELETE ON invoices BEGIN "
        "UPDATE store_counters SET value = value - 1 WHERE name = 'invoices'; END",
    };
}

std::vector<const char*> invoiceSearchStatements() {
    return {
        // The sales history's search: an FTS5 index of each invoice's number, customer name
        // and phone with the trigram tokenizer, which finds any text of three characters or
        // more inside them. External content: the index keeps the trigrams, the text stays in
        // the invoices table. Triggers keep it in step (a REPLACE fires the delete one too,
        // with recursive triggers on); the last statement fills it from the stored invoices.
        "CREATE VIRTUAL TABLE invoices_search USING fts5(invoice_number, customer_name, "
        "customer_phone, content='invoices', content_rowid='rowid', tokenize='trigram')",
        "CREATE TRIGGER invoices_search_insert AFTER INSERT ON invoices BEGIN "
        "INSERT INTO invoices_search(rowid, invoice_number, customer_name, customer_phone) "
        "VALUES (new.rowid, new.invoice_number, new.customer_name, new.customer_phone); END",
        "CREATE TRIGGER invoices_search_delete AFTER DELETE ON invoices BEGIN "
        "INSERT INTO invoices_search(invoices_search, rowid, invoice_number, customer_name, "
        "customer_phone) VALUES ('delete', old.rowid, old.invoice_number, old.customer_name, "
        "old.customer_phone); END",
        "CREATE TRIGGER invoices_search_update AFTER UPDATE OF invoice_number, customer_name, "
        "customer_phone ON invoices BEGIN "
        "INSERT INTO invoices_search(invoices_search, rowid, invoice_number, customer_name, "
        "customer_phone) VALUES ('delete', old.rowid, old.invoice_number, old.customer_name, "
        "old.customer_phone); "
        "INSERT INTO invoices_search(rowid, invoice_number, customer_name, customer_phone) "
        "VALUES (new.rowid, new.invoice_number, new.customer_name, new.customer_phone); END",
        "INSERT INTO invoices_search(invoices_search) VALUES ('rebuild')",
    };
}

std::vector<const char*> registerSearchAndSalesTotalStatements() {
    return {
        // The register's search: the same trigram index over the four columns it is searched
        // by, kept in step by triggers and filled from the stored rows.
        "CREATE VIRTUAL TABLE nrx_search USING fts5(medicine_name, patient_name, doctor_name, "
        "batch_number, content='nrx_register', content_rowid='rowid', tokenize='trigram')",
        "CREATE TRIGGER nrx_search_insert AFTER INSERT ON nrx_register BEGIN "
        "INSERT INTO nrx_search(rowid, medicine_name, patient_name, doctor_name, batch_number) "
        "VALUES (new.rowid, new.medicine_name, new.patient_name, new.doctor_name, new.batch_number); "
        "END",
        "CREATE TRIGGER nrx_search_delete AFTER DELETE ON nrx_register BEGIN "
        "INSERT INTO nrx_search(nrx_search, rowid, medicine_name, patient_name, doctor_name, "
        "batch_number) VALUES ('delete', old.rowid, old.medicine_name, old.patient_name, "
        "old.doctor_name, old.batch_number); END",
        "CREATE TRIGGER nrx_search_update AFTER UPDATE OF medicine_name, patient_name, doctor_name, "
        "batch_number ON nrx_register BEGIN "
        "INSERT INTO nrx_search(nrx_search, rowid, medicine_name, patient_name, doctor_name, "
        "batch_number) VALUES ('delete', old.rowid, old.medicine_name, old.patient_name, "
        "old.doctor_name, old.batch_number); "
        "INSERT INTO nrx_search(rowid, medicine_name, patient_name, doctor_name, batch_number) "
        "VALUES (new.rowid, new.medicine_name, new.patient_name, new.doctor_name, new.batch_number); "
        "END",
        "INSERT INTO nrx_search(nrx_search) VALUES ('rebuild')",
        // The all-time sales total beside the invoice count, in whole paise so adding and
        // taking away never drifts: the dashboard reads it instead of summing every sale.
        "INSERT INTO store_counters (name, value) SELECT 'invoice_paise', "
        "COALESCE(SUM(CAST(ROUND(total_amount * 100) AS INTEGER)), 0) FROM invoices",
        "CREATE TRIGGER invoices_total_in AFTER INSERT ON invoices BEGIN "
        "UPDATE store_counters SET value = value + CAST(ROUND(COALESCE(new.total_amount, 0) * 100) "
        "AS INTEGER) WHERE name = 'invoice_paise'; END",
        "CREATE TRIGGER invoices_total_out AFTER DELETE ON invoices BEGIN "
        "UPDATE store_counters SET value = value - CAST(ROUND(COALESCE(old.total_amount, 0) * 100) "
        "AS INTEGER) WHERE name = 'invoice_paise'; END",
        "CREATE TRIGGER invoices_total_changed AFTER UPDATE OF total_amount ON invoices BEGIN "
        "UPDATE store_counters SET value = value - CAST(ROUND(COALESCE(old.total_amount, 0) * 100) "
        "AS INTEGER) + CAST(ROUND(COALESCE(new.total_amount, 0) * 100) AS INTEGER) "
        "WHERE name = 'invoice_paise'; END",
    };
}

std::vector<const char*> registerFiguresStatements() {
    return {
        // What a register search reads for every match, kept narrow: the figures' columns,
        // the order and the schedule, keyed by the register row's rowid. A common name
        // matches thousands of rows, and reading these few columns costs far less than
        // reading each whole row. `folds` marks rows whose searched text holds a character
        // the search index reads as an English letter (the Kelvin sign, the long s): only
        // those need the LIKE test to decide.
        "CREATE TABLE nrx_figures (register_rowid INTEGER PRIMARY KEY, dispensing_date TEXT, "
        "schedule_type TEXT, quantity INTEGER, patient_name TEXT, doctor_name TEXT, "
        "folds INTEGER NOT NULL)",
        "CREATE TRIGGER nrx_figures_insert AFTER INSERT ON nrx_register BEGIN "
        "INSERT INTO nrx_figures VALUES (new.rowid, new.dispensing_date, new.schedule_type, "
        "new.quantity, new.patient_name, new.doctor_name, (coalesce(new.medicine_name, '') || "
        "coalesce(new.patient_name, '') || coalesce(new.doctor_name, '') || "
        "coalesce(new.batch_number, '')) GLOB '*[\xE2\x84\xAA\xC5\xBF]*'); END",
        "CREATE TRIGGER nrx_figures_delete AFTER DELETE ON nrx_register BEGIN "
        "DELETE FROM nrx_figures WHERE register_rowid = old.rowid; END",
        // Register rows are not edited by the program; any change rewrites the copy whole.
        "CREATE TRIGGER nrx_figures_update AFTER UPDATE ON nrx_register BEGIN "
        "DELETE FROM nrx_figures WHERE register_rowid = old.rowid; "
        "INSERT INTO nrx_figures VALUES (new.rowid, new.dispensing_date, new.schedule_type, "
        "new.quantity, new.patient_name, new.doctor_name, (coalesce(new.medicine_name, '') || "
        "coalesce(new.patient_name, '') || coalesce(new.doctor_name, '') || "
        "coalesce(new.batch_number, '')) GLOB '*[\xE2\x84\xAA\xC5\xBF]*'); END",
        "INSERT INTO nrx_figures SELECT rowid, dispensing_date, schedule_type, quantity, patient_name, "
        "doctor_name, (coalesce(medicine_name, '') || coalesce(patient_name, '') || "
        "coalesce(doctor_name, '') || coalesce(batch_number, '')) GLOB "
        "'*[\xE2\x84\xAA\xC5\xBF]*' FROM nrx_register",
    };
}

} // namespace

const std::vector<UpgradeStep>& upgradeSteps() {
    static const std::vector<UpgradeStep> steps = {
        {2, invoiceCounterStatements()},
        // Payments keep the balance before them (older payments keep none).
        {3, {}},
        // The register's unit column; rows written before it keep their unit unknown.
        {4, {}},
        {5, invoiceSearchStatements()},
        {6, registerSearchAndSalesTotalStatements()},
        {7, registerFiguresStatements()},
        // The tax invoice's details: HSN per line, the buyer's GSTIN, place of supply, bill kind.
        // Earlier invoices keep their figures; only the new columns are added.
        {8, {}},
        // Purchase orders and their lines: their tables are made whole by this step.
        {9, {}},
    };
    return steps;
}

QStringList upgradeSql(const UpgradeStep& step) {
    QStringList statements;
    for (const Table& t : tables()) {
        if (t.since == step.version)
            statements << createTableSql(t);
        for (const Column& c : t.columns) {
            if (c.since == step.version && t.since < step.version)
                statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                  .arg(QLatin1String(t.name), columnSql(c));
        }
    }
    for (const char* statement : step.statements)
        statements << QString::fromUtf8(statement);
    return statements;
}

QString createTableSql(const Table& table) {
    QStringList parts;
    for (const Column& c : table.columns) {
        if (c.since > table.since)
            continue;
        QString part = QStringLiteral("%1 %2").arg(QLatin1String(c.name), QLatin1String(c.type));
        if (*c.constraint)
            part += QLatin1Char(' ') + QLatin1String(c.constraint);
        parts << part;
    }
    for (const ForeignKey& fk : table.foreignKeys) {
        parts << QStringLiteral("FOREIGN KEY (%1) REFERENCES %2(id) ON DELETE CASCADE")
                     .arg(QLatin1String(fk.column), QLatin1String(fk.parentTable));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(QLatin1String(table.name), parts.join(QStringLiteral(", ")));
}

QStringList indexSql() {
    return {
        // With the stock in the index the catalogue's per-medicine totals never touch the table.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_batches_medicine_stock_loose "
                       "ON batches(medicine_id, stock_quantity, loose_tablets)"),
        // The catalogue's orders, read straight from an index instead of sorting every load.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_medicines_name ON medicines(name, id)"),
        // A batch is saleable while it has whole packs or an opened one with tablets left.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_batches_in_stock_expiry "
                       "ON batches(expiry_date) WHERE stock_quantity > 0 OR loose_tablets > 0"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_invoice_items_invoice ON invoice_items(invoice_id)"),
        // Newest sales first; the totals make it the small index the dashboard's count and sum scan.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_invoices_created_total "
                       "ON invoices(created_at, total_amount)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_purchase_items_purchase ON purchase_items(purchase_id)"),
        // One party's ledger, newest first, and the ledger a page at a time or from a day on.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_ledger_party_created "
                       "ON ledger_entries(party_id, created_at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_ledger_created ON ledger_entries(created_at, id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_expenses_date ON expenses(date)"),
        // The last purchase of a medicine, looked up for every line of a purchase being entered.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_purchase_items_medicine ON purchase_items(medicine_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sync_queue_status ON sync_queue(status, created_at)"),
        // The register grows for years: its pages, periods and newest-first order come from here.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_nrx_register_dispensing ON nrx_register(dispensing_date)"),
        // Superseded by the wider indexes above.
        QStringLiteral("DROP INDEX IF EXISTS idx_batches_medicine"),
        QStringLiteral("DROP INDEX IF EXISTS idx_invoices_created"),
        QStringLiteral("DROP INDEX IF EXISTS idx_batches_saleable_expiry"),
        QStringLiteral("DROP INDEX IF EXISTS idx_batches_medicine_stock"),
        QStringLiteral("DROP INDEX IF EXISTS idx_ledger_party"),
    };
}

} // namespace Schema
