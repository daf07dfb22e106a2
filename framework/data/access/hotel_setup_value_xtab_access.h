#pragma once
// Unit HotelSetupValueXTabAccess: the columns of the table HotelSetupValueXTab as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class THotelSetupValueXTabAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"THotelSetupValueXTabAccess"; }

  RT_ACCESS_HotelSetupValueXTab(RT_ACCESS_DECLARE, THotelSetupValueXTabAccess, THotelSetupValueXTabDef)
};

}  // namespace rt::framework
