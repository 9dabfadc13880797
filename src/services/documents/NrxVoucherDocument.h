/*
 * Declares a builder used in two steps: construct it over a sale record and the shop details, then
 * call build for the PDF bytes.
 */
#pragma once

#include "data/models/NrxRecordModel.h"
#include "services/ShopDetails.h"

#include <QByteArray>

class PdfCanvas;

// The regulatory voucher of one scheduled-drug sale: one A5 page.
class NrxVoucherDocument {
public:
    NrxVoucherDocument(const NrxRecordModel& record, const ShopDetails& shop);
    QByteArray build(const QString& title);

private:
    double drawHeading(PdfCanvas& canvas, double top) const;
    double drawDetails(PdfCanvas& canvas, double top) const;
    double drawMedicine(PdfCanvas& canvas, double top) const;
    void drawFoot(PdfCanvas& canvas) const;

    // Held by reference, so the caller must keep both objects alive until build has returned.
    const NrxRecordModel& _record;
    const ShopDetails& _shop;
    double _left = 0;
    double _width = 0;
};
