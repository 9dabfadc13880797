#include "Schema.h"

#include "data/models/CustomerModel.h"

#include <string>

namespace Schema {

namespace {

Table medicinesTable() {
    return {"medicines",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"name", "TEXT", "NOT NULL"},
             {"generic_name", "TEXT", ""},
             {"manufacturer", "TEXT", ""},
             {"category", "TEXT", ""},
             {"hsn_code", "TEXT", ""},
             {"schedule_type", "TEXT", ""},
             {"pack_size", "INTEGER", ""},
             {"unit", "TEXT", ""},
             {"min_stock_alert", "INTEGER", ""},
             {"rack_location", "TEXT", ""},
             {"barcode", "TEXT", ""},
             {"created_at", "TEXT", ""},
             {"updated_at", "TEXT", ""}},
            {}};
}

Table batchesTable() {
    return {"batches",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"medicine_id", "TEXT", "NOT NULL"},
             {"batch_number", "TEXT", "NOT NULL"},
             {"expiry_date", "TEXT", "NOT NULL"},
             {"purchase_rate", "REAL", "NOT NULL"},
             {"mrp", "REAL", "NOT NULL"},
             {"sale_rate", "REAL", "NOT NULL"},
             {"gst_percent", "REAL", "DEFAULT 12.0"},
             {"stock_quantity", "INTEGER", "NOT NULL"},
             {"supplier_id", "TEXT", ""},
             {"created_at", "TEXT", ""},
             {"updated_at", "TEXT", ""},
             // Tablets left in the opened pack; stock_quantity counts the whole packs.
             {"loose_tablets", "INTEGER", "NOT NULL DEFAULT 0", 2}},
            {{"medicine_id", "medicines"}}};
}

Table customersTable() {
    // The record holds the default credit limit; the column's default says the same ("DEFAULT 5000.0").
    static const std::string creditLimitDefault =
        "DEFAULT " + QString::number(CustomerModel::defaultCreditLimit, 'f', 1).toStdString();
    return {"customers",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"name", "TEXT", "NOT NULL"},
             {"phone", "TEXT", "NOT NULL"},
             {"email", "TEXT", ""},
             {"address", "TEXT", ""},
             {"doctor_name", "TEXT", ""},
             {"credit_limit", "REAL", creditLimitDefault.c_str()},
             {"outstanding_balance", "REAL", "DEFAULT 0.0"},
             {"notes", "TEXT", ""},
             {"created_at", "TEXT", ""},
             {"updated_at", "TEXT", ""},
             // A business customer's GSTIN, printed on its tax invoices.
             {"gstin", "TEXT", "", 8}},
            {}};
}

Table suppliersTable() {
    return {"suppliers",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"name", "TEXT", "NOT NULL"},
             {"phone", "TEXT", "NOT NULL"},
             {"email", "TEXT", ""},
             {"gstin", "TEXT", ""},
             {"dl_number", "TEXT", ""},
             {"address", "TEXT", ""},
             {"outstanding_balance", "REAL", "DEFAULT 0.0"},
             {"created_at", "TEXT", ""},
             {"updated_at", "TEXT", ""}},
            {}};
}

Table invoicesTable() {
    return {"invoices",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"invoice_number", "TEXT", "NOT NULL"},
             {"customer_id", "TEXT", ""},
             {"customer_name", "TEXT", ""},
             {"customer_phone", "TEXT", ""},
             {"doctor_name", "TEXT", ""},
             {"doctor_reg_no", "TEXT", ""},
             {"subtotal", "REAL", "NOT NULL"},
             {"discount_amount", "REAL", "DEFAULT 0.0"},
             {"tax_amount", "REAL", "DEFAULT 0.0"},
             {"round_off", "REAL", "DEFAULT 0.0"},
             {"total_amount", "REAL", "NOT NULL"},
             {"payment_mode", "TEXT", ""},
             {"paid_amount", "REAL", "NOT NULL"},
             {"due_amount", "REAL", "DEFAULT 0.0"},
             {"is_nrx_sale", "INTEGER", "DEFAULT 0"},
             {"prescription_notes", "TEXT", ""},
             {"status", "TEXT", "DEFAULT 'Completed'"},
             {"created_at", "TEXT", ""},
             {"updated_at", "TEXT", ""},
             // The buyer's GSTIN and address as on the bill, and the place of supply's state code.
             {"customer_gstin", "TEXT", "", 8},
             {"customer_address", "TEXT", "", 8},
             {"place_of_supply", "TEXT", "", 8},
             // "Tax Invoice", or "Bill of Supply" under the composition scheme.
             {"invoice_type", "TEXT", "DEFAULT 'Tax Invoice'", 8},
             // 1 when the prices included GST (every bill since this column); 0: tax was added on top.
             {"prices_include_tax", "INTEGER", "NOT NULL DEFAULT 0", 8}},
            {}};
}

Table invoiceItemsTable() {
    return {"invoice_items",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"invoice_id", "TEXT", "NOT NULL"},
             {"medicine_id", "TEXT", "NOT NULL"},
             {"medicine_name", "TEXT", "NOT NULL"},
             {"batch_id", "TEXT", "NOT NULL"},
             {"batch_number", "TEXT", "NOT NULL"},
             {"expiry_date", "TEXT", "NOT NULL"},
             {"quantity", "INTEGER", "NOT NULL"},
             {"unit", "TEXT", "DEFAULT 'Strip'"},
             {"unit_price", "REAL", "NOT NULL"},
             {"mrp", "REAL", "NOT NULL"},
             {"gst_percent", "REAL", "DEFAULT 12.0"},
             {"tax_amount", "REAL", "DEFAULT 0.0"},
             {"discount_percent", "REAL", "DEFAULT 0.0"},
             {"total_amount", "REAL", "NOT NULL"},
             // The HSN the line was sold under; lines sold before it read their medicine's.
             {"hsn_code", "TEXT", "", 8}},
            {{"invoice_id", "invoices"}}};
}

Table nrxRegisterTable() {
    return {"nrx_register",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"invoice_id", "TEXT", "NOT NULL"},
             {"invoice_number", "TEXT", "NOT NULL"},
             {"medicine_id", "TEXT", "NOT NULL"},
             {"medicine_name", "TEXT", "NOT NULL"},
             {"schedule_type", "TEXT", "NOT NULL"},
             {"batch_number", "TEXT", "NOT NULL"},
             {"quantity", "INTEGER", "NOT NULL"},
             {"patient_name", "TEXT", "NOT NULL"},
             {"patient_age", "INTEGER", ""},
             {"patient_gender", "TEXT", ""},
             {"patient_address", "TEXT", ""},
             {"patient_phone", "TEXT", ""},
             {"doctor_name", "TEXT", "NOT NULL"},
             {"doctor_reg_no", "TEXT", "NOT NULL"},
             {"doctor_address", "TEXT", ""},
             {"prescription_date", "TEXT", "NOT NULL"},
             {"prescription_rx_number", "TEXT", ""},
             {"dispensing_date", "TEXT", "NOT NULL"},
             {"pharmacist_name", "TEXT", ""},
             {"notes", "TEXT", ""},
             {"created_at", "TEXT", ""},
             // The unit of the invoice line the row was dispensed from ("Strip", "Tablet", ...).
             {"unit", "TEXT", "", 4}},
            {}};
}

Table purchasesTable() {
    return {"purchases",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"supplier_id", "TEXT", "NOT NULL"},
             {"supplier_name", "TEXT", "NOT NULL"},
             {"invoice_number", "TEXT", "NOT NULL"},
             {"invoice_date", "TEXT", "NOT NULL"},
             {"subtotal", "REAL", "NOT NULL"},
             {"tax_amount", "REAL", "DEFAULT 0.0"},
             {"discount", "REAL", "DEFAULT 0.0"},
             {"total_amount", "REAL", "NOT NULL"},
             {"payment_status", "TEXT", "DEFAULT 'Unpaid'"},
             {"notes", "TEXT", ""},
             {"created_at", "TEXT", ""},
             {"updated_at", "TEXT", ""}},
            {}};
}

Table purchaseItemsTable() {
    return {"purchase_items",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"purchase_id", "TEXT", "NOT NULL"},
             {"medicine_id", "TEXT", "NOT NULL"},
             {"medicine_name", "TEXT", "NOT NULL"},
             {"batch_number", "TEXT", "NOT NULL"},
             {"expiry_date", "TEXT", "NOT NULL"},
             {"purchase_rate", "REAL", "NOT NULL"},
             {"mrp", "REAL", "NOT NULL"},
             {"sale_rate", "REAL", "NOT NULL"},
             {"gst_percent", "REAL", "DEFAULT 12.0"},
             {"quantity", "INTEGER", "NOT NULL"},
             {"free_quantity", "INTEGER", "DEFAULT 0"},
             {"total_amount", "REAL", "NOT NULL"}},
            {{"purchase_id", "purchases"}}};
}

Table ledgerEntriesTable() {
    return {"ledger_entries",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"party_type", "TEXT", "NOT NULL"},
             {"party_id", "TEXT", "NOT NULL"},
             {"party_name", "TEXT", "NOT NULL"},
             {"transaction_type", "TEXT", "NOT NULL"},
             {"amount", "REAL", "NOT NULL"},
             {"reference_type", "TEXT", "NOT NULL"},
             {"reference_id", "TEXT", ""},
             {"payment_mode", "TEXT", ""},
             {"notes", "TEXT", ""},
             {"balance_after", "REAL", "NOT NULL"},
             {"created_at", "TEXT", ""},
             // A payment's voucher shows what was owed before it; a reprint must show the same.
             {"balance_before", "REAL", "", 3}},
            {}};
}

Table expensesTable() {
    return {"expenses",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"category", "TEXT", "NOT NULL"},
             {"title", "TEXT", "NOT NULL"},
             {"amount", "REAL", "NOT NULL"},
             {"payment_mode", "TEXT", ""},
             {"notes", "TEXT", ""},
             {"date", "TEXT", "NOT NULL"},
             {"created_at", "TEXT", ""}},
            {}};
}

Table syncQueueTable() {
    return {"sync_queue",
            {{"id", "TEXT", "PRIMARY KEY"},
             {"entity_type", "TEXT", "NOT NULL"},
             {"entity_id", "TEXT", "NOT NULL"},
             {"operation", "TEXT", "NOT NULL"},
             {"payload_json", "TEXT", "NOT NULL"},
             {"status", "TEXT", "DEFAULT 'pending'"},
             {"retry_count", "INTEGER", "DEFAULT 0"},
             {"error_message", "TEXT", ""},
             {"created_at", "TEXT", ""},
             {"synced_at", "TEXT", ""}},
            {}};
}

} // namespace

const std::vector<Table>& tables() {
    static const std::vector<Table> all = {
        medicinesTable(),     batchesTable(),       customersTable(),   suppliersTable(),
        invoicesTable(),      invoiceItemsTable(),  nrxRegisterTable(), purchasesTable(),
        purchaseItemsTable(), ledgerEntriesTable(), expensesTable(),    syncQueueTable(),
    };
    return all;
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
    };
    return steps;
}

QStringList upgradeSql(const UpgradeStep& step) {
    QStringList statements;
    for (const Table& t : tables()) {
        for (const Column& c : t.columns) {
            if (c.since == step.version)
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
        if (c.since != 1)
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
