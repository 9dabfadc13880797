#pragma once

#include "data/models/BatchModel.h"
#include "data/models/MedicineModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class InventoryProvider;
class PosProvider;
class QWidget;

// The steps from a chosen medicine to a line on the bill: its in-stock batches (the selector when
// there are several), the question before an expired batch, the strip-or-tablet choice for a medicine
// that can be split, and the NRX compliance dialog after a scheduled drug. Dialogs open without
// blocking, over `host`; finished() says the flow is over, whether or not something was added.
class AddToCartFlow : public QObject {
    Q_OBJECT

public:
    AddToCartFlow(InventoryProvider& inventory, PosProvider& pos, QWidget* host);

    void start(const MedicineModel& medicine);
    // A scanned pack: with exactly one batch that can be sold (in stock, not expired) one strip (or
    // one of its own unit) goes on the bill at once and addedAtOnce() is announced; otherwise the
    // steps of start().
    void startScanned(const MedicineModel& medicine);

signals:
    void finished();
    void addedAtOnce(const MedicineModel& medicine);

private:
    std::optional<QList<BatchModel>> readBatches(const MedicineModel& medicine);
    void offer(const MedicineModel& medicine, const QList<BatchModel>& batches);
    void batchChosen(const MedicineModel& medicine, const BatchModel& batch);
    void add(const MedicineModel& medicine, const BatchModel& batch, const std::optional<QString>& unit);

    InventoryProvider& _inventory;
    PosProvider& _pos;
    QPointer<QWidget> _host;
};
