/*
 * Record class of PersonnelLogInfo. Its constructors hand the class name to the base, and
 * DeleteAll runs an unfiltered DELETE of the whole table on the caller's state.
 */
#include "framework/data/records/personnel_log_info_fx.h"

namespace rt::framework {

TPersonnelLogInfoFX::TPersonnelLogInfoFX(TComponent* AOwner) : TPersonnelLogInfoFX(AOwner, nullptr) {}

TPersonnelLogInfoFX::TPersonnelLogInfoFX(TComponent* AOwner, TXState* AState)
    : TBasePersonnelLogInfoFX(AOwner, AState, u"TPersonnelLogInfoFX") {}

void TPersonnelLogInfoFX::DeleteAll(TXState& AXState) {
  TExtQuery remove(nullptr, &AXState);
  remove.SQL().Add(u"/*TPersonnelLogInfoFX.DeleteAll*/ DELETE PersonnelLogInfo");
  remove.ExecSQL(false, true);
}

}  // namespace rt::framework
