// Bounded reads that grow with history: the register of scheduled-drug sales a page or a period at
// a time, and the dashboard's monthly sales sums. A period and the monthly sums read through
// indexes on their date columns; a page and its figures read the register's narrow copy.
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

// The SQL of a register filter (its FROM and WHERE clauses, or a whole query) and the values it
// binds, in order.
struct NrxWhere {
    std::string sql;
    QStringList values;
};

// The schedule and period conditions of a register filter, on the columns both the register and its
// narrow copy carry.
void addScheduleAndPeriod(const DatabaseHelper::NrxFilter& filter, QStringList& conditions,
                          QStringList& values) {
    if (filter.scheduleFilter != QLatin1String("All")) {
        conditions << QStringLiteral("schedule_type = ?%1").arg(values.size() + 1);
        values << filter.scheduleFilter;
    }
    if (filter.from) {
        conditions << QStringLiteral("dispensing_date >= ?%1").arg(values.size() + 1);
        values << dayStart(*filter.from);
    }
    if (filter.to) {
        conditions << QStringLiteral("dispensing_date < ?%1").arg(values.size() + 1);
        values << dayStart(filter.to->addDays(1));
    }
}

// The search test of the plain scan: the text inside any of the four columns, any English letter case.
QString nrxLike(int valueIndex) {
    return QStringLiteral("(medicine_name LIKE ?%1 ESCAPE '\\' OR patient_name LIKE ?%1 ESCAPE '\\' "
                          "OR doctor_name LIKE ?%1 ESCAPE '\\' OR batch_number LIKE ?%1 ESCAPE '\\')")
        .arg(valueIndex);
}

// Texts of three characters or more are looked up in the trigram index; shorter ones have no trigram.
bool indexedText(const QString& text) {
    return text.toUcs4().size() >= 3;
}

bool isAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// The hits of the trigram index, the outer loop of a join (CROSS JOIN keeps them there).
std::string nrxHits(int valueIndex) {
    return " FROM (SELECT rowid AS hit FROM nrx_search WHERE nrx_search MATCH ?" +
           std::to_string(valueIndex) + ") AS hits CROSS JOIN ";
}

NrxWhere nrxWhere(const DatabaseHelper::NrxFilter& filter) {
    QStringList conditions;
    NrxWhere where;
    const QString text = filter.search.trimmed();
    if (!text.isEmpty()) {
        conditions << nrxLike(1);
        where.values << StoreReads::likePattern(text);
    }
    addScheduleAndPeriod(filter, conditions, where.values);
    where.sql = " FROM nrx_register";
    // The index's hits lead; the LIKE test above still decides, so the rows are exactly those of a
    // plain scan.
    if (indexedText(text)) {
        where.values << StoreReads::ftsPhrase(text);
        where.sql = nrxHits(static_cast<int>(where.values.size())) + "nrx_register";
        conditions << QStringLiteral("nrx_register.rowid = hits.hit");
    }
    if (!conditions.isEmpty())
        where.sql += " WHERE " + conditions.join(QStringLiteral(" AND ")).toStdString();
    return where;
}

// The whole query of one pass over the rows a filter keeps: each row's rowid, dispensing date, quantity,
// patient and doctor, in no order.
NrxWhere nrxMatches(const DatabaseHelper::NrxFilter& filter) {
    const QString text = filter.search.trimmed();
    if (text.isEmpty()) {
        NrxWhere where;
        QStringList conditions;
        addScheduleAndPeriod(filter, conditions, where.values);
        where.sql =
            "SELECT register_rowid, dispensing_date, quantity, patient_name, doctor_name FROM nrx_figures";
        if (!conditions.isEmpty())
            where.sql += " WHERE " + conditions.join(QStringLiteral(" AND ")).toStdString();
        return where;
    }
    if (!indexedText(text)) {
        NrxWhere where = nrxWhere(filter);
        where.sql =
            "SELECT nrx_register.rowid, dispensing_date, quantity, patient_name, doctor_name" + where.sql;
        return where;
    }
    // The narrow copy answers for each hit. For a text of English letters, digits and signs the
    // index finds exactly what LIKE finds, except in rows with a folding character, where LIKE on
    // the register row decides; any other text is decided by LIKE on every hit.
    NrxWhere where;
    where.values << StoreReads::ftsPhrase(text) << StoreReads::likePattern(text);
    const QString like = QStringLiteral("EXISTS (SELECT 1 FROM nrx_register WHERE nrx_register.rowid = "
                                        "nrx_figures.register_rowid AND %1)")
                             .arg(nrxLike(2));
    QStringList conditions{QStringLiteral("nrx_figures.register_rowid = hits.hit"),
                           isAscii(text) ? QStringLiteral("(nrx_figures.folds = 0 OR %1)").arg(like) : like};
    addScheduleAndPeriod(filter, conditions, where.values);
    where.sql = "SELECT register_rowid, dispensing_date, quantity, patient_name, doctor_name" + nrxHits(1) +
                "nrx_figures WHERE " + conditions.join(QStringLiteral(" AND ")).toStdString();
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
    return guarded([&] {
        // The figures need every matching row read anyway, so one pass over the narrow columns gives
        // the figures and the order; only the page's own rows are then read whole. Distinct names
        // are counted in a hash set: SQL's COUNT(DISTINCT) sorts them into a b-tree, which took
        // most of the register page's time.
        const NrxWhere where = nrxMatches(filter);
        Query matches(database(), where.sql);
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
