/*
 * Constructors of the Card record base: the two public ones pass their own class name to the
 * protected one, which binds the query to the Card table.
 */
#include "framework/data/records/base_card_fx.h"

namespace rt::framework {

TBaseCardFX::TBaseCardFX(TComponent* AOwner) : TBaseCardFX(AOwner, nullptr, u"TBaseCardFX") {}

TBaseCardFX::TBaseCardFX(TComponent* AOwner, TXState* AState) : TBaseCardFX(AOwner, AState, u"TBaseCardFX") {}

TBaseCardFX::TBaseCardFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::Card) {}

}  // namespace rt::framework
