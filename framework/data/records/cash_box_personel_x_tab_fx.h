#pragma once
// Unit CashBoxPersonelXTabFX: the record class of the table
// CashBoxPersonelXTab, which gives staff members their cash boxes.

#include "framework/data/records/base_cash_box_personel_xtab_fx.h"

namespace rt::framework {

class TCashBoxPersonelXTabFX : public TBaseCashBoxPersonelXTabFX {
 public:
  explicit TCashBoxPersonelXTabFX(TComponent* AOwner);
  TCashBoxPersonelXTabFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TCashBoxPersonelXTabFX"; }

  // Prepares the links of one staff member within one department, with the
  // cash box's name and amount: the statement takes FK_Personel and
  // FK_Department as parameters, which the caller sets before opening.
  void SelectWithCashboxInfo();

  // Removes every cash box of the staff member on AXState (nothing for a
  // number of 0 or below); always true.
  static bool DeleteForPersonel(TXState& AXState, int AUserIdNumber);
};

}  // namespace rt::framework
