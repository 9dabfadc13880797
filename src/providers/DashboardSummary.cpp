/*
 * Gathers the first page's figures through separate store queries, with helpers for month names
 * and credit sales.
 */
#include "DashboardSummary.h"

#include <QLocale>

DashboardSummary DashboardSummary::read(DatabaseHelper& db, const QDate& today) {
    DashboardSummary summary;
    summary.figures = db.getDashboardFigures();
    summary.recentSales = db.getInvoices(recentCount);
    // Sales and labels take the same day and month count, so they pair up by position.
    summary.monthlySales = db.getMonthlySales(today, monthCount);
    summary.monthLabels = monthLabelsEnding(today, monthCount);
    return summary;
}

QStringList DashboardSummary::monthLabelsEnding(const QDate& today, int count) {
    QStringList labels;
    const QDate current(today.year(), today.month(), 1);
    // For a day in March and a count of 6, back runs from 5 to 0: Oct, Nov, Dec, Jan, Feb, Mar.
    for (int back = count - 1; back >= 0; --back)
        labels << QLocale::c().monthName(current.addMonths(-back).month(), QLocale::ShortFormat);
    return labels;
}

bool DashboardSummary::isUnpaid(const InvoiceModel& invoice) {
    // The whole mode is compared, so " Khata " counts but "credit card" doesn't.
    const QString mode = invoice.paymentMode.trimmed().toLower();
    return mode == QLatin1String("credit") || mode == QLatin1String("khata") ||
           mode == QLatin1String("credit (khata)");
}
