/*
 * Constructors of the Terminals record base; both public forms forward with this class's name, the
 * owner-only one with a null state.
 */
#include "framework/data/records/base_terminals_fx.h"

namespace rt::framework {

TBaseTerminalsFX::TBaseTerminalsFX(TComponent* AOwner) : TBaseTerminalsFX(AOwner, nullptr, u"TBaseTerminalsFX") {}

TBaseTerminalsFX::TBaseTerminalsFX(TComponent* AOwner, TXState* AState)
    : TBaseTerminalsFX(AOwner, AState, u"TBaseTerminalsFX") {}

// Binds the query to the Terminals definition.
TBaseTerminalsFX::TBaseTerminalsFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::Terminals) {}

}  // namespace rt::framework
