/*
 * Constructors of the PersonelAccess record base; both public forms forward to the protected one
 * with this class's name, the owner-only form with a null state.
 */
#include "framework/data/records/base_personel_access_fx.h"

namespace rt::framework {

TBasePersonelAccessFX::TBasePersonelAccessFX(TComponent* AOwner)
    : TBasePersonelAccessFX(AOwner, nullptr, u"TBasePersonelAccessFX") {}

TBasePersonelAccessFX::TBasePersonelAccessFX(TComponent* AOwner, TXState* AState)
    : TBasePersonelAccessFX(AOwner, AState, u"TBasePersonelAccessFX") {}

// Binds the query to the PersonelAccess entry of the definitions.
TBasePersonelAccessFX::TBasePersonelAccessFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::PersonelAccess) {}

}  // namespace rt::framework
