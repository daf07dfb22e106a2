#pragma once
// Unit PersonelAccessAccess: the columns of the table PersonelAccess as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class TPersonelAccessAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"TPersonelAccessAccess"; }

  RT_ACCESS_PersonelAccess(RT_ACCESS_DECLARE, TPersonelAccessAccess, TPersonelAccessDef)
};

}  // namespace rt::framework
