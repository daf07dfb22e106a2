/*
 * Constructors of the Departments record base; each public one forwards its owner and state, null
 * when none is given, along with this class's name.
 */
#include "framework/data/records/base_departments_fx.h"

namespace rt::framework {

TBaseDepartmentsFX::TBaseDepartmentsFX(TComponent* AOwner)
    : TBaseDepartmentsFX(AOwner, nullptr, u"TBaseDepartmentsFX") {}

TBaseDepartmentsFX::TBaseDepartmentsFX(TComponent* AOwner, TXState* AState)
    : TBaseDepartmentsFX(AOwner, AState, u"TBaseDepartmentsFX") {}

// The Departments table picks the definition the query takes.
TBaseDepartmentsFX::TBaseDepartmentsFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::Departments) {}

}  // namespace rt::framework
