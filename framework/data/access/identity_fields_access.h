#pragma once
// Unit IdentityFieldsAccess: the columns of the table IdentityFields as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class TIdentityFieldsAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"TIdentityFieldsAccess"; }

  RT_ACCESS_IdentityFields(RT_ACCESS_DECLARE, TIdentityFieldsAccess, TIdentityFieldsDef)
};

}  // namespace rt::framework
