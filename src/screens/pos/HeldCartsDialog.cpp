/*
 * Lists the parked carts and puts one back on the bill or deletes it. The constructor copies each
 * cart's name and summary into list items, the delegate paints them, and the event filter turns
 * clicks and keys into a row number for resume() or remove(). That number is the only link between
 * a list row and a cart: both methods use it as an index into the provider's list, so rows must
 * stay in the provider's order. Both also close the dialog, so the rows are not used again once
 * the carts have changed.
 */
#include "HeldCartsDialog.h"

#include "components/common/Icons.h"
#include "core/Counted.h"
#include "core/Formatters.h"
#include "providers/PosProvider.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kDeleteSize = 24;

// Shared by the painting and the click test, so the area that reacts is the one drawn. In a row
// 300 wide starting at x = 0, right() is 299 and the square starts at 299 - 24 - 8 = 267.
QRect deleteRect(const QRect& row) {
    return QRect(row.right() - kDeleteSize - 8, row.center().y() - kDeleteSize / 2, kDeleteSize, kDeleteSize);
}

// The row's two texts, and the delete button drawn at its right.
class HeldCartDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // Room for both lines of text plus 16 pixels: the 6 pixel margins that paint() leaves
        // above and below, and 4 between the lines. A font 15 high gives a row of 46.
        return {300, QFontMetrics(option.font).height() * 2 + 16};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view paints its rows with one painter, so the font and pen set here must not carry
        // over to the next row.
        painter->save();
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.color(QPalette::AlternateBase));
        QFont bold = option.font;
        bold.setBold(true);
        // The right margin of 44 keeps long names clear of the button. In the 300 wide row the
        // text ends at 255 and the button starts at 267.
        const QRect text = option.rect.adjusted(10, 6, -(kDeleteSize + 20), -6);
        painter->setFont(bold);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::PlaceholderText));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom, index.data(Qt::UserRole).toString());
        Icons::paint(*painter, deleteRect(option.rect).adjusted(3, 3, -3, -3), Icons::Kind::Delete,
                     QColor(0xEF, 0x44, 0x44));
        painter->restore();
    }
};

} // namespace

HeldCartsDialog::HeldCartsDialog(PosProvider& pos, QWidget* parent)
    : QDialog(parent), _pos(pos), _list(new QListWidget) {
    setObjectName(QStringLiteral("heldCartsDialog"));
    setWindowTitle(QStringLiteral("Parked / Held Carts"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Parked / Held Carts"));
    title->setProperty("role", QStringLiteral("sectionTitle"));
    layout->addWidget(title);
    _list->setObjectName(QStringLiteral("heldCartsList"));
    _list->setAccessibleName(QStringLiteral("Parked / Held Carts"));
    // A view does not take ownership of its delegate, so the list is made its parent.
    _list->setItemDelegate(new HeldCartDelegate(_list));
    _list->setMinimumSize(360, 200);
    for (const HeldCart& held : pos.heldCarts()) {
        // Giving the list to the constructor appends the item and lets the list own it.
        auto* item = new QListWidgetItem(held.name, _list);
        item->setData(Qt::UserRole,
                      counted(held.items.size(), QStringLiteral("item"), QStringLiteral("items")) +
                          QStringLiteral(" • ") + Formatters::time(held.heldAt));
    }
    // Enter and Delete work at once on the first row. With no parked carts the current row stays
    // -1, which the key handling checks for.
    _list->setCurrentRow(0);
    layout->addWidget(_list, 1);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("heldCartsClose"));
    close->setAccessibleName(close->text());
    close->setAutoDefault(false);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Mouse events arrive at the viewport and key presses at the list itself, so both need the
    // filter.
    _list->viewport()->installEventFilter(this);
    _list->installEventFilter(this);
    _list->setFocus();
}

QRect HeldCartsDialog::deleteButtonRect(int row) const {
    // visualItemRect() is in viewport coordinates, the same as the mouse position the filter
    // compares it with.
    return deleteRect(_list->visualItemRect(_list->item(row)));
}

bool HeldCartsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QListWidgetItem* item = _list->itemAt(at);
        // A release below the last row hits no item and goes on to the normal handling.
        if (item) {
            const int row = _list->row(item);
            if (deleteButtonRect(row).contains(at))
                remove(row);
            else
                resume(row);
            return true;
        }
    }
    if (watched == _list && event->type() == QEvent::KeyPress) {
        // Return is the main key, Enter the one on the number pad.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && _list->currentRow() >= 0) {
            resume(_list->currentRow());
            return true;
        }
        if (key == Qt::Key_Delete && _list->currentRow() >= 0) {
            remove(_list->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void HeldCartsDialog::resume(int row) {
    // A local copy, so the cart passed on stays valid even if the provider changes its own list
    // during the call. A row outside the list changes nothing, but the dialog still closes.
    const QList<HeldCart> held = _pos.heldCarts();
    if (row >= 0 && row < held.size())
        _pos.resumeCart(held.at(row));
    accept();
}

void HeldCartsDialog::remove(int row) {
    const QList<HeldCart> held = _pos.heldCarts();
    if (row >= 0 && row < held.size())
        _pos.deleteHeldCart(held.at(row));
    accept();
}
