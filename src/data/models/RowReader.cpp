/*
 * Reads one row, either a JSON object or the current row of an SQLite statement, into typed
 * values. The getters go through value(), which brings both sources into one tagged Value, then
 * apply their own rules for absence and type. For statements, ColumnLookup turns names into
 * indexes and a TextPool, if given, lets equal texts share one QString. A Value only borrows its
 * text, so a reader must not be used once its statement has stepped or its JSON has changed.
 */
#include "RowReader.h"

#include "core/Clock.h"
#include "core/DateTimeText.h"
#include "core/Errors.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>

ColumnLookup::ColumnLookup(sqlite3_stmt* statement) {
    const int count = sqlite3_column_count(statement);
    _names.reserve(count);
    for (int i = 0; i < count; ++i)
        _names.emplace_back(sqlite3_column_name(statement, i));
}

// If two result columns share a name, the first one wins.
int ColumnLookup::search(const char* column) const {
    for (std::size_t i = 0; i < _names.size(); ++i)
        if (_names[i] == column)
            return static_cast<int>(i);
    return -1;
}

// _next counts the lookups since startRow(), and _seen keeps the pointer and index met at each
// position. A different pointer costs a search and replaces the entry; a missing column is
// remembered as -1. Only the address is compared, so a buffer reused for another name would give
// the old index.
int ColumnLookup::find(const char* column) const {
    // Records pass their column names as literals, so the same name arrives as the same pointer.
    if (_next < _seen.size() && _seen[_next].first == column)
        return _seen[_next++].second;
    const int index = search(column);
    if (_next == _seen.size())
        _seen.emplace_back(column, index);
    else
        _seen[_next] = {column, index};
    ++_next;
    return index;
}

namespace {

// A word at a time, then a final mix; plenty for keys of a few dozen bytes.
std::uint64_t hashBytes(std::string_view text) {
    constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ULL;
    // Starting from the length separates texts that differ only in trailing zero bytes, which the
    // zero-padded tail alone could not do.
    std::uint64_t hash = text.size() * multiplier;
    std::size_t i = 0;
    // A 10-byte text takes one turn here and leaves 2 bytes for the tail; memcpy allows reading
    // from any alignment.
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    }
    std::uint64_t tail = 0;
    if (i < text.size()) // an empty text may have no bytes to point at
        std::memcpy(&tail, text.data() + i, text.size() - i);
    hash = (hash ^ tail) * multiplier;
    // MurmurHash3's finaliser: every input bit reaches the low bits the slots are taken from.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ULL;
    return hash ^ (hash >> 33);
}

} // namespace

// The returned reference holds only until another new text is added, because _entries may then
// move. Callers should copy the QString, which shares its characters.
const QString& TextPool::intern(std::string_view utf8) {
    if (_slots.empty())
        _slots.assign(64, 0);
    const std::uint64_t hash = hashBytes(utf8);
    // Works as a modulo only while the slot count is a power of two: 64 at first, then doubled.
    const std::size_t mask = _slots.size() - 1;
    // Probing steps to the next slot and wraps round; it ends because grow() keeps at least half
    // the slots free.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t number = _slots[slot];
        if (number == 0) {
            _keys.append(utf8);
            _entries.push_back({hash, _keys.size() - utf8.size(), utf8.size(),
                                QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))});
            _slots[slot] = static_cast<std::uint32_t>(_entries.size());
            // Adding the 33rd text to 64 slots (66 > 64) doubles them to 128. grow() moves slot
            // numbers but not entries, so this index stays valid.
            const std::size_t index = _entries.size() - 1;
            // At most half full, so probes stay short.
            if (_entries.size() * 2 > _slots.size())
                grow();
            return _entries[index].text;
        }
        const Entry& entry = _entries[number - 1];
        if (entry.hash == hash && std::string_view(_keys).substr(entry.offset, entry.size) == utf8)
            return entry.text;
    }
}

// The stored hashes are enough to place the entries again, and as their texts are all distinct no
// keys need comparing.
void TextPool::grow() {
    _slots.assign(_slots.size() * 2, 0);
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        std::size_t slot = _entries[i].hash & mask;
        while (_slots[slot] != 0)
            slot = (slot + 1) & mask;
        _slots[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

RowReader::RowReader(const Json& row, const char* table) : _row(&row), _table(table) {
    // Without this check a JSON array or number would look like a row with every column absent.
    if (!row.is_object())
        throw RecordError(
            QStringLiteral("Cannot read a %1 row: it is not an object").arg(QLatin1String(table)));
}

RowReader::RowReader(sqlite3_stmt* statement, const ColumnLookup& columns, const char* table, TextPool* pool)
    : _statement(statement), _columns(&columns), _table(table), _pool(pool) {
    // Without this rewind the next row would not match the remembered order, and _seen would grow
    // with each lookup.
    columns.startRow();
}

RowReader::Value RowReader::value(const char* column) const {
    Value v;
    if (_row) {
        const auto it = _row->find(column);
        if (it == _row->end() || it->is_null())
            return v;
        // This test comes first because is_number_integer() also holds for unsigned values, and
        // one above the signed 64-bit maximum would not fit v.integer.
        if (it->is_number_unsigned() &&
            it->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            v.kind = Value::Kind::Real;
            v.real = static_cast<double>(it->get<std::uint64_t>());
        } else if (it->is_number_integer()) {
            v.kind = Value::Kind::Integer;
            v.integer = it->get<std::int64_t>();
            v.real = static_cast<double>(v.integer);
        } else if (it->is_number()) {
            v.kind = Value::Kind::Real;
            v.real = it->get<double>();
        } else if (it->is_string()) {
            const std::string& text = it->get_ref<const std::string&>();
            v.kind = Value::Kind::Text;
            v.text = text.data();
            v.size = static_cast<qsizetype>(text.size());
        } else {
            // Booleans, arrays and objects land here: has() sees them as present, but the text and
            // number getters refuse them.
            v.kind = Value::Kind::Other;
        }
        return v;
    }
    const int index = _columns->find(column);
    if (index < 0)
        return v;
    switch (sqlite3_column_type(_statement, index)) {
    case SQLITE_INTEGER:
        v.kind = Value::Kind::Integer;
        v.integer = sqlite3_column_int64(_statement, index);
        v.real = static_cast<double>(v.integer);
        break;
    case SQLITE_FLOAT:
        v.kind = Value::Kind::Real;
        v.real = sqlite3_column_double(_statement, index);
        break;
    case SQLITE_TEXT:
        v.kind = Value::Kind::Text;
        // The text is fetched before its byte count, since fetching it may convert the encoding
        // and change the length.
        v.text = reinterpret_cast<const char*>(sqlite3_column_text(_statement, index));
        v.size = sqlite3_column_bytes(_statement, index);
        break;
    case SQLITE_BLOB:
        // Kept as text, as the row form does.
        v.kind = Value::Kind::Text;
        v.text = static_cast<const char*>(sqlite3_column_blob(_statement, index));
        v.size = sqlite3_column_bytes(_statement, index);
        break;
    default:
        break;
    }
    return v;
}

void RowReader::fail(const char* column, const char* problem) const {
    throw RecordError(QStringLiteral("Cannot read a %1 row: column %2 %3")
                          .arg(QLatin1String(_table), QLatin1String(column), QLatin1String(problem)));
}

QString RowReader::text(const char* column, const Value& v, bool shared) const {
    if (v.kind != Value::Kind::Text)
        fail(column, "is not text");
    // Without a pool, a shared read is an ordinary conversion with the same result.
    if (shared && _pool)
        return _pool->intern(std::string_view(v.text, static_cast<std::size_t>(v.size)));
    return QString::fromUtf8(v.text, v.size);
}

QString RowReader::requiredSharedText(const char* column) const {
    const Value v = value(column);
    if (v.kind == Value::Kind::Absent)
        fail(column, "is missing");
    return text(column, v, true);
}

QString RowReader::sharedText(const char* column, const QString& fallback) const {
    return optionalSharedText(column).value_or(fallback);
}

std::optional<QString> RowReader::optionalSharedText(const char* column) const {
    const Value v = value(column);
    if (v.kind == Value::Kind::Absent)
        return std::nullopt;
    return text(column, v, true);
}

QString RowReader::requiredText(const char* column) const {
    const Value v = value(column);
    if (v.kind == Value::Kind::Absent)
        fail(column, "is missing");
    return text(column, v);
}

QString RowReader::text(const char* column, const QString& fallback) const {
    return optionalText(column).value_or(fallback);
}

std::optional<QString> RowReader::optionalText(const char* column) const {
    const Value v = value(column);
    if (v.kind == Value::Kind::Absent)
        return std::nullopt;
    return text(column, v);
}

double RowReader::number(const char* column, const Value& v) const {
    if (v.kind != Value::Kind::Integer && v.kind != Value::Kind::Real)
        fail(column, "is not a number");
    // value() fills real for integers too, so both kinds can be returned from it.
    return v.real;
}

double RowReader::requiredReal(const char* column) const {
    const Value v = value(column);
    if (v.kind == Value::Kind::Absent)
        fail(column, "is missing");
    return number(column, v);
}

double RowReader::real(const char* column, double fallback) const {
    const Value v = value(column);
    return v.kind == Value::Kind::Absent ? fallback : number(column, v);
}

int RowReader::requiredInt(const char* column) const {
    const Value v = value(column);
    if (v.kind == Value::Kind::Absent)
        fail(column, "is missing");
    return wholeNumber(column, v);
}

int RowReader::integer(const char* column, int fallback) const {
    const Value v = value(column);
    return v.kind == Value::Kind::Absent ? fallback : wholeNumber(column, v);
}

// Integers are checked without passing through a double. Reals are truncated before the range
// check, so 2147483647.5 passes as 2147483647 while 2147483648.0 fails. The check must precede the
// cast, as casting a double outside int's range is undefined.
int RowReader::wholeNumber(const char* column, const Value& v) const {
    if (v.kind == Value::Kind::Integer) {
        const auto whole = v.integer;
        if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
            fail(column, "is out of range");
        return static_cast<int>(whole);
    }
    const double truncated = std::trunc(number(column, v));
    if (!std::isfinite(truncated) || truncated < std::numeric_limits<int>::min() ||
        truncated > std::numeric_limits<int>::max())
        fail(column, "is out of range");
    return static_cast<int>(truncated);
}

bool RowReader::has(const char* column) const {
    return value(column).kind != Value::Kind::Absent;
}

// Does not throw: absent, the real 1.0, the text "1" and a JSON true all give false.
bool RowReader::flag(const char* column) const {
    const Value v = value(column);
    return v.kind == Value::Kind::Integer && v.integer == 1;
}

QDateTime RowReader::dateTime(const char* column) const {
    if (auto moment = optionalDateTime(column))
        return *moment;
    return Clock::now();
}

std::optional<QDateTime> RowReader::optionalDateTime(const char* column) const {
    const Value v = value(column);
    if (v.kind != Value::Kind::Text)
        return std::nullopt;
    const std::string_view text(v.text, static_cast<std::size_t>(v.size));
    // The data() test keeps "nothing read yet" apart from an empty text. An unreadable text is
    // remembered as well, so repeating it does not parse it again.
    if (_lastDateText.data() && text == _lastDateText)
        return _lastDate;
    _lastDate = DateTimeText::readUtf8(text);
    _lastDateText = text;
    return _lastDate;
}
