#pragma once
// Unit CustomerAccess: the columns of the table Customer as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class TCustomerAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"TCustomerAccess"; }

  RT_ACCESS_Customer(RT_ACCESS_DECLARE, TCustomerAccess, TCustomerDef)
};

}  // namespace rt::framework
