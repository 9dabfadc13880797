/*
 * Checks the pharmacy store's database file against a second, hand-written description of its
 * tables, and checks how files from other programs are upgraded or refused. The expected list
 * feeds both sides of the work: it is turned into the lines SQLite reports for a column, and into
 * the script that builds a first-version file. Tests prepare a file in the temporary store folder,
 * often through the real sqlite3 shell, and then call DatabaseHelper::instance().database(), which
 * opens it. The order matters, because the helper is a shared instance: a file must be in place
 * before that call, and resetForTesting() comes before a test opens the same file again.
 */
#include "core/Errors.h"
#include "data/database/DatabaseHelper.h"
#include "data/database/Schema.h"
#include "data/models/CustomerModel.h"
#include "support/StoreRows.h"
#include "support/TempStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

// The store's twelve tables as a pharmacy file must hold them, written out independently of the
// store's own schema table so a slip in either shows up. "FK col parent" marks a cascading key.
struct ExpectedTable {
    // A plain C string, because QTest::newRow and QVERIFY2 take one directly as the row name and
    // the failure text.
    const char* name;
    // Written in the order SQLite numbers the columns. Entries added by an upgrade step come last,
    // since ALTER TABLE appends a column at the end. A key entry may stand between them, because
    // it is compared separately and takes no column number.
    QStringList columns;
    int since = 1; // the upgrade step that makes the table
};

// Built once and handed out by reference, so columnsMatch can keep a pointer to an element after
// its loop ends. Tables made by the same step stand in their creation order, which
// newFileHasTheTwelveTablesInOrder depends on.
const QList<ExpectedTable>& expectedTables() {
    static const QList<ExpectedTable> all = {
        {"medicines",
         {"id TEXT PRIMARY KEY", "name TEXT NOT NULL", "generic_name TEXT", "manufacturer TEXT",
          "category TEXT", "hsn_code TEXT", "schedule_type TEXT", "pack_size INTEGER", "unit TEXT",
          "min_stock_alert INTEGER", "rack_location TEXT", "barcode TEXT", "created_at TEXT",
          "updated_at TEXT"}},
        {"batches",
         {"id TEXT PRIMARY KEY", "medicine_id TEXT NOT NULL", "batch_number TEXT NOT NULL",
          "expiry_date TEXT NOT NULL", "purchase_rate REAL NOT NULL", "mrp REAL NOT NULL",
          "sale_rate REAL NOT NULL", "gst_percent REAL DEFAULT 12.0", "stock_quantity INTEGER NOT NULL",
          "supplier_id TEXT", "created_at TEXT", "updated_at TEXT", "FK medicine_id medicines",
          "v2 loose_tablets INTEGER NOT NULL DEFAULT 0"}},
        {"customers",
         {"id TEXT PRIMARY KEY", "name TEXT NOT NULL", "phone TEXT NOT NULL", "email TEXT", "address TEXT",
          "doctor_name TEXT", "credit_limit REAL DEFAULT 5000.0", "outstanding_balance REAL DEFAULT 0.0",
          "notes TEXT", "created_at TEXT", "updated_at TEXT", "v8 gstin TEXT"}},
        {"suppliers",
         {"id TEXT PRIMARY KEY", "name TEXT NOT NULL", "phone TEXT NOT NULL", "email TEXT", "gstin TEXT",
          "dl_number TEXT", "address TEXT", "outstanding_balance REAL DEFAULT 0.0", "created_at TEXT",
          "updated_at TEXT"}},
        {"invoices",
         {"id TEXT PRIMARY KEY",
          "invoice_number TEXT NOT NULL",
          "customer_id TEXT",
          "customer_name TEXT",
          "customer_phone TEXT",
          "doctor_name TEXT",
          "doctor_reg_no TEXT",
          "subtotal REAL NOT NULL",
          "discount_amount REAL DEFAULT 0.0",
          "tax_amount REAL DEFAULT 0.0",
          "round_off REAL DEFAULT 0.0",
          "total_amount REAL NOT NULL",
          "payment_mode TEXT",
          "paid_amount REAL NOT NULL",
          "due_amount REAL DEFAULT 0.0",
          "is_nrx_sale INTEGER DEFAULT 0",
          "prescription_notes TEXT",
          "status TEXT DEFAULT 'Completed'",
          "created_at TEXT",
          "updated_at TEXT",
          "v8 customer_gstin TEXT",
          "v8 customer_address TEXT",
          "v8 place_of_supply TEXT",
          "v8 invoice_type TEXT DEFAULT 'Tax Invoice'",
          "v8 prices_include_tax INTEGER NOT NULL DEFAULT 0"}},
        {"invoice_items",
         {"id TEXT PRIMARY KEY", "invoice_id TEXT NOT NULL", "medicine_id TEXT NOT NULL",
          "medicine_name TEXT NOT NULL", "batch_id TEXT NOT NULL", "batch_number TEXT NOT NULL",
          "expiry_date TEXT NOT NULL", "quantity INTEGER NOT NULL", "unit TEXT DEFAULT 'Strip'",
          "unit_price REAL NOT NULL", "mrp REAL NOT NULL", "gst_percent REAL DEFAULT 12.0",
          "tax_amount REAL DEFAULT 0.0", "discount_percent REAL DEFAULT 0.0", "total_amount REAL NOT NULL",
          "FK invoice_id invoices", "v8 hsn_code TEXT"}},
        {"nrx_register",
         {"id TEXT PRIMARY KEY",
          "invoice_id TEXT NOT NULL",
          "invoice_number TEXT NOT NULL",
          "medicine_id TEXT NOT NULL",
          "medicine_name TEXT NOT NULL",
          "schedule_type TEXT NOT NULL",
          "batch_number TEXT NOT NULL",
          "quantity INTEGER NOT NULL",
          "patient_name TEXT NOT NULL",
          "patient_age INTEGER",
          "patient_gender TEXT",
          "patient_address TEXT",
          "patient_phone TEXT",
          "doctor_name TEXT NOT NULL",
          "doctor_reg_no TEXT NOT NULL",
          "doctor_address TEXT",
          "prescription_date TEXT NOT NULL",
          "prescription_rx_number TEXT",
          "dispensing_date TEXT NOT NULL",
          "pharmacist_name TEXT",
          "notes TEXT",
          "created_at TEXT",
          "v4 unit TEXT"}},
        {"purchases",
         {"id TEXT PRIMARY KEY", "supplier_id TEXT NOT NULL", "supplier_name TEXT NOT NULL",
          "invoice_number TEXT NOT NULL", "invoice_date TEXT NOT NULL", "subtotal REAL NOT NULL",
          "tax_amount REAL DEFAULT 0.0", "discount REAL DEFAULT 0.0", "total_amount REAL NOT NULL",
          "payment_status TEXT DEFAULT 'Unpaid'", "notes TEXT", "created_at TEXT", "updated_at TEXT"}},
        {"purchase_items",
         {"id TEXT PRIMARY KEY", "purchase_id TEXT NOT NULL", "medicine_id TEXT NOT NULL",
          "medicine_name TEXT NOT NULL", "batch_number TEXT NOT NULL", "expiry_date TEXT NOT NULL",
          "purchase_rate REAL NOT NULL", "mrp REAL NOT NULL", "sale_rate REAL NOT NULL",
          "gst_percent REAL DEFAULT 12.0", "quantity INTEGER NOT NULL", "free_quantity INTEGER DEFAULT 0",
          "total_amount REAL NOT NULL", "FK purchase_id purchases"}},
        {"ledger_entries",
         {"id TEXT PRIMARY KEY", "party_type TEXT NOT NULL", "party_id TEXT NOT NULL",
          "party_name TEXT NOT NULL", "transaction_type TEXT NOT NULL", "amount REAL NOT NULL",
          "reference_type TEXT NOT NULL", "reference_id TEXT", "payment_mode TEXT", "notes TEXT",
          "balance_after REAL NOT NULL", "created_at TEXT", "v3 balance_before REAL"}},
        {"expenses",
         {"id TEXT PRIMARY KEY", "category TEXT NOT NULL", "title TEXT NOT NULL", "amount REAL NOT NULL",
          "payment_mode TEXT", "notes TEXT", "date TEXT NOT NULL", "created_at TEXT"}},
        {"sync_queue",
         {"id TEXT PRIMARY KEY", "entity_type TEXT NOT NULL", "entity_id TEXT NOT NULL",
          "operation TEXT NOT NULL", "payload_json TEXT NOT NULL", "status TEXT DEFAULT 'pending'",
          "retry_count INTEGER DEFAULT 0", "error_message TEXT", "created_at TEXT", "synced_at TEXT"}},
        {"purchase_orders",
         {"id TEXT PRIMARY KEY", "order_number TEXT NOT NULL UNIQUE", "supplier_id TEXT NOT NULL",
          "supplier_name TEXT NOT NULL", "status TEXT DEFAULT 'Open'", "cover_days INTEGER",
          "purchase_id TEXT", "created_at TEXT", "updated_at TEXT"},
         9},
        {"purchase_order_items",
         {"id TEXT PRIMARY KEY", "order_id TEXT NOT NULL", "medicine_id TEXT NOT NULL",
          "medicine_name TEXT NOT NULL", "quantity INTEGER NOT NULL", "last_rate REAL",
          "FK order_id purchase_orders"},
         9},
    };
    return all;
}

// One column as PRAGMA table_info reports it: "name|type|notnull|default|pk".
// "v2 ", "v3 " mark a column added by that upgrade step.
bool laterColumn(const QString& definition) {
    // The mark is exactly three characters, such as "v8 ", and infoLine cuts off the same three.
    // It therefore holds a one-digit step: "v10 x" would fail the test for a space at index 2.
    // Ordinary names such as "value TEXT" fail at the digit.
    return definition.size() > 3 && definition[0] == QLatin1Char('v') && definition[1].isDigit() &&
           definition[2] == QLatin1Char(' ');
}

// Takes a column entry, not an "FK" one. For example "v2 loose_tablets INTEGER NOT NULL DEFAULT 0"
// becomes "loose_tablets|INTEGER|1|0|0", and "id TEXT PRIMARY KEY" becomes "id|TEXT|0|<null>|1".
// The notnull field of the key is 0 because SQLite reports only a written NOT NULL there. UNIQUE
// has no field in this line.
QString infoLine(QString definition) {
    // The step mark has to go first, or the words below would shift by one and "v2" would be taken
    // for the column name.
    if (laterColumn(definition))
        definition.remove(0, 3);
    const QStringList words = definition.split(QLatin1Char(' '));
    const bool primaryKey = definition.contains(QLatin1String("PRIMARY KEY"));
    const bool notNull = definition.contains(QLatin1String("NOT NULL"));
    // A default runs to the end ("DEFAULT 'Tax Invoice'") unless NOT NULL follows it.
    const qsizetype defaultAt = definition.indexOf(QLatin1String(" DEFAULT "));
    // The 9 is the length of " DEFAULT " with both its spaces. SQLite reports a default as the
    // text it was declared with, so 'Tax Invoice' keeps its quotes and 5000.0 would not match
    // 5000. A column without a default gets the same "<null>" that the query in columnsMatch puts
    // in place of NULL.
    const QString defaultValue = defaultAt >= 0
                                     ? definition.mid(defaultAt + 9).remove(QLatin1String(" NOT NULL"))
                                     : QStringLiteral("<null>");
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(words[0], words[1], QString::number(notNull ? 1 : 0), defaultValue,
             QString::number(primaryKey ? 1 : 0));
}

// Leaves out marked columns but does not look at the table's own step, so the caller chooses which
// tables belong in the script.
QString createSql(const ExpectedTable& table) {
    QStringList parts;
    for (const QString& column : table.columns) {
        if (laterColumn(column))
            continue; // the first schema, as an older program wrote it
        // "FK medicine_id medicines" becomes "FOREIGN KEY (medicine_id) REFERENCES medicines(id)
        // ON DELETE CASCADE". SQLite accepts table constraints only after the last column
        // definition. That holds here because the entries which follow a key in the list are
        // marked ones, skipped above.
        if (column.startsWith(QLatin1String("FK "))) {
            const QStringList words = column.split(QLatin1Char(' '));
            parts << QStringLiteral("FOREIGN KEY (%1) REFERENCES %2(id) ON DELETE CASCADE")
                         .arg(words[1], words[2]);
        } else {
            parts << column;
        }
    }
    return QStringLiteral("CREATE TABLE %1 (%2);")
        .arg(QLatin1String(table.name), parts.join(QStringLiteral(", ")));
}

// The tables of the first schema, as an older program wrote them.
QString firstSchemaScript() {
    QString script;
    // Tables with a later step are left out so that the upgrade has to create them itself. The
    // script does not set user_version; each test appends that line after its own rows.
    for (const ExpectedTable& table : expectedTables()) {
        if (table.since == 1)
            script += createSql(table) + QLatin1Char('\n');
    }
    return script;
}

// Returns the first column of each row as text, in the order the query gives, so a count comes
// back as "0" rather than a number. No rows gives an empty list.
QStringList queryColumn(SQLite::Database& db, const QString& sql) {
    SQLite::Statement query(db, sql.toStdString());
    QStringList values;
    while (query.executeStep())
        values << QString::fromStdString(query.getColumn(0).getString());
    return values;
}

// Runs the real sqlite3 shell on a file and returns what it printed.
QString sqliteShell(const QString& file, const QString& input) {
    // Failures in this helper end the whole test program through qFatal. The QtTest macros leave
    // with a plain return, which does not fit a function that returns a QString.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        qFatal("the sqlite3 command-line shell is needed by this test");
    QProcess process;
    // With -batch the shell shows no prompts, so the output holds just the answers. The shell
    // creates the database file if it is not there yet, but not its folder, which is why tests
    // call mkpath first.
    process.start(shell, {QStringLiteral("-batch"), file});
    process.write(input.toUtf8());
    // The shell reads commands until its input ends. Without closing the channel it would go on
    // waiting and the 30-second limit below would be reached.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        qFatal("sqlite3 did not finish");
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    // Any text on the error channel counts as a failure, even with exit code 0, so a script that
    // was only partly accepted cannot pass as a prepared file.
    if (process.exitCode() != 0 || !errors.isEmpty())
        qFatal("sqlite3 failed: %s", qPrintable(errors));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

// QtTest runs each private slot as a test, apart from init, cleanup and the slots ending in _data.
// A _data slot supplies the rows for the slot of the same name, which then runs once per row.
class TestSchema : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and every data row, so each one starts with its own store folder and
    // no file left by the one before.
    void init() { _store = std::make_unique<TempStore>(); }
    void cleanup() { _store.reset(); }

    // Sorting sqlite_master by rowid gives the order of creation, so the wanted list is put
    // together step by step: twelve first tables, store_counters, nrx_figures, then the two
    // purchase order tables, sixteen names in all. A table created by a different step fails here
    // even if its columns are right.
    void newFileHasTheTwelveTablesInOrder() {
        SQLite::Database& db = DatabaseHelper::instance().database();
        QStringList names;
        for (const ExpectedTable& table : expectedTables()) {
            if (table.since == 1)
                names << QLatin1String(table.name);
        }
        names << QStringLiteral("store_counters"); // the invoice counter of the second step
        names << QStringLiteral("nrx_figures");    // the register's narrow copy of the seventh
        for (const ExpectedTable& table : expectedTables()) {
            if (table.since > 1)
                names << QLatin1String(table.name); // the purchase orders of the ninth
        }
        // The two search indexes and their own tables are checked on their own.
        QCOMPARE(queryColumn(db, QStringLiteral(
                                     "SELECT name FROM sqlite_master WHERE type = 'table' "
                                     "AND name NOT LIKE 'invoices_search%' AND name NOT LIKE 'nrx_search%' "
                                     "ORDER BY rowid")),
                 names);
    }

    // A customer row written without a credit limit (an older program, a hand edit) reads with the
    // record's default, so the column's default and the record's agree.
    void creditLimitDefaultIsTheRecords() {
        // The insert names no credit_limit, so SQLite fills in the column's own default of 5000.0.
        // The two last checks then compare the value read from the file and that of an untouched
        // record with the same number.
        DatabaseHelper::instance().database().exec(
            "INSERT INTO customers (id, name, phone) VALUES ('c1', 'Meera', '98')");
        const QList<CustomerModel> customers = DatabaseHelper::instance().getCustomers();
        QCOMPARE(customers.size(), 1);
        QCOMPARE(customers.first().creditLimit, 5000.0);
        QCOMPARE(CustomerModel{}.creditLimit, 5000.0);
    }

    void columnsMatch_data() {
        QTest::addColumn<QString>("table");
        // One row for each expected table, including those of later steps, so a mismatch is
        // reported under the table's name and the other tables are still checked.
        for (const ExpectedTable& table : expectedTables())
            QTest::newRow(table.name) << QString::fromLatin1(table.name);
    }
    void columnsMatch() {
        QFETCH(QString, table);
        const ExpectedTable* expected = nullptr;
        for (const ExpectedTable& t : expectedTables()) {
            if (table == QLatin1String(t.name))
                expected = &t;
        }
        // Stops here if no entry has the fetched name; the pointer is used right below.
        QVERIFY(expected);

        QStringList wantedColumns;
        QStringList wantedKeys;
        for (const QString& column : expected->columns) {
            if (column.startsWith(QLatin1String("FK "))) {
                const QStringList words = column.split(QLatin1Char(' '));
                // The parent table comes first, then the child column, in the order the key query
                // selects them: batches gives "medicines|medicine_id|id|CASCADE".
                wantedKeys << QStringLiteral("%1|%2|id|CASCADE").arg(words[2], words[1]);
            } else {
                wantedColumns << infoLine(column);
            }
        }

        SQLite::Database& db = DatabaseHelper::instance().database();
        QStringList columns;
        // notnull is quoted because it is also an SQL keyword in SQLite. COALESCE turns a missing
        // default into "<null>", which keeps it apart from a default that is an empty text.
        // Sorting by cid makes the comparison cover the order of the columns as well as their
        // definitions.
        SQLite::Statement info(db, "SELECT name, type, \"notnull\", COALESCE(dflt_value, '<null>'), pk "
                                   "FROM pragma_table_info(?) ORDER BY cid");
        info.bind(1, table.toStdString());
        while (info.executeStep()) {
            QStringList fields;
            for (int i = 0; i < 5; ++i)
                fields << QString::fromStdString(info.getColumn(i).getString());
            columns << fields.join(QLatin1Char('|'));
        }
        QCOMPARE(columns, wantedColumns);

        QStringList keys;
        // table, from and to are keywords too, hence the quotes. The query needs no sort order,
        // since no expected table has more than one key.
        SQLite::Statement foreign(
            db, "SELECT \"table\", \"from\", \"to\", on_delete FROM pragma_foreign_key_list(?)");
        foreign.bind(1, table.toStdString());
        while (foreign.executeStep()) {
            QStringList fields;
            for (int i = 0; i < 4; ++i)
                fields << QString::fromStdString(foreign.getColumn(i).getString());
            keys << fields.join(QLatin1Char('|'));
        }
        // For a table without an "FK" entry both lists must be empty, so a key that was added to
        // the store but not to the expected list fails as well.
        QCOMPARE(keys, wantedKeys);
    }

    void connectionSettings() {
        SQLite::Database& db = DatabaseHelper::instance().database();
        // WAL mode is stored in the file, while synchronous and foreign_keys belong to the
        // connection and have to be set again at each opening.
        QCOMPARE(db.execAndGet("PRAGMA user_version").getInt(), Schema::kVersion);
        QCOMPARE(QString::fromStdString(db.execAndGet("PRAGMA journal_mode").getString()),
                 QStringLiteral("wal"));
        QCOMPARE(db.execAndGet("PRAGMA synchronous").getInt(), 2); // FULL
        // With foreign_keys at 0 SQLite does not act on the declared ON DELETE CASCADE clauses.
        // Deleting a parent row on this connection leaves its child rows where they are, so code
        // that deletes an invoice must delete its lines too.
        QCOMPARE(db.execAndGet("PRAGMA foreign_keys").getInt(), 0);
    }

    // The file as any other SQLite program sees it.
    void sqliteShellReadsTheNewFile() {
        // Called for its effect alone: opening the store creates the file the shell reads below.
        // The connection stays open meanwhile, which WAL mode allows for a second reader.
        DatabaseHelper::instance().database();
        const QString file = QDir(_store->storeFolder()).filePath(QStringLiteral("kestora_pharmacy.db"));
        QVERIFY(QFile::exists(file));
        QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA user_version;\n")),
                 QString::number(Schema::kVersion));
        QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;\n")), QStringLiteral("ok"));

        const QString schema = sqliteShell(file, QStringLiteral(".schema\n"));
        // The twelve tables, the counters, the register's narrow copy, the purchase orders and their
        // lines, and the four that hold each search index.
        QCOMPARE(schema.count(QLatin1String("CREATE TABLE")), 24);
        // The shell prints IF NOT EXISTS for tables whose stored name is quoted, as the search
        // engine's own tables are. These 8 and the 16 ordinary tables make the 24 above; the two
        // search indexes themselves are CREATE VIRTUAL TABLE statements and are not counted.
        QCOMPARE(schema.count(QLatin1String("CREATE TABLE IF NOT EXISTS 'invoices_search_")), 4);
        QCOMPARE(schema.count(QLatin1String("CREATE TABLE IF NOT EXISTS 'nrx_search_")), 4);
        for (const ExpectedTable& table : expectedTables())
            QVERIFY2(schema.contains(QStringLiteral("CREATE TABLE %1 (").arg(QLatin1String(table.name))),
                     table.name);
        // One each for batches, invoice_items, purchase_items and purchase_order_items. A new
        // cascading key changes this number as well as the expected list.
        QCOMPARE(schema.count(QLatin1String("ON DELETE CASCADE")), 4);
    }

    // A version-1 file with data (as the first program, or another one, wrote it) is upgraded in
    // place: its rows stay, each missing step runs once, and the lookup indexes are added.
    void versionOneFileIsUpgraded() {
        // The folder and the file have to exist before the first database() call, or the helper
        // would start a new store instead of upgrading this one.
        QVERIFY(QDir().mkpath(_store->storeFolder()));
        const QString file = QDir(_store->storeFolder()).filePath(QStringLiteral("kestora_pharmacy.db"));
        QString script;
        script += firstSchemaScript();
        script += QStringLiteral(
            "INSERT INTO medicines (id, name) VALUES ('m-1', 'Crocin');\n"
            "INSERT INTO batches (id, medicine_id, batch_number, expiry_date, purchase_rate, "
            "mrp, sale_rate, stock_quantity) VALUES ('b-1', 'm-1', 'B1', '12/27', 1, 2, 2, 9);\n"
            "INSERT INTO invoices (id, invoice_number, subtotal, total_amount, paid_amount) VALUES "
            "('i-1', 'INV-2025-0001', 1, 1, 1), ('i-2', 'INV-2025-0002', 1, 1.25, 1.25);\n"
            "INSERT INTO nrx_register (id, invoice_id, invoice_number, medicine_id, medicine_name, "
            "schedule_type, batch_number, quantity, patient_name, doctor_name, doctor_reg_no, "
            "prescription_date, dispensing_date) VALUES ('n-1', 'i-1', 'INV-2025-0001', 'm-1', "
            "'Tramadol 50', 'Schedule H1', 'B1', 1, 'Ravi Kumar', 'Dr. Shah', 'MCI-1', "
            "'2025-01-01T10:00:00.000', '2025-01-01T10:00:00.000');\n"
            "PRAGMA user_version = 1;\n");
        sqliteShell(file, script);
        // Proves that the file starts without lookup indexes, so those found after the upgrade
        // were made by it. The condition on sql leaves out the automatic indexes SQLite makes for
        // TEXT primary keys, whose sql is NULL.
        QCOMPARE(
            sqliteShell(
                file, QStringLiteral(
                          "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL;\n")),
            QStringLiteral("0"));

        SQLite::Database& db = DatabaseHelper::instance().database();
        QCOMPARE(db.execAndGet("PRAGMA user_version").getInt(), Schema::kVersion);
        // The batch was inserted before this column existed, so its 0 comes from the default that
        // the upgrade step declares.
        QCOMPARE(rows("SELECT loose_tablets FROM batches")[0]["loose_tablets"].get<int>(), 0);
        const QStringList indexes = queryColumn(
            db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
        QVERIFY(!indexes.isEmpty());
        const auto medicines = DatabaseHelper::instance().getMedicines();
        QCOMPARE(medicines.size(), 1);
        QCOMPARE(medicines[0].name, QStringLiteral("Crocin"));
        // The medicine has a single batch, and its stock_quantity is 9.
        QCOMPARE(medicines[0].currentStock, 9);
        // The invoice counter starts from the invoices the file already holds.
        QCOMPARE(DatabaseHelper::instance().getNextInvoiceNumber().right(5), QStringLiteral("-0003"));
        // The sales search index is filled from the invoices the file already holds.
        const auto found = [](const char* text) {
            DatabaseHelper::InvoiceFilter filter;
            filter.query = QString::fromUtf8(text);
            QStringList ids;
            for (const InvoiceModel& invoice : DatabaseHelper::instance().getInvoices(10, filter))
                ids << invoice.id;
            ids.sort();
            return ids;
        };
        // Asks the index directly instead of going through getInvoices, so the number of index
        // entries can be checked by itself. Only INV-2025-0002 holds this text, hence one row.
        const char* searchRows = "SELECT rowid FROM invoices_search WHERE invoices_search MATCH '\"0002\"'";
        QCOMPARE(queryColumn(db, QString::fromLatin1(searchRows)).size(), 1);
        QCOMPARE(found("2025-0002"), QStringList{QStringLiteral("i-2")});
        // The register's search index and the sales total are filled from what the file holds.
        DatabaseHelper::NrxFilter byPatient;
        // The text lies inside "Ravi Kumar", across the space and in lower case, so the search has
        // to match parts of words and ignore case.
        byPatient.search = QStringLiteral("avi ku");
        QCOMPARE(DatabaseHelper::instance().getNrxSummary(byPatient).rows, 1);
        const DatabaseHelper::NrxPage page = DatabaseHelper::instance().getNrxPage(byPatient, 0, 10);
        QCOMPARE(page.summary.rows, 1);
        QCOMPARE(page.summary.patients, 1);
        QCOMPARE(page.records.size(), 1);
        const DatabaseHelper::DashboardFigures figures = DatabaseHelper::instance().getDashboardFigures();
        QCOMPARE(figures.invoiceCount, 2);
        // The two totals are 1 and 1.25.
        QCOMPARE(figures.salesTotal, 2.25);

        // Opening again neither fails on the existing indexes nor adds more.
        DatabaseHelper::instance().resetForTesting();
        SQLite::Database& again = DatabaseHelper::instance().database();
        QCOMPARE(queryColumn(again,
                             QStringLiteral(
                                 "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")),
                 indexes);
        QCOMPARE(again.execAndGet("PRAGMA user_version").getInt(), Schema::kVersion);
        // Nor does it fill the search index a second time.
        QCOMPARE(queryColumn(again, QString::fromLatin1(searchRows)).size(), 1);
        QCOMPARE(found("INV-2025"), (QStringList{QStringLiteral("i-1"), QStringLiteral("i-2")}));
        // This is a command to the search index, not a row: SQLite checks the index and reports an
        // error if it is inconsistent. exec then throws, which fails the test.
        again.exec("INSERT INTO invoices_search(invoices_search) VALUES ('integrity-check')");
        QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;\n")), QStringLiteral("ok"));
    }

    // A file of the previous version with its sales: the upgrade adds the tax columns and leaves every
    // stored figure as it was; a line sold before reads its medicine's HSN (the default when the
    // medicine has none, or is gone).
    void previousVersionKeepsItsInvoices() {
        // Starts from a complete new store and takes the later parts away again, so the older file
        // follows Schema::tables() and not a second script.
        SQLite::Database& db = DatabaseHelper::instance().database();
        // The file as it stood before the tax step: without that step's columns and later tables.
        constexpr int taxStep = 8;
        for (const Schema::Table& table : Schema::tables()) {
            if (table.since > taxStep) {
                db.exec(std::string("DROP TABLE ") + table.name);
                // A dropped table has no columns left to alter, so the column loop must be skipped
                // for it.
                continue;
            }
            for (const Schema::Column& column : table.columns) {
                if (column.since == taxStep)
                    db.exec(std::string("ALTER TABLE ") + table.name + " DROP COLUMN " + column.name);
            }
        }
        // The version is set to 7, so the next opening runs step 8 and those after it. Without
        // this line the file would count as current and the dropped columns would stay missing.
        db.exec("PRAGMA user_version = " + std::to_string(taxStep - 1));
        db.exec("INSERT INTO medicines (id, name, hsn_code) VALUES ('m-1', 'Crocin', '30049011'), "
                "('m-2', 'Gelusil', NULL)");
        db.exec("INSERT INTO customers (id, name, phone) VALUES ('c-1', 'Meera', '98')");
        // The figures fit together: 150 - 10 + 16.8 + 0.2 = 157, where 16.8 is 12 percent of the
        // 140 left after the discount. The lines below carry tax before the discount, 12 + 6 = 18,
        // so an upgrade that worked the tax out again from the lines would change the stored 16.8.
        db.exec(
            "INSERT INTO invoices (id, invoice_number, customer_id, subtotal, discount_amount, tax_amount, "
            "round_off, total_amount, paid_amount) VALUES ('i-1', 'INV-2025-0001', 'c-1', 150, 10, 16.8, "
            "0.2, 157, 157)");
        // The three lines cover the three cases for the HSN code: a medicine that has one, a
        // medicine where it is NULL, and a medicine id with no row at all.
        db.exec(
            "INSERT INTO invoice_items (id, invoice_id, medicine_id, medicine_name, batch_id, batch_number, "
            "expiry_date, quantity, unit_price, mrp, gst_percent, tax_amount, total_amount) VALUES "
            "('l-1', 'i-1', 'm-1', 'Crocin', 'b-1', 'B1', '12/27', 2, 50, 60, 12, 12, 112), "
            "('l-2', 'i-1', 'm-2', 'Gelusil', 'b-2', 'B2', '12/27', 1, 50, 55, 12, 6, 56), "
            "('l-3', 'i-1', 'm-gone', 'Old syrup', 'b-3', 'B3', '12/27', 1, 0, 0, 0, 0, 0)");
        // Makes the database() call below open the file again, and that is when the upgrade runs.
        DatabaseHelper::instance().resetForTesting();

        QCOMPARE(DatabaseHelper::instance().database().execAndGet("PRAGMA user_version").getInt(),
                 Schema::kVersion);
        const QList<InvoiceModel> invoices = DatabaseHelper::instance().getInvoices(10);
        QCOMPARE(invoices.size(), 1);
        const InvoiceModel& invoice = invoices.first();
        QCOMPARE(invoice.subtotal, 150.0);
        QCOMPARE(invoice.discountAmount, 10.0);
        QCOMPARE(invoice.taxAmount, 16.8);
        QCOMPARE(invoice.roundOff, 0.2);
        QCOMPARE(invoice.totalAmount, 157.0);
        // This and the invoice type come from the defaults of the added columns. The two fields
        // after them have no default, so they are NULL in the old row and read as nullopt.
        QCOMPARE(invoice.pricesIncludeTax, false); // tax was added on top then
        QCOMPARE(invoice.invoiceType, QStringLiteral("Tax Invoice"));
        QCOMPARE(invoice.customerGstin, std::nullopt);
        QCOMPARE(invoice.placeOfSupply, std::nullopt);
        QCOMPARE(invoice.items.size(), 3);
        // Keyed by line id, because the checks below need a certain line whatever order the items
        // are read in.
        QMap<QString, InvoiceItemModel> lines;
        for (const InvoiceItemModel& item : invoice.items)
            lines.insert(item.id, item);
        QCOMPARE(lines["l-1"].hsnCode, QStringLiteral("30049011"));
        QCOMPARE(lines["l-1"].taxAmount, 12.0);
        QCOMPARE(lines["l-1"].totalAmount, 112.0);
        QCOMPARE(lines["l-1"].gstPercent, 12.0);
        // Both the NULL code and the missing medicine lead to the same default, "3004".
        QCOMPARE(lines["l-2"].hsnCode, QStringLiteral("3004"));
        QCOMPARE(lines["l-3"].hsnCode, QStringLiteral("3004"));
        // Nothing was written into the old lines: the code is read, not stored.
        QCOMPARE(queryColumn(DatabaseHelper::instance().database(),
                             QStringLiteral("SELECT count(*) FROM invoice_items WHERE hsn_code IS NOT NULL")),
                 QStringList{QStringLiteral("0")});
        QCOMPARE(DatabaseHelper::instance().getCustomers().first().gstin, std::nullopt);
    }

    // A file from a newer program is refused with a message naming it, and left as it was; so is a
    // file of tables that has no schema version at all.
    void unknownFilesAreRefusedUntouched_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        // The two files fail for different reasons. The first has a known table name but a version
        // of 99, above the program's own. The second sets no version, so SQLite reports 0, yet it
        // already holds a table and cannot be taken for a new store.
        QTest::newRow("newer") << "CREATE TABLE medicines (id TEXT PRIMARY KEY, name TEXT);\n"
                                  "PRAGMA user_version = 99;\n"
                               << "newer version of Kestora";
        QTest::newRow("not ours") << "CREATE TABLE notes (body TEXT);\n"
                                  << "not a Kestora store";
    }
    void unknownFilesAreRefusedUntouched() {
        QFETCH(QString, script);
        QFETCH(QString, message);
        QVERIFY(QDir().mkpath(_store->storeFolder()));
        const QString file = QDir(_store->storeFolder()).filePath(QStringLiteral("kestora_pharmacy.db"));
        sqliteShell(file, script);
        // The schema and the version are read before the helper touches the file, to be compared
        // with the same output afterwards. The bytes are read after this shell run, so nothing but
        // the refused opening and a second identical reading lies between the two copies.
        const QString before = sqliteShell(file, QStringLiteral(".schema\nPRAGMA user_version;\n"));
        const auto bytes = [&file] {
            QFile stored(file);
            return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
        };
        const QByteArray storedBytes = bytes();
        try {
            DatabaseHelper::instance().database();
            // Reached only if no exception was thrown. An exception of another type is not caught
            // here and fails the test too.
            QFAIL("the file was opened");
        } catch (const StorageError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            // The message must hold the full path, so the user can tell which file was refused.
            QVERIFY2(error.message().contains(file), qPrintable(error.message()));
        }
        QCOMPARE(sqliteShell(file, QStringLiteral(".schema\nPRAGMA user_version;\n")), before);
        // Not a byte changed either (the journal mode lives in the file's header).
        QVERIFY(bytes() == storedBytes);
    }

    // A file that is not a database at all names itself and what to do.
    void damagedFileSaysWhatToDo() {
        QVERIFY(QDir().mkpath(_store->storeFolder()));
        const QString file = QDir(_store->storeFolder()).filePath(QStringLiteral("kestora_pharmacy.db"));
        QFile junk(file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // A database file starts with a fixed header text, which these bytes lack, so SQLite
        // cannot read it as a database. Closing the file afterwards makes sure the bytes are on
        // disk before the helper opens it.
        junk.write(QByteArray(8192, 'x'));
        junk.close();
        try {
            DatabaseHelper::instance().database();
            QFAIL("the file was opened");
        } catch (const StorageError& error) {
            QVERIFY2(error.message().contains(file), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QLatin1String("sign in again")), qPrintable(error.message()));
        }
    }

    // An empty (0-byte) file is refused as a damaged one is, naming the file, and stays as it was;
    // no file at all still starts a new shop.
    void emptyFileIsRefusedMissingFileStartsAShop() {
        // SQLite itself takes a 0-byte file for a new, empty database, so the store has to tell
        // this case apart from a missing file before it creates any tables.
        QVERIFY(QDir().mkpath(_store->storeFolder()));
        const QString file = QDir(_store->storeFolder()).filePath(QStringLiteral("kestora_pharmacy.db"));
        QFile empty(file);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // The second pass shows that the first refusal left nothing behind: the file is still
        // empty and is refused again, not opened as a store that was begun the first time.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                DatabaseHelper::instance().database();
                QFAIL("the empty file was opened");
            } catch (const StorageError& error) {
                QVERIFY2(error.message().contains(file), qPrintable(error.message()));
                QVERIFY2(error.message().contains(QLatin1String("empty")), qPrintable(error.message()));
                QVERIFY2(error.message().contains(QLatin1String("sign in again")),
                         qPrintable(error.message()));
            }
            // QFileInfo is made anew in each pass, so the size is read from disk and not from a
            // remembered value.
            QCOMPARE(QFileInfo(file).size(), 0);
            QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
        }

        QVERIFY(QFile::remove(file));
        // There is no resetForTesting() before this call: after a refusal the helper must be able
        // to try again by itself once the file is gone.
        DatabaseHelper::instance().database();
        QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA user_version;\n")).trimmed().toInt(),
                 Schema::kVersion);
        QVERIFY(DatabaseHelper::instance().getMedicines().isEmpty());
    }

    // The invoice counter stays the number of stored invoices through inserts, replaces (a restore)
    // and deletes, so the next number never skips or repeats.
    void invoiceCounterFollowsTheTable() {
        DatabaseHelper& db = DatabaseHelper::instance();
        // Both helpers run their query afresh at each call, so every check sees the state after
        // the statement just before it.
        const auto counter = [&] {
            return db.database()
                .execAndGet("SELECT value FROM store_counters WHERE name = 'invoices'")
                .getInt();
        };
        const auto stored = [&] {
            return db.database().execAndGet("SELECT COUNT(*) FROM invoices").getInt();
        };
        // Written with plain SQL and not through the helper's own methods, so the counter has to
        // follow the table whoever writes to it.
        db.database().exec("INSERT INTO invoices (id, invoice_number, subtotal, total_amount, paid_amount) "
                           "VALUES ('a', 'A', 1, 1, 1), ('b', 'B', 1, 1, 1)");
        QCOMPARE(counter(), 2);
        // A replace removes the old row and inserts a new one, but SQLite fires delete triggers
        // for it only when recursive_triggers is on. A count that simply added one per insert
        // would stand at 3 here while the table still holds 2 rows.
        db.database().exec("INSERT OR REPLACE INTO invoices (id, invoice_number, subtotal, total_amount, "
                           "paid_amount) VALUES ('a', 'A2', 1, 1, 1)");
        QCOMPARE(counter(), stored());
        db.database().exec("DELETE FROM invoices WHERE id = 'b'");
        QCOMPARE(counter(), 1);
        db.clearAllData();
        QCOMPARE(counter(), 0);
    }

    // A file of the earlier version has a register without the unit column: opening it adds the
    // column once, keeps the rows (their unit unknown), and the next sale's rows carry a unit.
    void olderRegisterGainsItsUnitColumn() {
        QVERIFY(QDir().mkpath(_store->storeFolder()));
        const QString file = QDir(_store->storeFolder()).filePath(QStringLiteral("kestora_pharmacy.db"));
        QString script;
        script += firstSchemaScript();
        script += QStringLiteral(
            "INSERT INTO nrx_register (id, invoice_id, invoice_number, medicine_id, medicine_name, "
            "schedule_type, batch_number, quantity, patient_name, doctor_name, doctor_reg_no, "
            "prescription_date, dispensing_date) VALUES ('n-1', 'i-1', 'INV-1', 'm-1', 'Alprax', "
            "'Schedule H1', 'A1', 2, 'Ravi', 'Dr Rao', 'KMC-1', '2025-03-01T10:00:00.000', "
            "'2025-03-01T10:00:00.000');\n"
            "PRAGMA user_version = 1;\n");
        sqliteShell(file, script);
        // The shell prints table_info fields with bars between them, so a column named unit would
        // show as "|unit|". This proves the column is missing before the upgrade.
        QVERIFY(!sqliteShell(file, QStringLiteral("PRAGMA table_info(nrx_register);\n"))
                     .contains(QLatin1String("|unit|")));

        // The first pass upgrades the file from version 1, the second opens it already upgraded.
        // Running the same checks twice shows that the column is not added again and that the row
        // is neither lost nor doubled.
        for (int opening = 0; opening < 2; ++opening) {
            DatabaseHelper::instance().resetForTesting();
            SQLite::Database& db = DatabaseHelper::instance().database();
            QCOMPARE(queryColumn(db, QStringLiteral("SELECT name FROM pragma_table_info('nrx_register') "
                                                    "WHERE name = 'unit'")),
                     QStringList{QStringLiteral("unit")});
            const QList<NrxRecordModel> records = DatabaseHelper::instance().getNrxRecords({});
            QCOMPARE(records.size(), 1);
            // The old row has no unit, which reads as an empty string, and quantityText() then
            // gives the bare number.
            QCOMPARE(records[0].unit, QString());
            QCOMPARE(records[0].quantityText(), QStringLiteral("2"));
        }
        QCOMPARE(sqliteShell(file, QStringLiteral("PRAGMA integrity_check;\n")), QStringLiteral("ok"));
    }

private:
    // Owns the temporary store of the running test. It is set in init and released in cleanup, so
    // the test slots can use it without a null check.
    std::unique_ptr<TempStore> _store;
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
