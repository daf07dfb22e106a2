/*
 * Defines every TPersonnelLogInfoAccess getter and setter, each forwarding to the owning query by
 * column name.
 */
#include "framework/data/access/personnel_log_info_access.h"

namespace rt::framework {

RT_ACCESS_PersonnelLogInfo(RT_ACCESS_DEFINE, TPersonnelLogInfoAccess, TPersonnelLogInfoDef)

}  // namespace rt::framework
