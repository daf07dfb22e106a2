#pragma once
// Unit BaseHotelSetup_DefaultValuesFX: the base of the record class of the table HotelSetup_DefaultValues,
// with its columns in Properties (THotelSetup_DefaultValuesAccess).

#include "framework/data/access/hotel_setup_default_values_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseHotelSetup_DefaultValuesFX : public TBaseRecordFX<THotelSetup_DefaultValuesAccess> {
 public:
  explicit TBaseHotelSetup_DefaultValuesFX(TComponent* AOwner);
  TBaseHotelSetup_DefaultValuesFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseHotelSetup_DefaultValuesFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseHotelSetup_DefaultValuesFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
