/*
 * Reads settings through a one-value cache per setting, kept in the declaration table. A read
 * falls back from a hotel's own value to the row's general value, and then to the declared
 * default. WriteSetting writes through the shared settings list and the per-hotel value tables on
 * the caller's state, logging old and new values in the database log, HotelSetupLog and the file
 * log. The system-date helpers combine THotelSetupFX's remembered date with the server's time of
 * day. As a screen model, THotelSetupMX owns its own settings list and two detail queries; an
 * observer on the master refilters the detail views on each scroll or close, and Search rebuilds
 * the master from the shared list.
 */
#include "framework/data/settings/hotel_setup_mx.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "framework/data/records/cash_box_fx.h"
#include "framework/data/records/customer_fx.h"
#include "framework/data/records/login_smx.h"
#include "framework/data/settings/hotel_setup_default_values_fx.h"
#include "framework/data/settings/hotel_setup_detail_view.h"
#include "framework/data/settings/hotel_setup_fx.h"
#include "framework/data/settings/hotel_setup_log_fx.h"
#include "framework/data/settings/hotel_setup_value_fx.h"
#include "framework/data/settings/hotel_setup_value_xtab_fx.h"
#include "framework/data/settings/log_morvane_fx.h"
#include "framework/data/settings/setting_secrets.h"
#include "framework/data/settings/setting_values.h"
#include "framework/data/settings/shared_hotel_setup.h"
#include "framework/queries/client/basic_client.h"
#include "framework/util/file_log.h"
#include "framework/util/morvane_exception.h"
#include "framework/util/text_case.h"
#include "platform/env.h"

namespace rt::framework {

namespace {

constexpr char16_t kClassName[] = u"THotelSetupMX";
// What the log shows as the value before a change when there was none.
constexpr char16_t kNoOldValue[] = u"N/A";
// The numbers a key of HotelSetup_DefaultValues gets in the search list.
constexpr int kDefaultKeyNumberOffset = 9000;

// Per-hotel reads and writes of a setting whose record is not marked PH end here; the message
// names the key so its declaration can be found.
[[noreturn]] void NotPerHotel(StringView AOperation, const TSettingRecord& ARecord) {
  throw EMorvaneException(
      kClassName, AOperation,
      u"Setting is called per hotel, but is not marked as a per hotel setting in HotelSetupKL.Setting.SearchKey: " +
          ARecord.SearchKey);
}

// The logged-in user's number; fails while nobody is logged in.
int LoggedInUser() {
  TLoginSMX* login = LoginSMX();
  const int user = login != nullptr && login->LoginState() == TLoginState::lsLoggedIn ? login->UserIDNumber() : 0;
  // A missing login object, a login not in lsLoggedIn and a user number of 0 or below all give 0
  // and the same failure.
  if (user <= 0) throw EMorvaneException(kClassName, u"Log", u"No user is logged in!");
  return user;
}

// The hotel's value: its own when it has one, else the row's general value
// (even empty); the declared default when the list has no such row.
String HotelValue(const TSettingRecord& ARecord, int ACustomerNumber) {
  THotelSetupFX& list = SharedHotelSetup();
  // LocateSetting moves the shared list's current row, so the row number and general value are
  // taken from it before anything else reads the list.
  if (!list.LocateSetting(ARecord.SearchKey)) return ARecord.Default;
  const int row = list.Properties->HotelSetUpNumber();
  const String general = list.Properties->KeyValue();
  String value;
  // Only when GetValue finds no value for this hotel does the general value stand, even empty;
  // unlike THotelSetupFX::Setting, an empty general value is not replaced by the default.
  if (THotelSetupValueFX::GetValue(nullptr, row, ACustomerNumber, value)) return value;
  return general;
}

// Loaded records which customer the cached text belongs to: 0 for the general value, -1 (from
// CacheForget) for nothing cached. The value also goes to RememberSettingSecret.
void Cache(TSettingRecord& ARecord, const String& AValue, int ACustomerNumber) {
  ARecord.Cached = AValue;
  ARecord.Loaded = ACustomerNumber;
  RememberSettingSecret(ARecord, AValue);
}

db::TDateTime TimeOfDayNow() {
  // A fraction of a day, as TDateTime counts days: 06:00 is 21,600,000 ms / 86,400,000 = 0.25.
  return platform::CurrentEnv().Now().MillisecondsSinceMidnight() / (24.0 * 60 * 60 * 1000);
}

// The change's rows in the database log and the settings change log; the
// value before it is read on AState, so a change earlier in the same
// transaction counts.
void LogChange(TXState& AState, const TSettingRecord& ARecord, int ARowNumber, int ACustomerNumber,
               StringView ANewValue, int AUser) {
  String old;
  const bool hadValue = THotelSetupValueFX::GetValue(&AState, ARowNumber, ACustomerNumber, old);
  // An old value that is absent shows as N/A. Present values, old and new, pass through
  // LoggedSettingValue, so the log text and HotelSetupLog carry the same shown form.
  const String shownOld = hadValue ? LoggedSettingValue(ARecord, old) : String(kNoOldValue);
  const String text = u"Hotel-setting \"" + ARecord.SearchKey + u"\" changed value from \"" + shownOld + u"\" to \"" +
                      LoggedSettingValue(ARecord, ANewValue) + u"\"";
  // The day comes from the system date and the time from the local clock: a system date of 45000.7
  // at 06:00 gives 45000.25.
  const db::TDateTime stamp = std::floor(THotelSetupMX::SystemDate()) + TimeOfDayNow();
  // The database log entry is written first because its number is what links the HotelSetupLog row
  // to it.
  const int logNumber = TLogMorvaneFX::Log(&AState, stamp, AUser, text);
  // A negative row number has no HotelSetupLog row to link, so such a change reaches only the
  // database log and file log.
  if (ARowNumber >= 0) THotelSetupLogFX::Log(&AState, ARowNumber, ACustomerNumber, logNumber, shownOld);
  // No file line is written while no shared file log exists.
  if (TFileLog* log = SharedFileLog())
    log->AddTextInMethod(TLogEntryType::letInfo, String(kClassName) + u".SetSetting", text);
}

}  // namespace

// --- Reading ---

String THotelSetupMX::GetSetting(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet) {
  TSettingRecord& record = SettingRecord(ASetting);
  // This fails before the cache is consulted, so an earlier cached value cannot hide the error.
  if (ACustomerNumber > 0 && !record.PH) NotPerHotel(u"GetSetting", record);
  // This has to come before the cache check: -1 and 0 both mean the general value, which the cache
  // keys as 0.
  if (ACustomerNumber == -1) ACustomerNumber = 0;
  // A hit needs the same customer number; reading hotel 5 and then hotel 7 rereads each time.
  // After CacheForget, Loaded is -1, which no number reaches here once -1 has become 0.
  if (record.Loaded == ACustomerNumber) return record.Cached;
  if (ACustomerNumber >= 1) {
    const String value = HotelValue(record, ACustomerNumber);
    Cache(record, value, ACustomerNumber);
    return value;
  }
  // Each hotel in the shared hotels list is asked in order, stopping at the first value that
  // differs from the default. With default 'N' and hotels giving 'N', 'Y', 'N', the result is 'Y';
  // if all give 'N', it is the last hotel's 'N'. The walk moves the hotels list's current row.
  if (ASettingOptionSet.Contains(TSettingOption::shoBreakOnFirstDiffDefault)) {
    TCustomerFX& hotels = TCustomerFX::SharedHotels();
    TBasicClient& rows = hotels.Client();
    if (!rows.IsEmpty()) {
      String value;
      for (rows.First(); !rows.Eof(); rows.Next()) {
        value = HotelValue(record, hotels.Properties->CustomerNumber());
        if (value != record.Default) break;
      }
      // The value is not cached, since it belongs to no single customer, but it is still passed to
      // RememberSettingSecret.
      RememberSettingSecret(record, value);
      return value;
    }
    // No hotel to ask: the general value is every hotel's.
  }
  // THotelSetupFX::Setting gives the declared default when the row is missing or its value is
  // empty.
  const String value = SharedHotelSetup().Setting(ASetting);
  Cache(record, value, 0);
  return value;
}

bool THotelSetupMX::GetSettingBool(TSetting ASetting, int ACustomerNumber, TSettingOptionSet ASettingOptionSet) {
  // Text that does not read as a Boolean falls back to the declared default; a default that does
  // not read either gives False.
  if (std::optional<bool> value = SettingTextAsBoolean(GetSetting(ASetting, ACustomerNumber, ASettingOptionSet)))
    return *value;
  return SettingTextAsBoolean(SettingRecord(ASetting).Default).value_or(false);
}

int THotelSetupMX::GetSettingInt(TSetting ASetting, int ACustomerNumber) {
  // Same fallback chain as GetSettingBool, ending at 0.
  if (std::optional<int> value = SettingTextAsInteger(GetSetting(ASetting, ACustomerNumber))) return *value;
  return SettingTextAsInteger(SettingRecord(ASetting).Default).value_or(0);
}

double THotelSetupMX::GetSettingFloat(TSetting ASetting, int ACustomerNumber) {
  // Same fallback chain, ending at 0.0.
  if (std::optional<double> value = SettingTextAsFloat(GetSetting(ASetting, ACustomerNumber))) return *value;
  return SettingTextAsFloat(SettingRecord(ASetting).Default).value_or(0.0);
}

// --- Writing ---

bool THotelSetupMX::SetSetting(TXState& AState, TSetting ASetting, StringView AKeyValue, int ACustomerNumber,
                               StringView ALabelName, StringView ATextValue) {
  TSettingRecord& record = SettingRecord(ASetting);
  try {
    WriteSetting(AState, record, ASetting, AKeyValue, ACustomerNumber, ALabelName, ATextValue);
  } catch (...) {
    // Any failure is rethrown with the new value masked when the setting is secret; an empty view
    // masks nothing for other settings.
    RethrowMaskingSecret(IsSecretSetting(record) ? AKeyValue : StringView());
  }
  // This runs only after a successful write, so the cache already shows the uncommitted value. A
  // customer number of 0 or below is cached as the general value 0.
  Cache(record, String(AKeyValue), ACustomerNumber > 0 ? ACustomerNumber : 0);
  return true;
}

void THotelSetupMX::WriteSetting(TXState& AState, const TSettingRecord& ARecord, TSetting ASetting,
                                 StringView AKeyValue, int ACustomerNumber, StringView ALabelName,
                                 StringView ATextValue) {
  // Both refusals come before anything is written.
  if (ACustomerNumber > 0 && !ARecord.PH) NotPerHotel(u"SetSetting", ARecord);
  // A missing login fails here, before any row or log entry is written.
  const int user = LoggedInUser();
  THotelSetupFX& list = SharedHotelSetup();
  // A row another program made since the list was read is found too.
  const bool found = list.LocateSetting(ARecord.SearchKey, true);
  if (ACustomerNumber <= 0) {
    // The order gives LogChange a real row number. For an existing row, the old value is logged
    // before SetSetting overwrites it. For a new row, SetSetting inserts it first and moves the
    // list to it, and the log follows.
    if (found) {
      LogChange(AState, ARecord, list.Properties->HotelSetUpNumber(), -1, AKeyValue, user);
      list.SetSetting(ASetting, AKeyValue, ALabelName, ATextValue, &AState);
    } else {
      list.SetSetting(ASetting, AKeyValue, ALabelName, ATextValue, &AState);
      LogChange(AState, ARecord, list.Properties->HotelSetUpNumber(), -1, AKeyValue, user);
    }
  } else {
    // A hotel's value needs its setting's row: made with no general value
    // (the general reads keep the default), not with the hotel's.
    if (!found) list.SetSetting(ASetting, u"", u"", u"", &AState);
    // After LocateSetting or the insert, the list's current row is this setting's, so its number
    // ties the hotel value to it.
    const int row = list.Properties->HotelSetUpNumber();
    // This is logged before the value changes so the hotel's old value is read.
    LogChange(AState, ARecord, row, ACustomerNumber, AKeyValue, user);
    int valueNumber = 0;
    // An existing value for this setting and hotel is edited in place. Otherwise a value row is
    // appended and then linked through the cross table; the link needs the new value's number,
    // hence this order.
    if (THotelSetupValueFX::GetValueNumber(&AState, row, ACustomerNumber, valueNumber)) {
      THotelSetupValueFX::EditValue(&AState, valueNumber, AKeyValue);
    } else {
      valueNumber = THotelSetupValueFX::AppendValue(&AState, AKeyValue);
      THotelSetupValueXTabFX::AppendValue(&AState, row, ACustomerNumber, valueNumber);
    }
  }
}

void THotelSetupMX::CacheClear() {
  // Every declared setting from 0 to kSettingCount - 1 is forgotten, even when no shared list
  // exists yet.
  for (int i = 0; i < kSettingCount; ++i) CacheForget(static_cast<TSetting>(i));
  // SharedHotelSetup is not called when no instance exists, so clearing never makes the list just
  // to reread it.
  if (SharedHotelSetupInstance() == nullptr) return;
  TBasicClient& rows = SharedHotelSetup().Client();
  // Close and then Open rereads the rows, so rows written elsewhere since appear.
  rows.Close();
  rows.Open();
}

void THotelSetupMX::CacheForget(TSetting ASetting) {
  TSettingRecord& record = SettingRecord(ASetting);
  record.Loaded = -1;
  record.Cached.clear();
}

// --- The system date ---

db::TDateTime THotelSetupMX::SystemDate() { return THotelSetupFX::GetSystemDate(); }

db::TDateTime THotelSetupMX::SystemDateTime() {
  // The day first: the clock's settings object forgets the remembered date.
  const db::TDateTime day = std::floor(SystemDate());
  // A settings object made only to run the server-clock query, whose first column is the server's
  // date and time.
  THotelSetupFX clock(nullptr);
  clock.SelectSystemDateTime();
  clock.Open();
  const db::TDateTime server = clock.Fields(0).AsDateTime();
  // Only the server's time of day is kept: a system date of 45000 with a server clock of 45123.75
  // gives 45000.75.
  return day + (server - std::floor(server));
}

void THotelSetupMX::SystemDateReload() { THotelSetupFX::ReloadSystemDate(); }

// --- The settings screen ---

THotelSetupMX::THotelSetupMX(TComponent* AOwner, TXState* AState)
    : TBaseMX(AOwner, AState),
      FHotelSetup(std::make_unique<THotelSetupFX>(nullptr, AState)),
      FHotelSetupHotelDetail(std::make_unique<THotelSetupValueXTabFX>(nullptr, AState)),
      FHotelSetupLogDetail(std::make_unique<THotelSetupLogFX>(nullptr, AState)),
      FHotelView(std::make_unique<THotelSetupDetailView>(FHotelSetupHotelDetail->Client(),
                                                         THotelSetupValueXTabDef::HotelSetupNumber)),
      FLogView(
          std::make_unique<THotelSetupDetailView>(FHotelSetupLogDetail->Client(), THotelSetupLogDef::HotelSetupNumber)),
      FMasterObserver(std::make_unique<TakObserver>()) {
  // Only after-scroll and after-close messages refilter both detail views, so the details follow
  // the master's current setting.
  FMasterObserver->SetOnUpdate([this](TakObserver&, int msg, void*) {
    if (msg == static_cast<int>(TDataSetEvent::deAfterScroll) || msg == static_cast<int>(TDataSetEvent::deAfterClose))
      FilterDetails();
  });
  FMasterObserver->SetSubject(&FHotelSetup->Client().EventSubject());
  // The observer is attached before the first load, so the master's own events during loading
  // already refilter.
  LoadData();
}

THotelSetupMX::~THotelSetupMX() {
  // The master's notifications stop before the views they reach go.
  FMasterObserver.reset();
}

bool THotelSetupMX::LoadData() {
  TBasicClient& master = FHotelSetup->Client();
  // The master is closed before its select changes, so Open runs the full report select, not only
  // the public rows.
  master.Close();
  FHotelSetup->SelectForHotelSetupReport(false);
  master.Open();
  // Page captions and per-hotel flags are filled in and the rows are ordered by page; no page is
  // deleted.
  THotelSetupFX::UpdatePageName(master, TTabPageNameSet());
  // The pages are the list's own: nothing of them is ever written.
  master.MergeChangeLog();
  for (TExtQuery* detail :
       {static_cast<TExtQuery*>(FHotelSetupHotelDetail.get()), static_cast<TExtQuery*>(FHotelSetupLogDetail.get())}) {
    // Both details are closed before their selects are replaced.
    detail->Client().Close();
  }
  FHotelSetupHotelDetail->SelectForHotelSearchDetail();
  FHotelSetupHotelDetail->Client().Open();
  FHotelSetupLogDetail->SelectForHotelSearchLog();
  FHotelSetupLogDetail->Client().Open();
  // The details were reopened after the master, so they are filtered once more against its current
  // row.
  FilterDetails();
  return true;
}

int THotelSetupMX::DetailFilterNumber() const {
  TBasicClient& master = FHotelSetup->Client();
  // RecNo 0 means there is no current row. That, a closed master and a null number all give
  // kNoMasterRow.
  if (!master.Active() || master.RecNo() == 0) return THotelSetupDetailView::kNoMasterRow;
  const db::Value number = master.FieldValue(THotelSetupDef::HotelSetUpNumber);
  return number.IsNull() ? THotelSetupDetailView::kNoMasterRow : static_cast<int>(number.AsInteger());
}

void THotelSetupMX::FilterDetails() {
  const int number = DetailFilterNumber();
  FHotelView->Filter(number);
  FLogView->Filter(number);
}

TClientDataSet* THotelSetupMX::MasterDataset() { return &FHotelSetup->Client(); }

TClientDataSet* THotelSetupMX::DetailDataset() { return &FHotelView->DataSet(); }

TClientDataSet* THotelSetupMX::HotelSetupLogDataSet() { return &FLogView->DataSet(); }

void THotelSetupMX::Search(StringView AString, bool ASearchKey, bool ALabelName, bool ATextValue) {
  THotelSetupFX& shared = SharedHotelSetup();
  TBasicClient& source = shared.Client();
  TBasicClient& master = FHotelSetup->Client();
  // Rebuilding needs the master open with its page and per-hotel columns, so a closed master is
  // loaded first.
  if (!master.Active()) LoadData();
  const String needle = AnsiUpperCase(AString);
  // Matching is a case-insensitive substring test: both sides are upper-cased, so 'tax' finds
  // 'SalesTaxRate'.
  const auto holds = [&needle](const String& text) { return AnsiUpperCase(text).find(needle) != String::npos; };
  // The per-hotel flag is written only when the master has that column.
  const bool perHotel = master.FindField(THotelSetupFX::kPerHotelField) != nullptr;
  const auto append = [&](const db::Value& number, const String& key, const db::Value& value, const db::Value& label,
                          const db::Value& text, const db::Value& group) {
    master.Append();
    master.SetFieldValue(THotelSetupDef::HotelSetUpNumber, number);
    master.SetFieldValue(THotelSetupDef::SEARCHKEY, db::Value::Text(key));
    master.SetFieldValue(THotelSetupDef::KeyValue, value);
    master.SetFieldValue(THotelSetupDef::LabelName, label);
    master.SetFieldValue(THotelSetupDef::TextValue, text);
    master.SetFieldValue(THotelSetupDef::UserGroup, group);
    master.SetFieldValue(THotelSetupFX::kPageNameField,
                         db::Value::Text(String(TabPageText(THotelSetupFX::GetPageName(key)))));
    if (perHotel)
      master.SetFieldValue(THotelSetupFX::kPerHotelField, db::Value::Boolean(THotelSetupFX::GetPerHotel(key)));
    master.Post();
  };
  // Controls are re-enabled on both paths, in the catch before the rethrow.
  master.DisableControls();
  try {
    master.DeleteAll();
    std::vector<String> listed;
    // The shared list is read by row index through RowValue, with no cursor walk over it.
    for (std::size_t row = 0; row < static_cast<std::size_t>(source.RecordCount()); ++row) {
      const auto cell = [&](StringView name) { return source.RowValue(row, name); };
      const String key = cell(THotelSetupDef::SEARCHKEY).AsString();
      const bool match = (ASearchKey && holds(key)) ||
                         (ALabelName && holds(cell(THotelSetupDef::LabelName).AsString())) ||
                         (ATextValue && holds(cell(THotelSetupDef::TextValue).AsString()));
      if (!match) continue;
      append(cell(THotelSetupDef::HotelSetUpNumber), key, cell(THotelSetupDef::KeyValue),
             cell(THotelSetupDef::LabelName), cell(THotelSetupDef::TextValue), cell(THotelSetupDef::UserGroup));
      // Keys are kept upper-cased so a default key that differs only in letter case is not listed
      // twice.
      listed.push_back(AnsiUpperCase(key));
    }
    // Default keys have no caption or help text, so they are searched only by key.
    if (ASearchKey) {
      THotelSetup_DefaultValuesFX defaults(nullptr, State());
      defaults.Open();
      for (defaults.First(); !defaults.Eof(); defaults.Next()) {
        const String key = defaults.Properties->SearchKey();
        if (!holds(key) || std::find(listed.begin(), listed.end(), AnsiUpperCase(key)) != listed.end()) continue;
        // Default number 12 is listed as 9012, with empty value, caption and help text and
        // UserGroup -1.
        append(db::Value::Integer(defaults.Properties->Number() + kDefaultKeyNumberOffset), key, db::Value::Text(u""),
               db::Value::Text(u""), db::Value::Text(u""), db::Value::Integer(-1));
        listed.push_back(AnsiUpperCase(key));
      }
    }
    // The list is the search's result, nothing to write back.
    master.MergeChangeLog();
  } catch (...) {
    master.EnableControls();
    throw;
  }
  master.EnableControls();
  // The master ends on its first row.
  master.First();
}

// --- The unit ---

void THotelSetupMXUnitController::Initialization() {
  // The unit starts with no shared list, and cash boxes then take their date and time from
  // SystemDateTime.
  ForgetSharedHotelSetup();
  TCashBoxFX::SetSystemDateTimeSource([](TCashBoxFX&) { return THotelSetupMX::SystemDateTime(); });
}

void THotelSetupMXUnitController::Finalization() {
  // Finalization undoes both steps of Initialization, in reverse order.
  TCashBoxFX::SetSystemDateTimeSource(nullptr);
  ForgetSharedHotelSetup();
}

}  // namespace rt::framework
