/*
 * Expands the Departments column list in define mode for TDepartmentsAccess with TDepartmentsDef.
 */
#include "framework/data/access/departments_access.h"

namespace rt::framework {

RT_ACCESS_Departments(RT_ACCESS_DEFINE, TDepartmentsAccess, TDepartmentsDef)

}  // namespace rt::framework
