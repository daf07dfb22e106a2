#pragma once
// The embedded SQLite database's tables, written from the hotel schema that
// the table definitions are built from, so the test and demo databases and
// the definitions cannot disagree.

#include <vector>

#include "platform/text.h"

namespace rt::schema {

// One CREATE TABLE statement per table of the schema that has columns, in
// the schema's order; relations and lookups are not columns.
//
// ftInteger, ftSmallint, ftByte: INTEGER; ftBoolean: BIT; ftString n:
// VARCHAR(n) (TEXT when unbounded); ftCurrency, ftFMTBcd: DECIMAL(19,4);
// ftFloat: FLOAT; ftTimeStamp: DATETIME; ftMemo: TEXT; ftBlob: BLOB. Text
// compares without regard to case, as on the hotel's SQL Server. Required
// columns are NOT NULL; the key columns form the PRIMARY KEY. An identity
// column (ftAutoInc) is INTEGER PRIMARY KEY AUTOINCREMENT; should a table
// have further key columns, they are UNIQUE together with it.
std::vector<String> EmbeddedSchemaStatements();

}  // namespace rt::schema
