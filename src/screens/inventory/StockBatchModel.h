#pragma once

#include "components/common/RowListModel.h"
#include "components/common/StatusPill.h"
#include "data/models/BatchModel.h"

#include <QList>

// Batches as the stock pages list them: the three expiry radar cards, or the batches of one
// medicine in its details dialog. Each row is a title with an expiry pill, a subtitle and, for the
// details, the stock at the right; the delegate paints exactly these texts.
class StockBatchModel : public RowListModel<BatchModel> {
    Q_OBJECT

public:
    enum class Kind { Expired, Urgent, Near, Details };
    enum Role { SubtitleRole = Qt::UserRole + 1, PillTextRole, TrailingRole };

    // `unit` names the stock of the details rows ("12 Strips"); the radar rows do not use it.
    explicit StockBatchModel(Kind kind, QString unit = {}, QObject* parent = nullptr);

    Kind kind() const { return _kind; }
    void setBatches(QList<BatchModel> batches);
    const BatchModel& batchAt(int row) const { return _rows.at(row); }

    QString title(int row) const;
    QString subtitle(int row) const;
    StatusPill::Look pill(int row) const;
    // The bold text at the right of a details row; empty on the radar.
    QString trailing(int row) const;

    // The shortest decimal text that reads back to the same amount, always with a fractional part
    // (45.0, 42.75).
    static QString plainAmount(double amount);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Kind _kind;
    QString _unit;
    QDate _shownOn; // the day the rows' texts were last told to views
};
