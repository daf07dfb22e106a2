/*
 * Constructors of the ProjectCodes record base: the public forms pass this class's name, and a
 * null state when omitted, to the protected form.
 */
#include "framework/data/records/base_project_codes_fx.h"

namespace rt::framework {

TBaseProjectCodesFX::TBaseProjectCodesFX(TComponent* AOwner)
    : TBaseProjectCodesFX(AOwner, nullptr, u"TBaseProjectCodesFX") {}

TBaseProjectCodesFX::TBaseProjectCodesFX(TComponent* AOwner, TXState* AState)
    : TBaseProjectCodesFX(AOwner, AState, u"TBaseProjectCodesFX") {}

// The ProjectCodes definition is selected here.
TBaseProjectCodesFX::TBaseProjectCodesFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::ProjectCodes) {}

}  // namespace rt::framework
