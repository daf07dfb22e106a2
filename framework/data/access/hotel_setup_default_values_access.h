#pragma once
// Unit HotelSetup_DefaultValuesAccess: the columns of the table HotelSetup_DefaultValues as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class THotelSetup_DefaultValuesAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"THotelSetup_DefaultValuesAccess"; }

  RT_ACCESS_HotelSetup_DefaultValues(RT_ACCESS_DECLARE, THotelSetup_DefaultValuesAccess, THotelSetup_DefaultValuesDef)
};

}  // namespace rt::framework
