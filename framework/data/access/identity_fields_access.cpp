/*
 * Expands the IdentityFields column list in define mode for TIdentityFieldsAccess with
 * TIdentityFieldsDef.
 */
#include "framework/data/access/identity_fields_access.h"

namespace rt::framework {

RT_ACCESS_IdentityFields(RT_ACCESS_DEFINE, TIdentityFieldsAccess, TIdentityFieldsDef)

}  // namespace rt::framework
