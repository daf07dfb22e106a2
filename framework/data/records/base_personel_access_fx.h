#pragma once
// Unit BasePersonelAccessFX: the base of the record class of the table PersonelAccess,
// with its columns in Properties (TPersonelAccessAccess).

#include "framework/data/access/personel_access_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBasePersonelAccessFX : public TBaseRecordFX<TPersonelAccessAccess> {
 public:
  explicit TBasePersonelAccessFX(TComponent* AOwner);
  TBasePersonelAccessFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBasePersonelAccessFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBasePersonelAccessFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
