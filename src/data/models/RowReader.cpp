#include "RowReader.h"

#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

RowReader::RowReader(const Json& row, const char* table) : _row(row), _table(table) {
    if (!row.is_object())
        throw RecordError(QStringLiteral("Cannot read a %1 row: it is not an object").arg(QLatin1String(table)));
}

const Json* RowReader::value(const char* column) const {
    const auto it = _row.find(column);
    if (it == _row.end() || it->is_null())
        return nullptr;
    return &*it;
}

void RowReader::fail(const char* column, const char* problem) const {
    throw RecordError(QStringLiteral("Cannot read a %1 row: column %2 %3")
                          .arg(QLatin1String(_table), QLatin1String(column), QLatin1String(problem)));
}

QString RowReader::requiredText(const char* column) const {
    const Json* v = value(column);
    if (!v)
        fail(column, "is missing");
    if (!v->is_string())
        fail(column, "is not text");
    return QString::fromStdString(v->get_ref<const std::string&>());
}

QString RowReader::text(const char* column, const QString& fallback) const {
    return optionalText(column).value_or(fallback);
}

std::optional<QString> RowReader::optionalText(const char* column) const {
    const Json* v = value(column);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(column, "is not text");
    return QString::fromStdString(v->get_ref<const std::string&>());
}

double RowReader::number(const char* column, const Json& v) const {
    // Unsigned first: read as signed, a value past 63 bits would turn negative.
    if (v.is_number_unsigned())
        return static_cast<double>(v.get<std::uint64_t>());
    if (v.is_number_integer())
        return static_cast<double>(v.get<std::int64_t>());
    if (v.is_number())
        return v.get<double>();
    fail(column, "is not a number");
}

double RowReader::requiredReal(const char* column) const {
    const Json* v = value(column);
    if (!v)
        fail(column, "is missing");
    return number(column, *v);
}

double RowReader::real(const char* column, double fallback) const {
    const Json* v = value(column);
    return v ? number(column, *v) : fallback;
}

int RowReader::requiredInt(const char* column) const {
    const Json* v = value(column);
    if (!v)
        fail(column, "is missing");
    return integer(column, 0);
}

int RowReader::integer(const char* column, int fallback) const {
    const Json* v = value(column);
    if (!v)
        return fallback;
    if (v->is_number_integer() && !v->is_number_unsigned()) {
        const auto whole = v->get<std::int64_t>();
        if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
            fail(column, "is out of range");
        return static_cast<int>(whole);
    }
    const double truncated = std::trunc(number(column, *v));
    if (!std::isfinite(truncated) || truncated < std::numeric_limits<int>::min() ||
        truncated > std::numeric_limits<int>::max())
        fail(column, "is out of range");
    return static_cast<int>(truncated);
}

bool RowReader::flag(const char* column) const {
    const Json* v = value(column);
    return v && v->is_number_integer() && v->get<std::int64_t>() == 1;
}

QDateTime RowReader::dateTime(const char* column) const {
    if (auto moment = optionalDateTime(column))
        return *moment;
    return Clock::now();
}

std::optional<QDateTime> RowReader::optionalDateTime(const char* column) const {
    const Json* v = value(column);
    if (!v || !v->is_string())
        return std::nullopt;
    return DateTimeText::read(QString::fromStdString(v->get_ref<const std::string&>()));
}
