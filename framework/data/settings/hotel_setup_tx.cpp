/*
 * Typed reading and writing of hotel settings on top of THotelSetupMX. Each typed method first
 * checks the setting's declared kind with CheckKind. Readers then convert the text THotelSetupMX
 * returns with the setting_values readers, and writers turn the value into its stored text for
 * SetSetting. SetSetting writes on a state of its own and ends it with Drop. After any write that
 * did not stand, it forgets the cached value and closes the shared list's client.
 */
#include "framework/data/settings/hotel_setup_tx.h"

#include <exception>

#include "framework/data/settings/hotel_setup_mx.h"
#include "framework/data/settings/setting_secrets.h"
#include "framework/data/settings/setting_values.h"
#include "framework/data/settings/shared_hotel_setup.h"
#include "framework/queries/client/basic_client.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/file_log.h"

namespace rt::framework {

namespace {

// After a write that did not stand: the cached value and the list's copy of
// the row may hold what the roll-back took back.
void ForgetUnwrittenValue(TSetting ASetting) {
  THotelSetupMX::CacheForget(ASetting);
  if (THotelSetupFX* list = SharedHotelSetupInstance()) {
    // Exceptions from closing are swallowed, since this runs on failure paths where the original
    // error or result must come through.
    try {
      if (list->HasClient()) list->Client().Close();  // opened anew at its next use
    } catch (...) {}
  }
}

}  // namespace

// Compares the record's declared kind with the kind the calling typed method stands for, so a
// typed call on the wrong setting fails before any database access; the text names the expected
// kind and the setting's search key.
void THotelSetupTX::CheckKind(TSetting ASetting, TSettingKind AKind) {
  const TSettingRecord& record = SettingRecord(ASetting);
  if (record.Kind == AKind) return;
  throw EGeneralError(u"HotelSetupTX.Setting" + String(SettingKindText(AKind)) +
                      u": SettingKind is not correct for HotelSetupKL.Setting.SearchKey: " + record.SearchKey +
                      u" or developer is using wrong Setting function!");
}

// --- Reading ---

String THotelSetupTX::Setting(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet) {
  // No kind check: a setting of any kind can be read as its raw stored text.
  return THotelSetupMX::GetSetting(ASetting, ACustomerNumber, ASettingOptionSet);
}

bool THotelSetupTX::SettingBool(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet) {
  CheckKind(ASetting, TSettingKind::skBoolean);
  return THotelSetupMX::GetSettingBool(ASetting, ACustomerNumber, ASettingOptionSet);
}

int THotelSetupTX::SettingInt(TSetting ASetting, int ACustomerNumber) {
  CheckKind(ASetting, TSettingKind::skInteger);
  return THotelSetupMX::GetSettingInt(ASetting, ACustomerNumber);
}

db::TDateTime THotelSetupTX::SettingTime(TSetting ASetting, int ACustomerNumber) {
  CheckKind(ASetting, TSettingKind::skTime);
  // A stored text that is no time falls back to the declared default; e.g. stored "abc" with
  // default "12:00" gives 0.5, and a default that is no time either gives 0.
  if (std::optional<db::TDateTime> time = SettingTextAsTime(THotelSetupMX::GetSetting(ASetting, ACustomerNumber)))
    return *time;
  return SettingTextAsTime(SettingRecord(ASetting).Default).value_or(0.0);
}

double THotelSetupTX::SettingFloat(TSetting ASetting, int ACustomerNumber) {
  CheckKind(ASetting, TSettingKind::skFloat);
  return THotelSetupMX::GetSettingFloat(ASetting, ACustomerNumber);
}

db::TDateTime THotelSetupTX::SettingDateTime(TSetting ASetting, int ACustomerNumber) {
  CheckKind(ASetting, TSettingKind::skDateTime);
  return SettingTextAsDateTime(THotelSetupMX::GetSetting(ASetting, ACustomerNumber));
}

// Reads through the same lenient reader as SettingDateTime; only the kind CheckKind demands
// differs.
db::TDateTime THotelSetupTX::SettingDateTimeYYYYMMDD(TSetting ASetting, int ACustomerNumber) {
  CheckKind(ASetting, TSettingKind::skDateTimeYYYYMMDD);
  return SettingTextAsDateTime(THotelSetupMX::GetSetting(ASetting, ACustomerNumber));
}

// --- Writing ---

bool THotelSetupTX::SetSetting(TSetting ASetting, StringView AKeyValue, int ACustomerNumber, StringView ALabelName,
                               StringView ATextValue) {
  // Declared outside the try so the catch can tell whether the state was obtained before the
  // failure.
  TXState* state = nullptr;
  bool written = false;
  try {
    state = &TXState::Get(kSetSettingStateName, nullptr, true, false);
    written = THotelSetupMX::SetSetting(*state, ASetting, AKeyValue, ACustomerNumber, ALabelName, ATextValue);
  } catch (...) {
    // On failure the value is forgotten first, then the state is dropped with false, so nothing of
    // the failed write stays cached.
    ForgetUnwrittenValue(ASetting);
    try {
      if (state != nullptr) TXState::Drop(state, false);
    } catch (...) {
      // The write's own failure is the one to raise.
    }
    try {
      // Only a secret setting's value is passed; for others an empty view makes
      // RethrowMaskingSecret raise the exception unchanged. Exceptions not derived from
      // std::exception pass through unlogged.
      RethrowMaskingSecret(IsSecretSetting(SettingRecord(ASetting)) ? AKeyValue : StringView());
    } catch (const std::exception& e) {
      if (TFileLog* log = SharedFileLog())
        log->AddTextInMethod(TLogEntryType::letError, String(kClassName) + u".SetSetting", ExceptionText(e));
      throw;
    }
  }
  try {
    // Drop gets whether the write returned true; if Drop itself fails, cache and list are
    // forgotten before the failure goes on.
    TXState::Drop(state, written);
  } catch (...) {
    ForgetUnwrittenValue(ASetting);
    throw;
  }
  // A write that returned false was not kept, so the value must be read again from the database.
  if (!written) ForgetUnwrittenValue(ASetting);
  return written;
}

bool THotelSetupTX::SetSettingBool(TSetting ASetting, bool AKeyValue, int ACustomerNumber, StringView ALabelName,
                                   StringView ATextValue) {
  CheckKind(ASetting, TSettingKind::skBoolean);
  // e.g. true is stored as "1".
  return SetSetting(ASetting, BooleanSettingText(AKeyValue), ACustomerNumber, ALabelName, ATextValue);
}

bool THotelSetupTX::SetSettingInt(TSetting ASetting, int AKeyValue, int ACustomerNumber, StringView ALabelName,
                                  StringView ATextValue) {
  CheckKind(ASetting, TSettingKind::skInteger);
  return SetSetting(ASetting, IntegerSettingText(AKeyValue), ACustomerNumber, ALabelName, ATextValue);
}

bool THotelSetupTX::SetSettingTime(TSetting ASetting, db::TDateTime AKeyValue, int ACustomerNumber,
                                   StringView ALabelName, StringView ATextValue) {
  CheckKind(ASetting, TSettingKind::skTime);
  // e.g. 07:30 is stored as "07:30" whatever the regional time separator.
  return SetSetting(ASetting, TimeSettingText(AKeyValue), ACustomerNumber, ALabelName, ATextValue);
}

bool THotelSetupTX::SetSettingFloat(TSetting ASetting, double AKeyValue, int ACustomerNumber, StringView ALabelName,
                                    StringView ATextValue) {
  CheckKind(ASetting, TSettingKind::skFloat);
  return SetSetting(ASetting, FloatSettingText(AKeyValue), ACustomerNumber, ALabelName, ATextValue);
}

bool THotelSetupTX::SetSettingDateTime(TSetting ASetting, db::TDateTime AKeyValue, int ACustomerNumber,
                                       StringView ALabelName, StringView ATextValue) {
  CheckKind(ASetting, TSettingKind::skDateTime);
  return SetSetting(ASetting, DateTimeSettingText(AKeyValue), ACustomerNumber, ALabelName, ATextValue);
}

bool THotelSetupTX::SetSettingDateTimeYYYYMMDD(TSetting ASetting, db::TDateTime AKeyValue, int ACustomerNumber,
                                               StringView ALabelName, StringView ATextValue) {
  CheckKind(ASetting, TSettingKind::skDateTimeYYYYMMDD);
  return SetSetting(ASetting, DateTimeYYYYMMDDSettingText(AKeyValue), ACustomerNumber, ALabelName, ATextValue);
}

// --- Forwarded ---

db::TDateTime THotelSetupTX::SystemDateGet() { return THotelSetupMX::SystemDate(); }

// Plain forwarders to THotelSetupMX, with no kind check and no state of their own.
db::TDateTime THotelSetupTX::SystemDateTimeGet() { return THotelSetupMX::SystemDateTime(); }

void THotelSetupTX::SystemDateReload() { THotelSetupMX::SystemDateReload(); }

void THotelSetupTX::CacheClear() { THotelSetupMX::CacheClear(); }

}  // namespace rt::framework
