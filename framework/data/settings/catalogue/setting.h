#pragma once
// HotelSetupTL: the types of the hotel settings. Code asks for a setting by
// its member of TSetting, never by its key; the members and everything the
// declaration table knows of them come from setting_catalogue.inc.

#include <cstdint>

#include "framework/util/enum_set.h"
#include "platform/text.h"

namespace rt::framework {

enum class TSettingKind {
  skUnknown,
  skString,
  skBoolean,
  skInteger,
  skTime,
  skColor,
  skFloat,
  skDateTime,
  skDateTimeYYYYMMDD
};

// The setup page a setting is shown on.
enum class TTabPageName {
  tpnArrangement,
  tpnAutomization,
  tpnBill,
  tpnBonusPoints,
  tpnBooking,
  tpnCashier,
  tpnCentralOffice,
  tpnCheckIn,
  tpnCleaning,
  tpnCommissions,
  tpnCustomerFile,
  tpnDatabaseClean,
  tpnDistributor,
  tpnDomino,
  tpnEconomy,
  tpnEvents,
  tpnEmail,
  tpnFileLocation,
  tpnHalls,
  tpnHallScheduler,
  tpnHeaderNames,
  tpnInterface,
  tpnLetters,
  tpnLicences,
  tpnMaintenence,
  tpnMisc,
  tpnNameAddress,
  tpnNameList,
  tpnNightAudit,
  tpnOnline,
  tpnOrderBookAndBudget,
  tpnOwner,
  tpnPictures,
  tpnPackets,
  tpnProducts,
  tpnRates,
  tpnReport,
  tpnResStatus,
  tpnRoomAssign,
  tpnRoomBooking,
  tpnSMS,
  tpnStatistic,
  tpnStock,
  tpnTableBooking,
  tpnTerminal,
  tpnToDoRules,
  tpnTodoSetup,
  tpnYield,
  tpnNotShown
};
inline constexpr int kTabPageCount = 49;

enum class TSettingOption { shoBreakOnFirstDiffDefault };

using TSettingOptionSet = EnumSet<TSettingOption, 1>;
using TTabPageNameSet = EnumSet<TTabPageName, kTabPageCount>;

// Its numbers are stored in the hotel database: members are only ever added
// at the end of the catalogue.
enum class TSetting : std::uint16_t {
#define RT_SETTING(member, key, kind, page, perHotel, defaultValue) member,
#include "framework/data/settings/catalogue/setting_catalogue.inc"
#undef RT_SETTING
};
inline constexpr int kSettingCount = 1516;
// The first of the places kept for settings of single installations.
inline constexpr int kFirstInstallationSetting = 1496;

inline constexpr int kDeclaredSettingCount = 0
#define RT_SETTING(member, key, kind, page, perHotel, defaultValue) +1
#include "framework/data/settings/catalogue/setting_catalogue.inc"
#undef RT_SETTING
    ;
static_assert(kDeclaredSettingCount == kSettingCount, "the catalogue declares every member once");

// "Unknown", "String", ..., "DateTimeYYYMMDD": the kind as messages name it.
StringView SettingKindText(TSettingKind kind);
// The page's caption in the setup lists ("Name & Address").
StringView TabPageText(TTabPageName page);
// The member's name ("hsForceOnCashierID"); empty for a number outside the
// enumeration.
StringView SettingName(TSetting setting);

}  // namespace rt::framework
