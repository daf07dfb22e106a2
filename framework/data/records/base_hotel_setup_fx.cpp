/*
 * Constructors of the HotelSetup record base; the public forms forward to the protected one with
 * this class's name and a state, null when omitted.
 */
#include "framework/data/records/base_hotel_setup_fx.h"

namespace rt::framework {

TBaseHotelSetupFX::TBaseHotelSetupFX(TComponent* AOwner) : TBaseHotelSetupFX(AOwner, nullptr, u"TBaseHotelSetupFX") {}

TBaseHotelSetupFX::TBaseHotelSetupFX(TComponent* AOwner, TXState* AState)
    : TBaseHotelSetupFX(AOwner, AState, u"TBaseHotelSetupFX") {}

// Picks the HotelSetup table definition.
TBaseHotelSetupFX::TBaseHotelSetupFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::HotelSetup) {}

}  // namespace rt::framework
