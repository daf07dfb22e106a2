/*
 * Adds two things to the record class that links staff members to cash boxes: a joined select that
 * brings each link's cash-box name and amount, and a class-level removal of every link of one
 * staff member on a given state.
 */
#include "framework/data/records/cash_box_personel_x_tab_fx.h"

#include "framework/data/records/integer_list.h"

namespace rt::framework {

TCashBoxPersonelXTabFX::TCashBoxPersonelXTabFX(TComponent* AOwner) : TCashBoxPersonelXTabFX(AOwner, nullptr) {}

TCashBoxPersonelXTabFX::TCashBoxPersonelXTabFX(TComponent* AOwner, TXState* AState)
    : TBaseCashBoxPersonelXTabFX(AOwner, AState, u"TCashBoxPersonelXTabFX") {}

void TCashBoxPersonelXTabFX::SelectWithCashboxInfo() {
  TTableDef& def = *TableDef();
  // Prefixes every attribute with CPX, so that conditions generated from the attributes name the
  // link table's alias used in the join below.
  def.PrefixAllAttr(u"CPX");
  // The department is the cash box's: a column of the joined table.
  const int department = def.Add(def.GetItem(TCashBoxPersonelXTabDef::FK_CashBox), TCashBoxDef::FK_Department);
  def.Items(department).FieldNamePrefix = u"CB";
  SelectSQL().Add(u"/*" + ClassName() + u".SelectWithCashboxInfo*/");
  SelectSQL().Add(u"select CPX.*, CB.Name, CB.Amount");
  SelectSQL().Add(u"from dbo.CashBoxPersonelXTab CPX with (NOLOCK)");
  SelectSQL().Add(u"  inner join dbo.CashBox CB with (NOLOCK) on CPX.FK_Cashbox = CB.PK_Cashbox");
  // Both values are set before Prepare, so the prepared statement already carries the staff and
  // department conditions that the caller fills in before opening.
  Properties->SetFK_Personel(0);
  SetAsInteger(TCashBoxDef::FK_Department, 0);
  Prepare();
}

bool TCashBoxPersonelXTabFX::DeleteForPersonel(TXState& AXState, int AUserIdNumber) {
  // A number of 0 or below sends nothing and still reports true.
  if (AUserIdNumber <= 0) return true;
  TExtSQLQuery remove(nullptr, &AXState);
  remove.SQL().Add(u"/*TCashBoxPersonelXTabFX.DeleteForPersonel*/DELETE CashBoxPersonelXTab WHERE FK_Personel = " +
                   IntegerText(AUserIdNumber));
  remove.ExecSQL();
  return true;
}

}  // namespace rt::framework
