/*
 * Constructors of the CashBox record base: the public ones delegate with the name TBaseCashBoxFX,
 * and the protected one binds the query to the CashBox table.
 */
#include "framework/data/records/base_cash_box_fx.h"

namespace rt::framework {

TBaseCashBoxFX::TBaseCashBoxFX(TComponent* AOwner) : TBaseCashBoxFX(AOwner, nullptr, u"TBaseCashBoxFX") {}

TBaseCashBoxFX::TBaseCashBoxFX(TComponent* AOwner, TXState* AState)
    : TBaseCashBoxFX(AOwner, AState, u"TBaseCashBoxFX") {}

TBaseCashBoxFX::TBaseCashBoxFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::CashBox) {}

}  // namespace rt::framework
