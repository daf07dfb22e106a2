/*
 * Defines every TPersonelDepartmentsXtabAccess getter and setter, each forwarding to the owning
 * query by column name.
 */
#include "framework/data/access/personel_departments_xtab_access.h"

namespace rt::framework {

RT_ACCESS_PersonelDepartmentsXtab(RT_ACCESS_DEFINE, TPersonelDepartmentsXtabAccess, TPersonelDepartmentsXtabDef)

}  // namespace rt::framework
