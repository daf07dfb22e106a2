/*
 * Expands the CashBox column list in define mode for TCashBoxAccess with TCashBoxDef.
 */
#include "framework/data/access/cash_box_access.h"

namespace rt::framework {

RT_ACCESS_CashBox(RT_ACCESS_DEFINE, TCashBoxAccess, TCashBoxDef)

}  // namespace rt::framework
