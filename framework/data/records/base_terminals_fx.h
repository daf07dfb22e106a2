#pragma once
// Unit BaseTerminalsFX: the base of the record class of the table Terminals,
// with its columns in Properties (TTerminalsAccess).

#include "framework/data/access/terminals_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseTerminalsFX : public TBaseRecordFX<TTerminalsAccess> {
 public:
  explicit TBaseTerminalsFX(TComponent* AOwner);
  TBaseTerminalsFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseTerminalsFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseTerminalsFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
