/*
 * Expands the CashBoxPersonelXTab column list in define mode with TCashBoxPersonelXTabDef.
 */
#include "framework/data/access/cash_box_personel_xtab_access.h"

namespace rt::framework {

RT_ACCESS_CashBoxPersonelXTab(RT_ACCESS_DEFINE, TCashBoxPersonelXTabAccess, TCashBoxPersonelXTabDef)

}  // namespace rt::framework
