#pragma once

#include "data/models/BatchModel.h"
#include "data/models/MedicineModel.h"

#include <QDialog>

class BatchListModel;
class QListView;

// "Select Batch for <name>": the medicine's batches, earliest expiry first, with the first batch
// that has not expired already highlighted. Enter, a click or a tap picks a batch and closes
// (accepted); Esc dismisses without a choice.
class BatchSelectorDialog : public QDialog {
    Q_OBJECT

public:
    BatchSelectorDialog(const MedicineModel& medicine, const QList<BatchModel>& batches,
                        QWidget* parent = nullptr);

    QListView* list() const { return _list; }
    const BatchListModel& model() const { return *_model; }

signals:
    void batchChosen(const BatchModel& batch);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick(const QModelIndex& index);

    BatchListModel* _model;
    QListView* _list;
};
