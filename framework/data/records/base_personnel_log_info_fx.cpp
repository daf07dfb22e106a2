/*
 * Constructors of the PersonnelLogInfo record base; each public form delegates to the protected
 * one with this class's name and a state, null when none is given.
 */
#include "framework/data/records/base_personnel_log_info_fx.h"

namespace rt::framework {

TBasePersonnelLogInfoFX::TBasePersonnelLogInfoFX(TComponent* AOwner)
    : TBasePersonnelLogInfoFX(AOwner, nullptr, u"TBasePersonnelLogInfoFX") {}

TBasePersonnelLogInfoFX::TBasePersonnelLogInfoFX(TComponent* AOwner, TXState* AState)
    : TBasePersonnelLogInfoFX(AOwner, AState, u"TBasePersonnelLogInfoFX") {}

// Binds the query to PersonnelLogInfo.
TBasePersonnelLogInfoFX::TBasePersonnelLogInfoFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TBaseRecordFX(AOwner, AState, AClassName, TMorvaneTable::PersonnelLogInfo) {}

}  // namespace rt::framework
