#pragma once
// Unit HotelSetupFX: the record class of the table HotelSetup, one row per
// setting with its general value (KeyValue), its caption (LabelName) and help
// text (TextValue). A settings object's client carries one more column, the
// setup page's caption (PageName), which only the client has.
//
// The unit also keeps the system date (the table System's SYSTEMDATE), read
// once and remembered until ReloadSystemDate or the creation of a settings
// object, and the row lock query of the setup screen.

#include <optional>
#include <unordered_map>

#include "db/value.h"
#include "framework/data/records/base_hotel_setup_fx.h"
#include "framework/data/settings/catalogue/setting_declarations.h"

namespace rt::framework {

class TClientDataSet;
class TDbProcess;

class THotelSetupFX : public TBaseHotelSetupFX {
 public:
  // The client's page column and the setup list's per-hotel column.
  static constexpr const char16_t* kPageNameField = u"PageName";
  static constexpr const char16_t* kPerHotelField = u"PerHotel";
  static constexpr int kPageNameSize = 50;

  // Both forget the remembered system date.
  explicit THotelSetupFX(TComponent* AOwner);
  THotelSetupFX(TComponent* AOwner, TXState* AState);
  ~THotelSetupFX() override;

  String ClassName() const override { return u"THotelSetupFX"; }

  int UserGroup() const { return FUserGroup; }
  void SetUserGroup(int Value) { FUserGroup = Value; }

  // --- On the open client (the shared settings list) ---
  // The general value: the row's KeyValue, or the declared default when the
  // row is missing or its value empty. Fails when the client is not open.
  String Setting(TSetting ASetting);
  // Writes the setting's row on AState (the default state when none) and
  // then the client's copy of it: an update of the row found by its key, or,
  // when even a reread client has no such row, an insert whose new number the
  // client's new row takes. An empty caption or help text leaves the row's
  // own as it is. Fails when the client is not open.
  void SetSetting(TSetting ASetting, StringView AKeyValue, StringView LabelName, StringView TextValue, TXState* AState);
  // Moves the client to the row of the key (letter case aside); whether there
  // is one. With AReloadWhenMissing a key not found is looked for once more
  // in the client read anew. False while the client is closed.
  bool LocateSetting(StringView AKey, bool AReloadWhenMissing = false);

  // --- Selections (for the next open) ---
  // Every row with a column PerHotel (False); with AOnlyPublic only those
  // with a caption and of the user groups 2, 3 and 4.
  void SelectForHotelSetupReport(bool AOnlyPublic);
  // The server's clock.
  void SelectSystemDateTime();
  // Nothing to narrow: the settings list is read whole.
  void LimitedSelect() {}

  // --- Class operations ---
  // The row lock of a setting on State while the setup screen edits it: with
  // Active, whether the row could be locked; without, the lock is let go
  // (True). True while no lock was ever asked for.
  static bool Lock(TXState& State, bool Active, TSetting ASetting);
  // The lock query's blocking-process trace; none before the first lock.
  static TDbProcess* GetSetupLockTrace();
  // The page and per-hotel flag of the setting stored under the key:
  // tpnNotShown and False for a key no setting has.
  static TTabPageName GetPageName(StringView ASearchkey);
  static bool GetPerHotel(StringView ASearchkey);
  // Gives every row of a settings list its page caption (PageName) and
  // per-hotel flag (PerHotel, when the list has it); deletes the rows of the
  // pages in ADeleteTab; orders the rows by page.
  static void UpdatePageName(TClientDataSet& AHotelSetupDateSet, const TTabPageNameSet& ADeleteTab);
  // Forgets the remembered system date.
  static void ReloadSystemDate();
  // The system date: the table System's SYSTEMDATE read as a date on the
  // default state, remembered. When it cannot be read (no row, a text that
  // is no date, no database) the current date and time is remembered.
  static db::TDateTime GetSystemDate();

  void DoAfterClientCreated(TClientDataSet& ADataSet) override;
  void ClientObserverUpdate(TakObserver& Sender, int Msg, void* Data) override;

 private:
  void BuildKeyIndex();
  bool CurrentRowHasKey(StringView AKey);
  bool FindInIndex(StringView AKey);
  void InsertRow(TSetting ASetting, StringView AKeyValue, StringView LabelName, StringView TextValue, TXState* AState);

  int FUserGroup = 0;
  // The client's rows by key (upper case): the first row of each key, as a
  // non-unique index finds it. Valid while the client keeps the rows it had
  // when it was built.
  std::unordered_map<String, int> FKeyIndex;
  bool FKeyIndexValid = false;
  int FKeyIndexRows = 0;
};

class THotelSetupFXUnitController {
 public:
  // No lock query, no remembered system date.
  static void Initialization();
  // Frees the lock query.
  static void Finalization();
};

}  // namespace rt::framework
