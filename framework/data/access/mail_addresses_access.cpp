/*
 * Expands the MailAddresses column list in define mode for TMailAddressesAccess with
 * TMailAddressesDef.
 */
#include "framework/data/access/mail_addresses_access.h"

namespace rt::framework {

RT_ACCESS_MailAddresses(RT_ACCESS_DEFINE, TMailAddressesAccess, TMailAddressesDef)

}  // namespace rt::framework
