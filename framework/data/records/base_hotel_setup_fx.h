#pragma once
// Unit BaseHotelSetupFX: the base of the record class of the table HotelSetup,
// with its columns in Properties (THotelSetupAccess).

#include "framework/data/access/hotel_setup_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseHotelSetupFX : public TBaseRecordFX<THotelSetupAccess> {
 public:
  explicit TBaseHotelSetupFX(TComponent* AOwner);
  TBaseHotelSetupFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseHotelSetupFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseHotelSetupFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
