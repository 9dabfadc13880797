/*
 * Turns a ledger entry into three texts and draws them as a row of fixed height. The static text
 * functions hold the wording, and paint() and describe() both build on them, so what is drawn and
 * what is described stay in step. paint() takes the entry straight from a PartyLedgerModel instead
 * of going through item roles.
 */
#include "KhataEntryDelegate.h"

#include "components/common/PartyLedgerModel.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"

#include <QPainter>

// Notes of only blanks count as missing, so the reference type stands in for them.
QString KhataEntryDelegate::titleText(const LedgerEntryModel& entry) {
    const QString notes = entry.notes.value_or(QString()).trimmed();
    return notes.isEmpty() ? entry.referenceType : notes;
}

QString KhataEntryDelegate::amountText(const LedgerEntryModel& entry) {
    // "debit" on a customer's account: the customer owes more.
    return (entry.transactionType == QLatin1String("debit") ? QStringLiteral("+ ") : QStringLiteral("- ")) +
           Formatters::currency(entry.amount);
}

QString KhataEntryDelegate::describe(const LedgerEntryModel& entry) {
    return titleText(entry) + QStringLiteral(", ") + Formatters::dateTime(entry.createdAt) +
           QStringLiteral(", ") + amountText(entry);
}

QSize KhataEntryDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {120, rowHeight};
}

void KhataEntryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The view must use the PartyLedgerModel directly; behind a proxy model the cast gives null
    // and the row stays blank.
    const auto* model = qobject_cast<const PartyLedgerModel*>(index.model());
    if (!model)
        return;
    const LedgerEntryModel& entry = model->entryAt(index.row());
    const QPalette& palette = option.palette;
    painter->save();
    // Filled first, so that the line and the texts land on top of it.
    if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
        painter->fillRect(option.rect, AppTheme::lightTheme().selection);
    painter->setPen(palette.color(QPalette::Mid));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());

    const QRect row = option.rect.adjusted(12, 8, -12, -8);
    QFont bold = option.font;
    bold.setBold(true);
    const QString amount = amountText(entry);
    // Measured in bold, the font it is drawn with; the regular font would usually give too small a
    // width.
    const int amountWidth = QFontMetrics(bold).horizontalAdvance(amount);
    painter->setFont(bold);
    painter->setPen(AppTheme::status(
        entry.transactionType == QLatin1String("debit") ? AppTheme::Status::Red : AppTheme::Status::Green));
    painter->drawText(row, Qt::AlignRight | Qt::AlignVCenter, amount);

    // Keeps the title clear of the amount: a row 400 px wide leaves 376 inside the margins, and an
    // amount of 80 px leaves 376 - 80 - 12 = 284 for the text.
    const QRect text = row.adjusted(0, 0, -amountWidth - 12, 0);
    painter->setPen(palette.color(QPalette::Text));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop,
                      QFontMetrics(bold).elidedText(titleText(entry), Qt::ElideRight, text.width()));
    // The title above still needed the bold font; only the date line uses the regular one.
    painter->setFont(option.font);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom, Formatters::dateTime(entry.createdAt));
    painter->restore();
}
