#pragma once
// Unit BasePersonelDepartmentsXtabFX: the base of the record class of the table PersonelDepartmentsXtab,
// with its columns in Properties (TPersonelDepartmentsXtabAccess).

#include "framework/data/access/personel_departments_xtab_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBasePersonelDepartmentsXtabFX : public TBaseRecordFX<TPersonelDepartmentsXtabAccess> {
 public:
  explicit TBasePersonelDepartmentsXtabFX(TComponent* AOwner);
  TBasePersonelDepartmentsXtabFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBasePersonelDepartmentsXtabFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBasePersonelDepartmentsXtabFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
