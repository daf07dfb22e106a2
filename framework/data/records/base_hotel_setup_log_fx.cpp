/*
 * Constructors of the HotelSetupLog record base: the public forms supply this class's name, and a
 * null state when none is given, to the protected one.
 */
#include "framework/data/records/base_hotel_setup_log_fx.h"

namespace rt::framework {

TBaseHotelSetupLogFX::TBaseHotelSetupLogFX(TComponent* AOwner)
    : TBaseHotelSetupLogFX(AOwner, nullptr, u"TBaseHotelSetupLogFX") {}

TBaseHotelSetupLogFX::TBaseHotelSetupLogFX(TComponent* AOwner, TXState* AState)
    : TBaseHotelSetupLogFX(AOwner, AState, u"TBaseHotelSetupLogFX") {}

// The HotelSetupLog table definition is fixed here.
TBaseHotelSetupLogFX::TBaseHotelSetupLogFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::HotelSetupLog) {}

}  // namespace rt::framework
