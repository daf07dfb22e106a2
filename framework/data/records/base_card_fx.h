#pragma once
// Unit BaseCardFX: the base of the record class of the table Card,
// with its columns in Properties (TCardAccess).

#include "framework/data/access/card_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseCardFX : public TBaseRecordFX<TCardAccess> {
 public:
  explicit TBaseCardFX(TComponent* AOwner);
  TBaseCardFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseCardFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseCardFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
