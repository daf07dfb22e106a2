#pragma once
// Unit DataComponents, TTableAccess: one table's columns as typed, named
// properties over a query. The access object keeps no data: every read and
// write goes to the owning query's typed access by column name, so an open
// query gives its current row and a closed one its query-by-example values.
// Column names come from the table's definition class (TCashBoxDef::Name),
// never from a literal.
//
// The concrete classes declare their properties from the lists in
// access_properties.inc: RT_ACCESS_DECLARE gives for a property P of kind K
// the getter P() and the setter SetP(value); RT_ACCESS_DEFINE routes them to
// the query's GetAs<K> and SetAs<K> with the definition's name of P.

#include "framework/data/access/access_properties.inc"
#include "framework/queries/ext_query.h"
#include "platform/text.h"
#include "tools/currency.h"

namespace rt::framework {

// The five property types with the query operations that serve them.
namespace access_kind {
struct String {
  using Type = rt::String;
  using Param = StringView;
};
struct Integer {
  using Type = int;
  using Param = int;
};
struct Boolean {
  using Type = bool;
  using Param = bool;
};
struct Currency {
  using Type = tools::Currency;
  using Param = tools::Currency;
};
// The library's date-time: days since 30 December 1899, fraction = time.
struct DateTime {
  using Type = db::TDateTime;
  using Param = db::TDateTime;
};
}  // namespace access_kind

class TTableAccess {
 public:
  // Keeps Owner; the owner outlives the access object (its record class
  // frees the access object first).
  explicit TTableAccess(TExtQuery& Owner) : FExtQuery(&Owner) {}
  virtual ~TTableAccess() = default;
  TTableAccess(const TTableAccess&) = delete;
  TTableAccess& operator=(const TTableAccess&) = delete;

  virtual String ClassName() const { return u"TTableAccess"; }

  TExtQuery& Query() const { return *FExtQuery; }

 protected:
  TExtQuery* FExtQuery;
};

}  // namespace rt::framework

// Inside a class body: the getter and setter of one property.
#define RT_ACCESS_DECLARE(Class, Def, Property, Kind)        \
  ::rt::framework::access_kind::Kind::Type Property() const; \
  void Set##Property(::rt::framework::access_kind::Kind::Param Value);

// In the class's source file: both, through the owning query.
#define RT_ACCESS_DEFINE(Class, Def, Property, Kind)                                                                 \
  ::rt::framework::access_kind::Kind::Type Class::Property() const { return FExtQuery->GetAs##Kind(Def::Property); } \
  void Class::Set##Property(::rt::framework::access_kind::Kind::Param Value) {                                       \
    FExtQuery->SetAs##Kind(Def::Property, Value);                                                                    \
  }
