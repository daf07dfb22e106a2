#pragma once
// Unit BaseLogMorvaneFX: the base of the record class of the table LogMorvane,
// with its columns in Properties (TLogMorvaneAccess).

#include "framework/data/access/log_morvane_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseLogMorvaneFX : public TBaseRecordFX<TLogMorvaneAccess> {
 public:
  explicit TBaseLogMorvaneFX(TComponent* AOwner);
  TBaseLogMorvaneFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseLogMorvaneFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseLogMorvaneFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
