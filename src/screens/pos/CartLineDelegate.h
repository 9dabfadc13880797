#pragma once

#include "providers/CartItem.h"

#include <QRect>
#include <QStyledItemDelegate>

class CartLinesModel;

// One line of the bill: the name with its unit chip (tap to switch strip / loose tablet), the batch
// and unit price, the "−" quantity "+" stepper, the line total and a remove button. Clicks on those
// parts are reported as requests; the cart station carries them out.
class CartLineDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Where the active parts of a line sit inside its row.
    struct Geometry {
        QRect chip; // empty when the pack holds one
        QRect minus;
        QRect quantity;
        QRect plus;
        QRect total;
        QRect close;
    };

    explicit CartLineDelegate(const CartLinesModel& model, QObject* parent = nullptr);

    static Geometry geometry(const QRect& row, const QFont& font, const CartItem& item, bool compact);
    // "Loose Tab", or "Strip (<pack>t)"; empty when the pack holds one.
    static QString chipText(const CartItem& item);
    // "Batch: <number> • ₹<price>/<unit in lower case>"
    static QString detailText(const CartItem& item);

    void setCompact(bool compact) { _compact = compact; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void toggleUnitRequested(int row);
    void quantityRequested(int row, int quantity);
    void removeRequested(int row);

private:
    const CartLinesModel& _model;
    bool _compact = false;
};
