/*
 * Expands the HotelSetup column list in define mode for THotelSetupAccess with THotelSetupDef.
 */
#include "framework/data/access/hotel_setup_access.h"

namespace rt::framework {

RT_ACCESS_HotelSetup(RT_ACCESS_DEFINE, THotelSetupAccess, THotelSetupDef)

}  // namespace rt::framework
