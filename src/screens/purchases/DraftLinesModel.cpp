/*
 * Turns the purchase draft into a read-only table. When the provider signals a change, the model
 * copies the draft's lines and asks for a rate watch per line, so the two lists run in step and a
 * row number indexes both. The cell values are then answered from these copies: one helper words a
 * cell, the other rates it as missing, worth a look or plain, and the colours of flagged cells
 * follow from that rating. Nothing is written back to the provider from here.
 */
#include "DraftLinesModel.h"

#include "core/AppTheme.h"
#include "core/Formatters.h"

#include <QFont>

namespace {

// Two fixed decimals and no digit grouping: 1234.5 becomes "₹1234.50".
QString rupees(double amount) {
    return QStringLiteral("₹") + QString::number(amount, 'f', 2);
}

// Stands in a cell for a value the program had to supply, so that figure is not mistaken for one
// on the invoice.
const QString kFillIn = QStringLiteral("fill in");

} // namespace

DraftLinesModel::DraftLinesModel(PurchaseProvider& purchases, QObject* parent)
    : QAbstractTableModel(parent), _purchases(purchases) {
    // The slot re-reads the whole draft, so a changed line needs no index of its own.
    connect(&_purchases, &PurchaseProvider::changed, this, &DraftLinesModel::refresh);
    refresh();
}

void DraftLinesModel::refresh() {
    // A full reset, because lines may have come, gone or moved. Both lists must be refilled before
    // endResetModel(), when views read the rows again; a shorter _watches would be indexed out of
    // range in data().
    beginResetModel();
    _items = _purchases.draftItems();
    _watches.clear();
    _watches.reserve(_items.size());
    for (const PurchaseDraftItem& item : _items)
        _watches.append(_purchases.rateWatch(item));
    endResetModel();
}

int DraftLinesModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(_items.size());
}

int DraftLinesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

double DraftLinesModel::margin(const PurchaseDraftItem& item) {
    // Sale 100 and purchase 75 give 25; sale 80 and purchase 100 give -25, a loss. The test keeps
    // a zero sale rate from dividing.
    return item.saleRate > 0 ? (item.saleRate - item.purchaseRate) / item.saleRate * 100 : 0;
}

QVariant DraftLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The titles stand in the order of the Column enum, which is their index; a new column needs
    // its title at the same place.
    static const char* titles[] = {"#",        "Medicine Name", "Batch",      "Exp",       "Pur. Rate", "MRP",
                                   "Margin %", "GST",           "Qty + Free", "Total (₹)", "Action"};
    // Decoded as UTF-8 because the rupee sign takes several bytes.
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

QString DraftLinesModel::_text(const PurchaseDraftItem& item, const PurchaseProvider::RateWatch& watch,
                               int column) const {
    const auto missing = [&](PurchaseDraftItem::Field field) { return (item.unconfirmed & field) != 0; };
    switch (column) {
    case Name: {
        QString text = item.medicine.name;
        // A new medicine shows its schedule in brackets once that is confirmed, and asks for it
        // until then.
        if (item.newMedicine)
            text += missing(PurchaseDraftItem::Schedule)
                        ? QStringLiteral(" · NEW: check the schedule")
                        : QStringLiteral(" · NEW (%1)").arg(item.medicine.scheduleType);
        // The proposed unit is put beside the present one and stays a question until the line is
        // saved in the dialog, which clears the proposal.
        if (item.proposedUnit)
            text += QStringLiteral(" · %1 → %2? confirm in Edit")
                        .arg(item.medicine.unit, item.proposedUnit->unit);
        return text;
    }
    case Batch:
        return missing(PurchaseDraftItem::Batch) ? kFillIn : item.batchNumber;
    case Expiry: {
        // An expiry that could not be understood keeps its text, so the user can see what was
        // there; an empty one just asks to be filled in.
        if (missing(PurchaseDraftItem::Expiry))
            return item.expiryDate.isEmpty() ? kFillIn : item.expiryDate + QStringLiteral(" (unreadable)");
        // Tested before the short date, so a line with both marks reads as expired and shows no
        // count of days.
        if (watch.expired)
            return item.expiryDate + QStringLiteral(" (expired)");
        if (watch.shortDated)
            return item.expiryDate + QStringLiteral(" (%1 days left)").arg(watch.daysLeft);
        return item.expiryDate;
    }
    case Rate:
        if (missing(PurchaseDraftItem::PurchaseRate))
            return kFillIn;
        // The last purchase is dereferenced only when the change mark is set, so the provider must
        // supply it whenever it sets that mark. The same holds for the MRP and GST cells.
        return watch.rateChanged ? rupees(item.purchaseRate) + QStringLiteral(" (was ") +
                                       rupees(watch.last->purchaseRate) + QLatin1Char(')')
                                 : rupees(item.purchaseRate);
    case Mrp:
        if (missing(PurchaseDraftItem::Mrp))
            return kFillIn;
        return watch.mrpChanged
                   ? rupees(item.mrp) + QStringLiteral(" (was ") + rupees(watch.last->mrp) + QLatin1Char(')')
                   : rupees(item.mrp);
    case Margin:
        return QString::number(margin(item), 'f', 1) + QLatin1Char('%');
    case Gst: {
        if (missing(PurchaseDraftItem::Gst))
            return kFillIn;
        const QString now = QString::number(item.gstPercent, 'f', 0) + QLatin1Char('%');
        return watch.gstChanged ? now + QStringLiteral(" (was ") +
                                      QString::number(watch.last->gstPercent, 'f', 0) + QStringLiteral("%)")
                                : now;
    }
    case Quantity:
        // The cell joins two values, so one missing half is enough to ask for the cell as a whole.
        if (missing(PurchaseDraftItem::Quantity) || missing(PurchaseDraftItem::FreeQuantity))
            return kFillIn;
        return QStringLiteral("%1 + %2").arg(item.quantity).arg(item.freeQuantity);
    case Total:
        return Formatters::currency(item.totalAmount());
    default:
        return {};
    }
}

DraftLinesModel::Flag DraftLinesModel::_flag(const PurchaseDraftItem& item,
                                             const PurchaseProvider::RateWatch& watch, int column) const {
    // Takes a mask rather than one field, so a cell that stands for two values can test them
    // together.
    const auto missing = [&](unsigned fields) { return (item.unconfirmed & fields) != 0; };
    switch (column) {
    case Name:
        if (missing(PurchaseDraftItem::Schedule))
            return Flag::Missing;
        // Being new to the catalogue raises no flag by itself; an open schedule or a proposed unit
        // does.
        return item.proposedUnit ? Flag::Watch : Flag::None;
    case Batch:
        return missing(PurchaseDraftItem::Batch) ? Flag::Missing : Flag::None;
    case Expiry:
        if (missing(PurchaseDraftItem::Expiry))
            return Flag::Missing;
        return watch.expired || watch.shortDated ? Flag::Watch : Flag::None;
    case Rate:
        return missing(PurchaseDraftItem::PurchaseRate) ? Flag::Missing
               : watch.rateChanged                      ? Flag::Watch
                                                        : Flag::None;
    case Mrp:
        // The sale rate has no column of its own, so a missing one is marked on the MRP cell,
        // which may then be red while its text still shows an MRP.
        return missing(PurchaseDraftItem::Mrp | PurchaseDraftItem::SaleRate) ? Flag::Missing
               : watch.mrpChanged                                            ? Flag::Watch
                                                                             : Flag::None;
    case Gst:
        return missing(PurchaseDraftItem::Gst) ? Flag::Missing : watch.gstChanged ? Flag::Watch : Flag::None;
    case Quantity:
        return missing(PurchaseDraftItem::Quantity | PurchaseDraftItem::FreeQuantity) ? Flag::Missing
                                                                                      : Flag::None;
    default:
        return Flag::None;
    }
}

QVariant DraftLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _items.size())
        return {};
    const PurchaseDraftItem& item = _items.at(index.row());
    const PurchaseProvider::RateWatch& watch = _watches.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // The row number is made here because _text() does not know the row. The action column
        // gets an empty text.
        return column == Number ? QString::number(index.row() + 1) : _text(item, watch, column);
    case Qt::AccessibleTextRole:
        // The action cell has no text of its own, so screen readers are given its two actions in
        // words.
        if (column == Action)
            return QStringLiteral("Edit Line Item, Delete Line Item");
        return column == Number ? QString::number(index.row() + 1) : _text(item, watch, column);
    case FlagRole:
        return static_cast<int>(_flag(item, watch, column));
    case Qt::FontRole:
        if (column == Name || column == Margin || column == Total) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        // Above 20 is green, exactly 20 is still amber: sale 100 with purchase 75 gives 25 and
        // green, with purchase 85 gives 15 and amber.
        if (column == Margin)
            return AppTheme::status(margin(item) > 20 ? AppTheme::Status::Green : AppTheme::Status::Amber);
        if (_flag(item, watch, column) == Flag::Missing)
            return AppTheme::status(AppTheme::Status::Red);
        if (_flag(item, watch, column) == Flag::Watch)
            return AppTheme::status(AppTheme::Status::Amber);
        return {};
    case Qt::BackgroundRole:
        if (_flag(item, watch, column) == Flag::Missing)
            return AppTheme::paleBackground(AppTheme::status(AppTheme::Status::Red));
        if (_flag(item, watch, column) == Flag::Watch)
            return AppTheme::paleBackground(AppTheme::status(AppTheme::Status::Amber));
        return {};
    case Qt::ToolTipRole:
        // A missing value comes before the catalogue note, so a new medicine with an unchecked
        // schedule shows the request to fill it in.
        if (_flag(item, watch, column) == Flag::Missing)
            return QStringLiteral("Not read from the invoice: fill it in with Edit Line Item");
        if (column == Name && item.newMedicine)
            return QStringLiteral("Added to the catalogue when the purchase is saved");
        return {};
    case Qt::TextAlignmentRole:
        // A range over the enum: Rate, Mrp, Margin, Gst, Quantity and Total align right. A column
        // inserted between them joins that group.
        if (column >= Rate && column <= Total)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}
