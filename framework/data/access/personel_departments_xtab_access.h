#pragma once
// Unit PersonelDepartmentsXtabAccess: the columns of the table PersonelDepartmentsXtab as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class TPersonelDepartmentsXtabAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"TPersonelDepartmentsXtabAccess"; }

  RT_ACCESS_PersonelDepartmentsXtab(RT_ACCESS_DECLARE, TPersonelDepartmentsXtabAccess, TPersonelDepartmentsXtabDef)
};

}  // namespace rt::framework
