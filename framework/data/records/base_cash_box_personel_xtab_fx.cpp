/*
 * Constructors of the CashBoxPersonelXTab record base: the public ones delegate with the name
 * TBaseCashBoxPersonelXTabFX, and the protected one, given a record class's own name, binds the
 * query to that table.
 */
#include "framework/data/records/base_cash_box_personel_xtab_fx.h"

namespace rt::framework {

TBaseCashBoxPersonelXTabFX::TBaseCashBoxPersonelXTabFX(TComponent* AOwner)
    : TBaseCashBoxPersonelXTabFX(AOwner, nullptr, u"TBaseCashBoxPersonelXTabFX") {}

TBaseCashBoxPersonelXTabFX::TBaseCashBoxPersonelXTabFX(TComponent* AOwner, TXState* AState)
    : TBaseCashBoxPersonelXTabFX(AOwner, AState, u"TBaseCashBoxPersonelXTabFX") {}

// The table position TMorvaneTable::CashBoxPersonelXTab picks this table's definition.
TBaseCashBoxPersonelXTabFX::TBaseCashBoxPersonelXTabFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::CashBoxPersonelXTab) {}

}  // namespace rt::framework
