// The restore of SyncService: every listed collection is read first (a failed listing fails the
// restore before anything is written); each document then becomes a row only through its record's
// checks, and a row whose local changes still wait to be sent keeps its local state.
#include "FirebaseSyncService.h"
#include "SyncService.h"
#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"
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

bool present(const Json& document, const char* key) {
    const auto it = document.find(key);
    return it != document.end() && !it->is_null();
}

// A cloud document's row, read through its record: the record's checks refuse what it cannot
// hold (RecordError), and its own defaults fill what an older document lacks.
template <typename Record> Json throughRecord(const Json& document) {
    return Record::fromMap(document).toMap();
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
    Json (*rowOf)(const Json& document);
    bool withInvoiceLines = false;
    // Deleting a medicine removes its batches locally but queues no deletion for them, so their
    // documents outlive it in the cloud; restored, they would be stock of nothing.
    bool onlyOfKnownMedicines = false;
};

const std::vector<RestoreRule>& restoreRules() {
    using Rule = RestoreRule;
    static const std::vector<Rule> rules = {
        Rule{"medicines", "medicine", "medicines", &throughRecord<MedicineModel>},
        Rule{"batches", "batch", "batches", &BatchModel::rowFromDocument, false, true},
        Rule{"customers", "customer", "customers", &throughRecord<CustomerModel>},
        Rule{"suppliers", "supplier", "suppliers", &throughRecord<SupplierModel>},
        Rule{"invoices", "invoice", "invoices", &InvoiceModel::rowFromDocument, true},
        Rule{"expenses", "expense", "expenses", &throughRecord<ExpenseModel>},
        Rule{"nrx_records", "nrx_record", "nrx_register", &throughRecord<NrxRecordModel>},
        Rule{"ledger_entries", "ledger_entry", "ledger_entries", &throughRecord<LedgerEntryModel>},
    };
    return rules;
}

// The purchases a pass writes (the restore's named collections hold none).
const RestoreRule& purchaseRule() {
    static const RestoreRule rule{"purchase", "purchase", "purchases", &throughRecord<PurchaseModel>};
    return rule;
}

// The row of a document, or why it cannot be stored.
struct ReadRow {
    Json row;
    QString problem;
};
ReadRow readRow(Json (*rowOf)(const Json&), const Json& document) {
    try {
        return {rowOf(document), {}};
    } catch (const RecordError& error) {
        return {Json(), error.message()};
    }
}

// The rows of a document's "items" (list of records), or a problem with one of them.
struct Lines {
    std::vector<Json> rows;
    QString problem;
};
Lines linesOf(const Json& document, Json (*rowOf)(const Json&), const char* parentColumn) {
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
        // A line belongs to the document that carries it, whatever it says itself.
        Json owned = line;
        owned[parentColumn] = document["id"];
        ReadRow read = readRow(rowOf, owned);
        if (!read.problem.isEmpty()) {
            lines.problem =
                QStringLiteral("line %1: %2").arg(QString::fromStdString(line["id"].dump()), read.problem);
            return lines;
        }
        lines.rows.push_back(std::move(read.row));
    }
    return lines;
}

// Writes one listed collection under its rule; what was refused or kept goes into the report.
void restoreListed(const RestoreRule& rule, const QString& listedAs, const std::vector<Json>& documents,
                   const QSet<QString>& unsent, const QSet<QString>& deleted,
                   SyncService::RestoreReport& report) {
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
            const QString key = QLatin1String(rule.entityType) + QLatin1Char('\n') + id;
            if (deleted.contains(key)) {
                // Deleted on some machine: neither the tombstone nor an older copy becomes a row. The
                // local row goes too, unless it has changes still to send (the pass sets them aside).
                if (!unsent.contains(key) && store.removeDeletedRecord(table, id))
                    ++report.deleted;
                continue;
            }
            // The record's checks first, so a document it cannot read is listed, never skipped.
            const ReadRow read = readRow(rule.rowOf, document);
            if (!read.problem.isEmpty()) {
                refuse(read.problem);
                continue;
            }
            const Json& row = read.row;
            if (rule.onlyOfKnownMedicines) {
                const QString medicineId = QString::fromStdString(row["medicine_id"].get<std::string>());
                if (store.rowById(QStringLiteral("medicines"), medicineId).is_null()) {
                    // Stock of a medicine deleted (or never stored): listed like any refusal, so
                    // nothing leaves the cloud copy unseen.
                    refuse(QStringLiteral("its medicine \"%1\" is not in the shop").arg(medicineId));
                    continue;
                }
            }
            if (unsent.contains(key)) {
                // Local changes still wait to be sent: they are newer than any cloud copy.
                ++report.keptLocal;
                continue;
            }
            Lines lines;
            if (invoiceLines)
                lines = linesOf(document, &InvoiceItemModel::rowFromDocument, "invoice_id");
            else if (purchaseLines)
                lines = linesOf(document, &PurchaseItemModel::rowFromDocument, "purchase_id");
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

// "entity type\nid" of every record a listing holds a tombstone of, in either of its collections.
QSet<QString> tombstonedIn(const std::vector<std::pair<const RestoreRule*, std::vector<Json>*>>& listings) {
    QSet<QString> deleted;
    for (const auto& [rule, records] : listings) {
        for (const Json& record : *records) {
            if (SyncService::isTombstone(record) && record.contains("id") && record["id"].is_string())
                deleted.insert(QLatin1String(rule->entityType) + QLatin1Char('\n') +
                               QString::fromStdString(record["id"].get<std::string>()));
        }
    }
    return deleted;
}

} // namespace

Json SyncService::tombstone(const QString& id, const QDateTime& deletedAt) {
    Json record = Json::object();
    record["id"] = id.toStdString();
    record["deleted"] = true;
    record["deleted_at"] = DateTimeText::write(deletedAt).toStdString();
    return record;
}

bool SyncService::isTombstone(const Json& record) {
    if (!record.is_object())
        return false;
    const auto deleted = record.find("deleted");
    return deleted != record.end() && deleted->is_boolean() && deleted->get<bool>();
}

QString SyncService::olderCollectionOf(const QString& entityType) {
    for (const RestoreRule& rule : restoreRules()) {
        if (entityType == QLatin1String(rule.entityType))
            return QString::fromLatin1(rule.collection);
    }
    return {};
}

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
        QString why;
        auto listed = co_await cloud.listUserCollection(collection, userId, &why);
        if (!stillWanted())
            co_return;
        if (!listed) {
            report.failed = true;
            report.error =
                QStringLiteral("Could not read the cloud collection \"%1\": %2").arg(collection, why);
            break;
        }
        for (const auto& rejected : listed->rejected)
            report.rejected.push_back({collection, rejected.id, rejected.reason});
        listings.push_back({rule, collection, std::move(listed->records)});
    }

    if (!report.failed) {
        try {
            const QSet<QString> unsent = DatabaseHelper::instance().entitiesWithUnsentChanges();
            std::vector<std::pair<const RestoreRule*, std::vector<Json>*>> all;
            for (Listing& listing : listings)
                all.emplace_back(listing.rule, &listing.records);
            const QSet<QString> deleted = tombstonedIn(all);
            for (const Listing& listing : listings)
                restoreListed(*listing.rule, listing.collection, listing.records, unsent, deleted, report);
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
