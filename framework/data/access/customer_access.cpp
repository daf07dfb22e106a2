/*
 * Expands the Customer column list in define mode for TCustomerAccess with TCustomerDef.
 */
#include "framework/data/access/customer_access.h"

namespace rt::framework {

RT_ACCESS_Customer(RT_ACCESS_DEFINE, TCustomerAccess, TCustomerDef)

}  // namespace rt::framework
