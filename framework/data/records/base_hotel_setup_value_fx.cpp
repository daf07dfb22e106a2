/*
 * Constructors of the HotelSetupValue record base; the two public forms differ only in whether a
 * state is passed, null otherwise, and both use this class's name.
 */
#include "framework/data/records/base_hotel_setup_value_fx.h"

namespace rt::framework {

TBaseHotelSetupValueFX::TBaseHotelSetupValueFX(TComponent* AOwner)
    : TBaseHotelSetupValueFX(AOwner, nullptr, u"TBaseHotelSetupValueFX") {}

TBaseHotelSetupValueFX::TBaseHotelSetupValueFX(TComponent* AOwner, TXState* AState)
    : TBaseHotelSetupValueFX(AOwner, AState, u"TBaseHotelSetupValueFX") {}

// Selects the HotelSetupValue entry of the table definitions.
TBaseHotelSetupValueFX::TBaseHotelSetupValueFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::HotelSetupValue) {}

}  // namespace rt::framework
