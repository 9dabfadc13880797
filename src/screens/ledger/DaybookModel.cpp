/*
 * Serves the provider's ledger entries as list rows without keeping a copy: data() reads the
 * provider's list directly, and the model holds only the row count and first id it last announced
 * to views. sync() compares those two with the provider and turns the difference into an insert or
 * a reset, so it has to run after each change of the list. fetchMore() only asks the provider for
 * a page; its rows become visible at the next sync(), which DaybookTab runs from its refresh.
 */
#include "DaybookModel.h"

#include "AccountRowDelegate.h"
#include "core/AppTheme.h"
#include "core/Errors.h"
#include "core/Formatters.h"
#include "providers/LedgerProvider.h"

DaybookModel::DaybookModel(LedgerProvider& ledger, std::function<void(const QString&)> onError,
                           QObject* parent)
    : QAbstractListModel(parent), _ledger(ledger), _onError(std::move(onError)) {
    sync();
}

void DaybookModel::sync() {
    const QList<LedgerEntryModel>& entries = _ledger.ledgerEntries();
    const int rows = static_cast<int>(entries.size());
    const QString firstId = entries.isEmpty() ? QString() : entries.first().id;
    // Only the first id and the count are compared. With 50 rows shown and 100 now held under the
    // same first id, rows 50 to 99 are inserted and the scroll position survives; a new entry at
    // the top changes the first id and resets.
    if (firstId == _firstId && rows > _rows && _rows > 0) {
        // A further page arrived below the rows on screen.
        beginInsertRows({}, _rows, rows - 1);
        _rows = rows;
        endInsertRows();
        return;
    }
    beginResetModel();
    _rows = rows;
    _firstId = firstId;
    endResetModel();
}

int DaybookModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : _rows;
}

bool DaybookModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && _ledger.hasMoreEntries();
}

void DaybookModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid())
        return;
    try {
        _ledger.loadMoreEntries();
    } catch (const KestoraError& error) {
        _onError(error.message());
    }
}

QVariant DaybookModel::data(const QModelIndex& index, int role) const {
    const QList<LedgerEntryModel>& entries = _ledger.ledgerEntries();
    // The provider's list can change before sync() runs, so the row is checked against both the
    // announced count and the list's present size.
    if (!index.isValid() || index.row() >= _rows || index.row() >= entries.size())
        return {};
    const LedgerEntryModel& entry = entries.at(index.row());
    // Any type other than "credit" is shown as money out, with a minus and in red.
    const bool credit = entry.transactionType == QLatin1String("credit");
    const QString amount =
        (credit ? QStringLiteral("+ ") : QStringLiteral("- ")) + Formatters::currency(entry.amount);
    // Absent and empty notes both fall back to the reference type, so the optional is dereferenced
    // only when it holds text.
    const QString what = entry.notes.value_or(QString()).isEmpty() ? entry.referenceType : *entry.notes;
    const QString line = what + QStringLiteral(" • ") + Formatters::dateTime(entry.createdAt);
    switch (role) {
    case Qt::DisplayRole:
    case AccountRowDelegate::TitleRole:
        return entry.partyName;
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1, %2, %3, %4, Bal: %5")
            .arg(entry.partyName, entry.partyType.toUpper(), line, amount,
                 Formatters::currency(entry.balanceAfter));
    case AccountRowDelegate::ChipRole:
    case AccountRowDelegate::NarrowChipRole:
        return entry.partyType.toUpper();
    case AccountRowDelegate::ChipColorRole:
        return entry.partyType == QLatin1String("customer") ? AppTheme::lightTheme().primary
                                                            : AppTheme::status(AppTheme::Status::Amber);
    case AccountRowDelegate::SubtitleRole:
        return line;
    case AccountRowDelegate::AmountRole:
        return amount;
    case AccountRowDelegate::AmountColorRole:
        return AppTheme::status(credit ? AppTheme::Status::Green : AppTheme::Status::Red);
    case AccountRowDelegate::CaptionRole:
        return QStringLiteral("Bal: ") + Formatters::currency(entry.balanceAfter);
    default:
        return {};
    }
}
