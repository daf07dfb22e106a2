#pragma once
// Unit TerminalsAccess: the columns of the table Terminals as typed properties over the
// owning query (list in access_properties.inc).

#include "framework/data/access/table_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework {

class TTerminalsAccess final : public TTableAccess {
 public:
  using TTableAccess::TTableAccess;
  String ClassName() const override { return u"TTerminalsAccess"; }

  RT_ACCESS_Terminals(RT_ACCESS_DECLARE, TTerminalsAccess, TTerminalsDef)
};

}  // namespace rt::framework
