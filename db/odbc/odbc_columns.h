#pragma once
// Column reading: a result's columns described by the driver, each given
// the field type its SQL type stands for, and its rows read as Values.

#include "db/connection.h"
#include "db/odbc/odbc_diagnostics.h"
#include "db/odbc/odbc_handle.h"

namespace rt::db::odbc {

// Reads the statement's current result (columnCount columns) into rows: its
// column names and types, then every row. DECIMAL and NUMERIC with a scale
// up to four read as Currency, with no scale (up to 18 digits) as integers;
// dates and times as date-times; binary columns as blobs; anything else as
// text. sqliteDialect: the SQLite ODBC driver, whose DECIMAL, NUMERIC and
// MONEY columns read as Currency by their declared type. utf8Names: the
// column names are asked for in UTF-8 through the narrow call, as the
// statement went (see the connection's text path).
void ReadRows(const Handle& stmt, SQLSMALLINT columnCount, bool sqliteDialect, bool utf8Names,
              const CallChecker& checker, ResultSet& rows);

}  // namespace rt::db::odbc
