#pragma once
// Unit BaseDepartmentsFX: the base of the record class of the table Departments,
// with its columns in Properties (TDepartmentsAccess).

#include "framework/data/access/departments_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseDepartmentsFX : public TBaseRecordFX<TDepartmentsAccess> {
 public:
  explicit TBaseDepartmentsFX(TComponent* AOwner);
  TBaseDepartmentsFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseDepartmentsFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseDepartmentsFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
