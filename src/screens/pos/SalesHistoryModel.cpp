/*
 * Turns invoices into the cells of the sales history table. SalesHistoryDelegate asks data() for
 * the display text, the second line, the alignment and the due flag, and draws the cell from them.
 * The Column enum ties it together: data(), the header titles and the delegate all depend on its
 * order or names.
 */
#include "SalesHistoryModel.h"

#include "core/Counted.h"
#include "core/Formatters.h"

#include <cmath>

void SalesHistoryModel::setInvoices(QList<InvoiceModel> invoices) {
    replaceRows(std::move(invoices), std::equal_to<InvoiceModel>());
}

// Rounds to the nearest rupee, halves upwards: a due of 249.50 reads "Due ₹250". Zero or less
// counts as paid.
QString SalesHistoryModel::statusText(const InvoiceModel& invoice) {
    if (invoice.dueAmount > 0)
        return QStringLiteral("Due ₹") + QString::number(std::llround(invoice.dueAmount));
    return QStringLiteral("Paid");
}

// A table has no child rows, so a valid parent has no columns.
int SalesHistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SalesHistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const InvoiceModel& invoice = _rows.at(index.row());
    // The same test as in statusText, so the red colour and the "Due" text agree.
    if (role == IsDueRole)
        return invoice.dueAmount > 0;
    if (role == Qt::ToolTipRole && index.column() == ActionColumn)
        return QStringLiteral("Reprint / Preview Bill");
    if (role == SecondLineRole) {
        if (index.column() == DateColumn)
            return Formatters::time(invoice.createdAt);
        if (index.column() == CustomerColumn)
            return invoice.customerPhone;
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        // Amounts are right-aligned so that their digits line up.
        if (index.column() == TotalColumn || index.column() == PaidColumn)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // From here on the shown and the spoken text are the same, except in the action column.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case DateColumn:
        return Formatters::date(invoice.createdAt);
    case NumberColumn:
        return invoice.invoiceNumber;
    case CustomerColumn:
        return invoice.customerName;
    case ModeColumn:
        return invoice.paymentMode;
    case ItemsColumn:
        return counted(invoice.items.size(), QStringLiteral("item"), QStringLiteral("items"));
    case TotalColumn:
        return Formatters::currency(invoice.totalAmount);
    case PaidColumn:
        return Formatters::currency(invoice.paidAmount);
    case StatusColumn:
        return statusText(invoice);
    case ActionColumn:
        // No display text, because the delegate paints a button there; a screen reader still gets
        // its purpose.
        return role == Qt::AccessibleTextRole ? QStringLiteral("Reprint / Preview Bill") : QVariant();
    default:
        return {};
    }
}

QVariant SalesHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // One title per column in the order of the Column enum; a column added or moved there has to
    // be added or moved here.
    static const QStringList titles{
        QStringLiteral("Date & Time"),  QStringLiteral("Invoice #"), QStringLiteral("Customer"),
        QStringLiteral("Payment Mode"), QStringLiteral("Items"),     QStringLiteral("Total (₹)"),
        QStringLiteral("Paid (₹)"),     QStringLiteral("Status"),    QStringLiteral("Action")};
    return section >= 0 && section < titles.size() ? titles.at(section) : QVariant();
}
