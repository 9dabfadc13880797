/*
 * Paints the rows of a supplier's ledger and reacts to the mouse over their print buttons. The
 * reference type decides whether a row is a payment, and with it the title, the mark and the
 * button, while the sign and colour of the amount follow the transaction type. The static text
 * helpers serve both the painting and the one-line description of a row. Painting, clicks and
 * tooltips share one button rectangle, so the drawn and the active area agree. The rows must come
 * straight from a PartyLedgerModel, since the entries are read through that type.
 */
#include "SupplierLedgerDelegate.h"

#include "components/common/Icons.h"
#include "components/common/PartyLedgerModel.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
// Side of the square print button, in pixels.
constexpr int kButton = 30;
} // namespace

QString SupplierLedgerDelegate::titleText(const LedgerEntryModel& entry) {
    return isPayment(entry) ? QStringLiteral("Payment Out Voucher")
                            : QStringLiteral("Purchase Bill / Invoice");
}

// Notes take precedence over the reference, and notes of spaces alone count as missing. With
// neither, the line ends after the bullet.
QString SupplierLedgerDelegate::detailText(const LedgerEntryModel& entry) {
    const QString notes = entry.notes.value_or(QString()).trimmed();
    return QStringLiteral("Date: ") + Formatters::dateTime(entry.createdAt) + QStringLiteral("  •  ") +
           (notes.isEmpty() ? entry.referenceId.value_or(QString()) : notes);
}

// The sign is taken from the transaction type, not from the amount; a type other than "debit" gets
// "+ ".
QString SupplierLedgerDelegate::amountText(const LedgerEntryModel& entry) {
    // "debit" on a supplier's account: the shop owes less.
    return (entry.transactionType == QLatin1String("debit") ? QStringLiteral("- ") : QStringLiteral("+ ")) +
           Formatters::currency(entry.amount);
}

// Puts the painted texts into one line, leaving out the brackets when there is no payment mode.
// SupplierLedgerDialog hands this function to its model.
QString SupplierLedgerDelegate::describe(const LedgerEntryModel& entry) {
    QString text = titleText(entry);
    if (!entry.paymentMode.isEmpty())
        text += QStringLiteral(" (") + entry.paymentMode + QStringLiteral(")");
    return text + QStringLiteral(", ") + detailText(entry) + QStringLiteral(", ") + amountText(entry) +
           QStringLiteral(", Bal: ") + Formatters::currency(entry.balanceAfter);
}

// Expects the full row rectangle, not the inset one used inside paint. For a row at 0,0 that is
// 600 wide and 60 high, right() is 599 and the centre is at y 29, so the button starts at x 599 -
// 12 - 30 = 557 and y 29 - 15 = 14.
QRect SupplierLedgerDelegate::printRect(const QRect& row) {
    return {row.right() - 12 - kButton, row.center().y() - kButton / 2, kButton, kButton};
}

// The size is the same for each row, which the uniform item sizes set in SupplierLedgerDialog
// depend on.
QSize SupplierLedgerDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {120, rowHeight};
}

void SupplierLedgerDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // The cast gives null for any other model, a proxy included, and the row then stays unpainted.
    const auto* model = qobject_cast<const PartyLedgerModel*>(index.model());
    if (!model)
        return;
    const LedgerEntryModel& entry = model->entryAt(index.row());
    const bool payment = isPayment(entry);
    const QPalette& palette = option.palette;
    const QColor green = AppTheme::status(AppTheme::Status::Green);
    const QColor red = AppTheme::status(AppTheme::Status::Red);
    // The view uses the same painter for other rows, so pen, brush, font and render hint are put
    // back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
        painter->fillRect(option.rect, AppTheme::lightTheme().selection);
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());

    // The inset leaves 60 - 8 - 8 = 44 pixels of height, in which the 36-pixel mark is centred.
    const QRect row = option.rect.adjusted(12, 8, -12, -8);
    const QRect mark(row.left(), row.center().y() - 18, 36, 36);
    const QColor markTone = payment ? green : AppTheme::status(AppTheme::Status::Blue);
    painter->setPen(Qt::NoPen);
    painter->setBrush(AppTheme::paleBackground(markTone));
    painter->drawRoundedRect(mark, 8, 8);
    Icons::paint(*painter, mark.adjusted(8, 8, -8, -8), payment ? Icons::Kind::Document : Icons::Kind::Cart,
                 markTone);

    // Right edge available to the amounts. In a row 600 wide it is 587 for a purchase, and 557 -
    // 12 = 545 for a payment, clear of the button.
    int right = row.right();
    if (payment) {
        const QRect print = printRect(option.rect);
        const QColor blue = AppTheme::status(AppTheme::Status::Blue);
        painter->setBrush(AppTheme::paleBackground(blue));
        painter->drawRoundedRect(print, 8, 8);
        Icons::paint(*painter, print.adjusted(7, 7, -7, -7), Icons::Kind::Print, blue);
        right = print.left() - 12;
    }
    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QString amount = amountText(entry);
    const QString balance = QStringLiteral("Bal: ") + Formatters::currency(entry.balanceAfter);
    // Each text is measured in the font it is drawn with, and the wider one sets the column, so
    // neither is cut off.
    const int amountWidth =
        std::max(boldMetrics.horizontalAdvance(amount), option.fontMetrics.horizontalAdvance(balance));
    const QRect amounts(right - amountWidth, row.top(), amountWidth, row.height());
    painter->setFont(bold);
    // The same test as in amountText, so colour and sign can't disagree.
    painter->setPen(entry.transactionType == QLatin1String("debit") ? green : red);
    painter->drawText(amounts, Qt::AlignRight | Qt::AlignTop, amount);
    painter->setFont(option.font);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(amounts, Qt::AlignRight | Qt::AlignBottom, balance);

    // The 24 taken off the width is a 12-pixel gap after the mark and another before the amounts.
    const QRect text(mark.right() + 12, row.top(), amounts.left() - mark.right() - 24, row.height());
    const QString title = titleText(entry);
    painter->setFont(bold);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, title);
    if (!entry.paymentMode.isEmpty()) {
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.85);
        const QFontMetrics smallMetrics(small);
        // Adds 6 pixels of padding on either side of the mode.
        const int width = smallMetrics.horizontalAdvance(entry.paymentMode) + 12;
        const QRect chip(text.left() + boldMetrics.horizontalAdvance(title) + 8, text.top(), width,
                         boldMetrics.height());
        // The chip is left out when it would run past the text area towards the amounts.
        if (chip.right() <= text.right()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(palette.color(QPalette::AlternateBase));
            painter->drawRoundedRect(chip, 6, 6);
            painter->setFont(small);
            painter->setPen(palette.color(QPalette::Text));
            painter->drawText(chip, Qt::AlignCenter, entry.paymentMode);
        }
    }
    // The chip may have changed font and pen, so both are set again before the detail line.
    painter->setFont(option.font);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                      option.fontMetrics.elidedText(detailText(entry), Qt::ElideRight, text.width()));
    painter->restore();
}

bool SupplierLedgerDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                         const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto* entries = qobject_cast<const PartyLedgerModel*>(model);
    // The null check comes before entryAt, so a model of another type falls through to the base
    // class.
    if (event->type() == QEvent::MouseButtonRelease && entries && isPayment(entries->entryAt(index.row()))) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The event position and option.rect are both in viewport coordinates and can be compared
        // directly. Returning true marks the release as handled, so the base class doesn't see it.
        if (mouse->button() == Qt::LeftButton &&
            printRect(option.rect).contains(mouse->position().toPoint())) {
            emit printRequested(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// An empty result means the row has no action; SupplierLedgerDialog passes this function to its
// model.
QString SupplierLedgerDelegate::actionText(const LedgerEntryModel& entry) {
    return isPayment(entry) ? QString::fromLatin1(printText) : QString();
}

bool SupplierLedgerDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                       const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto* entries = qobject_cast<const PartyLedgerModel*>(index.model());
    // The hit test uses the position in the viewport, while the tooltip itself is placed by the
    // global one. Elsewhere on the row the base class decides what to show.
    if (event->type() == QEvent::ToolTip && entries && isPayment(entries->entryAt(index.row())) &&
        printRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QString::fromLatin1(printText), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
