/*
 * Turns each supplier into the texts, colours and button that the row delegate asks for by role.
 * setSuppliers() replaces the rows, and data() then works every answer out from the stored
 * supplier, so no formatted text is kept that could go stale.
 */
#include "SupplierPayablesModel.h"

#include "AccountRowDelegate.h"
#include "components/common/Icons.h"
#include "core/AppTheme.h"
#include "core/Formatters.h"

namespace {

// Absent and empty count alike: without a GSTIN the subtitle starts "GSTIN: N/A | DL: ".
QString orNa(const std::optional<QString>& value) {
    return value && !value->isEmpty() ? *value : QStringLiteral("N/A");
}

} // namespace

void SupplierPayablesModel::setSuppliers(QList<SupplierModel> suppliers) {
    replaceRows(std::move(suppliers), &SupplierModel::sameFields);
}

QVariant SupplierPayablesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const SupplierModel& supplier = _rows.at(index.row());
    const bool owed = supplier.isOwed();
    const QString line = QStringLiteral("GSTIN: ") + orNa(supplier.gstin) + QStringLiteral(" | DL: ") +
                         orNa(supplier.dlNumber);
    switch (role) {
    case Qt::DisplayRole:
    case AccountRowDelegate::TitleRole:
        return supplier.name;
    // Name, subtitle and balance are separate roles for painting; here they are joined into one
    // sentence for a screen reader.
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1, %2, Payable Balance %3")
            .arg(supplier.name, line, Formatters::currency(supplier.outstandingBalance));
    case AccountRowDelegate::IconRole:
        return static_cast<int>(Icons::Kind::Suppliers);
    case AccountRowDelegate::AvatarColorRole:
        return AppTheme::status(AppTheme::Status::Amber);
    case AccountRowDelegate::SubtitleRole:
        return line;
    case AccountRowDelegate::AmountRole:
        return Formatters::currency(supplier.outstandingBalance);
    case AccountRowDelegate::AmountColorRole:
        // The same isOwed() answer picks the amount's colour and is passed to the button, so the
        // two agree: red while something is owed, green otherwise.
        return AppTheme::status(owed ? AppTheme::Status::Red : AppTheme::Status::Green);
    case AccountRowDelegate::CaptionRole:
        return QStringLiteral("Payable Balance");
    case AccountRowDelegate::ButtonsRole:
        return QVariantList{AccountRowDelegate::button(QStringLiteral("Make Payment"), owed)};
    default:
        return {};
    }
}
