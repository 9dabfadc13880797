/*
 * Carries a medicine through a chain of steps, each of which hands on to the next or ends the run
 * with finished(). Both entry points read the batches first; offer() settles which batch,
 * batchChosen() asks about expiry and unit, and add() puts the item in the cart. Dialogs shown
 * with open() return at once, so the chain resumes from their signals, while ConfirmDialog::ask()
 * gives its answer in place. Provider errors of type KestoraError are caught at the call and
 * become a notice.
 */
#include "AddToCartFlow.h"

#include "BatchSelectorDialog.h"
#include "UnitChoiceDialog.h"
#include "components/common/BottomNotice.h"
#include "components/dialogs/ConfirmDialog.h"
#include "components/dialogs/NrxComplianceDialog.h"
#include "core/Errors.h"
#include "providers/InventoryProvider.h"
#include "providers/PosProvider.h"

#include <QWidget>

AddToCartFlow::AddToCartFlow(InventoryProvider& inventory, PosProvider& pos, QWidget* host)
    : QObject(host), _inventory(inventory), _pos(pos), _host(host) {}

// An empty optional means the read failed and finished() has already gone out, so callers simply
// stop. An empty list is a successful read, which offer() reports as out of stock.
std::optional<QList<BatchModel>> AddToCartFlow::readBatches(const MedicineModel& medicine) {
    try {
        return _inventory.getBatchesForMedicine(medicine.id);
    } catch (const KestoraError& error) {
        BottomNotice::showError(_host, QStringLiteral("Could not read the batches: ") + error.message());
        emit finished();
        return std::nullopt;
    }
}

void AddToCartFlow::start(const MedicineModel& medicine) {
    if (const auto batches = readBatches(medicine))
        offer(medicine, *batches);
}

void AddToCartFlow::startScanned(const MedicineModel& medicine) {
    const auto batches = readBatches(medicine);
    if (!batches)
        return;
    // Expired batches are dropped only for this count. Of two batches with one expired, the other
    // goes straight to the bill; with none or several saleable, offer() gets the full list,
    // expired ones included.
    QList<BatchModel> saleable;
    for (const BatchModel& batch : *batches) {
        if (!batch.isExpired())
            saleable.append(batch);
    }
    if (saleable.size() != 1) {
        offer(medicine, *batches);
        return;
    }
    // add() can emit finished() before it returns, so this signal goes first, while the flow is
    // still running.
    emit addedAtOnce(medicine);
    add(medicine, saleable.first(),
        medicine.sellsLoose() ? std::optional<QString>(QStringLiteral("Strip")) : std::nullopt);
}

void AddToCartFlow::offer(const MedicineModel& medicine, const QList<BatchModel>& batches) {
    if (batches.isEmpty()) {
        BottomNotice::showError(_host, medicine.name + QStringLiteral(" is currently OUT OF STOCK."));
        emit finished();
        return;
    }
    // A lone batch skips the selector but not the checks: if it has expired, batchChosen() still
    // asks.
    if (batches.size() == 1) {
        batchChosen(medicine, batches.first());
        return;
    }
    auto* selector = new BatchSelectorDialog(medicine, batches, _host);
    selector->setAttribute(Qt::WA_DeleteOnClose);
    // The medicine is captured by value because the caller's reference may be gone by the time the
    // user picks. With `this` as context, the connection ends if the flow is destroyed.
    connect(selector, &BatchSelectorDialog::batchChosen, this,
            [this, medicine](const BatchModel& batch) { batchChosen(medicine, batch); });
    // Picking a batch accepts the dialog, which does not emit rejected(), so finished() is left to
    // the later steps.
    connect(selector, &QDialog::rejected, this, &AddToCartFlow::finished);
    selector->open();
}

void AddToCartFlow::batchChosen(const MedicineModel& medicine, const BatchModel& batch) {
    // Expired stock is sold only on an explicit answer; the safe answer is the default.
    if (batch.isExpired()) {
        const ConfirmDialog::Question question{
            QStringLiteral("Expired Batch"),
            QStringLiteral("This batch expired on %1. Expired medicine should not be sold. Sell it anyway?")
                .arg(batch.expiryDate.trimmed()),
            QStringLiteral("Cancel"), QStringLiteral("Sell Anyway")};
        if (!ConfirmDialog::ask(_host, question)) {
            emit finished();
            return;
        }
    }
    if (!medicine.sellsLoose()) {
        add(medicine, batch, std::nullopt);
        return;
    }
    auto* units = new UnitChoiceDialog(medicine, batch, _host);
    units->setAttribute(Qt::WA_DeleteOnClose);
    connect(units, &UnitChoiceDialog::unitChosen, this,
            [this, medicine, batch](const QString& unit) { add(medicine, batch, unit); });
    connect(units, &QDialog::rejected, this, &AddToCartFlow::finished);
    units->open();
}

void AddToCartFlow::add(const MedicineModel& medicine, const BatchModel& batch,
                        const std::optional<QString>& unit) {
    try {
        // A handler's own exception is not caught by its sibling handlers, so the inner try is
        // needed for the outer catch to cover the second addItem() as well.
        try {
            _pos.addItem(medicine, batch, unit);
        } catch (const AboveMrpError& above) {
            // The bill may not charge more than the MRP; selling at the MRP is offered, never assumed.
            const ConfirmDialog::Question question{
                QStringLiteral("Above MRP"),
                above.message() +
                    QStringLiteral(" A bill may not charge more than the MRP. Sell at the MRP?"),
                QStringLiteral("Cancel"), QStringLiteral("Sell at MRP")};
            if (!ConfirmDialog::ask(_host, question)) {
                emit finished();
                return;
            }
            _pos.addItem(medicine, batch, unit, above.mrp);
        }
    } catch (const KestoraError& error) {
        BottomNotice::showError(_host, error.message());
        emit finished();
        return;
    }
    // Reached only once an addItem() call has succeeded, so the compliance dialog never opens for
    // a refused item.
    if (!medicine.isNRX()) {
        emit finished();
        return;
    }
    // The details it saves stay on the cart; its answer does not matter here.
    auto* nrx = new NrxComplianceDialog(_pos, _host);
    nrx->setAttribute(Qt::WA_DeleteOnClose);
    // QDialog::finished fires on accept and on reject, so this one connection ends the flow either
    // way.
    connect(nrx, &QDialog::finished, this, &AddToCartFlow::finished);
    nrx->open();
}
