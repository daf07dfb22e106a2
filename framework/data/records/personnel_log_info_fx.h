#pragma once
// Unit PersonnelLogInfoFX: the record class of the table PersonnelLogInfo,
// one row per registered database session of a logged-in user. The login
// unit writes and removes the rows (login_smx.h).

#include "framework/data/records/base_personnel_log_info_fx.h"

namespace rt::framework {

class TPersonnelLogInfoFX : public TBasePersonnelLogInfoFX {
 public:
  explicit TPersonnelLogInfoFX(TComponent* AOwner);
  TPersonnelLogInfoFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TPersonnelLogInfoFX"; }

  // Removes every row, of every process, on AXState.
  static void DeleteAll(TXState& AXState);
};

}  // namespace rt::framework
