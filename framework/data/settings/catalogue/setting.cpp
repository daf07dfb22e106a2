/*
 * Maps setting kinds, setup tab pages and setting members to display texts, through constant
 * tables indexed by enum value. Each lookup returns an empty view when the value is outside its
 * table.
 */
#include "framework/data/settings/catalogue/setting.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "framework/data/settings/catalogue/setting_names.h"

namespace rt::framework {

namespace {

// The order follows TSettingKind; the last text keeps the spelling "DateTimeYYYMMDD".
constexpr std::array<StringView, 9> kKindTexts = {
    u"Unknown", u"String", u"Boolean", u"Integer", u"Time", u"Color", u"Float", u"DateTime", u"DateTimeYYYMMDD",
};

// One caption per TTabPageName, in enum order. Because the size is kTabPageCount, an extra caption
// fails to compile, while a missing one would leave an empty view at the end.
constexpr std::array<StringView, kTabPageCount> kPageTexts = {
    u"Arrangement",
    u"Automization",
    u"Bill",
    u"Bonus Points",
    u"Booking",
    u"Cashier",
    u"Central Office",
    u"Check In",
    u"Cleaning",
    u"Commissions",
    u"Customer File",
    u"DatabaseClean",
    u"Distributor",
    u"Domino",
    u"Economy",
    u"Course",
    u"EMail",
    u"File Locations",
    u"Halls",
    u"Hall Scheduler",
    u"Header Names",
    u"InterFace",
    u"Letters",
    u"Licences",
    u"Maintenance",
    u"Misc",
    u"Name & Address",
    u"Name List",
    u"Night Audit",
    u"Online",
    u"Orderbo. & Budget",
    u"Owner",
    u"Pictures",
    u"Packets",
    u"Products",
    u"Rates",
    u"Report & List Design",
    u"Reservation Status",
    u"Room Assignment",
    u"Room Booking",
    u"SMS",
    u"Statistic",
    u"Stock",
    u"Table booking",
    u"Terminal",
    u"ToDo Rules",
    u"ToDo Setup",
    u"Yield",
    u"NotShown",
};

using catalogue::kSettingNames;
// Makes the build fail if the names table and TSetting's count ever differ in size.
static_assert(std::size(kSettingNames) == kSettingCount);

}  // namespace

StringView SettingKindText(TSettingKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  // A cast out-of-range value gives an empty view instead of reading past the table.
  return index < kKindTexts.size() ? kKindTexts[index] : StringView();
}

StringView TabPageText(TTabPageName page) {
  const auto index = static_cast<std::size_t>(page);
  return index < kPageTexts.size() ? kPageTexts[index] : StringView();
}

StringView SettingName(TSetting setting) {
  const auto index = static_cast<std::size_t>(setting);
  return index < std::size(kSettingNames) ? kSettingNames[index] : StringView();
}

}  // namespace rt::framework
