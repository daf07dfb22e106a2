#pragma once
// HotelSetupKL: the declaration table of the hotel settings, one row per
// member of TSetting, built from the catalogue and checked when the unit
// starts. Its Cached and Loaded fields are the settings layer's cache.

#include <cstdint>
#include <optional>
#include <vector>

#include "framework/data/settings/catalogue/setting.h"
#include "platform/text.h"

namespace rt::framework {

struct TSettingRecord {
  TTabPageName Tab = TTabPageName::tpnNotShown;
  String SearchKey;  // the key in HotelSetup.SEARCHKEY
  String Default;    // empty: none
  String Cached;     // the last value read or written
  TSetting SettingType = TSetting::hsDUMMYdoNOTuse;
  TSettingKind Kind = TSettingKind::skUnknown;
  bool PH = false;  // hotels may override the value
  bool AG = false;  // False in every row; not read
  // The customer number of the hotel whose value Cached holds; 0 the general
  // value; -1 nothing cached.
  std::int32_t Loaded = -1;
};

// A row as the catalogue writes it, before start-up.
struct TSettingDeclaration {
  StringView Key;  // empty: the member name less "hs"
  TSettingKind Kind;
  TTabPageName Tab;
  bool PH;
  StringView Default;
};

const TSettingDeclaration& SettingDeclaration(TSetting setting);
// Every row as declared, in enumeration order: keys not yet derived, the
// start-up defaults not yet made.
std::vector<TSettingRecord> DeclaredSettingRows();

// The process-wide row of a setting. The table is built (and checked,
// without reporting) on first use.
TSettingRecord& SettingRecord(TSetting setting);
// The setting whose key equals key once both are trimmed, ignoring letter
// case; the first declared one when two share a key.
std::optional<TSetting> SettingByKey(StringView key);
// The member of that name, ignoring letter case ("hs" + a key is how the
// setup lists find a stored key's page).
std::optional<TSetting> SettingByName(StringView memberName);
// What the check found at the unit's start, or when the table was last built.
const std::vector<String>& SettingDeclarationProblems();

// HotelSetupTL holds types and constant texts only.
struct THotelSetupTLUnitController {
  static void Initialization();
  static void Finalization() noexcept;
};

// Starts the table afresh (nothing cached) and reports what the check finds
// in the catalogue, each problem once: as an error entry of the framework log
// when one is installed, and in the daily log. The original showed a message
// box per problem at every load; an unattended night cannot answer one. The
// catalogue's findings are made while compiling; the table itself is built,
// checked and completed (keys derived, the three start-up defaults made) at
// its first use.
struct THotelSetupKLUnitController {
  static void Initialization();
  // Frees the table and its findings; a later use builds it again.
  static void Finalization() noexcept;
};

}  // namespace rt::framework
