/*
 * Turns each table of the static schema data into an SQLite CREATE TABLE statement.
 * EmbeddedSchemaStatements walks SchemaTables in order. For each table, CreateTableStatement
 * collects the column entries and key columns from the null-terminated attribute list, SqlType
 * maps each field type to an SQLite type, and Quoted and NameList write the identifiers. A table
 * without column entries yields an empty string, which is dropped.
 */
#include "schema/embedded_schema.h"

#include <string>

#include "schema/schema_tables.h"

namespace rt::schema {
namespace {

// Doubles each embedded quote, as SQL identifiers require: a"b becomes "a""b".
String Quoted(StringView name) {
  String text = u"\"";
  for (char16_t c : name) {
    if (c == u'"') text += u'"';
    text += c;
  }
  text += u'"';
  return text;
}

// Size bounds only the text types. A size of 0 or less gives unbounded TEXT, and size 50 gives
// VARCHAR(50) COLLATE NOCASE. Any type not listed, ftBlob or ftUnknown among them, falls through
// to BLOB.
String SqlType(const TSchemaAttribute& column) {
  switch (column.dataType) {
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint:
    case TFieldType::ftShortint:
    case TFieldType::ftLongWord:
    case TFieldType::ftByte:
    case TFieldType::ftAutoInc: return u"INTEGER";
    case TFieldType::ftBoolean: return u"BIT";
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftFixedWideChar:
      if (column.size <= 0) return u"TEXT COLLATE NOCASE";
      return u"VARCHAR(" + FromAscii(std::to_string(column.size)) + u") COLLATE NOCASE";
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd: return u"DECIMAL(19,4)";
    case TFieldType::ftFloat:
    case TFieldType::ftExtended: return u"FLOAT";
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: return u"DATETIME";
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftWideMemo: return u"TEXT COLLATE NOCASE";
    default: break;
  }
  return u"BLOB";
}

// Columns Id and Room give "Id", "Room"; an empty list gives an empty string.
String NameList(const std::vector<const TSchemaAttribute*>& columns) {
  String text;
  for (const TSchemaAttribute* column : columns) {
    if (!text.empty()) text += u", ";
    text += Quoted(column->name);
  }
  return text;
}

String CreateTableStatement(const TSchemaTable& table) {
  std::vector<const TSchemaAttribute*> columns;
  std::vector<const TSchemaAttribute*> keys;
  const TSchemaAttribute* identity = nullptr;
  // Stops at the entry with a null name. Relations and lookups are skipped, and only the first
  // ftAutoInc key column becomes the identity.
  for (const TSchemaAttribute* a = table.attributes; a->name != nullptr; ++a) {
    if (a->kind != TSchemaKind::skColumn) continue;
    columns.push_back(a);
    if (!a->keyField) continue;
    keys.push_back(a);
    if (a->dataType == TFieldType::ftAutoInc && identity == nullptr) identity = a;
  }
  if (columns.empty()) return String();

  String text = u"CREATE TABLE IF NOT EXISTS " + Quoted(table.name) + u" (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TSchemaAttribute& column = *columns[i];
    if (i > 0) text += u", ";
    text += Quoted(column.name);
    // The inline declaration stands in for the identity's type and NOT NULL, since it already
    // makes the column the primary key.
    if (&column == identity) {
      // SQLite numbers rows by itself only for an INTEGER PRIMARY KEY.
      text += u" INTEGER PRIMARY KEY AUTOINCREMENT";
      continue;
    }
    text += u' ';
    text += SqlType(column);
    if (column.required) text += u" NOT NULL";
  }
  // With an identity, the inline declaration already is the primary key, and SQLite rejects a
  // second PRIMARY KEY clause. Further keys therefore form a UNIQUE constraint over all key
  // columns, identity included. Keys Id (autoinc) and Code give UNIQUE ("Id", "Code").
  if (identity != nullptr) {
    if (keys.size() > 1) text += u", UNIQUE (" + NameList(keys) + u")";
  } else if (!keys.empty()) {
    text += u", PRIMARY KEY (" + NameList(keys) + u")";
  }
  text += u")";
  return text;
}

}  // namespace

std::vector<String> EmbeddedSchemaStatements() {
  std::vector<String> statements;
  for (const TSchemaTable& table : SchemaTables()) {
    String statement = CreateTableStatement(table);
    if (!statement.empty()) statements.push_back(std::move(statement));
  }
  return statements;
}

}  // namespace rt::schema
