#pragma once
// Unit BasePersonnelLogInfoFX: the base of the record class of the table PersonnelLogInfo,
// with its columns in Properties (TPersonnelLogInfoAccess).

#include "framework/data/access/personnel_log_info_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBasePersonnelLogInfoFX : public TBaseRecordFX<TPersonnelLogInfoAccess> {
 public:
  explicit TBasePersonnelLogInfoFX(TComponent* AOwner);
  TBasePersonnelLogInfoFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBasePersonnelLogInfoFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBasePersonnelLogInfoFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
