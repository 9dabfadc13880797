#pragma once

#include "data/models/CustomerModel.h"
#include "data/models/LedgerEntryModel.h"
#include "services/ShopDetails.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

class PdfCanvas;

// A customer's khata statement, a reminder to hand or send: the dues, the credit limit and the most
// recent khata entries that fit on one A5 page.
class KhataStatementDocument {
public:
    // `entries` newest first; `at` is the moment the statement is made.
    KhataStatementDocument(const CustomerModel& customer, const QList<LedgerEntryModel>& entries,
                           const QDateTime& at, const ShopDetails& shop);
    QByteArray build(const QString& title);

    // "Khata_Statement_" + the customer's name + "_" + the date (yyyy-MM-dd) + ".pdf", safe as a
    // file name.
    static QString documentName(const CustomerModel& customer, const QDateTime& at);

private:
    double drawHeading(PdfCanvas& canvas, double top) const;
    double drawDues(PdfCanvas& canvas, double top) const;
    void drawEntries(PdfCanvas& canvas, double top, double bottom) const;

    const CustomerModel& _customer;
    const QList<LedgerEntryModel>& _entries;
    QDateTime _at;
    const ShopDetails& _shop;
    double _left = 0;
    double _width = 0;
};
