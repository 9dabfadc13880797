#pragma once

#include "data/models/BatchModel.h"
#include "data/models/MedicineModel.h"

#include <QDialog>
#include <QList>

class QListView;
class StockBatchModel;

// The in-stock batches of one medicine: its rack and total stock, then one row per batch with its
// expiry pill, expiry text, rates and stock. Reads nothing itself; the batches are handed in.
class BatchDetailsDialog : public QDialog {
    Q_OBJECT

public:
    BatchDetailsDialog(const MedicineModel& medicine, QList<BatchModel> batches, QWidget* parent = nullptr);

    StockBatchModel* batchModel() const { return _model; }

private:
    StockBatchModel* _model;
    QListView* _list = nullptr;
};
