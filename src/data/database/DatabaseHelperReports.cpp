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
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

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

// One matching row's place in the register's order: its dispensing date (a slice of a shared text)
// and its rowid, which breaks ties between rows of one moment.
struct NrxPlace {
    std::size_t at;
    std::size_t length;
    std::int64_t rowid;
};

// Distinct names are counted on their stored bytes, as COUNT(DISTINCT) does; looked up without a copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

std::string_view columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
                : std::string_view();
}

void countDistinct(TextSet& seen, sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return;
    const std::string_view text = columnText(statement, column);
    if (seen.find(text) == seen.end())
        seen.emplace(text);
}

int lastPage(qint64 rows, int pageSize) {
    return static_cast<int>(std::max<qint64>(0, (rows - 1) / pageSize));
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

DatabaseHelper::NrxPage DatabaseHelper::getNrxPage(const NrxFilter& filter, int page, int pageSize) {
    const int size = std::max(pageSize, 1);
    NrxPage result;
    if (filter.search.trimmed().isEmpty()) {
        // Without a text the date index hands over the page at once; the figures are one aggregate.
        result.summary = getNrxSummary(filter);
        result.page = std::clamp(page, 0, lastPage(result.summary.rows, size));
        result.records = getNrxRecords(filter, size, result.page * size);
        return result;
    }
    return guarded([&] {
        // A text's figures need every match read anyway, so one pass over the matches gives the
        // figures and their order; only the page's own rows are then read whole.
        const NrxWhere where = nrxWhere(filter);
        Query matches(database(), "SELECT nrx_register.rowid, dispensing_date, quantity, patient_name, "
                                  "doctor_name" +
                                      where.sql);
        for (int i = 0; i < where.values.size(); ++i)
            matches.bind(i + 1, where.values[i]);
        std::string dates;
        std::vector<NrxPlace> places;
        TextSet patients;
        TextSet doctors;
        sqlite3_stmt* row = matches.handle();
        while (matches.step()) {
            const std::string_view date = columnText(row, 1);
            places.push_back({dates.size(), date.size(), sqlite3_column_int64(row, 0)});
            dates.append(date);
            result.summary.units += sqlite3_column_int64(row, 2);
            countDistinct(patients, row, 3);
            countDistinct(doctors, row, 4);
        }
        result.summary.rows = static_cast<qint64>(places.size());
        result.summary.patients = static_cast<int>(patients.size());
        result.summary.doctors = static_cast<int>(doctors.size());
        result.page = std::clamp(page, 0, lastPage(result.summary.rows, size));

        const auto first = static_cast<std::size_t>(result.page) * static_cast<std::size_t>(size);
        const std::size_t last = std::min(first + static_cast<std::size_t>(size), places.size());
        if (first >= last)
            return result;
        // Newest dispensing first, then the later rowid: the order of getNrxRecords.
        const auto newerFirst = [&dates](const NrxPlace& a, const NrxPlace& b) {
            const std::string_view left(dates.data() + a.at, a.length);
            const std::string_view right(dates.data() + b.at, b.length);
            if (left != right)
                return left > right;
            return a.rowid > b.rowid;
        };
        std::nth_element(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(first), places.end(),
                         newerFirst);
        std::partial_sort(places.begin() + static_cast<std::ptrdiff_t>(first),
                          places.begin() + static_cast<std::ptrdiff_t>(last), places.end(), newerFirst);

        std::string sql = "SELECT * FROM nrx_register WHERE rowid IN (";
        for (std::size_t i = first; i < last; ++i)
            sql += i == first ? "?" : ", ?";
        sql += ") ORDER BY dispensing_date DESC, rowid DESC";
        Query pageRows(database(), sql);
        for (std::size_t i = first; i < last; ++i)
            pageRows.bind(static_cast<int>(i - first + 1), places[i].rowid);
        result.records = StoreReads::readAll(pageRows, "nrx_register", &NrxRecordModel::fromRow);
        return result;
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
