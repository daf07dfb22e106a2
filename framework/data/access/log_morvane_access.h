#pragma once
// Unit LogMorvaneAccess: the columns of the table LogMorvane as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class TLogMorvaneAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"TLogMorvaneAccess"; }

  RT_ACCESS_LogMorvane(RT_ACCESS_DECLARE, TLogMorvaneAccess, TLogMorvaneDef)
};

}  // namespace rt::framework
