#pragma once
// Unit BaseCashBoxPersonelXTabFX: the base of the record class of the table CashBoxPersonelXTab,
// with its columns in Properties (TCashBoxPersonelXTabAccess).

#include "framework/data/access/cash_box_personel_xtab_access.h"
#include "framework/data/records/base_record_fx.h"

namespace rt::framework {

class TBaseCashBoxPersonelXTabFX : public TBaseRecordFX<TCashBoxPersonelXTabAccess> {
 public:
  explicit TBaseCashBoxPersonelXTabFX(TComponent* AOwner);
  TBaseCashBoxPersonelXTabFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TBaseCashBoxPersonelXTabFX"; }

 protected:
  // For the record class: its own class name names the component.
  TBaseCashBoxPersonelXTabFX(TComponent* AOwner, TXState* AState, StringView AClassName);
};

}  // namespace rt::framework
