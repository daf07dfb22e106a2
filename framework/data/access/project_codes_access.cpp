/*
 * Defines every TProjectCodesAccess getter and setter, each forwarding to the owning query by
 * column name.
 */
#include "framework/data/access/project_codes_access.h"

namespace rt::framework {

RT_ACCESS_ProjectCodes(RT_ACCESS_DEFINE, TProjectCodesAccess, TProjectCodesDef)

}  // namespace rt::framework
