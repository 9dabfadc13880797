#pragma once

#include "data/models/LedgerEntryModel.h"
#include "data/models/SupplierModel.h"
#include "services/ShopDetails.h"

#include <QByteArray>

class PdfCanvas;

// The printed voucher of one payment made to a supplier: one A5 page.
class SupplierVoucherDocument {
public:
    SupplierVoucherDocument(const SupplierModel& supplier, const LedgerEntryModel& entry,
                            double previousPayable, const ShopDetails& shop);
    QByteArray build(const QString& title);

    // The entry's reference id, or its own id when it has none.
    static QString voucherReference(const LedgerEntryModel& entry);

private:
    double drawHeading(PdfCanvas& canvas, double top) const;
    double drawSupplier(PdfCanvas& canvas, double top) const;
    double drawPayment(PdfCanvas& canvas, double top) const;

    const SupplierModel& _supplier;
    const LedgerEntryModel& _entry;
    double _previousPayable;
    const ShopDetails& _shop;
    double _left = 0;
    double _width = 0;
};
