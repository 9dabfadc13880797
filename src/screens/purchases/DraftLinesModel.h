#pragma once

#include "providers/PurchaseDraftItem.h"
#include "providers/PurchaseProvider.h"

#include <QAbstractTableModel>
#include <QList>

// The purchase draft's lines as the table shows them: one row per line in draft order, with the
// margin, the line total, what the rate watch caught (the last purchase's value beside the new one,
// a short or past expiry) and the values the program filled in, which the user must fill in.
class DraftLinesModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Number, Name, Batch, Expiry, Rate, Mrp, Margin, Gst, Quantity, Total, Action, ColumnCount };
    // What a cell needs from the user: nothing, a look (rate watch), or a value (filled in by the program).
    enum class Flag { None, Watch, Missing };
    static constexpr int FlagRole = Qt::UserRole + 1;

    explicit DraftLinesModel(PurchaseProvider& purchases, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // (sale − purchase) ÷ sale × 100 for a sale rate above 0, else 0.
    static double margin(const PurchaseDraftItem& item);
    // Re-reads the draft.
    void refresh();

private:
    QString _text(const PurchaseDraftItem& item, const PurchaseProvider::RateWatch& watch, int column) const;
    Flag _flag(const PurchaseDraftItem& item, const PurchaseProvider::RateWatch& watch, int column) const;

    PurchaseProvider& _purchases;
    QList<PurchaseDraftItem> _items;
    QList<PurchaseProvider::RateWatch> _watches;
};
