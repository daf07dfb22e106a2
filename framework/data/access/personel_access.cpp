/*
 * Defines every TPersonelAccess getter and setter, each forwarding to the owning query by column
 * name.
 */
#include "framework/data/access/personel_access.h"

namespace rt::framework {

RT_ACCESS_Personel(RT_ACCESS_DEFINE, TPersonelAccess, TPersonelDef)

}  // namespace rt::framework
