#pragma once

#include "data/models/InvoiceModel.h"

#include <QList>
#include <QString>

// The GST figures a printed invoice shows, derived from its stored lines in whole paise so that every
// column adds up to its total exactly. Only the stored figures are used: a line's taxable value is its
// total less its tax, whichever way the bill was priced.
namespace InvoiceTax {

struct LineFigures {
    qint64 discountPaise = 0; // unit price × quantity less what the line came to before tax
    qint64 taxablePaise = 0;
    qint64 taxPaise = 0;
};
LineFigures line(const InvoiceItemModel& item, bool pricesIncludeTax);

struct RateRow {
    double rate = 0;
    qint64 taxablePaise = 0;
    qint64 taxPaise = 0;
    qint64 cgstPaise = 0; // the rounded-down half of the tax
    qint64 sgstPaise = 0; // the rest, so the two make the tax exactly
};

struct Summary {
    bool interState = false; // the whole tax is IGST
    QList<RateRow> rates;    // one for each rate on the bill, lowest first
    RateRow total;           // the columns' sums
};
Summary summary(const InvoiceModel& invoice, const QString& shopStateCode);

// "Karnataka (29)"; the bare code when the state is unknown; "" when none was recorded.
QString placeOfSupply(const InvoiceModel& invoice);
// "2 Strip".
QString quantity(const InvoiceItemModel& item);
// The title the bill must bear: "Tax Invoice" or "Bill of Supply".
QString title(const InvoiceModel& invoice);
// What a composition dealer's bill of supply must say.
QString compositionDeclaration();

} // namespace InvoiceTax
