#pragma once
// Unit MorvaneFX: the definition of every table of the hotel database and
// the database definition that holds them. Code names a column only through
// its definition's name property, for example TCustomerDef::CustomerNumber
// or MorvaneDef().Customer().CustomerNumber, never as a literal.

#include "framework/data/data_classes.h"
#include "platform/text.h"

namespace rt::framework {

// One class per table, T<Table>Def, with one read-only name property per
// attribute whose value is the attribute's name.
#define RT_TABLE_BEGIN(Table, Class)     \
  class Class final : public TTableDef { \
   public:                               \
    Class();
#define RT_TABLE_END(Table) \
  }                         \
  ;
#define RT_COLUMN(Table, Name, Type, Size, Required, Visible, KeyField) static constexpr StringView Name = u"" #Name;
#define RT_COLUMN_AS(Table, Property, Name, Type, Size, Required, Visible, KeyField) \
  static constexpr StringView Property = u"" Name;
#define RT_RELATION(Table, Name, RelatedTable, KeyNames, FKeyNames) static constexpr StringView Name = u"" #Name;
#define RT_LOOKUP(Table, Name, Type, Size, RelatedTable, KeyNames, FKeyNames, ResultField) \
  static constexpr StringView Name = u"" #Name;
#define RT_LOOKUP_NOPROP(Table, Name, Type, Size, RelatedTable, KeyNames, FKeyNames, ResultField)
#define RT_PROPERTY(Table, Name) static constexpr StringView Name = u"" #Name;
#include "schema/hotel_schema.inc"
#include "schema/hotel_schema_undef.inc"

// The positions of the tables in the hotel database's list.
enum class TMorvaneTable : int {
#define RT_TABLE_BEGIN(Table, Class) Table,
#include "schema/hotel_schema.inc"
#undef RT_TABLE_BEGIN
};

// The hotel database: one definition per table, in the member order, each
// also reachable through the accessor named like its table.
class TMorvaneDef final : public TDatabaseDef {
 public:
  TMorvaneDef();
  ~TMorvaneDef() override;

#define RT_TABLE_BEGIN(Table, Class) \
  const Class& Table() const { return static_cast<const Class&>(Items(static_cast<int>(TMorvaneTable::Table))); }
#include "schema/hotel_schema.inc"
#include "schema/hotel_schema_undef.inc"
};

// The single database definition, built at its first use after the unit
// started and freed when the unit ends; read-only in between, so any thread
// may read it. Fails with EMorvaneException while the unit is not started.
const TMorvaneDef& MorvaneDef();
// Whether the unit is started, so that MorvaneDef is there to be had.
bool MorvaneDefAvailable();

class TMorvaneFXUnitController {
 public:
  // Makes MorvaneDef available (once; a second start keeps what was built).
  static void Initialization();
  // Frees MorvaneDef.
  static void Finalization();
};

}  // namespace rt::framework
