/*
 * Holds the hotel settings in a client list and reads and writes them by setting. A read finds the
 * setting's row by key, first the current row, then a key-to-record-number index, and optionally
 * after reloading the list; when there is no row or no value, it gives the declared default. A
 * write goes to the database through a separate writer on the caller's state and is then mirrored
 * into the client rows. Class-level helpers share a row-lock query in g_lockQuery and cache the
 * system date in g_systemDate until it is reset. They also answer page and per-hotel questions
 * from the declaration table.
 */
#include "framework/data/settings/hotel_setup_fx.h"

#include <cmath>
#include <exception>
#include <optional>
#include <utility>

#include "framework/data/settings/setting_values.h"
#include "framework/data/settings/shared_hotel_setup.h"
#include "framework/queries/client/basic_client.h"
#include "framework/queries/db_process.h"
#include "framework/util/file_log.h"
#include "framework/util/morvane_exception.h"
#include "framework/util/text_case.h"
#include "platform/env.h"
#include "tools/date_helpers.h"

namespace rt::framework {

namespace {

constexpr char16_t kClassName[] = u"THotelSetupFX";

// Unit variables: the remembered system date, and the setup screen's row
// lock query, kept from its first use to the unit's end (a plain pointer:
// the unit's end must still reach it when the library's statics are gone).
std::optional<db::TDateTime> g_systemDate;
// Owned by the unit: the unit controller deletes it, and the destructor clears it when this object
// dies first.
THotelSetupFX* g_lockQuery = nullptr;

// The setting a stored key belongs to: the member "hs" + key, else the
// setting declared with that key (the keys that differ from their members').
std::optional<TSetting> SettingOfKey(StringView AKey) {
  if (AKey.empty()) return std::nullopt;
  // A stored key such as CCITransactionTextSetup is found as the member hsCCITransactionTextSetup;
  // keys declared unlike their member's name fall through to SettingByKey.
  if (std::optional<TSetting> byName = SettingByName(u"hs" + String(AKey))) return byName;
  return SettingByKey(AKey);
}

}  // namespace

THotelSetupFX::THotelSetupFX(TComponent* AOwner) : THotelSetupFX(AOwner, nullptr) {}

THotelSetupFX::THotelSetupFX(TComponent* AOwner, TXState* AState) : TBaseHotelSetupFX(AOwner, AState, kClassName) {
  // Every new instance forgets the cached date, so the next GetSystemDate reads the SYSTEM table
  // again.
  g_systemDate.reset();
}

THotelSetupFX::~THotelSetupFX() {
  ForgetSharedHotelSetup(this);
  // Only the lock query itself clears the pointer, so the unit's end does not delete it a second
  // time.
  if (g_lockQuery == this) g_lockQuery = nullptr;
}

// --- The client ---

void THotelSetupFX::DoAfterClientCreated(TClientDataSet& ADataSet) {
  TBaseHotelSetupFX::DoAfterClientCreated(ADataSet);
  TField page;
  page.FieldName = kPageNameField;
  page.DataType = TFieldType::ftString;
  page.Size = kPageNameSize;
  // The client's own column: never written back.
  page.ProviderFlags = TProviderFlags();
  ADataSet.AddField(std::move(page));
}

void THotelSetupFX::ClientObserverUpdate(TakObserver& Sender, int Msg, void* Data) {
  TBaseHotelSetupFX::ClientObserverUpdate(Sender, Msg, Data);
  // Opening or closing changes the rows, so the index is marked stale and FindInIndex rebuilds it
  // before its next lookup.
  if (Msg == static_cast<int>(TDataSetEvent::deAfterOpen) || Msg == static_cast<int>(TDataSetEvent::deAfterClose))
    FKeyIndexValid = false;
}

void THotelSetupFX::BuildKeyIndex() {
  TBasicClient& rows = Client();
  FKeyIndex.clear();
  const int count = rows.RecordCount();
  FKeyIndex.reserve(static_cast<std::size_t>(count));
  // Keys are upper-cased so that lookups ignore letter case like AnsiSameText; the stored value is
  // row + 1, the 1-based record number SetRecNo takes.
  for (int row = 0; row < count; ++row)
    FKeyIndex.emplace(AnsiUpperCase(rows.RowValue(static_cast<std::size_t>(row), THotelSetupDef::SEARCHKEY).AsString()),
                      row + 1);
  // The row count is kept so that a change in the number of rows forces a rebuild.
  FKeyIndexRows = count;
  FKeyIndexValid = true;
}

bool THotelSetupFX::CurrentRowHasKey(StringView AKey) {
  TBasicClient& rows = Client();
  // A record number of 0 or less means there is no current row.
  return rows.RecNo() > 0 && AnsiSameText(rows.FieldValue(THotelSetupDef::SEARCHKEY).AsString(), AKey);
}

bool THotelSetupFX::FindInIndex(StringView AKey) {
  TBasicClient& rows = Client();
  const String key = AnsiUpperCase(AKey);
  // A row the index does not know where it is (rows moved since) makes it anew once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The second pass always rebuilds: if a deleted row shifted the numbers so the index points at
    // row 5 while the key now sits on row 4, the fresh index finds row 4.
    if (attempt > 0 || !FKeyIndexValid || FKeyIndexRows != rows.RecordCount()) BuildKeyIndex();
    const auto found = FKeyIndex.find(key);
    if (found == FKeyIndex.end()) return false;
    rows.SetRecNo(found->second);
    // The row is checked for the key, because a stale index can point at another setting's row.
    if (CurrentRowHasKey(AKey)) return true;
  }
  return false;
}

bool THotelSetupFX::LocateSetting(StringView AKey, bool AReloadWhenMissing) {
  if (!HasClient() || !Client().Active()) return false;
  if (CurrentRowHasKey(AKey) || FindInIndex(AKey)) return true;
  if (!AReloadWhenMissing) return false;
  // Reloading picks up rows written to the database since the list was read.
  Client().Close();
  Client().Open();
  return FindInIndex(AKey);
}

String THotelSetupFX::Setting(TSetting ASetting) {
  const TSettingRecord& record = SettingRecord(ASetting);
  if (!HasClient() || !Client().Active())
    throw EMorvaneException(ClassName(), u"Setting",
                            u"Error getting setting '" + record.SearchKey + u"'\rHotelSetup-component is not active!");
  bool found = false;
  try {
    found = LocateSetting(record.SearchKey);
  } catch (const std::exception& e) {
    // Locate errors are wrapped so the message names the key that was sought.
    throw EMorvaneException(ClassName(), u"Setting",
                            u"Error by locating searchkey '" + record.SearchKey + u"'\r" + ExceptionText(e));
  }
  if (!found) return record.Default;
  const String value = Properties->KeyValue();
  // An empty stored value falls back to the default just as a missing row does; both give empty
  // when nothing is declared.
  return value.empty() ? record.Default : value;
}

void THotelSetupFX::InsertRow(TSetting ASetting, StringView AKeyValue, StringView LabelName, StringView TextValue,
                              TXState* AState) {
  const TSettingRecord& record = SettingRecord(ASetting);
  int number = 0;
  {
    // A separate writer on AState runs the insert in the caller's transaction without moving this
    // object's rows; the identity it reads becomes the client row's HotelSetUpNumber.
    THotelSetupFX writer(nullptr, AState);
    writer.Insert();
    writer.Properties->SetSEARCHKEY(record.SearchKey);
    writer.Properties->SetKeyValue(AKeyValue);
    writer.Properties->SetLabelName(LabelName);
    writer.Properties->SetTextValue(TextValue);
    writer.ExecSQL(false, true);
    writer.GetIdentity(number);
  }
  TBasicClient& rows = Client();
  rows.Append();
  Properties->SetSEARCHKEY(record.SearchKey);
  Properties->SetHotelSetUpNumber(number);
  Properties->SetKeyValue(AKeyValue);
  Properties->SetLabelName(LabelName);
  Properties->SetTextValue(TextValue);
  rows.Post();
  // The index is extended in place only when it was valid and the list grew by exactly this row;
  // otherwise it is rebuilt on the next lookup.
  if (FKeyIndexValid && FKeyIndexRows + 1 == rows.RecordCount()) {
    FKeyIndex.emplace(AnsiUpperCase(record.SearchKey), rows.RecNo());
    FKeyIndexRows = rows.RecordCount();
  }
}

void THotelSetupFX::SetSetting(TSetting ASetting, StringView AKeyValue, StringView LabelName, StringView TextValue,
                               TXState* AState) {
  const TSettingRecord& record = SettingRecord(ASetting);
  if (!HasClient() || !Client().Active())
    throw EMorvaneException(ClassName(), u"SetSetting",
                            u"Error writing setting '" + record.SearchKey + u"'\rHotelSetup-component is not active!");
  // Reloading when the row is missing means a row another program created is updated, not inserted
  // twice.
  if (!LocateSetting(record.SearchKey, true)) {
    InsertRow(ASetting, AKeyValue, LabelName, TextValue, AState);
    return;
  }
  int changed = 0;
  {
    THotelSetupFX writer(nullptr, AState);
    writer.Properties->SetSEARCHKEY(record.SearchKey);
    writer.Edit();
    writer.Properties->SetKeyValue(AKeyValue);
    // A value written by a program carries no caption: the row keeps its own.
    if (!LabelName.empty()) writer.Properties->SetLabelName(LabelName);
    if (!TextValue.empty()) writer.Properties->SetTextValue(TextValue);
    // ExecSQL's result, compared with 0 below, tells whether the database still had the row.
    changed = writer.ExecSQL(false, true);
  }
  if (changed == 0) {
    // The row went from the database since the list was read: it is made again.
    Client().Delete();
    // Deleting a client row shifts the record numbers after it, so the index cannot be kept.
    FKeyIndexValid = false;
    InsertRow(ASetting, AKeyValue, LabelName, TextValue, AState);
    return;
  }
  TBasicClient& rows = Client();
  // The client row takes the same changes under the same empty-text rules, so it matches what was
  // written.
  rows.Edit();
  Properties->SetKeyValue(AKeyValue);
  if (!LabelName.empty()) Properties->SetLabelName(LabelName);
  if (!TextValue.empty()) Properties->SetTextValue(TextValue);
  rows.Post();
}

// --- Selections ---

void THotelSetupFX::SelectForHotelSetupReport(bool AOnlyPublic) {
  ClearSQL(false);
  SelectSQL().Add(
      u"/*THotelSetupFX.SelectForHotelSetupReport*/SELECT *, CONVERT(BIT, 0) AS PerHotel FROM HotelSetup "
      u"WITH (NOLOCK)");
  if (AOnlyPublic) {
    WhereSQL().Add(u"AND NOT (LabelName is NULL) AND (LabelName <> '')");
    WhereSQL().Add(u"AND ((UserGroup = 2) OR (UserGroup = 3) OR (UserGroup = 4))");
  }
  // Exist below 0 means the field is not yet defined, so repeated selections add it only once.
  if (TableDef()->Exist(kPerHotelField) < 0)
    TableDef()->Add(kPerHotelField, TFieldType::ftBoolean, 0, false, false, false, 0, 0, u"", u"", u"", u"");
}

void THotelSetupFX::SelectSystemDateTime() {
  ClearSQL(false);
  SelectSQL().Add(u"/*" + ClassName() + u".GetSystemDateTime*/ SELECT getdate()");
}

// --- Class operations ---

bool THotelSetupFX::Lock(TXState& State, bool Active, TSetting ASetting) {
  // Made on the first locking call and reused by every later one.
  if (Active && g_lockQuery == nullptr) {
    g_lockQuery = new THotelSetupFX(nullptr, &State);
    g_lockQuery->SetTraceEnabled(true);
  }
  // An unlock before any lock has nothing to release.
  if (g_lockQuery == nullptr) return true;
  // Closing ends the previous lock query, both when unlocking and before a new lock opens.
  g_lockQuery->Close();
  if (!Active) return true;
  // The query outlives the states it was given: it always runs on this one.
  if (g_lockQuery->State() != &State) g_lockQuery->SetState(&State);
  g_lockQuery->Properties->SetSEARCHKEY(SettingRecord(ASetting).SearchKey);
  // Opens the setting's row by its key with a row-lock hint; the result is whether Open succeeded.
  return g_lockQuery->Open(TSQLTableHintSet{TSQLTableHint::sthRowLock});
}

TDbProcess* THotelSetupFX::GetSetupLockTrace() { return g_lockQuery != nullptr ? g_lockQuery->Trace() : nullptr; }

TTabPageName THotelSetupFX::GetPageName(StringView ASearchkey) {
  const std::optional<TSetting> setting = SettingOfKey(ASearchkey);
  // An empty or unknown key maps to tpnNotShown.
  return setting ? SettingRecord(*setting).Tab : TTabPageName::tpnNotShown;
}

bool THotelSetupFX::GetPerHotel(StringView ASearchkey) {
  const std::optional<TSetting> setting = SettingOfKey(ASearchkey);
  return setting && SettingRecord(*setting).PH;
}

void THotelSetupFX::UpdatePageName(TClientDataSet& AHotelSetupDateSet, const TTabPageNameSet& ADeleteTab) {
  TClientDataSet& rows = AHotelSetupDateSet;
  rows.FieldByName(kPageNameField);  // a list without the column fails before anything changes
  const bool perHotel = rows.FindField(kPerHotelField) != nullptr;
  rows.DisableControls();
  try {
    int row = 1;
    // RecordCount is read on every pass because Delete shrinks it, and row is not advanced after a
    // delete.
    while (row <= rows.RecordCount()) {
      rows.SetRecNo(row);
      const String key = rows.FieldValue(THotelSetupDef::SEARCHKEY).AsString();
      const TTabPageName page = GetPageName(key);
      if (ADeleteTab.Contains(page)) {
        rows.Delete();  // the next row takes its number
        continue;
      }
      rows.Edit();
      rows.SetFieldValue(kPageNameField, db::Value::Text(String(TabPageText(page))));
      if (perHotel) rows.SetFieldValue(kPerHotelField, db::Value::Boolean(GetPerHotel(key)));
      rows.Post();
      ++row;
    }
    // Sorting happens only after the loop, so the record numbers stay in place while rows are
    // edited and deleted.
    rows.SortBy(kPageNameField);
  } catch (...) {
    rows.EnableControls();
    throw;
  }
  rows.EnableControls();
  // The controls heard nothing while disabled: they follow the first row now.
  if (rows.Active()) rows.First();
}

void THotelSetupFX::ReloadSystemDate() { g_systemDate.reset(); }

db::TDateTime THotelSetupFX::GetSystemDate() {
  // Read once and then cached, until ReloadSystemDate, a new instance or the unit controller
  // resets it.
  if (g_systemDate) return *g_systemDate;
  db::TDateTime date = 0;
  try {
    TExtQuery system(nullptr);
    system.SetReconnectEnabled(false);
    system.SetTableDef(&MorvaneDef().System());
    system.Open();
    if (system.IsEmpty())
      throw EMorvaneException(kClassName, u"GetSystemDate", u"No SystemDate found in SYSTEM table!");
    const String text = system.FieldByName(TSystemDef::SYSTEMDATE).IsNull()
                            ? String()
                            : system.FieldByName(TSystemDef::SYSTEMDATE).AsString();
    date = SettingTextAsDateTime(text);
    // ToDateTime gives 0 for a text it cannot read: no day to count from.
    if (date == 0) throw EMorvaneException(kClassName, u"GetSystemDate", u"The SystemDate '%s' is not a date!", {text});
  } catch (const std::exception& e) {
    // Any failure, whether no row, a null or an unreadable date, falls back to the current time.
    // That fallback is cached as well, so the warning is logged once until the next reset.
    date = tools::ToDateTime(platform::CurrentEnv().Now());
    if (TFileLog* log = SharedFileLog())
      log->AddTextInMethod(TLogEntryType::letWarning, String(kClassName) + u".GetSystemDate",
                           ExceptionText(e) + u" The current date is used.");
  }
  g_systemDate = date;
  return date;
}

void THotelSetupFXUnitController::Initialization() {
  g_systemDate.reset();
  // Any lock query left from before is freed, so the unit starts with none.
  delete std::exchange(g_lockQuery, nullptr);
}

void THotelSetupFXUnitController::Finalization() {
  delete std::exchange(g_lockQuery, nullptr);
  g_systemDate.reset();
}

}  // namespace rt::framework
