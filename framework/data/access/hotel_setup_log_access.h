#pragma once
// Unit HotelSetupLogAccess: the columns of the table HotelSetupLog as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class THotelSetupLogAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"THotelSetupLogAccess"; }

  RT_ACCESS_HotelSetupLog(RT_ACCESS_DECLARE, THotelSetupLogAccess, THotelSetupLogDef)
};

}  // namespace rt::framework
