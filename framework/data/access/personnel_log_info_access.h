#pragma once
// Unit PersonnelLogInfoAccess: the columns of the table PersonnelLogInfo as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class TPersonnelLogInfoAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"TPersonnelLogInfoAccess"; }

  RT_ACCESS_PersonnelLogInfo(RT_ACCESS_DECLARE, TPersonnelLogInfoAccess, TPersonnelLogInfoDef)
};

}  // namespace rt::framework
