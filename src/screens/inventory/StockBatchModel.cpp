/*
 * Turns batches into the texts and pill looks of stock rows, with the kind given at construction
 * choosing the wording. The text methods compute everything on demand from the stored rows, and
 * data() serves the same results to views and accessibility tools. Because the days left depend on
 * the current date, setBatches() also remembers the day it last ran and announces all rows as
 * changed when that day differs.
 */
#include "StockBatchModel.h"

#include "core/Formatters.h"

StockBatchModel::StockBatchModel(Kind kind, QString unit, QObject* parent)
    : RowListModel(parent), _kind(kind), _unit(std::move(unit)) {}

void StockBatchModel::setBatches(QList<BatchModel> batches) {
    replaceRows(std::move(batches), std::equal_to<BatchModel>());
    // The days left of every row move with the date, though no batch changed.
    const QDate today = Clock::now().date();
    // This runs after the rows are replaced, so the range covers the new list; an empty list has
    // no valid index to announce. _shownOn starts as a null date, so a first call with rows emits
    // as well.
    if (today != _shownOn && !_rows.isEmpty())
        emit dataChanged(index(0), index(static_cast<int>(_rows.size()) - 1));
    _shownOn = today;
}

QString StockBatchModel::title(int row) const {
    const BatchModel& batch = _rows.at(row);
    if (_kind == Kind::Details)
        return QStringLiteral("Batch #") + batch.batchNumber;
    return batch.medicineName.value_or(QStringLiteral("Medicine"));
}

QString StockBatchModel::subtitle(int row) const {
    const BatchModel& batch = _rows.at(row);
    // The one arg() call fills all four places at once, so a percent sign inside a value is not
    // taken for a placeholder.
    if (_kind == Kind::Details)
        return QStringLiteral("Exp: %1 | Pur: ₹%2 | MRP: ₹%3 | Sale: ₹%4")
            .arg(batch.expiryDate, plainAmount(batch.purchaseRate), plainAmount(batch.mrp),
                 plainAmount(batch.saleRate));
    const QString expiryLabel =
        _kind == Kind::Expired ? QStringLiteral(" • Expired on ") : QStringLiteral(" • Expiry: ");
    return QStringLiteral("Batch: ") + batch.batchNumber + expiryLabel +
           Formatters::formatExpiry(batch.expiryDate) + QStringLiteral(" • Stock: ") +
           Formatters::stock(batch.stockQuantity, batch.looseTablets);
}

StatusPill::Look StockBatchModel::pill(int row) const {
    const BatchModel& batch = _rows.at(row);
    const int days = Formatters::daysUntilExpiry(batch.expiryDate);
    // A radar list fixes the expired and urgent flags for all its rows; only details rows ask the
    // batch itself.
    switch (_kind) {
    case Kind::Expired:
        return StatusPill::expiryLook(days, true, true);
    case Kind::Urgent:
        return StatusPill::expiryLook(days, false, true);
    case Kind::Near:
        return StatusPill::expiryLook(days, false, false);
    case Kind::Details:
        break;
    }
    return StatusPill::expiryLook(days, batch.isExpired(), batch.isUrgentExpiry());
}

QString StockBatchModel::trailing(int row) const {
    if (_kind != Kind::Details)
        return {};
    const BatchModel& batch = _rows.at(row);
    // With 12 in stock, the unit "Strip" and 3 loose tablets this gives "12 Strips + 3 tabs"; with
    // no loose tablets the second part is dropped.
    return QString::number(batch.stockQuantity) + QLatin1Char(' ') + _unit + QLatin1Char('s') +
           (batch.looseTablets > 0 ? QStringLiteral(" + %1 tabs").arg(batch.looseTablets) : QString());
}

QString StockBatchModel::plainAmount(double amount) {
    QString text = QString::number(amount, 'f', QLocale::FloatingPointShortest);
    // 45 comes out as "45" and becomes "45.0", while 42.75 already has its point. Infinity and NaN
    // have no point either, but must not get a suffix.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1String("inf")) &&
        !text.contains(QLatin1String("nan")))
        text += QStringLiteral(".0");
    return text;
}

QVariant StockBatchModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return title(row);
    case Qt::AccessibleTextRole: {
        QStringList parts{title(row), pill(row).text, subtitle(row), trailing(row)};
        // Radar rows have no trailing text; dropping empty parts avoids a dangling comma in the
        // spoken text.
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    }
    case SubtitleRole:
        return subtitle(row);
    case PillTextRole:
        return pill(row).text;
    case TrailingRole:
        return trailing(row);
    default:
        return {};
    }
}
