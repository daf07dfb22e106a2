/*
 * Expands the HotelSetupValueXTab column list in define mode with THotelSetupValueXTabDef.
 */
#include "framework/data/access/hotel_setup_value_xtab_access.h"

namespace rt::framework {

RT_ACCESS_HotelSetupValueXTab(RT_ACCESS_DEFINE, THotelSetupValueXTabAccess, THotelSetupValueXTabDef)

}  // namespace rt::framework
