/*
 * Constructors of the IdentityFields record base; public forms forward owner, state (null when
 * omitted) and this class's name to the protected form.
 */
#include "framework/data/records/base_identity_fields_fx.h"

namespace rt::framework {

TBaseIdentityFieldsFX::TBaseIdentityFieldsFX(TComponent* AOwner)
    : TBaseIdentityFieldsFX(AOwner, nullptr, u"TBaseIdentityFieldsFX") {}

TBaseIdentityFieldsFX::TBaseIdentityFieldsFX(TComponent* AOwner, TXState* AState)
    : TBaseIdentityFieldsFX(AOwner, AState, u"TBaseIdentityFieldsFX") {}

// Binds the query to the IdentityFields definition.
TBaseIdentityFieldsFX::TBaseIdentityFieldsFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::IdentityFields) {}

}  // namespace rt::framework
