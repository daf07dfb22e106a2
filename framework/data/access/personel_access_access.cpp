/*
 * Defines every TPersonelAccessAccess getter and setter, each forwarding to the owning query by
 * column name.
 */
#include "framework/data/access/personel_access_access.h"

namespace rt::framework {

RT_ACCESS_PersonelAccess(RT_ACCESS_DEFINE, TPersonelAccessAccess, TPersonelAccessDef)

}  // namespace rt::framework
