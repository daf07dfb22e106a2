/*
 * Record class for the LogMorvane table, with one static helper that inserts a log row on a given
 * state and returns its identity.
 */
#include "framework/data/settings/log_morvane_fx.h"

namespace rt::framework {

TLogMorvaneFX::TLogMorvaneFX(TComponent* AOwner) : TLogMorvaneFX(AOwner, nullptr) {}

TLogMorvaneFX::TLogMorvaneFX(TComponent* AOwner, TXState* AState)
    : TBaseLogMorvaneFX(AOwner, AState, u"TLogMorvaneFX") {}

int TLogMorvaneFX::Log(TXState* AState, db::TDateTime ADateTime, int AUserIDNumber, StringView AText) {
  TLogMorvaneFX log(nullptr, AState);
  log.Insert();
  log.Properties->SetDateStamp(ADateTime);
  log.Properties->SetUserIdNumber(AUserIDNumber);
  log.Properties->SetText(AText);
  log.ExecSQL(false, true);
  int logNumber = 0;
  // logNumber takes the identity of the inserted row.
  log.GetIdentity(logNumber);
  return logNumber;
}

}  // namespace rt::framework
