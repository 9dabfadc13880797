#pragma once

#include <QStyledItemDelegate>

class ProductListModel;

// Paints one medicine of the counter's product list as a card: the schedule shield or a medicine
// icon, the name, the schedule pill, the generic name, the rack chip, the manufacturer, the stock
// pill and an "Add to Cart" button. Scheduled drugs are tinted and bordered red.
class ProductCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kRowHeight = 72;

    explicit ProductCardDelegate(const ProductListModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const ProductListModel& _model;
};
