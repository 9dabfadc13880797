#include "SyncService.h"

#include "FirebaseSyncService.h"
#include "SettingsService.h"
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "data/database/DatabaseHelper.h"

#include <QNetworkInformation>
#include <QPointer>
#include <QSet>
#include <QtDebug>
#include <SQLiteCpp/Transaction.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::chrono::milliseconds defaultCheckInterval{5000};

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
        real("gst_percent", 12.0),
        real("tax_amount", 0.0),
        real("discount_percent", 0.0),
        real("total_amount", 0.0),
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
        real("gst_percent", 12.0),
        whole("quantity", 0),
        whole("free_quantity", 0),
        real("total_amount", 0.0),
    };
    return columns;
}

// Writes the lines of a document's "items" (a list of records) into `table`.
void restoreLines(const Json& document, const QString& table, const std::vector<Column>& columns,
                  const QString& nowText) {
    const auto items = document.find("items");
    if (items == document.end() || !items->is_array())
        return;
    for (const Json& line : *items) {
        if (!line.is_object() || !present(line, "id"))
            continue;
        DatabaseHelper::instance().insertOrReplaceRow(table,
                                                      buildRow(columns, line, nowText, document["id"]));
    }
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
              text("rack_location", "Unassigned"), copied("barcode"), now("created_at"), now("updated_at")}},
        Rule{"batches",
             "batch",
             "batches",
             {"id", "medicine_id"},
             {copied("id"), copied("medicine_id"), text("batch_number", ""), text("expiry_date", ""),
              real("purchase_rate", 0.0), real("mrp", 0.0), real("sale_rate", 0.0), real("gst_percent", 12.0),
              whole("stock_quantity", 0), copied("supplier_id"), now("created_at"), now("updated_at"),
              whole("loose_tablets", 0)},
             false,
             true},
        Rule{"customers",
             "customer",
             "customers",
             {"id", "name"},
             {copied("id"), copied("name"), text("phone", ""), copied("email"), copied("address"),
              copied("doctor_name"), real("credit_limit", 5000.0), real("outstanding_balance", 0.0),
              copied("notes"), now("created_at"), now("updated_at")}},
        Rule{"suppliers",
             "supplier",
             "suppliers",
             {"id", "name"},
             {copied("id"), copied("name"), text("phone", ""), copied("email"), copied("gstin"),
              copied("dl_number"), copied("address"), real("outstanding_balance", 0.0), now("created_at"),
              now("updated_at")}},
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
              now("updated_at")},
             true},
        Rule{"expenses",
             "expense",
             "expenses",
             {"id", "title"},
             {copied("id"), text("category", "Misc"), copied("title"), real("amount", 0.0),
              text("payment_mode", "Cash"), copied("notes"), now("date"), now("created_at")}},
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
              copied("unit")}},
        Rule{"ledger_entries",
             "ledger_entry",
             "ledger_entries",
             {"id", "party_id"},
             {copied("id"), text("party_type", "customer"), copied("party_id"), text("party_name", ""),
              text("transaction_type", "credit"), real("amount", 0.0), text("reference_type", "sale"),
              copied("reference_id"), text("payment_mode", "Cash"), copied("notes"),
              real("balance_after", 0.0), now("created_at"), copied("balance_before")}},
    };
    return rules;
}

// The ledger entry a sale or purchase transaction writes without a queue row of its own; it travels
// with the document of its sale or purchase.
QString riderLedgerId(const QString& entityType, const QString& entityId) {
    if (entityType == QLatin1String("invoice"))
        return QStringLiteral("led-") + entityId;
    if (entityType == QLatin1String("purchase"))
        return QStringLiteral("led-pur-") + entityId;
    return {};
}

void restoreDocuments(const RestoreRule& rule, const std::vector<Json>& documents) {
    DatabaseHelper& store = DatabaseHelper::instance();
    const QString table = QString::fromLatin1(rule.table);
    keepingWhatWasWritten([&] {
        for (const Json& document : documents) {
            if (!present(document, rule.required[0]) || !present(document, rule.required[1]))
                continue;
            if (rule.onlyOfKnownMedicines) {
                const Json& medicineId = document["medicine_id"];
                if (!medicineId.is_string() ||
                    store
                        .rowById(QStringLiteral("medicines"),
                                 QString::fromStdString(medicineId.get<std::string>()))
                        .is_null())
                    continue;
            }
            const QString nowText = DateTimeText::write(Clock::now());
            store.insertOrReplaceRow(table, buildRow(rule.columns, document, nowText));
            if (rule.withInvoiceLines)
                restoreLines(document, QStringLiteral("invoice_items"), invoiceItemColumns(), nowText);
        }
    });
}

void restorePurchases(const std::vector<Json>& documents) {
    DatabaseHelper& store = DatabaseHelper::instance();
    keepingWhatWasWritten([&] {
        for (const Json& document : documents) {
            if (!present(document, "id") || !present(document, "invoice_number"))
                continue;
            const QString nowText = DateTimeText::write(Clock::now());
            store.insertOrReplaceRow(QStringLiteral("purchases"),
                                     buildRow(purchaseColumns(), document, nowText));
            restoreLines(document, QStringLiteral("purchase_items"), purchaseItemColumns(), nowText);
        }
    });
}

} // namespace

SyncService::SyncService(std::function<QString()> currentUserId, SettingsService& settings, QObject* parent)
    : QObject(parent), _currentUserId(std::move(currentUserId)), _settings(settings) {
    _timer.setInterval(defaultCheckInterval);
    connect(&_timer, &QTimer::timeout, this, &SyncService::tick);
}

SyncService::~SyncService() {
    dispose();
}

bool SyncService::isOnline() const {
    return _networkAvailable && !_settings.simulateOffline();
}

SyncState SyncService::syncState() const {
    if (isOnline()) {
        if (_isSyncing)
            return SyncState::Syncing;
        return _pendingCount <= 0 ? SyncState::Synced : SyncState::Pending;
    }
    return _pendingCount <= 0 ? SyncState::Offline : SyncState::Pending;
}

void SyncService::setCheckInterval(std::chrono::milliseconds interval) {
    _timer.setInterval(interval);
}

std::chrono::milliseconds SyncService::checkInterval() const {
    return _timer.intervalAsDuration();
}

QCoro::Task<void> SyncService::init() {
    co_await refreshPendingCount();

    if (_usePlatformReachability && !_reachability) {
        // No backend (no NetworkManager, for instance) leaves the flag true: the machine counts as online.
        if (QNetworkInformation::loadDefaultBackend()) {
            if (QNetworkInformation* info = QNetworkInformation::instance()) {
                _networkAvailable = info->reachability() != QNetworkInformation::Reachability::Disconnected;
                _reachability = connect(
                    info, &QNetworkInformation::reachabilityChanged, this,
                    [this](QNetworkInformation::Reachability reachability) {
                        handleReachability(reachability != QNetworkInformation::Reachability::Disconnected);
                    });
            }
        }
    }

    _timer.start();
    Q_EMIT changed();
}

void SyncService::dispose() {
    _timer.stop();
    if (_reachability)
        disconnect(_reachability);
    _reachability = {};
}

void SyncService::tick() {
    // While offline the timer does nothing, not even a recount.
    if (isOnline() && !_isSyncing)
        QCoro::connect(checkAndSync(), this, [] {});
}

QCoro::Task<void> SyncService::refreshPendingCount() {
    _pendingCount = DatabaseHelper::instance().getPendingSyncCount();
    Q_EMIT changed();
    co_return;
}

QCoro::Task<void> SyncService::checkAndSync() {
    int count = 0;
    try {
        count = DatabaseHelper::instance().getPendingSyncCount();
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[SyncService] pending check error: %1").arg(QString::fromUtf8(error.what())));
        co_return;
    }
    if (count != _pendingCount) {
        _pendingCount = count;
        Q_EMIT changed();
    }
    if (count > 0 && _networkAvailable && !_settings.simulateOffline() && !_isSyncing)
        co_await syncNow();
}

void SyncService::handleReachability(bool connected) {
    const bool wasAvailable = _networkAvailable;
    _networkAvailable = connected;
    Q_EMIT changed();
    if (!wasAvailable && connected) {
        logLine(QStringLiteral("[SyncEngine] Network connection restored. Auto-syncing pending queue..."));
        QCoro::connect(syncNow(), this, [] {});
    }
}

QCoro::Task<bool> SyncService::pushRow(const SyncRecordModel& row) {
    FirebaseSyncService& cloud = FirebaseSyncService::instance();
    // Taken before the first await: nothing of this object is touched after one.
    const QString userId = _currentUserId();
    if (row.operation == QLatin1String("DELETE"))
        co_return co_await cloud.deleteDocument(row.entityType, row.entityId, userId);

    const std::string payloadText = row.payloadJson.toStdString();
    const Json payload = Json::parse(payloadText);
    if (!payload.is_object())
        throw std::runtime_error("the queued payload is not a JSON object");
    if (!co_await cloud.pushDocument(row.entityType, payload, row.entityId, userId))
        co_return false;

    const QString ledgerId = riderLedgerId(row.entityType, row.entityId);
    if (ledgerId.isEmpty())
        co_return true;
    const Json ledger = DatabaseHelper::instance().rowById(QStringLiteral("ledger_entries"), ledgerId);
    if (ledger.is_null())
        co_return true;
    co_return co_await cloud.pushDocument(QStringLiteral("ledger_entry"), ledger, ledgerId, userId);
}

QCoro::Task<void> SyncService::syncNow() {
    if (_isSyncing)
        co_return;
    if (!_networkAvailable || _settings.simulateOffline()) {
        Q_EMIT changed();
        co_return;
    }
    _isSyncing = true;
    Q_EMIT changed();

    // A request can end after this service is gone, or after another user signed in and the store
    // now holds their file: then the pass stops without touching either.
    const QPointer<SyncService> alive(this);
    const QString passUser = _currentUserId();
    const auto mustStop = [&] { return !alive || userChangedDuring(passUser, "a pass"); };
    DatabaseHelper& store = DatabaseHelper::instance();
    try {
        const QList<SyncRecordModel> rows = store.getPendingSyncRecords();
        // Records whose earlier row failed in this pass: their later rows wait with it.
        QSet<QString> heldBack;
        for (const SyncRecordModel& row : rows) {
            const QString record = row.entityType + QLatin1Char('\n') + row.entityId;
            if (heldBack.contains(record))
                continue;
            bool sent = false;
            try {
                sent = co_await pushRow(row);
                if (mustStop())
                    co_return;
                if (sent)
                    store.markRecordSynced(row.id);
            } catch (const std::exception& error) {
                sent = false;
                logLine(QStringLiteral("[SyncService] Row %1 not sent: %2")
                            .arg(row.id, QString::fromUtf8(error.what())));
                if (mustStop())
                    co_return;
            }
            if (!sent)
                heldBack.insert(record);
        }
        _lastSyncTime = Clock::now();
        _pendingCount = store.getPendingSyncCount();
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[SyncService] syncNow error: %1").arg(QString::fromUtf8(error.what())));
    }

    _isSyncing = false;
    Q_EMIT changed();
}

bool SyncService::userChangedDuring(const QString& startedFor, const char* work) {
    if (_currentUserId() == startedFor)
        return false;
    logLine(QStringLiteral("[SyncService] The user changed during %1; it stops.").arg(QLatin1String(work)));
    _isSyncing = false;
    Q_EMIT changed();
    return true;
}

QCoro::Task<void> SyncService::pullAllFromCloud() {
    const QString userId = _currentUserId();
    if (userId.isEmpty() || userId == QLatin1String("guest"))
        co_return;
    _isSyncing = true;
    Q_EMIT changed();

    FirebaseSyncService& cloud = FirebaseSyncService::instance();
    const auto listed = [&](const char* collection) -> QCoro::Task<std::vector<Json>> {
        auto documents = co_await cloud.listCollectionDocuments(QString::fromLatin1(collection), userId);
        if (!documents) {
            // Counted as empty, as an unreachable collection gives nothing to restore.
            logLine(QStringLiteral("[SyncService] pullAllFromCloud: could not list %1")
                        .arg(QLatin1String(collection)));
            co_return std::vector<Json>{};
        }
        co_return std::move(*documents);
    };

    // After every listing: this service may be gone, or another user's file may now be open, and
    // their store must never receive this user's documents.
    const QPointer<SyncService> alive(this);
    const auto stillWanted = [&] { return alive && !userChangedDuring(userId, "a restore"); };
    try {
        for (const RestoreRule& rule : restoreRules()) {
            // The named collection first, then the one a pass writes: the pass's copy is the newer.
            const std::vector<Json> named = co_await listed(rule.collection);
            if (!stillWanted())
                co_return;
            restoreDocuments(rule, named);
            const std::vector<Json> pushed = co_await listed(rule.entityType);
            if (!stillWanted())
                co_return;
            restoreDocuments(rule, pushed);
        }
        const std::vector<Json> purchases = co_await listed("purchase");
        if (!stillWanted())
            co_return;
        restorePurchases(purchases);
        _lastSyncTime = Clock::now();
    } catch (const std::exception& error) {
        logLine(
            QStringLiteral("[SyncService] pullAllFromCloud error: %1").arg(QString::fromUtf8(error.what())));
    }

    _isSyncing = false;
    Q_EMIT changed();
}
