#pragma once
// Unit CashBoxAccess: the columns of the table CashBox as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class TCashBoxAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"TCashBoxAccess"; }

  RT_ACCESS_CashBox(RT_ACCESS_DECLARE, TCashBoxAccess, TCashBoxDef)
};

}  // namespace rt::framework
