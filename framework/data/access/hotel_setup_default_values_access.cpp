/*
 * Expands the HotelSetup_DefaultValues column list in define mode with
 * THotelSetup_DefaultValuesDef.
 */
#include "framework/data/access/hotel_setup_default_values_access.h"

namespace rt::framework {

RT_ACCESS_HotelSetup_DefaultValues(RT_ACCESS_DEFINE, THotelSetup_DefaultValuesAccess, THotelSetup_DefaultValuesDef)

}  // namespace rt::framework
