#pragma once
// Unit BasePersonelFX: the base of the record class of the table Personel,
// with its columns in Properties (TPersonelAccess).

#include "framework/data/access/personel_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBasePersonelFX : public TBaseRecordFX<TPersonelAccess> {
 public:
  explicit TBasePersonelFX(TComponent* AOwner);
  TBasePersonelFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBasePersonelFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBasePersonelFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
