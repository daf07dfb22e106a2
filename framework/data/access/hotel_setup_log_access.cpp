/*
 * Expands the HotelSetupLog column list in define mode for THotelSetupLogAccess with
 * THotelSetupLogDef.
 */
#include "framework/data/access/hotel_setup_log_access.h"

namespace rt::framework {

RT_ACCESS_HotelSetupLog(RT_ACCESS_DEFINE, THotelSetupLogAccess, THotelSetupLogDef)

}  // namespace rt::framework
