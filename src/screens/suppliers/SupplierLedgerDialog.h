#pragma once

#include "data/models/LedgerEntryModel.h"
#include "data/models/SupplierModel.h"

#include <QDialog>
#include <QList>

class PartyLedgerModel;
class QListView;

// One supplier's saved receipts and ledger history (800 by 600), newest first, as read when it
// opened. "Make Payment" closes it and asks for the pay dialog; a payment row's print button (or
// Enter on the row) asks for that payment's voucher.
class SupplierLedgerDialog : public QDialog {
    Q_OBJECT

public:
    SupplierLedgerDialog(const SupplierModel& supplier, QList<LedgerEntryModel> entries,
                         QWidget* parent = nullptr);

    const SupplierModel& supplier() const { return _supplier; }
    PartyLedgerModel* model() const { return _model; }
    QListView* list() const { return _list; }
    // "Phone: … | GSTIN: … | DL: …", absent values reading "N/A".
    static QString contactLine(const SupplierModel& supplier);

signals:
    void paymentRequested(const SupplierModel& supplier);
    void voucherRequested(const SupplierModel& supplier, const LedgerEntryModel& entry);

private:
    QWidget* makeHeader();
    void requestVoucher(int row);

    SupplierModel _supplier;
    PartyLedgerModel* _model;
    QListView* _list = nullptr;
};
