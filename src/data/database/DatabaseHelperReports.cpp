// Bounded reads that grow with history: the register of scheduled-drug sales a page or a period at
// a time, and the dashboard's monthly sales sums. Both read through indexes on their date columns.
#include "DatabaseHelper.h"

#include "Query.h"
#include "StoreGuard.h"
#include "StoreReads.h"
#include "core/DateTimeText.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <algorithm>

using StoreGuard::guarded;

namespace {

// The start of a day as stored date-time text: stored texts sort in time order, so a day's range is
// [start of the day, start of the next day).
QString dayStart(const QDate& day) {
    return DateTimeText::write(day.startOfDay());
}

// The FROM and WHERE clauses of a register filter and the values they bind, in order.
struct NrxWhere {
    std::string sql;
    QStringList values;
};

NrxWhere nrxWhere(const DatabaseHelper::NrxFilter& filter) {
    QStringList conditions;
    NrxWhere where;
    const QString text = filter.search.trimmed();
    if (!text.isEmpty()) {
        conditions << QStringLiteral(
            "(medicine_name LIKE ?1 ESCAPE '\\' OR patient_name LIKE ?1 ESCAPE '\\' "
            "OR doctor_name LIKE ?1 ESCAPE '\\' OR batch_number LIKE ?1 ESCAPE '\\')");
        where.values << StoreReads::likePattern(text);
    }
    if (filter.scheduleFilter != QLatin1String("All")) {
        conditions << QStringLiteral("schedule_type = ?%1").arg(where.values.size() + 1);
        where.values << filter.scheduleFilter;
    }
    if (filter.from) {
        conditions << QStringLiteral("dispensing_date >= ?%1").arg(where.values.size() + 1);
        where.values << dayStart(*filter.from);
    }
    if (filter.to) {
        conditions << QStringLiteral("dispensing_date < ?%1").arg(where.values.size() + 1);
        where.values << dayStart(filter.to->addDays(1));
    }
    where.sql = " FROM nrx_register";
    // Texts of three characters or more are looked up in the trigram index, whose hits lead (CROSS
    // JOIN keeps them the outer loop); the LIKE test above still decides, so the rows are exactly
    // those of a plain scan. Shorter texts have no trigram and keep the scan.
    if (text.toUcs4().size() >= 3) {
        where.values << StoreReads::ftsPhrase(text);
        where.sql = " FROM (SELECT rowid AS hit FROM nrx_search WHERE nrx_search MATCH ?" +
                    std::to_string(where.values.size()) + ") AS hits CROSS JOIN nrx_register";
        conditions << QStringLiteral("nrx_register.rowid = hits.hit");
    }
    if (!conditions.isEmpty())
        where.sql += " WHERE " + conditions.join(QStringLiteral(" AND ")).toStdString();
    return where;
}

} // namespace

QList<NrxRecordModel> DatabaseHelper::getNrxRecords(const NrxFilter& filter, int limit, int offset) {
    return guarded([&] {
        const NrxWhere where = nrxWhere(filter);
        const int limitIndex = static_cast<int>(where.values.size()) + 1;
        // rowid breaks ties between rows of one moment, so pages neither repeat nor skip a row.
        Query query(database(), "SELECT nrx_register.*" + where.sql +
                                    " ORDER BY dispensing_date DESC, nrx_register.rowid DESC LIMIT ?" +
                                    std::to_string(limitIndex) + " OFFSET ?" +
                                    std::to_string(limitIndex + 1));
        for (int i = 0; i < where.values.size(); ++i)
            query.bind(i + 1, where.values[i]);
        query.bind(limitIndex, static_cast<std::int64_t>(limit < 0 ? -1 : limit));
        query.bind(limitIndex + 1, static_cast<std::int64_t>(std::max(offset, 0)));
        return StoreReads::readAll(query, "nrx_register", &NrxRecordModel::fromRow);
    });
}

DatabaseHelper::NrxSummary DatabaseHelper::getNrxSummary(const NrxFilter& filter) {
    return guarded([&] {
        const NrxWhere where = nrxWhere(filter);
        Query query(database(), "SELECT COUNT(*), COALESCE(SUM(quantity), 0), COUNT(DISTINCT patient_name), "
                                "COUNT(DISTINCT doctor_name)" +
                                    where.sql);
        for (int i = 0; i < where.values.size(); ++i)
            query.bind(i + 1, where.values[i]);
        NrxSummary summary;
        if (query.step()) {
            summary.rows = sqlite3_column_int64(query.handle(), 0);
            summary.units = sqlite3_column_int64(query.handle(), 1);
            summary.patients = sqlite3_column_int(query.handle(), 2);
            summary.doctors = sqlite3_column_int(query.handle(), 3);
        }
        return summary;
    });
}

std::optional<QDate> DatabaseHelper::getFirstNrxDispensingDay() {
    return guarded([&]() -> std::optional<QDate> {
        Query query(database(), "SELECT MIN(dispensing_date) FROM nrx_register");
        if (!query.step() || sqlite3_column_type(query.handle(), 0) == SQLITE_NULL)
            return std::nullopt;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query.handle(), 0));
        const std::optional<QDateTime> first = DateTimeText::read(QString::fromUtf8(text));
        return first ? std::optional<QDate>(first->date()) : std::nullopt;
    });
}

QList<double> DatabaseHelper::getMonthlySales(const QDate& lastMonth, int months) {
    QList<double> sums(std::max(months, 0), 0.0);
    if (months <= 0)
        return sums;
    const QDate first = QDate(lastMonth.year(), lastMonth.month(), 1).addMonths(-(months - 1));
    const QDate end = QDate(lastMonth.year(), lastMonth.month(), 1).addMonths(1);
    return guarded([&] {
        // The range comes from the index on (created_at, total_amount); the rows are grouped here.
        Query query(database(), "SELECT substr(created_at, 1, 7), SUM(total_amount) FROM invoices "
                                "WHERE created_at >= ?1 AND created_at < ?2 GROUP BY 1");
        query.bind(1, dayStart(first));
        query.bind(2, dayStart(end));
        while (query.step()) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query.handle(), 0));
            const QDate month =
                QDate::fromString(QString::fromUtf8(text) + QStringLiteral("-01"), Qt::ISODate);
            if (!month.isValid())
                continue;
            const int place = (month.year() - first.year()) * 12 + month.month() - first.month();
            if (place >= 0 && place < months)
                sums[place] = sqlite3_column_double(query.handle(), 1);
        }
        return sums;
    });
}
