#pragma once

#include "core/Json.h"

#include <QString>
#include <vector>

namespace SQLite {
class Statement;
}

// Moves values between SQLite statements and row forms, keeping the integer/real distinction.
namespace SqlRow {

// Binds a JSON value (text, integer, real, boolean as 1/0, null) to the 1-based parameter.
void bind(SQLite::Statement& statement, int index, const Json& value);
void bind(SQLite::Statement& statement, int index, const QString& value);

// The current result row as a row form, keys in result-column order.
Json read(SQLite::Statement& statement);

} // namespace SqlRow
