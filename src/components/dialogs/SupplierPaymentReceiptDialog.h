#pragma once

#include "data/models/LedgerEntryModel.h"
#include "data/models/SupplierModel.h"

#include <QDialog>

class SettingsService;

// One payment made to a supplier as a voucher: what was owed, paid and left, with the stored
// voucher reference, printed or saved as the one-page voucher PDF. Shows what it was opened with.
class SupplierPaymentReceiptDialog : public QDialog {
    Q_OBJECT

public:
    SupplierPaymentReceiptDialog(SettingsService& settings, SupplierModel supplier, LedgerEntryModel entry,
                                 double previousPayable, QWidget* parent = nullptr);

    // The entry's reference, or its id when it has none.
    QString voucherReference() const;
    // The voucher as PDF bytes, with the shop details as they are now.
    QByteArray voucherPdf() const;

    void printVoucher();
    void saveVoucher();

private:
    QWidget* _rows();

    SettingsService& _settings;
    SupplierModel _supplier;
    LedgerEntryModel _entry;
    double _previousPayable;
};
