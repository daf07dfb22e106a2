/*
 * Constructors of the PersonelDepartmentsXtab record base: the owner-only form passes a null
 * state, and both public forms give the protected one this class's name.
 */
#include "framework/data/records/base_personel_departments_xtab_fx.h"

namespace rt::framework {

TBasePersonelDepartmentsXtabFX::TBasePersonelDepartmentsXtabFX(TComponent* AOwner)
    : TBasePersonelDepartmentsXtabFX(AOwner, nullptr, u"TBasePersonelDepartmentsXtabFX") {}

TBasePersonelDepartmentsXtabFX::TBasePersonelDepartmentsXtabFX(TComponent* AOwner, TXState* AState)
    : TBasePersonelDepartmentsXtabFX(AOwner, AState, u"TBasePersonelDepartmentsXtabFX") {}

// A derived record class passes its own name here, so the component carries that name while the
// table stays PersonelDepartmentsXtab.
TBasePersonelDepartmentsXtabFX::TBasePersonelDepartmentsXtabFX(TComponent* AOwner, TXState* AState,
                                                               StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::PersonelDepartmentsXtab) {}

}  // namespace rt::framework
