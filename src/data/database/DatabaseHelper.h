#pragma once

#include "core/Json.h"
#include "data/database/StoreChanges.h"
#include "data/models/BatchModel.h"
#include "data/models/CustomerModel.h"
#include "data/models/ExpenseModel.h"
#include "data/models/InvoiceModel.h"
#include "data/models/LedgerEntryModel.h"
#include "data/models/MedicineModel.h"
#include "data/models/NrxRecordModel.h"
#include "data/models/PurchaseModel.h"
#include "data/models/PurchaseOrderModel.h"
#include "data/models/SupplierModel.h"
#include "data/models/SyncRecordModel.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}
struct sqlite3;
class RowReader;

// The one local store of the process: one SQLite file per signed-in user under
// <documents>/Kestora, one connection, every statement on the calling thread. Every failure is a
// StorageError carrying SQLite's message. Plain writes also leave a row in the change queue.
class DatabaseHelper {
public:
    static DatabaseHelper& instance();

    // The open connection; opens (and creates when new) the file of the current user first.
    SQLite::Database& database();
    std::optional<QString> localId() const { return _localId; }
    // Where the current user's file lives (whether or not it is open yet).
    QString databasePath() const;
    // <documents>/Kestora. KESTORA_DOCUMENTS_DIR replaces the documents folder (tests, benchmarks).
    static QString storeFolder();
    // "kestora_user_<id>.db", or "kestora_pharmacy.db" for no user or an empty id. Refuses ids that
    // are not plain [A-Za-z0-9_-] text, so no id can name a file outside the store folder.
    static QString dbFileName(const std::optional<QString>& localId);

    // Closes the current file and opens the given user's (none: the signed-out file). No-op when that
    // user's file is already open.
    void switchUser(const std::optional<QString>& userId);
    // Called after switchUser has opened another user's file, while the context object lives.
    void addUserSwitchListener(QObject* context, std::function<void()> listener);
    // Empties every table in one transaction; the file and its schema stay.
    void clearAllData();
    void resetDatabase();
    // Puts the checked store file at `stagedPath` (StoreBackup::stageForRestore) in place of the current
    // user's file and opens it, running any upgrade steps it lacks. The current file (with its WAL) is
    // moved aside first and put back, and opened again, when anything fails; on success it is removed,
    // so the caller keeps a backup of it beforehand. Nothing else may use the file meanwhile (a
    // backup's own connection included). Announces nothing: the caller reloads whole lists.
    void replaceStore(const QString& stagedPath);
    // Rows this process's connection has written since it opened: unchanged means nothing was written.
    qint64 changesMade();
    // Closes the connection and forgets the user, as at process start. For tests and benchmarks.
    void resetForTesting();

    // Change notices: after each commit, and only then, the store announces once which rows it
    // inserted, updated or deleted (never for a rolled-back transaction). They are sent when the
    // outermost store call that saw the commit returns, so listeners may read the store again.
    StoreNotifier& notifier();
    // Writes inside this scope (a wipe, a restore) announce nothing: their callers reload whole
    // lists afterwards, and a notice of every row would cost more than the reload.
    class BulkChange {
    public:
        BulkChange();
        ~BulkChange();
        BulkChange(const BulkChange&) = delete;
        BulkChange& operator=(const BulkChange&) = delete;
    };
    // Counts the store calls in progress; the outermost one announces what was committed.
    class CallScope {
    public:
        CallScope();
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;
    };

    // Change queue.
    QList<SyncRecordModel> getPendingSyncRecords();
    void markRecordSynced(const QString& id);
    int getPendingSyncCount();
    // "sync-" + epoch milliseconds + "-" + a random UUID's 32 hex digits + "-" + the entity id's first
    // four characters: unique whatever the clock does (a change within the same millisecond, a clock
    // set back across a restart).
    static QString genericQueueId(const QString& entityId);
    // Writes one pending queue row on the open connection (inside the caller's transaction, if any).
    void enqueue(const QString& queueId, const QString& entityType, const QString& entityId,
                 const QString& operation, const Json& payload, const QDateTime& createdAt);

    // ---- Sending the queue (DatabaseHelperSync.cpp) ----
    // One cloud document with pending rows. Only its newest row (in write order) needs sending: it
    // holds the document's current state, and sending it settles every older row.
    struct PendingDocument {
        QString entityType;
        QString entityId;
        SyncRecordModel newest;
        QStringList rowIds;                     // every pending row of the document, in write order
        int retryCount = 0;                     // the most of its rows' counts
        std::optional<QString> cloudUpdateTime; // the version our last accepted write made, if known
    };
    // Pending documents in write order (of each one's first pending row); rowid order, never the
    // clock's, so a clock set back cannot reorder changes.
    std::vector<PendingDocument> getPendingDocuments();
    struct SentDocument {
        QString entityType;
        QString entityId;
        QStringList rowIds;
        std::optional<QString> updateTime; // none after a delete
    };
    // The cloud took these writes: their rows become synced and the documents' update times are kept,
    // all in one commit.
    void markDocumentsSynced(const std::vector<SentDocument>& sent);
    // A failed attempt on these rows: retry_count goes up and error_message keeps the reason; set
    // aside, they also leave the pending state for "failed" (the cloud refuses them for good).
    void noteSyncFailure(const QStringList& rowIds, const QString& error, bool setAside);
    // The cloud version of a document as last learnt (none: it does not exist or is unknown).
    void setCloudUpdateTime(const QString& entityType, const QString& entityId,
                            const std::optional<QString>& updateTime);
    // "entity_type\nentity_id" of every record with pending or set-aside queue rows: its local state
    // has changes the cloud does not hold.
    QSet<QString> entitiesWithUnsentChanges();
    // Rows the cloud refused for good, newest first.
    QList<SyncRecordModel> getFailedSyncRecords(int limit = 200);
    int getFailedSyncCount();
    // Removes up to `limit` synced rows whose synced_at lies before `cutoff`; how many went.
    int compactSyncQueue(const QDateTime& cutoff, int limit);

    // Queues the row of `table` with that id as it now stands (generic queue id, created now), so the
    // cloud copy follows stock and balance changes made inside a transaction. Does nothing when the
    // row does not exist.
    void enqueueCurrentRow(const QString& table, const QString& entityType, const QString& id,
                           const QString& operation);

    // Reads. A row that cannot be read is left out (and logged) instead of failing its whole list;
    // unreadableRows() tells, per table, how many rows its most recent read left out.
    static QMap<QString, int> unreadableRows();
    QList<MedicineModel> getMedicines();
    QList<BatchModel> getAllBatches();
    QList<BatchModel> getBatchesForMedicine(const QString& medicineId);
    // The rows with those ids as they now stand (ids with no row are left out), for applying change
    // notices: medicines with their stock totals, batches with their medicine's name, whatever
    // their stock.
    QList<MedicineModel> getMedicinesByIds(const QStringList& ids);
    QList<BatchModel> getBatchesByIds(const QStringList& ids);
    QList<CustomerModel> getCustomersByIds(const QStringList& ids);
    QList<SupplierModel> getSuppliersByIds(const QStringList& ids);
    QList<NrxRecordModel> getNrxRecordsByIds(const QStringList& ids);
    // The medicine other than `exceptId` whose barcode is exactly this text, if any.
    std::optional<MedicineModel> findMedicineByBarcode(const QString& barcode, const QString& exceptId);
    QList<ExpenseModel> getExpensesByIds(const QStringList& ids);
    QList<CustomerModel> getCustomers();
    QList<SupplierModel> getSuppliers();
    QList<ExpenseModel> getExpenses();
    QList<LedgerEntryModel> getLedgerEntries(const std::optional<QString>& partyType = std::nullopt,
                                             const std::optional<QString>& partyId = std::nullopt);

    // ---- The register of scheduled-drug sales (it grows for years: read a page or a period) ----
    struct NrxFilter {
        QString search = {}; // medicine, patient, doctor or batch containing it, any letter case
        QString scheduleFilter = QStringLiteral("All"); // "All" or the exact schedule type
        std::optional<QDate> from = std::nullopt;       // dispensed on or after this day
        std::optional<QDate> to = std::nullopt;         // dispensed on or before this day
    };
    struct NrxSummary {
        qint64 rows = 0;
        qint64 units = 0;
        int patients = 0; // distinct names, exact text
        int doctors = 0;
    };
    // Newest dispensing first; `limit` rows from `offset`. A limit below 0 reads every row.
    QList<NrxRecordModel> getNrxRecords(const NrxFilter& filter, int limit = -1, int offset = 0);
    // The figures over every row the filter keeps (not one page), in plain SQL over the register.
    NrxSummary getNrxSummary(const NrxFilter& filter);
    struct NrxPage {
        NrxSummary summary;
        int page = 0; // the page asked for, or the last there is when it lies past the end
        QList<NrxRecordModel> records;
    };
    // The figures and one page of `pageSize` rows, newest dispensing first, read together.
    NrxPage getNrxPage(const NrxFilter& filter, int page, int pageSize);
    // The day of the oldest register row; none when the register is empty.
    std::optional<QDate> getFirstNrxDispensingDay();

    struct InvoiceFilter {
        std::optional<QString> query;
        std::optional<QString> paymentMode; // "All" means no filter
        std::optional<QDateTime> startDate;
        std::optional<QDateTime> endDate;
    };
    QList<InvoiceModel> getInvoices(int limit, const InvoiceFilter& filter = {});

    struct DashboardFigures {
        int invoiceCount = 0;
        double salesTotal = 0;
        int purchaseCount = 0;
        double customerDues = 0; // outstanding balances of all customers
    };
    DashboardFigures getDashboardFigures();
    // A purchase already recorded from this supplier under this invoice number (compared trimmed,
    // ignoring letter case), the earliest if several; none when there is none.
    std::optional<PurchaseModel> findPurchase(const QString& supplierId, const QString& invoiceNumber);
    // The sales total of each calendar month, `months` of them ending with the month of `lastMonth`,
    // oldest first (0 for a month without sales).
    QList<double> getMonthlySales(const QDate& lastMonth, int months);

    // ---- The reorder list's figures (DatabaseHelperReorder.cpp) ----
    struct ReorderFigures {
        QString medicineId;
        QString medicineName;
        int minStockAlert = 0;
        int saleableStock = 0; // whole packs of batches not expired at `now`
        double soldPacks = 0;  // sold since `salesSince`; loose tablets as parts of their pack
    };
    // Every medicine, name order.
    QList<ReorderFigures> getReorderFigures(const QDateTime& salesSince, const QDateTime& now);
    struct LastPurchase {
        QString supplierId;
        QString supplierName;
        double purchaseRate = 0;
        QDateTime invoiceDate;
    };
    // The newest purchase line (by invoice date, then by when it was recorded) of each of these
    // medicines that was ever bought.
    QHash<QString, LastPurchase> getLastPurchases(const QStringList& medicineIds);

    // ---- Purchase orders (DatabaseHelperOrders.cpp); kept on this machine, never queued ----
    // Stores the orders with their lines in one transaction, each numbered next in its year's
    // series ("PO-2025-0001"); returns them as stored.
    QList<PurchaseOrderModel> createPurchaseOrders(QList<PurchaseOrderModel> orders);
    // Newest first, with their lines; at most `limit`.
    QList<PurchaseOrderModel> getPurchaseOrders(int limit = 200);
    std::optional<PurchaseOrderModel> getPurchaseOrder(const QString& id);
    // The order's goods were recorded as that purchase.
    void markPurchaseOrderReceived(const QString& orderId, const QString& purchaseId);

    // Plain writes, each followed by its queue row.
    void insertMedicine(const MedicineModel& medicine);
    // The medicine and its first batch with both queue rows, in one transaction: both or neither.
    void insertMedicineWithBatch(const MedicineModel& medicine, const BatchModel& batch);
    void updateMedicine(const MedicineModel& medicine);
    void deleteMedicine(const QString& id);
    void insertBatch(const BatchModel& batch);
    void insertCustomer(const CustomerModel& customer);
    void updateCustomer(const CustomerModel& customer);
    // A profile edit: every column but the balance, which is read afresh inside the same
    // transaction, so dues raised since the profile was read (a credit sale) are never written back
    // over. Queues the row as it now stands. Throws StorageError when the customer is gone.
    void updateCustomerProfile(const CustomerModel& customer);
    void insertSupplier(const SupplierModel& supplier);
    void updateSupplier(const SupplierModel& supplier);
    // A supplier edit from the directory. With keepStoredBalance the payable is read afresh inside
    // the same transaction instead of taken from the edited copy, so a purchase recorded since the
    // copy was read is not written back over. Throws StorageError when the supplier is gone.
    void updateSupplierProfile(const SupplierModel& supplier, bool keepStoredBalance);
    void deleteSupplier(const QString& id);
    void insertExpense(const ExpenseModel& expense);
    void updateExpense(const ExpenseModel& expense);
    void deleteExpense(const QString& id);

    // ---- Sale: checkout into a numbered invoice ----
    // "INV-" + the current year + "-" + (stored invoices + 1), padded to at least four digits. Not
    // reserved: it is counted before the sale's transaction opens.
    QString getNextInvoiceNumber();
    // One transaction: the invoice, its items with the stock they take off their batches, the register
    // rows (one per scheduled line) with a queue row each, the customer's due and ledger entry for a
    // credit sale, the sale's queue row, then the batches and customer as they now stand. Nothing
    // remains when any step fails.
    void createInvoiceTransaction(const InvoiceModel& invoice, const QList<InvoiceItemModel>& items,
                                  const QList<NrxRecordModel>& nrxRecords);

    // ---- Purchase recording ----
    // One transaction: the purchase and its lines, each line's stock into the batch of that medicine
    // with exactly that batch number (topped up, expiry and rates overwritten) or a new batch, the
    // supplier's payable and a "credit" ledger row unless the purchase is "Paid", the purchase's
    // queue row "sync-pur-<id>" with its "items", and then the final rows of every batch it created
    // or changed and of the supplier whose balance it raised. Rolls back completely on any failure.
    void createPurchaseTransaction(const QList<PurchaseItemModel>& items, const PurchaseModel& purchase);

    // ---- Party payments ----
    // A payment received from a customer or made to a supplier: AccountStore::recordPartyPayment,
    // which also hands back the stored ledger entry.
    void recordPartyPayment(const QString& partyId, const QString& partyName, const QString& partyType,
                            double amount, const QString& paymentMode, const QString& notes,
                            const std::optional<QDateTime>& paymentDate = std::nullopt);

    // Row-form helpers for the transactions and the restore. The table and every key must belong to
    // the schema; anything else is refused before it reaches SQL.
    void insertRow(const QString& table, const Json& row);
    void insertOrReplaceRow(const QString& table, const Json& row);
    void updateRow(const QString& table, const Json& row);
    // Removes the row of a record the cloud holds as deleted, without queueing anything (a medicine
    // takes its batches with it, as deleteMedicine does); false when there was no such row.
    bool removeDeletedRecord(const QString& table, const QString& id);
    // One row by id as its row form, or a null Json when there is none.
    Json rowById(const QString& table, const QString& id);

private:
    DatabaseHelper() = default;
    ~DatabaseHelper();

    SQLite::Database* _initDB(const QString& fileName);
    void _createDB(SQLite::Database& db);
    // Runs the upgrade steps the file lacks, in order; refuses a file newer than this program.
    void _openFile(const QString& path);
    void _upgrade(SQLite::Database& db, const QString& path);
    void _installChangeHooks(sqlite3* handle);
    void _announceCommitted() noexcept;
    static void _onPreUpdate(void* self, sqlite3* db, int op, const char* database, const char* table,
                             long long oldRowid, long long newRowid);
    static int _onCommit(void* self);
    static void _onRollback(void* self);
    // The table of cloud versions, made on first use (also in files made before it existed).
    static void _ensureSyncTables(SQLite::Database& db);
    void _enqueueSync(const QString& entityType, const QString& entityId, const QString& operation,
                      const Json& payload);
    // Runs the statement and then its queue row in one commit. A failing queue insert rolls the
    // table change back with it: a change the cloud would never hear of is not saved either.
    template <typename Statement>
    void _writeThenQueue(Statement&& statement, const QString& entityType, const QString& entityId,
                         const QString& operation, const Json& payload);
    void _writeRow(const char* verb, const QString& table, const Json& row);
    template <typename Record>
    QList<Record> _rowsByIds(const char* table, const QStringList& ids, Record (*fromRow)(const RowReader&));

    std::optional<QString> _localId;
    std::unique_ptr<SQLite::Database> _db;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> _userSwitchListeners;

    std::unique_ptr<StoreNotifier> _notifier;
    StoreChanges _uncommitted; // written by the open transaction
    StoreChanges _committed;   // committed, not yet announced
    int _callDepth = 0;
    int _bulkDepth = 0;
};
