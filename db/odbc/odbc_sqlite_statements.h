#pragma once
// The SQLite text the dialect session hands the ODBC connection, as the
// SQLite ODBC driver takes it: one statement at a time, with plain "?"
// markers (the driver counts markers and takes one value per "?").

#include <cstddef>
#include <vector>

#include "platform/text.h"

namespace rt::db::odbc {

// One SQLite statement of a text the dialect step gave: its "?k" markers
// made plain "?", with the value behind each.
struct SqliteStatement {
  String text;
  std::vector<std::size_t> values;  // index into the values per marker
  bool changesRows = false;         // INSERT, UPDATE, DELETE or REPLACE
};

// The statements of the text, split at ";"; statements of nothing but
// blanks and comments are left out. A bare "?" takes the value after the
// highest marker so far, as SQLite numbers it.
std::vector<SqliteStatement> SplitSqlite(StringView sql);

}  // namespace rt::db::odbc
