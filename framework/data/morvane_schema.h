#pragma once
// The schema file's content as data: per table, its attributes as written
// there. The definitions of MorvaneFX are built from it, and the embedded
// database's tables are written from its columns. (A definition is not the
// same thing: adding a lookup whose name differs from a column's only in
// letter case changes that column instead of adding an attribute.)

#include <cstdint>
#include <span>

#include "framework/data/data_classes.h"
#include "platform/text.h"

namespace rt::framework {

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
#define RT_TABLE_END(Table)
#define RT_COLUMN(...)
#define RT_COLUMN_AS(...)
#define RT_RELATION(...)
#define RT_LOOKUP(...)
#define RT_LOOKUP_NOPROP(...)
#define RT_PROPERTY(...)
#include "framework/data/morvane_schema.inc"
#include "framework/data/morvane_schema_undef.inc"

// Every table of the schema file, in its order.
std::span<const TSchemaTable> SchemaTables();

// Adds a schema table's attributes to a definition in their order, with the
// definitions' Add; money columns as currency attributes of precision 10.
void AddSchemaAttributes(TTableDef& table, const TSchemaAttribute* attributes);

}  // namespace rt::framework
