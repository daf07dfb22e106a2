/*
 * Expands the Card column list in define mode for TCardAccess with TCardDef.
 */
#include "framework/data/access/card_access.h"

namespace rt::framework {

RT_ACCESS_Card(RT_ACCESS_DEFINE, TCardAccess, TCardDef)

}  // namespace rt::framework
