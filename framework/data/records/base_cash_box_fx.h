#pragma once
// Unit BaseCashBoxFX: the base of the record class of the table CashBox,
// with its columns in Properties (TCashBoxAccess).

#include "framework/data/access/cash_box_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseCashBoxFX : public TBaseRecordFX<TCashBoxAccess> {
 public:
  explicit TBaseCashBoxFX(TComponent* AOwner);
  TBaseCashBoxFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseCashBoxFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseCashBoxFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
