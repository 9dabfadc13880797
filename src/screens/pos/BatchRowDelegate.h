#pragma once

#include "data/models/BatchModel.h"

#include <QStyledItemDelegate>

class BatchListModel;

// One batch in the batch selector: "Batch: " and its number with the expiry pill, the expiry, MRP
// and stock line, and the sale rate on the right.
class BatchRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit BatchRowDelegate(const BatchListModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The texts of a row, for painting and for tests.
    static QString detailLine(const BatchModel& batch);
    static QString rateText(const BatchModel& batch);

private:
    const BatchListModel& _model;
};
