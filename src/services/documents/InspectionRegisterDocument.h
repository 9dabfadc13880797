#pragma once

#include "data/models/NrxRecordModel.h"
#include "services/ShopDetails.h"

#include <QByteArray>
#include <QDate>
#include <QList>

class PdfCanvas;

// The Form 35 inspection register of one period: the given register rows in their order, as a
// table on A4 landscape pages, as many as it needs, with the table head repeated on each page.
class InspectionRegisterDocument {
public:
    InspectionRegisterDocument(const QList<NrxRecordModel>& records, const ShopDetails& shop, QDate from,
                               QDate to);
    QByteArray build(const QString& title);

    // The "Sch" column: "NRX" for a schedule type that contains NRX, otherwise "H1".
    static QString scheduleCode(const QString& scheduleType);

private:
    double drawTitle(PdfCanvas& canvas, double top) const;

    const QList<NrxRecordModel>& _records;
    const ShopDetails& _shop;
    QDate _from;
    QDate _to;
    double _left = 0;
    double _width = 0;
};
