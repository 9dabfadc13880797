#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

// Finds a result column of a statement by name, quickly: a record asks for its columns in the
// same order on every row, so after the first row each lookup is one pointer comparison.
class ColumnLookup {
public:
    explicit ColumnLookup(sqlite3_stmt* statement);
    // The 0-based column, or -1 when the statement has no such column.
    int find(const char* column) const;
    // Called before each row's first lookup.
    void startRow() const { _next = 0; }

private:
    int search(const char* column) const;

    std::vector<std::string> _names;
    mutable std::vector<std::pair<const char*, int>> _seen; // the lookups of a row, in order
    mutable std::size_t _next = 0;
};

// One QString for each distinct text read through it. Columns such as a medicine's category or
// unit, or a batch's expiry and supplier, repeat a few hundred values over tens of thousands of
// rows; sharing them saves an allocation and a conversion per row and the memory of the copies.
class TextPool {
public:
    const QString& intern(std::string_view utf8);

private:
    struct Entry {
        std::uint64_t hash;
        std::size_t offset; // of the key in _keys
        std::size_t size;
        QString text;
    };
    void grow();

    // Open addressing over one array of entry numbers (0 = free) and one buffer of key bytes:
    // a lookup touches two or three cache lines, where a node-based map chases several pointers.
    std::vector<std::uint32_t> _slots;
    std::vector<Entry> _entries;
    std::string _keys;
};

// The shared rules for reading a row form, or the current row of a statement, into a record.
// Every failure is a RecordError naming the table and the column.
class RowReader {
public:
    RowReader(const Json& row, const char* table);
    // The statement's current row; `columns` belongs to the same statement. With a pool, the
    // "shared" reads below take their texts from it.
    RowReader(sqlite3_stmt* statement, const ColumnLookup& columns, const char* table,
              TextPool* pool = nullptr);

    // Text: required fails when absent or not text; the others take their fallback when absent.
    QString requiredText(const char* column) const;
    QString text(const char* column, const QString& fallback) const;
    std::optional<QString> optionalText(const char* column) const;
    // The same for columns whose texts repeat across rows (see TextPool).
    QString requiredSharedText(const char* column) const;
    QString sharedText(const char* column, const QString& fallback) const;
    std::optional<QString> optionalSharedText(const char* column) const;

    // Numbers accept integers and reals; an integer field truncates a real toward zero.
    double requiredReal(const char* column) const;
    double real(const char* column, double fallback) const;
    int requiredInt(const char* column) const;
    int integer(const char* column, int fallback) const;

    // True when the column is there and not null.
    bool has(const char* column) const;

    // True only for the stored integer 1.
    bool flag(const char* column) const;

    // Date-times never fail: absent or unreadable gives the time of reading.
    QDateTime dateTime(const char* column) const;
    // Absent or unreadable gives none.
    std::optional<QDateTime> optionalDateTime(const char* column) const;

private:
    // One stored value; Absent for a missing column or null.
    struct Value {
        enum class Kind { Absent, Integer, Real, Text, Other } kind = Kind::Absent;
        std::int64_t integer = 0;
        double real = 0;
        const char* text = nullptr;
        qsizetype size = 0;
    };

    Value value(const char* column) const;
    QString text(const char* column, const Value& v, bool shared = false) const;
    double number(const char* column, const Value& v) const;
    int wholeNumber(const char* column, const Value& v) const;
    [[noreturn]] void fail(const char* column, const char* problem) const;

    const Json* _row = nullptr;
    sqlite3_stmt* _statement = nullptr;
    const ColumnLookup* _columns = nullptr;
    const char* _table;
    TextPool* _pool = nullptr;
    // The last date-time text read and its reading: a row's updated_at is mostly its created_at.
    mutable std::string_view _lastDateText;
    mutable std::optional<QDateTime> _lastDate;
};
