#pragma once
// Building a table definition from the hotel schema's data. (A definition is
// not the schema's list: adding a lookup whose name differs from a column's
// only in letter case changes that column instead of adding an attribute.)

#include "framework/data/data_classes.h"
#include "schema/schema_tables.h"

namespace rt::framework {

using schema::SchemaTables;
using schema::TSchemaAttribute;
using schema::TSchemaKind;
using schema::TSchemaTable;

// Adds a schema table's attributes to a definition in their order, with the
// definitions' Add; money columns as currency attributes of precision 10.
void AddSchemaAttributes(TTableDef& table, const TSchemaAttribute* attributes);

}  // namespace rt::framework
