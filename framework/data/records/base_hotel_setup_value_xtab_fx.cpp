/*
 * Constructors of the HotelSetupValueXTab record base; both public forms delegate to the protected
 * one with this class's name, the owner-only form with a null state.
 */
#include "framework/data/records/base_hotel_setup_value_xtab_fx.h"

namespace rt::framework {

TBaseHotelSetupValueXTabFX::TBaseHotelSetupValueXTabFX(TComponent* AOwner)
    : TBaseHotelSetupValueXTabFX(AOwner, nullptr, u"TBaseHotelSetupValueXTabFX") {}

TBaseHotelSetupValueXTabFX::TBaseHotelSetupValueXTabFX(TComponent* AOwner, TXState* AState)
    : TBaseHotelSetupValueXTabFX(AOwner, AState, u"TBaseHotelSetupValueXTabFX") {}

// Derived classes pass their own name here; the table remains HotelSetupValueXTab.
TBaseHotelSetupValueXTabFX::TBaseHotelSetupValueXTabFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::HotelSetupValueXTab) {}

}  // namespace rt::framework
