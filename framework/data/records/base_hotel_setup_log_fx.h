#pragma once
// Unit BaseHotelSetupLogFX: the base of the record class of the table HotelSetupLog,
// with its columns in Properties (THotelSetupLogAccess).

#include "framework/data/access/hotel_setup_log_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseHotelSetupLogFX : public TBaseRecordFX<THotelSetupLogAccess> {
 public:
  explicit TBaseHotelSetupLogFX(TComponent* AOwner);
  TBaseHotelSetupLogFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseHotelSetupLogFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseHotelSetupLogFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
