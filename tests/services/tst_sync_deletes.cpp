// Deletes that stay deleted, against the document-store stand-in: a create held past the client's
// time limit that lands after the delete, a copy in the older collection, and a change of a record
// deleted on another machine. Each is checked in the cloud and by a restore on a fresh machine.
#include "support/CloudSyncFixture.h"
#include "support/StoreRows.h"

#include <QtTest>

namespace {

SupplierModel supplierNumbered(int i) {
    return SupplierModel{.id = QStringLiteral("s-%1").arg(i, 2, 10, QLatin1Char('0')),
                         .name = QStringLiteral("Apex Pharma %1").arg(i),
                         .phone = QStringLiteral("98450")};
}

} // namespace

class TestSyncDeletes : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CloudSyncFixture> _f;

    void pass() { QCoro::waitFor(_f->sync->syncNow()); }
    void restore() { QCoro::waitFor(_f->sync->pullAllFromCloud()); }
    // The cloud holds this record as deleted: a tombstone, with nothing of the record left.
    bool tombstoned(const QString& collection, const QString& id) const {
        const auto record = _f->cloudRecord(collection, id);
        return record && SyncService::isTombstone(*record) && !record->contains("name") &&
               record->value("id", std::string()) == id.toStdString();
    }
    // Another machine of the same shop: an empty store of its own, then a restore.
    std::unique_ptr<TempStore> freshMachine() {
        auto machine = std::make_unique<TempStore>();
        Clock::setNowForTesting(_f->now.addSecs(600));
        return machine;
    }

private Q_SLOTS:
    void init() { _f = std::make_unique<CloudSyncFixture>(); }
    void cleanup() {
        QTRY_VERIFY(!_f->sync->isSyncing());
        _f.reset();
    }

    // New suppliers are sent in one request that the store holds past the client's time limit; the
    // user deletes them, and the delete goes. Whether the held creates land after the delete or
    // before it, the suppliers stay deleted in the cloud and on a fresh machine.
    void heldCreateNeverBringsBackADeletedRecord_data() {
        QTest::addColumn<int>("suppliers");
        QTest::addColumn<bool>("landsAfterDelete");
        QTest::newRow("one, lands after the delete") << 1 << true;
        QTest::newRow("50 in one request, land after the delete") << 50 << true;
        QTest::newRow("one, lands before the delete") << 1 << false;
    }
    void heldCreateNeverBringsBackADeletedRecord() {
        QFETCH(int, suppliers);
        QFETCH(bool, landsAfterDelete);
        CloudHttp::setTransferTimeoutForTesting(std::chrono::milliseconds(150));
        for (int i = 0; i < suppliers; ++i)
            store().insertSupplier(supplierNumbered(i));
        _f->cloud->queueFaults({RequestFault::hold()});
        pass();
        QCOMPARE(_f->cloud->heldCount(), 1);
        QCOMPARE(_f->sync->pendingCount(), suppliers);

        for (int i = 0; i < suppliers; ++i)
            store().deleteSupplier(supplierNumbered(i).id);
        if (!landsAfterDelete)
            _f->cloud->releaseHeld();
        Clock::setNowForTesting(_f->now.addSecs(120)); // past the back-off of the timed-out request
        pass();
        QCOMPARE(_f->sync->pendingCount(), 0);
        _f->cloud->releaseHeld();
        QCOMPARE(_f->cloud->heldCount(), 0);
        for (int i = 0; i < suppliers; ++i)
            QVERIFY2(tombstoned(QStringLiteral("supplier"), supplierNumbered(i).id),
                     qPrintable(QString::number(i)));
        // The held request did reach the store (it answered it).
        QCOMPARE(_f->cloud->requests().at(0).status, 200);

        // The second time: nothing is left to send, and nothing is set aside.
        pass();
        QCOMPARE(_f->sync->pendingCount(), 0);
        QCOMPARE(_f->sync->failedCount(), 0);

        const auto machine = freshMachine();
        restore();
        QVERIFY(!_f->sync->restoreReport()->failed);
        QCOMPARE(store().getSuppliers().size(), 0);
        QCOMPARE(_f->sync->restoreReport()->rejected.size(), std::size_t{0});
    }

    // The older collection holds the supplier (as an earlier version wrote it). Deleting it removes
    // that copy too; and should the copy come back (an older program on another counter), a restore
    // still treats the supplier as deleted, removing it from a machine that holds it.
    void olderCollectionNeverBringsBackADeletedRecord() {
        const SupplierModel kept = supplierNumbered(1);
        const SupplierModel gone = supplierNumbered(2);
        for (const SupplierModel& supplier : {kept, gone})
            _f->putCloud(QStringLiteral("suppliers"), supplier.id,
                         Json{{"name", supplier.name.toStdString()}, {"phone", "98450"}});
        restore();
        QCOMPARE(store().getSuppliers().size(), 2);

        store().deleteSupplier(gone.id);
        pass();
        QCOMPARE(_f->sync->pendingCount(), 0);
        QVERIFY(tombstoned(QStringLiteral("supplier"), gone.id));
        QVERIFY(!_f->cloudRecord(QStringLiteral("suppliers"), gone.id));
        QVERIFY(_f->cloudRecord(QStringLiteral("suppliers"), kept.id));

        {
            const auto machine = freshMachine();
            restore();
            QVERIFY(!_f->sync->restoreReport()->failed);
            QCOMPARE(store().getSuppliers().size(), 1);
            QCOMPARE(store().getSuppliers().first().id, kept.id);
        }

        // The older copy is written again; a machine still holds the row, with nothing to send.
        _f->putCloud(QStringLiteral("suppliers"), gone.id,
                     Json{{"name", gone.name.toStdString()}, {"phone", "98450"}});
        const auto machine = freshMachine();
        store().insertRow(QStringLiteral("suppliers"), gone.toMap());
        QCOMPARE(store().getSuppliers().size(), 1);
        restore();
        QVERIFY(!_f->sync->restoreReport()->failed);
        QCOMPARE(_f->sync->restoreReport()->deleted, 1);
        QCOMPARE(store().getSuppliers().size(), 1);
        QCOMPARE(store().getSuppliers().first().id, kept.id);
        QCOMPARE(store().getPendingSyncCount(), 0);
    }

    // Another machine deleted the record; this one still sends a change of it (a new record with a
    // late create, or an edit of the version it knew). The change is set aside with its reason and
    // the cloud keeps the tombstone.
    void changeOfARecordDeletedElsewhereIsSetAside_data() {
        QTest::addColumn<bool>("knewTheCloudVersion");
        QTest::newRow("a create") << false;
        QTest::newRow("an edit of the known version") << true;
    }
    void changeOfARecordDeletedElsewhereIsSetAside() {
        QFETCH(bool, knewTheCloudVersion);
        SupplierModel supplier = supplierNumbered(7);
        store().insertSupplier(supplier);
        if (knewTheCloudVersion) {
            pass();
            QCOMPARE(_f->sync->pendingCount(), 0);
            supplier.address = QStringLiteral("MG Road");
            store().updateSupplier(supplier);
        }
        // The other machine's delete.
        _f->putCloud(QStringLiteral("supplier"), supplier.id,
                     SyncService::tombstone(supplier.id, _f->now.addSecs(30)));
        pass();

        QVERIFY(tombstoned(QStringLiteral("supplier"), supplier.id));
        QCOMPARE(_f->sync->pendingCount(), 0);
        QCOMPARE(_f->sync->failedCount(), 1);
        const SyncRecordModel failed = store().getFailedSyncRecords().first();
        QCOMPARE(failed.entityId, supplier.id);
        QVERIFY2(failed.errorMessage.value_or(QString()).contains(QLatin1String("deleted in the cloud")),
                 qPrintable(failed.errorMessage.value_or(QString())));

        // The second pass sends nothing more; the tombstone stays.
        const qsizetype requests = _f->cloud->requests().size();
        pass();
        QCOMPARE(_f->cloud->requests().size(), requests);
        QVERIFY(tombstoned(QStringLiteral("supplier"), supplier.id));
    }
};

QTEST_GUILESS_MAIN(TestSyncDeletes)
#include "tst_sync_deletes.moc"
