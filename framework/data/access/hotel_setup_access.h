#pragma once
// Unit HotelSetupAccess: the columns of the table HotelSetup as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class THotelSetupAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"THotelSetupAccess"; }

  RT_ACCESS_HotelSetup(RT_ACCESS_DECLARE, THotelSetupAccess, THotelSetupDef)
};

}  // namespace rt::framework
