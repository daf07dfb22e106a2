#pragma once
// Unit HotelSetupTX: the typed face of the hotel settings that other code
// calls. Each reader and setter of a kind first checks the setting's
// declared kind and fails with "HotelSetupTX.Setting<kind>: SettingKind is
// not correct for HotelSetupKL.Setting.SearchKey: <key> or developer is using
// wrong Setting function!" when it differs.
//
// A customer number of a hotel reads or writes that hotel's own value (for
// settings hotels may override); 0 or -1 the general value.

#include "db/value.h"
#include "framework/data/settings/catalogue/setting_declarations.h"

namespace rt::framework {

class THotelSetupTX {
 public:
  static constexpr const char16_t* kClassName = u"THotelSetupTX";
  // The state a write runs on, in a transaction of its own.
  static constexpr const char16_t* kSetSettingStateName = u"THotelSetupTX.SetSetting";

  static String Setting(TSetting ASetting, int ACustomerNumber = 0, TSettingOptionSet ASettingOptionSet = {});
  static bool SettingBool(TSetting ASetting, int ACustomerNumber = 0, TSettingOptionSet ASettingOptionSet = {});
  static int SettingInt(TSetting ASetting, int ACustomerNumber = 0);
  // A stored text that is no time of day reads as the declared default's
  // time, else as midnight (0).
  static db::TDateTime SettingTime(TSetting ASetting, int ACustomerNumber = 0);
  static double SettingFloat(TSetting ASetting, int ACustomerNumber = 0);
  // The value read leniently as a date and time (TString::ToDateTime); 0 for
  // a text that reads as none.
  static db::TDateTime SettingDateTime(TSetting ASetting, int ACustomerNumber = 0);
  static db::TDateTime SettingDateTimeYYYYMMDD(TSetting ASetting, int ACustomerNumber = 0);

  // Writes on the state kSetSettingStateName in a transaction of its own,
  // committed exactly when the write returned True and rolled back otherwise
  // (also when it failed; the failure is raised again, a secret setting's
  // value masked in its text). After a roll-back the settings list is read
  // anew, so no value that is not in the database is ever read.
  static bool SetSetting(TSetting ASetting, StringView AKeyValue, int ACustomerNumber = 0, StringView ALabelName = {},
                         StringView ATextValue = {});
  // "0" or "1".
  static bool SetSettingBool(TSetting ASetting, bool AKeyValue, int ACustomerNumber = 0, StringView ALabelName = {},
                             StringView ATextValue = {});
  static bool SetSettingInt(TSetting ASetting, int AKeyValue, int ACustomerNumber = 0, StringView ALabelName = {},
                            StringView ATextValue = {});
  // "hh:nn".
  static bool SetSettingTime(TSetting ASetting, db::TDateTime AKeyValue, int ACustomerNumber = 0,
                             StringView ALabelName = {}, StringView ATextValue = {});
  static bool SetSettingFloat(TSetting ASetting, double AKeyValue, int ACustomerNumber = 0, StringView ALabelName = {},
                              StringView ATextValue = {});
  // The regional short date, a blank and the regional long time.
  static bool SetSettingDateTime(TSetting ASetting, db::TDateTime AKeyValue, int ACustomerNumber = 0,
                                 StringView ALabelName = {}, StringView ATextValue = {});
  // "yyyymmdd".
  static bool SetSettingDateTimeYYYYMMDD(TSetting ASetting, db::TDateTime AKeyValue, int ACustomerNumber = 0,
                                         StringView ALabelName = {}, StringView ATextValue = {});

  static db::TDateTime SystemDateGet();
  static db::TDateTime SystemDateTimeGet();
  static void SystemDateReload();
  static void CacheClear();

 private:
  // Fails unless the setting is declared of that kind.
  static void CheckKind(TSetting ASetting, TSettingKind AKind);
};

}  // namespace rt::framework
