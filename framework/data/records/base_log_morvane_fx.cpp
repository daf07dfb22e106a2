/*
 * Constructors of the LogMorvane record base: each public one delegates with this class's name,
 * the owner-only one with a null state.
 */
#include "framework/data/records/base_log_morvane_fx.h"

namespace rt::framework {

TBaseLogMorvaneFX::TBaseLogMorvaneFX(TComponent* AOwner) : TBaseLogMorvaneFX(AOwner, nullptr, u"TBaseLogMorvaneFX") {}

TBaseLogMorvaneFX::TBaseLogMorvaneFX(TComponent* AOwner, TXState* AState)
    : TBaseLogMorvaneFX(AOwner, AState, u"TBaseLogMorvaneFX") {}

// The table is always LogMorvane.
TBaseLogMorvaneFX::TBaseLogMorvaneFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::LogMorvane) {}

}  // namespace rt::framework
