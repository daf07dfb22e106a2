#pragma once
// Unit CashBoxPersonelXTabAccess: the columns of the table CashBoxPersonelXTab as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class TCashBoxPersonelXTabAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"TCashBoxPersonelXTabAccess"; }

  RT_ACCESS_CashBoxPersonelXTab(RT_ACCESS_DECLARE, TCashBoxPersonelXTabAccess, TCashBoxPersonelXTabDef)
};

}  // namespace rt::framework
