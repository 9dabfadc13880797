// The restore of SyncService: every listed collection is read first (a failed listing fails the
// restore before anything is written); each document then becomes a row only through its record's
// checks, and a row whose local changes still wait to be sent keeps its local state.
#include "FirebaseSyncService.h"
#include "SyncService.h"
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"
#include "core/Gst.h"
#include "data/database/DatabaseHelper.h"

#include <QCoroSignal>
#include <QPointer>
#include <QSet>
#include <QtDebug>
#include <SQLiteCpp/Transaction.h>
#include <nlohmann/json.hpp>

namespace {

void logLine(const QString& line) {
    qDebug("%s", qUtf8Printable(line));
}

// How one column of a restored row is filled from a cloud document.
enum class Fill {
    Copy,    // the document's value as it is; null when absent
    Value,   // the document's value, or the given default when absent or null
    Now,     // the document's value, or the time of the restore when absent or null
    NrxFlag, // 1 when the value is true or 1, else 0
    Parent,  // the id of the document that carries this line
};

struct Column {
    const char* name;
    Fill fill;
    Json value = nullptr;
};

Column copied(const char* name) {
    return {name, Fill::Copy};
}
Column text(const char* name, const char* value) {
    return {name, Fill::Value, Json(value)};
}
Column real(const char* name, double value) {
    return {name, Fill::Value, Json(value)};
}
Column whole(const char* name, int value) {
    return {name, Fill::Value, Json(value)};
}
Column now(const char* name) {
    return {name, Fill::Now};
}

bool present(const Json& document, const char* key) {
    const auto it = document.find(key);
    return it != document.end() && !it->is_null();
}

bool isTrueOrOne(const Json& value) {
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() == 1.0;
    return false;
}

Json buildRow(const std::vector<Column>& columns, const Json& document, const QString& nowText,
              const Json& parentId = nullptr) {
    Json row = Json::object();
    for (const Column& column : columns) {
        const auto it = document.find(column.name);
        const bool has = it != document.end() && !it->is_null();
        switch (column.fill) {
        case Fill::Copy:
            row[column.name] = it != document.end() ? *it : Json(nullptr);
            break;
        case Fill::Value:
            row[column.name] = has ? *it : column.value;
            break;
        case Fill::Now:
            row[column.name] = has ? *it : Json(nowText.toStdString());
            break;
        case Fill::NrxFlag:
            row[column.name] = has && isTrueOrOne(*it) ? 1 : 0;
            break;
        case Fill::Parent:
            row[column.name] = parentId;
            break;
        }
    }
    return row;
}

// Lines carried in an invoice's "items": they belong to the invoice that carries them.
const std::vector<Column>& invoiceItemColumns() {
    static const std::vector<Column> columns = {
        copied("id"),
        {"invoice_id", Fill::Parent},
        text("medicine_id", ""),
        text("medicine_name", ""),
        text("batch_id", ""),
        text("batch_number", ""),
        text("expiry_date", ""),
        whole("quantity", 0),
        text("unit", "Strip"),
        real("unit_price", 0.0),
        real("mrp", 0.0),
        real("gst_percent", Gst::kUnrecordedRate),
        real("tax_amount", 0.0),
        real("discount_percent", 0.0),
        real("total_amount", 0.0),
        copied("hsn_code"), // absent: the line reads as its medicine's code
    };
    return columns;
}

const std::vector<Column>& purchaseColumns() {
    static const std::vector<Column> columns = {
        copied("id"),
        text("supplier_id", ""),
        text("supplier_name", ""),
        copied("invoice_number"),
        now("invoice_date"),
        real("subtotal", 0.0),
        real("tax_amount", 0.0),
        real("discount", 0.0),
        real("total_amount", 0.0),
        text("payment_status", "Unpaid"),
        copied("notes"),
        now("created_at"),
        now("updated_at"),
    };
    return columns;
}

const std::vector<Column>& purchaseItemColumns() {
    static const std::vector<Column> columns = {
        copied("id"),
        {"purchase_id", Fill::Parent},
        text("medicine_id", ""),
        text("medicine_name", ""),
        text("batch_number", ""),
        text("expiry_date", ""),
        real("purchase_rate", 0.0),
        real("mrp", 0.0),
        real("sale_rate", 0.0),
        real("gst_percent", Gst::kUnrecordedRate),
        whole("quantity", 0),
        whole("free_quantity", 0),
        real("total_amount", 0.0),
    };
    return columns;
}

// Runs `write` inside one transaction. When it fails, what was written before the failure is kept
// (committed) and the failure goes on to the caller: the restore stops there.
template <typename Write> void keepingWhatWasWritten(Write&& write) {
    // A restore is followed by whole reloads; a notice per restored row would only cost time.
    const DatabaseHelper::BulkChange bulk;
    SQLite::Transaction transaction(DatabaseHelper::instance().database());
    try {
        write();
    } catch (...) {
        try {
            transaction.commit();
        } catch (...) {
            // SQLite already ended the transaction; nothing more to keep.
        }
        throw;
    }
    transaction.commit();
}

// One collection of the restore: where its documents go and how their rows are filled.
struct RestoreRule {
    const char* collection; // the collection name listed by the restore
    const char* entityType; // the collection a pass writes the same records to
    const char* table;
    const char* required[2];
    std::vector<Column> columns;
    // The record's own checks, run on the row before it is written (throws RecordError).
    void (*check)(const Json& row) = nullptr;
    bool withInvoiceLines = false;
    // Deleting a medicine removes its batches locally but queues no deletion for them, so their
    // documents outlive it in the cloud; restored, they would be stock of nothing.
    bool onlyOfKnownMedicines = false;
};

const std::vector<RestoreRule>& restoreRules() {
    using Rule = RestoreRule;
    static const std::vector<Rule> rules = {
        Rule{"medicines",
             "medicine",
             "medicines",
             {"name", "id"},
             {copied("id"), copied("name"), text("generic_name", ""), text("manufacturer", ""),
              text("category", "General"), text("hsn_code", "3004"), text("schedule_type", "Normal"),
              whole("pack_size", 10), text("unit", "Strip"), whole("min_stock_alert", 10),
              text("rack_location", "Unassigned"), copied("barcode"), now("created_at"), now("updated_at")},
             [](const Json& row) { (void)MedicineModel::fromMap(row); }},
        Rule{"batches",
             "batch",
             "batches",
             {"id", "medicine_id"},
             {copied("id"), copied("medicine_id"), text("batch_number", ""), text("expiry_date", ""),
              real("purchase_rate", 0.0), real("mrp", 0.0), real("sale_rate", 0.0),
              real("gst_percent", Gst::kUnrecordedRate), whole("stock_quantity", 0), copied("supplier_id"),
              now("created_at"), now("updated_at"), whole("loose_tablets", 0)},
             [](const Json& row) { (void)BatchModel::fromMap(row); },
             false,
             true},
        Rule{"customers",
             "customer",
             "customers",
             {"id", "name"},
             {copied("id"), copied("name"), text("phone", ""), copied("email"), copied("address"),
              copied("doctor_name"), real("credit_limit", CustomerModel::defaultCreditLimit),
              real("outstanding_balance", 0.0), copied("notes"), now("created_at"), now("updated_at"),
              copied("gstin")},
             [](const Json& row) { (void)CustomerModel::fromMap(row); }},
        Rule{"suppliers",
             "supplier",
             "suppliers",
             {"id", "name"},
             {copied("id"), copied("name"), text("phone", ""), copied("email"), copied("gstin"),
              copied("dl_number"), copied("address"), real("outstanding_balance", 0.0), now("created_at"),
              now("updated_at")},
             [](const Json& row) { (void)SupplierModel::fromMap(row); }},
        Rule{"invoices",
             "invoice",
             "invoices",
             {"id", "invoice_number"},
             {copied("id"),
              copied("invoice_number"),
              copied("customer_id"),
              text("customer_name", "Walk-in Customer"),
              text("customer_phone", ""),
              copied("doctor_name"),
              copied("doctor_reg_no"),
              real("subtotal", 0.0),
              real("discount_amount", 0.0),
              real("tax_amount", 0.0),
              real("round_off", 0.0),
              real("total_amount", 0.0),
              text("payment_mode", "Cash"),
              real("paid_amount", 0.0),
              real("due_amount", 0.0),
              {"is_nrx_sale", Fill::NrxFlag},
              copied("prescription_notes"),
              text("status", "Completed"),
              now("created_at"),
              now("updated_at"),
              copied("customer_gstin"),
              copied("customer_address"),
              copied("place_of_supply"),
              text("invoice_type", "Tax Invoice"),
              whole("prices_include_tax", 0)},
             [](const Json& row) { (void)InvoiceModel::fromMap(row); },
             true},
        Rule{"expenses",
             "expense",
             "expenses",
             {"id", "title"},
             {copied("id"), text("category", "Misc"), copied("title"), real("amount", 0.0),
              text("payment_mode", "Cash"), copied("notes"), now("date"), now("created_at")},
             [](const Json& row) { (void)ExpenseModel::fromMap(row); }},
        Rule{"nrx_records",
             "nrx_record",
             "nrx_register",
             {"id", "medicine_name"},
             {copied("id"),
              text("invoice_id", ""),
              text("invoice_number", ""),
              text("medicine_id", ""),
              copied("medicine_name"),
              text("schedule_type", "Schedule H1"),
              text("batch_number", ""),
              whole("quantity", 1),
              text("patient_name", ""),
              copied("patient_age"), // an age not given stays unknown
              text("patient_gender", "M"),
              text("patient_address", ""),
              text("patient_phone", ""),
              text("doctor_name", ""),
              text("doctor_reg_no", ""),
              copied("doctor_address"),
              now("prescription_date"),
              copied("prescription_rx_number"),
              now("dispensing_date"),
              text("pharmacist_name", ""),
              copied("notes"),
              now("created_at"),
              copied("unit")},
             [](const Json& row) { (void)NrxRecordModel::fromMap(row); }},
        Rule{"ledger_entries",
             "ledger_entry",
             "ledger_entries",
             {"id", "party_id"},
             {copied("id"), text("party_type", "customer"), copied("party_id"), text("party_name", ""),
              text("transaction_type", "credit"), real("amount", 0.0), text("reference_type", "sale"),
              copied("reference_id"), text("payment_mode", "Cash"), copied("notes"),
              real("balance_after", 0.0), now("created_at"), copied("balance_before")},
             [](const Json& row) { (void)LedgerEntryModel::fromMap(row); }},
    };
    return rules;
}

// The purchases a pass writes (the restore's named collections hold none).
const RestoreRule& purchaseRule() {
    static const RestoreRule rule{
        "purchase",        "purchase",
        "purchases",       {"id", "invoice_number"},
        purchaseColumns(), [](const Json& row) { (void)PurchaseModel::fromMap(row); }};
    return rule;
}

// Why a row cannot be stored as it stands, or empty.
QString rowProblem(const Json& row, void (*check)(const Json&)) {
    for (const auto& [column, value] : row.items()) {
        if (value.is_object() || value.is_array())
            return QStringLiteral("column %1 holds a %2, not a value")
                .arg(QString::fromStdString(column),
                     value.is_object() ? QStringLiteral("map") : QStringLiteral("list"));
    }
    try {
        check(row);
    } catch (const RecordError& error) {
        return error.message();
    }
    return {};
}

// The rows of a document's "items" (list of records), or a problem with one of them.
struct Lines {
    std::vector<Json> rows;
    QString problem;
};
Lines linesOf(const Json& document, const std::vector<Column>& columns, void (*check)(const Json&),
              const QString& nowText) {
    Lines lines;
    const auto items = document.find("items");
    if (items == document.end() || items->is_null())
        return lines;
    if (!items->is_array()) {
        lines.problem = QStringLiteral("items is not a list");
        return lines;
    }
    for (const Json& line : *items) {
        if (!line.is_object() || !present(line, "id")) {
            lines.problem = QStringLiteral("a line without an id");
            return lines;
        }
        Json row = buildRow(columns, line, nowText, document["id"]);
        if (const QString problem = rowProblem(row, check); !problem.isEmpty()) {
            lines.problem =
                QStringLiteral("line %1: %2").arg(QString::fromStdString(line["id"].dump()), problem);
            return lines;
        }
        lines.rows.push_back(std::move(row));
    }
    return lines;
}

// Writes one listed collection under its rule; what was refused or kept goes into the report.
void restoreListed(const RestoreRule& rule, const QString& listedAs, const std::vector<Json>& documents,
                   const QSet<QString>& unsent, SyncService::RestoreReport& report) {
    DatabaseHelper& store = DatabaseHelper::instance();
    const QString table = QString::fromLatin1(rule.table);
    const bool invoiceLines = rule.withInvoiceLines;
    const bool purchaseLines = table == QLatin1String("purchases");
    keepingWhatWasWritten([&] {
        for (const Json& document : documents) {
            const QString id = document.contains("id") && document["id"].is_string()
                                   ? QString::fromStdString(document["id"].get<std::string>())
                                   : QString();
            const auto refuse = [&](const QString& reason) {
                report.rejected.push_back({listedAs, id, reason});
            };
            if (!present(document, rule.required[0]) || !present(document, rule.required[1])) {
                refuse(QStringLiteral("%1 or %2 is missing")
                           .arg(QLatin1String(rule.required[0]), QLatin1String(rule.required[1])));
                continue;
            }
            if (rule.onlyOfKnownMedicines) {
                const Json& medicineId = document["medicine_id"];
                if (!medicineId.is_string() ||
                    store
                        .rowById(QStringLiteral("medicines"),
                                 QString::fromStdString(medicineId.get<std::string>()))
                        .is_null())
                    continue; // stock of a deleted medicine: not an error, just not restored
            }
            if (unsent.contains(QLatin1String(rule.entityType) + QLatin1Char('\n') + id)) {
                // Local changes still wait to be sent: they are newer than any cloud copy.
                ++report.keptLocal;
                continue;
            }
            const QString nowText = DateTimeText::write(Clock::now());
            const Json row = buildRow(rule.columns, document, nowText);
            if (const QString problem = rowProblem(row, rule.check); !problem.isEmpty()) {
                refuse(problem);
                continue;
            }
            Lines lines;
            if (invoiceLines)
                lines = linesOf(
                    document, invoiceItemColumns(), [](const Json& r) { (void)InvoiceItemModel::fromMap(r); },
                    nowText);
            else if (purchaseLines)
                lines = linesOf(
                    document, purchaseItemColumns(),
                    [](const Json& r) { (void)PurchaseItemModel::fromMap(r); }, nowText);
            if (!lines.problem.isEmpty()) {
                refuse(lines.problem);
                continue;
            }
            store.insertOrReplaceRow(table, row);
            for (const Json& line : lines.rows)
                store.insertOrReplaceRow(
                    invoiceLines ? QStringLiteral("invoice_items") : QStringLiteral("purchase_items"), line);
            ++report.written;
        }
    });
}

} // namespace

QCoro::Task<void> SyncService::pullAllFromCloud() {
    const QString userId = _currentUserId();
    if (userId.isEmpty() || userId == QLatin1String("guest"))
        co_return;
    const QPointer<SyncService> alive(this);
    // A restore and a pass never run at once: wait for a running pass to end.
    while (_isSyncing) {
        co_await qCoro(this, &SyncService::changed);
        if (!alive)
            co_return;
    }
    _isSyncing = true;
    _restoreReport = RestoreReport{};
    Q_EMIT changed();

    // After every listing: this service may be gone, or another user's file may now be open, and
    // their store must never receive this user's documents.
    const auto stillWanted = [&] { return alive && !userChangedDuring(userId, "a restore"); };
    FirebaseSyncService& cloud = FirebaseSyncService::instance();
    RestoreReport report;

    // Every listing first: a failed one fails the restore before anything is written.
    struct Listing {
        const RestoreRule* rule;
        QString collection;
        std::vector<Json> records;
    };
    std::vector<Listing> listings;
    std::vector<std::pair<const RestoreRule*, QString>> wanted;
    for (const RestoreRule& rule : restoreRules()) {
        // The named collection first, then the one a pass writes: the pass's copy is the newer.
        wanted.emplace_back(&rule, QString::fromLatin1(rule.collection));
        wanted.emplace_back(&rule, QString::fromLatin1(rule.entityType));
    }
    wanted.emplace_back(&purchaseRule(), QStringLiteral("purchase"));
    for (const auto& [rule, collection] : wanted) {
        auto listed = co_await cloud.listUserCollection(collection, userId);
        if (!stillWanted())
            co_return;
        if (!listed) {
            report.failed = true;
            report.error = QStringLiteral("Could not read the cloud collection \"%1\"").arg(collection);
            break;
        }
        for (const auto& rejected : listed->rejected)
            report.rejected.push_back({collection, rejected.id, rejected.reason});
        listings.push_back({rule, collection, std::move(listed->records)});
    }

    if (!report.failed) {
        try {
            const QSet<QString> unsent = DatabaseHelper::instance().entitiesWithUnsentChanges();
            for (const Listing& listing : listings)
                restoreListed(*listing.rule, listing.collection, listing.records, unsent, report);
            _lastSyncTime = Clock::now();
        } catch (const std::exception& error) {
            report.failed = true;
            report.error = QString::fromUtf8(error.what());
        }
    }
    if (report.failed)
        logLine(QStringLiteral("[SyncService] pullAllFromCloud error: %1").arg(report.error));
    for (const RestoreRejection& rejected : report.rejected)
        logLine(QStringLiteral("[SyncService] Not restored: %1/%2: %3")
                    .arg(rejected.collection, rejected.id, rejected.reason));
    _restoreReport = std::move(report);
    _isSyncing = false;
    Q_EMIT changed();
}
