#pragma once
// Unit BaseHotelSetupValueFX: the base of the record class of the table HotelSetupValue,
// with its columns in Properties (THotelSetupValueAccess).

#include "framework/data/access/hotel_setup_value_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseHotelSetupValueFX : public TBaseRecordFX<THotelSetupValueAccess> {
 public:
  explicit TBaseHotelSetupValueFX(TComponent* AOwner);
  TBaseHotelSetupValueFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseHotelSetupValueFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseHotelSetupValueFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
