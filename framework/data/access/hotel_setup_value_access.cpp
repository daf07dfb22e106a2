/*
 * Expands the HotelSetupValue column list in define mode for THotelSetupValueAccess with
 * THotelSetupValueDef.
 */
#include "framework/data/access/hotel_setup_value_access.h"

namespace rt::framework {

RT_ACCESS_HotelSetupValue(RT_ACCESS_DEFINE, THotelSetupValueAccess, THotelSetupValueDef)

}  // namespace rt::framework
