/*
 * Expands the Countries column list in define mode for TCountriesAccess with TCountriesDef.
 */
#include "framework/data/access/countries_access.h"

namespace rt::framework {

RT_ACCESS_Countries(RT_ACCESS_DEFINE, TCountriesAccess, TCountriesDef)

}  // namespace rt::framework
