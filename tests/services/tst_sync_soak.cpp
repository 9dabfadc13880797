// A soak of the push pass: a few hundred rows of sales, purchases, payments and medicine edits are
// pushed while the document store fails 30 % of requests with 503, drops some connections and holds
// some requests past the client's time limit (applying them later). When the faults stop, the cloud
// equals the local store document by document and field by field, and nothing is pending.
#include "support/CloudSyncFixture.h"
#include "support/StoreRows.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// The cloud collection each table's rows are pushed to.
const QList<QPair<QString, QString>> pushedTables = {
    {QStringLiteral("medicine"), QStringLiteral("medicines")},
    {QStringLiteral("batch"), QStringLiteral("batches")},
    {QStringLiteral("customer"), QStringLiteral("customers")},
    {QStringLiteral("supplier"), QStringLiteral("suppliers")},
    {QStringLiteral("invoice"), QStringLiteral("invoices")},
    {QStringLiteral("purchase"), QStringLiteral("purchases")},
    {QStringLiteral("ledger_entry"), QStringLiteral("ledger_entries")},
};

} // namespace

// One slot runs the soak in three phases: work pushed under faults, passes without faults until
// nothing is left waiting, then the comparison. The generators have fixed seeds, so each run makes
// the same sales, purchases, payments and edits.
class TestSyncSoak : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cloudEqualsTheStoreAfterFaults() {
        CloudSyncFixture f;
        // The client gives up after 200 ms while a held request waits 300 ms. Keep the hold longer
        // than the limit, or a held request becomes just a slow success and the late-landing case
        // goes untested.
        CloudHttp::setTransferTimeoutForTesting(std::chrono::milliseconds(200));
        QRandomGenerator faults(17);
        f.cloud->setFaultPlan([&faults](const RecordedRequest&) {
            const int roll = static_cast<int>(faults.bounded(100));
            // One roll from 0 to 99 decides each request: 0-29 fails with 503, 30-35 is dropped,
            // 36-41 is held and 42-99 meets no fault. The limits are cumulative, so changing one
            // also changes the share of the case after it.
            if (roll < 30)
                return RequestFault::failWith(503);
            if (roll < 36)
                return RequestFault::drop();
            if (roll < 42)
                return RequestFault::hold(std::chrono::milliseconds(300));
            return RequestFault{};
        });

        // The work has its own generator because the faults draw a number for each request. With a
        // shared one, the kind of each step would depend on how many requests had been sent before
        // it.
        QRandomGenerator work(4);
        QList<MedicineModel> medicines;
        QList<BatchModel> batches;
        // medicines[i] and batches[i] belong together, and the purchases below use one pick for
        // both lists. A bill sells at most 1 + 2 = 3 units, so even 160 sales take no more than
        // 480, far below the stock of 5000.
        for (int i = 0; i < 12; ++i) {
            MedicineModel medicine;
            medicine.name = QStringLiteral("Medicine %1").arg(i);
            store().insertMedicine(medicine);
            const BatchModel batch{.medicineId = medicine.id,
                                   .batchNumber = QStringLiteral("B%1").arg(i),
                                   .expiryDate = QStringLiteral("2027-10"),
                                   .mrp = 30,
                                   .saleRate = 28,
                                   .stockQuantity = 5000};
            store().insertBatch(batch);
            medicines << medicine;
            batches << batch;
        }
        QList<CustomerModel> customers;
        for (int i = 0; i < 6; ++i) {
            CustomerModel customer;
            customer.name = QStringLiteral("Customer %1").arg(i);
            customer.phone = QStringLiteral("98");
            customers << customer;
            store().insertCustomer(customers.last());
        }
        const SupplierModel supplier{.name = QStringLiteral("Apex Pharma"), .phone = QStringLiteral("98450")};
        store().insertSupplier(supplier);

        int invoiceNumber = 0;
        int seconds = 0;
        for (int step = 0; step < 160; ++step) {
            // The clock moves on 7 seconds before every step, so no two steps share a time.
            // Nothing below sets it back.
            Clock::setNowForTesting(f.now.addSecs(seconds += 7));
            const int kind = static_cast<int>(work.bounded(4));
            // Drawn on every step, whatever its kind, and bounded by the 12 medicines seeded
            // above, so it can index them directly. Customers number six and need pick % 6.
            const int pick = static_cast<int>(work.bounded(12));
            if (kind == 0) {
                // A sale of one or two lines, every third one on credit.
                InvoiceModel invoice;
                invoice.invoiceNumber =
                    QStringLiteral("INV-2025-%1").arg(++invoiceNumber, 4, 10, QLatin1Char('0'));
                QList<InvoiceItemModel> items;
                // An even pick gives one line and an odd pick two. Pick 11 sells from batch 11 and
                // then, wrapping round, from batch 0, for 28 + 56 = 84.
                for (int line = 0; line <= pick % 2; ++line) {
                    const BatchModel& batch = batches[(pick + line) % batches.size()];
                    items << InvoiceItemModel{.invoiceId = invoice.id,
                                              .medicineId = batch.medicineId,
                                              .medicineName = QStringLiteral("Medicine"),
                                              .batchId = batch.id,
                                              .batchNumber = batch.batchNumber,
                                              .expiryDate = batch.expiryDate,
                                              .quantity = 1 + line,
                                              .unitPrice = 28,
                                              .totalAmount = 28.0 * (1 + line)};
                    invoice.totalAmount += items.last().totalAmount;
                }
                // Bills 3, 6, 9 and so on are credit sales with the whole total due. The test uses
                // the running bill number, not the step, since only sales advance it.
                if (invoiceNumber % 3 == 0) {
                    const CustomerModel& customer = customers[pick % customers.size()];
                    invoice.customerId = customer.id;
                    invoice.customerName = customer.name;
                    invoice.paymentMode = QStringLiteral("Credit (Khata)");
                    invoice.dueAmount = invoice.totalAmount;
                }
                store().createInvoiceTransaction(invoice, items, {});
            } else if (kind == 1) {
                PurchaseModel purchase{.supplierId = supplier.id,
                                       .supplierName = supplier.name,
                                       .invoiceNumber = QStringLiteral("PB-%1").arg(step),
                                       .totalAmount = 500};
                // 25 units at 20 make the 500 on the purchase. An odd pick names the batch number
                // seeded for that medicine; an even pick names a number no other step uses, such
                // as N40.
                const PurchaseItemModel item{.purchaseId = purchase.id,
                                             .medicineId = medicines[pick].id,
                                             .medicineName = medicines[pick].name,
                                             .batchNumber = pick % 2 ? batches[pick].batchNumber
                                                                     : QStringLiteral("N%1").arg(step),
                                             .expiryDate = QStringLiteral("2028-01"),
                                             .purchaseRate = 20,
                                             .mrp = 30,
                                             .saleRate = 28,
                                             .quantity = 25,
                                             .totalAmount = 500};
                store().createPurchaseTransaction({item}, purchase);
            } else if (kind == 2) {
                const CustomerModel& customer = customers[pick % customers.size()];
                store().recordPartyPayment(customer.id, customer.name, QStringLiteral("customer"), 10,
                                           QStringLiteral("Cash"), QStringLiteral("Part payment"));
            } else {
                // The edit starts from the seeded copy, and the list is never updated. The step
                // number in name and rack makes each edit differ from the last, so an old edit
                // landing over a newer one shows up in the comparison.
                MedicineModel medicine = medicines[pick];
                medicine.name = QStringLiteral("Medicine %1 v%2").arg(pick).arg(step);
                medicine.rackLocation = QStringLiteral("R%1").arg(step);
                store().updateMedicine(medicine);
            }
            // Passes run after steps 7, 15 and so on up to 159, 20 in all, so eight steps of work
            // gather before each one and none is left without a pass.
            if (step % 8 == 7) {
                Clock::setNowForTesting(f.now.addSecs(seconds += 100)); // past every back-off
                QCoro::waitFor(f.sync->syncNow());
            }
        }
        // Guards the test itself: with too few queued rows, the faults would have had little to
        // act on.
        QVERIFY(queueRows().size() > 300);

        // The faults stop; the held requests land (and must change nothing newer).
        f.cloud->setFaultPlan(nullptr);
        // Six passes are the limit, and the loop ends early once nothing is pending or held. The
        // clock jumps again so that rows waiting to retry are due, and the wait for held requests
        // lets them land before the counts are read again.
        for (int pass = 0; pass < 6 && f.sync->pendingCount() + f.cloud->heldCount() > 0; ++pass) {
            Clock::setNowForTesting(f.now.addSecs(seconds += 100));
            QCoro::waitFor(f.sync->syncNow());
            QTRY_COMPARE(f.cloud->heldCount(), 0);
        }
        QCOMPARE(f.sync->pendingCount(), 0);
        QCOMPARE(f.sync->failedCount(), 0);

        int compared = 0;
        for (const auto& [collection, table] : pushedTables) {
            const QList<Json> local = rows("SELECT * FROM " + table.toStdString() + " ORDER BY id");
            int inCloud = 0;
            // The loop over local rows can't notice a document that exists only in the cloud, so
            // the counts must match first.
            for (const QStringList& path : f.cloud->documentPaths())
                inCloud += path.size() == 4 && path[2] == collection ? 1 : 0;
            QCOMPARE(inCloud, static_cast<int>(local.size()));
            for (const Json& row : local) {
                const QString id = QString::fromStdString(row["id"].get<std::string>());
                const auto cloud = f.cloudRecord(collection, id);
                QVERIFY2(cloud, qPrintable(collection + QLatin1Char('/') + id));
                // A field missing from the cloud record reads as null, so it matches a local NULL
                // and differs from any other value.
                for (const auto& [column, value] : row.items())
                    QVERIFY2(
                        cloud->value(column, Json()) == value,
                        qPrintable(QStringLiteral("%1/%2 %3: local %4, cloud %5")
                                       .arg(collection, id, QString::fromStdString(column),
                                            QString::fromStdString(value.dump()),
                                            QString::fromStdString(cloud->value(column, Json()).dump()))));
                ++compared;
            }
        }
        // Only 12 + 12 + 6 + 1 = 31 rows are seeded, so passing 100 takes rows made by the steps.
        // Without this check, empty tables would compare as equal.
        QVERIFY(compared > 100);
    }
};

QTEST_GUILESS_MAIN(TestSyncSoak)
#include "tst_sync_soak.moc"
