#pragma once
// Unit ProjectCodesAccess: the columns of the table ProjectCodes as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class TProjectCodesAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"TProjectCodesAccess"; }

  RT_ACCESS_ProjectCodes(RT_ACCESS_DECLARE, TProjectCodesAccess, TProjectCodesDef)
};

}  // namespace rt::framework
