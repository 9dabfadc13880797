#pragma once

#include "data/models/PurchaseOrderModel.h"
#include "data/models/SupplierModel.h"
#include "services/ShopDetails.h"

#include <QByteArray>
#include <optional>

class PdfCanvas;

// The printed "Purchase Order" to one supplier: the shop with its drug licence number, the supplier,
// and the lines with their pack quantities, on as many A4 pages as the lines need.
class PurchaseOrderDocument {
public:
    PurchaseOrderDocument(const PurchaseOrderModel& order, const std::optional<SupplierModel>& supplier,
                          const ShopDetails& shop);
    QByteArray build(const QString& title);

private:
    double drawHeading(PdfCanvas& canvas, double top) const;
    double drawSupplier(PdfCanvas& canvas, double top) const;
    void drawLines(PdfCanvas& canvas, double top) const;

    const PurchaseOrderModel& _order;
    const std::optional<SupplierModel>& _supplier;
    const ShopDetails& _shop;
    double _left = 0;
    double _width = 0;
};
