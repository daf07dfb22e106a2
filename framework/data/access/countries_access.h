#pragma once
// Unit CountriesAccess: the columns of the table Countries as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class TCountriesAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"TCountriesAccess"; }

  RT_ACCESS_Countries(RT_ACCESS_DECLARE, TCountriesAccess, TCountriesDef)
};

}  // namespace rt::framework
