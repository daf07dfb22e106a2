#pragma once
// Unit DepartmentsAccess: the columns of the table Departments as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class TDepartmentsAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"TDepartmentsAccess"; }

  RT_ACCESS_Departments(RT_ACCESS_DECLARE, TDepartmentsAccess, TDepartmentsDef)
};

}  // namespace rt::framework
