#pragma once
// The hotel schema's content as data: per table, its attributes as
// hotel_schema.inc writes them. The table definitions of the framework are
// built from it, and the embedded database's tables are written from its
// columns.

#include <cstdint>
#include <span>

#include "schema/field_type.h"

namespace rt::schema {

enum class TSchemaKind : std::uint8_t { skColumn, skRelation, skLookup };

struct TSchemaAttribute {
  const char16_t* name;  // nullptr ends a table's list
  TSchemaKind kind;
  TFieldType dataType;
  std::int32_t size;
  bool required;
  bool visible;
  bool keyField;
  const char16_t* keyNames;
  const char16_t* fKeyNames;
  const char16_t* fTableName;
  const char16_t* resultField;
};

struct TSchemaTable {
  const char16_t* name;
  const TSchemaAttribute* attributes;  // ended by an entry with a null name
};

#define RT_TABLE_BEGIN(Table, Class) extern const TSchemaAttribute k##Table##Attributes[];
#include "schema/hotel_schema.inc"
#include "schema/hotel_schema_undef.inc"

// Every table of the schema file, in its order.
std::span<const TSchemaTable> SchemaTables();

}  // namespace rt::schema
