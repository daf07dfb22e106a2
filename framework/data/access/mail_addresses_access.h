#pragma once
// Unit MailAddressesAccess: the columns of the table MailAddresses as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class TMailAddressesAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"TMailAddressesAccess"; }

  RT_ACCESS_MailAddresses(RT_ACCESS_DECLARE, TMailAddressesAccess, TMailAddressesDef)
};

}  // namespace rt::framework
