#pragma once
// Unit HotelSetupMX: reading, caching and writing settings, and the data
// model of the settings screen.
//
// Reading returns the value stored for a hotel (its customer number), the
// general value, or the declared default, and caches the last value read per
// setting in the declaration table (Cached, with Loaded the customer number
// it is for). Writing stores the general value or a hotel's own, on the
// caller's state, and records the change in the database log (LogMorvane,
// HotelSetupLog) under the logged-in user; a secret setting's values are
// masked there (setting_secrets.h).
//
// As a data model (TBaseMX) its master dataset is the settings list with page
// captions, its detail the hotels' own values of the master's current
// setting, and HotelSetupLogDataSet that setting's changes. It never writes:
// Modified is always False and ApplyData does nothing.

#include <memory>

#include "db/value.h"
#include "framework/data/records/base_mx.h"
#include "framework/data/settings/catalogue/setting_declarations.h"
#include "framework/util/observer.h"

namespace rt::framework {

class THotelSetupFX;
class THotelSetupValueXTabFX;
class THotelSetupLogFX;
class THotelSetupDetailView;
class TXState;

class THotelSetupMX : public TBaseMX {
 public:
  static constexpr const char16_t* kClassName = u"THotelSetupMX";

  // Reads the lists on AState (the default state when none).
  THotelSetupMX(TComponent* AOwner, TXState* AState);
  ~THotelSetupMX() override;

  String ClassName() const override { return kClassName; }

  // --- Reading ---
  // The value for the hotel with customer number ACustomerNumber (a setting
  // that hotels may override), or the general value for 0 or -1. With
  // shoBreakOnFirstDiffDefault and no hotel asked for, the first hotel's
  // value that differs from the default, else the last hotel's (the general
  // value when there is no hotel), uncached.
  static String GetSetting(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet = {});
  // The value read as a Boolean, else the default read as one, else False.
  static bool GetSettingBool(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet = {});
  // The same as a whole number, 0 last.
  static int GetSettingInt(TSetting ASetting, int ACustomerNumber);
  // The same as a number in the regional format, 0 last.
  static double GetSettingFloat(TSetting ASetting, int ACustomerNumber);

  // --- Writing ---
  // Writes the value on AState, the general one for a customer number of 0
  // or below, else the hotel's own, and logs the change; True. Fails, with
  // nothing written, while nobody is logged in; a secret setting's value is
  // masked in any failure's text. The caller commits; the list and the cache
  // show the new value at once.
  static bool SetSetting(TXState& AState, TSetting ASetting, StringView AKeyValue, int ACustomerNumber,
                         StringView ALabelName, StringView ATextValue);
  // Forgets every cached value and reads the settings list anew.
  static void CacheClear();
  // Forgets one setting's cached value.
  static void CacheForget(TSetting ASetting);

  // --- The system date ---
  static db::TDateTime SystemDate();
  // The system date's day and the server clock's time of day.
  static db::TDateTime SystemDateTime();
  static void SystemDateReload();

  // --- The settings screen ---
  // The master list becomes the shared list's rows whose key (ASearchKey),
  // caption (ALabelName) or help text (ATextValue) holds AString, letter
  // case aside, with their pages; with ASearchKey also the keys of
  // HotelSetup_DefaultValues that hold it and are not listed yet (number
  // 9000 + their number, UserGroup -1, nothing else).
  void Search(StringView AString, bool ASearchKey, bool ALabelName, bool ATextValue);
  // The changes of the master's current setting.
  TClientDataSet* HotelSetupLogDataSet();
  TClientDataSet* MasterDataset() override;
  // The hotels' own values of the master's current setting.
  TClientDataSet* DetailDataset() override;
  // The filter number the details show: the master's current setting row, or
  // -666 while the master is closed.
  int DetailFilterNumber() const;

  bool Modified() override { return false; }
  void ValidateRowData(TDataSet&) override {}
  bool ValidateData() override { return true; }
  bool ApplyData() override { return false; }
  void DiscardData() override {}

 protected:
  // Reads the three lists anew and filters the details.
  bool LoadData() override;

 private:
  // The write itself: the rows, the change log; no cache.
  static void WriteSetting(TXState& AState, const TSettingRecord& ARecord, TSetting ASetting, StringView AKeyValue,
                           int ACustomerNumber, StringView ALabelName, StringView ATextValue);
  void FilterDetails();

  std::unique_ptr<THotelSetupFX> FHotelSetup;
  std::unique_ptr<THotelSetupValueXTabFX> FHotelSetupHotelDetail;
  std::unique_ptr<THotelSetupLogFX> FHotelSetupLogDetail;
  std::unique_ptr<THotelSetupDetailView> FHotelView;
  std::unique_ptr<THotelSetupDetailView> FLogView;
  std::unique_ptr<TakObserver> FMasterObserver;
};

// Unit HotelSetupMX's start and end: the shared settings list is none at
// start, and the cash boxes take their system date from the settings; at the
// end they no longer do. The list belongs to the pool.
class THotelSetupMXUnitController {
 public:
  static void Initialization();
  static void Finalization();
};

}  // namespace rt::framework
