/*
 * Constructors of the HotelSetup_DefaultValues record base; the owner-only form passes a null
 * state, and both public forms hand this class's name to the protected one.
 */
#include "framework/data/records/base_hotel_setup_default_values_fx.h"

namespace rt::framework {

TBaseHotelSetup_DefaultValuesFX::TBaseHotelSetup_DefaultValuesFX(TComponent* AOwner)
    : TBaseHotelSetup_DefaultValuesFX(AOwner, nullptr, u"TBaseHotelSetup_DefaultValuesFX") {}

TBaseHotelSetup_DefaultValuesFX::TBaseHotelSetup_DefaultValuesFX(TComponent* AOwner, TXState* AState)
    : TBaseHotelSetup_DefaultValuesFX(AOwner, AState, u"TBaseHotelSetup_DefaultValuesFX") {}

// A derived record class calls this with its own name, so the component is named after it while
// the table stays HotelSetup_DefaultValues.
TBaseHotelSetup_DefaultValuesFX::TBaseHotelSetup_DefaultValuesFX(TComponent* AOwner, TXState* AState,
                                                                 StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::HotelSetup_DefaultValues) {}

}  // namespace rt::framework
