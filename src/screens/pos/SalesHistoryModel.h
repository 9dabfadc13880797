#pragma once

#include "components/common/RowListModel.h"
#include "data/models/InvoiceModel.h"

#include <QList>

// The rows of the sales history table, one per invoice: date and time, number, customer and phone,
// payment mode, item count, total, paid, status and the reprint action. The two-line cells give
// their second line through SecondLineRole.
class SalesHistoryModel : public RowListModel<InvoiceModel, QAbstractTableModel> {
    Q_OBJECT

public:
    enum Column {
        DateColumn,
        NumberColumn,
        CustomerColumn,
        ModeColumn,
        ItemsColumn,
        TotalColumn,
        PaidColumn,
        StatusColumn,
        ActionColumn,
        ColumnCount
    };
    enum Role { SecondLineRole = Qt::UserRole + 1, IsDueRole };

    using RowListModel::RowListModel;

    void setInvoices(QList<InvoiceModel> invoices);
    const QList<InvoiceModel>& invoices() const { return _rows; }
    const InvoiceModel& invoiceAt(int row) const { return _rows.at(row); }

    // "Due ₹" and the due in whole rupees when something is due, otherwise "Paid".
    static QString statusText(const InvoiceModel& invoice);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
};
