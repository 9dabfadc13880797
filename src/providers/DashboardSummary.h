#pragma once

#include "data/database/DatabaseHelper.h"
#include "data/models/InvoiceModel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The figures of the first page after sign-in, read with bounded queries of their own: counts and
// sums in SQL, the five latest sales, and one sales total per month for the last six months.
struct DashboardSummary {
    static constexpr int recentCount = 5;
    static constexpr int monthCount = 6;

    DatabaseHelper::DashboardFigures figures;
    QList<InvoiceModel> recentSales; // newest first
    QList<double> monthlySales;      // oldest month first, the current month last
    QStringList monthLabels;         // "Jul" ... "Dec", matching monthlySales

    // Reads everything as of `today`. Storage failures pass on; nothing is half-filled then.
    static DashboardSummary read(DatabaseHelper& db, const QDate& today);
    // The short English names of the `count` months ending with the month of `today`, oldest first.
    static QStringList monthLabelsEnding(const QDate& today, int count);
    // A sale on customer credit: its payment mode, in small letters, is "credit", "khata" or
    // "credit (khata)".
    static bool isUnpaid(const InvoiceModel& invoice);
};
