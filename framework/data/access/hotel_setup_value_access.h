#pragma once
// Unit HotelSetupValueAccess: the columns of the table HotelSetupValue as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class THotelSetupValueAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"THotelSetupValueAccess"; }

  RT_ACCESS_HotelSetupValue(RT_ACCESS_DECLARE, THotelSetupValueAccess, THotelSetupValueDef)
};

}  // namespace rt::framework
