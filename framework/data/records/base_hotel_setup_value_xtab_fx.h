#pragma once
// Unit BaseHotelSetupValueXTabFX: the base of the record class of the table HotelSetupValueXTab,
// with its columns in Properties (THotelSetupValueXTabAccess).

#include "framework/data/access/hotel_setup_value_xtab_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseHotelSetupValueXTabFX : public TBaseRecordFX<THotelSetupValueXTabAccess> {
 public:
  explicit TBaseHotelSetupValueXTabFX(TComponent* AOwner);
  TBaseHotelSetupValueXTabFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseHotelSetupValueXTabFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseHotelSetupValueXTabFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
