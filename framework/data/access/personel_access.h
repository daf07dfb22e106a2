#pragma once
// Unit PersonelAccess: the columns of the table Personel as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class TPersonelAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"TPersonelAccess"; }

  RT_ACCESS_Personel(RT_ACCESS_DECLARE, TPersonelAccess, TPersonelDef)
};

}  // namespace rt::framework
