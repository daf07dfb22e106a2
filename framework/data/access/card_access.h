#pragma once
// Unit CardAccess: the columns of the table Card as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class TCardAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"TCardAccess"; }

  RT_ACCESS_Card(RT_ACCESS_DECLARE, TCardAccess, TCardDef)
};

}  // namespace rt::framework
