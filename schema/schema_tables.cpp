/*
 * Builds the schema data by including hotel_schema.inc twice under different macro definitions.
 * The first pass expands each table's entries into a static array k<Table>Attributes, closed by a
 * terminator entry with a null name. The second pass redefines RT_TABLE_BEGIN so that each table
 * contributes one {name, attributes} entry to kSchemaTables, which SchemaTables returns as a span.
 * The arrays from the first pass must exist before the second refers to them.
 */
#include "schema/schema_tables.h"

namespace rt::schema {

// Opens the attribute array named after the table; Class takes no part in this expansion.
#define RT_TABLE_BEGIN(Table, Class) const TSchemaAttribute k##Table##Attributes[] = {
// The terminator has a null name, which is where readers of the list stop.
#define RT_TABLE_END(Table)                                                                                           \
  {                                                                                                                   \
    nullptr, TSchemaKind::skColumn, TFieldType::ftUnknown, 0, false, false, false, nullptr, nullptr, nullptr, nullptr \
  }                                                                                                                   \
  }                                                                                                                   \
  ;
// Writing u"" before the narrow name literal makes the concatenated literal a char16_t string. The
// flags are turned into bool by comparing with zero, and the relation fields are empty strings,
// not null.
#define RT_COLUMN_AS(Table, Property, Name, Type, Size, Required, Visible, KeyField) \
  {u"" Name,                                                                         \
   TSchemaKind::skColumn,                                                            \
   TFieldType::Type,                                                                 \
   Size,                                                                             \
   (Required) != 0,                                                                  \
   (Visible) != 0,                                                                   \
   (KeyField) != 0,                                                                  \
   u"",                                                                              \
   u"",                                                                              \
   u"",                                                                              \
   u""},
// A column's name is its property's name unless written otherwise.
#define RT_COLUMN(Table, Name, Type, Size, Required, Visible, KeyField) \
  RT_COLUMN_AS(Table, Name, #Name, Type, Size, Required, Visible, KeyField)
// #Name stringizes the relation's identifier. A relation carries no type, size or flags; only its
// key names, foreign key names and related table are filled.
#define RT_RELATION(Table, Name, RelatedTable, KeyNames, FKeyNames)                       \
  {u"" #Name,    TSchemaKind::skRelation, TFieldType::ftUnknown, 0,  false, false, false, \
   u"" KeyNames, u"" FKeyNames,           u"" RelatedTable,      u""},
// A lookup has a type and size like a column, but its kind keeps it out of the CREATE TABLE
// statements.
#define RT_LOOKUP(Table, Name, Type, Size, RelatedTable, KeyNames, FKeyNames, ResultField)     \
  {u"" #Name,    TSchemaKind::skLookup, TFieldType::Type, Size,           false, false, false, \
   u"" KeyNames, u"" FKeyNames,         u"" RelatedTable, u"" ResultField},
#define RT_LOOKUP_NOPROP(Table, Name, Type, Size, RelatedTable, KeyNames, FKeyNames, ResultField) \
  RT_LOOKUP(Table, Name, Type, Size, RelatedTable, KeyNames, FKeyNames, ResultField)
// Properties add no attribute entry in this pass.
#define RT_PROPERTY(Table, Name)
#include "schema/hotel_schema.inc"
#undef RT_TABLE_BEGIN
#undef RT_TABLE_END
#undef RT_COLUMN
#undef RT_COLUMN_AS
#undef RT_RELATION
#undef RT_LOOKUP
#undef RT_LOOKUP_NOPROP

namespace {

// Each table yields its stringized name and the array the first pass defined.
#define RT_TABLE_BEGIN(Table, Class) {u"" #Table, k##Table##Attributes},
const TSchemaTable kSchemaTables[] = {
#include "schema/hotel_schema.inc"
};
#include "schema/hotel_schema_undef.inc"

}  // namespace

// The span's size comes from the array, so it covers every table of the include.
std::span<const TSchemaTable> SchemaTables() { return kSchemaTables; }

}  // namespace rt::schema
