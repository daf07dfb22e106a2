/*
 * Constructors of the Personel record base; public forms forward owner, state (null when omitted)
 * and this class's name.
 */
#include "framework/data/records/base_personel_fx.h"

namespace rt::framework {

TBasePersonelFX::TBasePersonelFX(TComponent* AOwner) : TBasePersonelFX(AOwner, nullptr, u"TBasePersonelFX") {}

TBasePersonelFX::TBasePersonelFX(TComponent* AOwner, TXState* AState)
    : TBasePersonelFX(AOwner, AState, u"TBasePersonelFX") {}

// Picks the Personel table definition.
TBasePersonelFX::TBasePersonelFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::Personel) {}

}  // namespace rt::framework
