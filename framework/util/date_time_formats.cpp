#include "framework/util/date_time_formats.h"

#include <utility>

namespace rt::framework {

TDateTimeFormats TDateTimeFormats::FromLocale(const LocaleDateTimeFormats& locale) {
  TDateTimeFormats f;
  f.DateFormatShort = locale.shortDate;
  f.DateFormatDayMonth = String(u"dd") + locale.dateSeparator + u"mm";
  f.DateFormatDayMonthYear = f.DateFormatDayMonth + locale.dateSeparator + u"yy";
  f.DateTimeFormatLong = locale.shortDate + u' ' + locale.longTime;
  f.TimeFormatShort = locale.shortTime;
  f.DateTimeFormatShort = locale.shortDate + u' ' + locale.shortTime;
  // The change date of the identity counters is kept in this form.
  f.DateFormatCompact = u"yyyymmdd";
  f.DateFormatCompactDayFirst = u"ddmmyyyy";
  return f;
}

namespace {
// Plain pointers: the unit shuts down while the library's static objects are
// being destroyed, so it must not rely on one of them.
const TDateTimeFormats* g_formats = nullptr;
}  // namespace

const TDateTimeFormats& DateTimeFormats() {
  // Made at the unit list's construction, so it outlives the units' shut-down;
  // not a heap object, which a library unloaded with dlclose would leak.
  static const TDateTimeFormats noFormats;
  return g_formats != nullptr ? *g_formats : noFormats;
}

void TDateTimeTLUnitController::Initialization() {
  const TDateTimeFormats* formats =
      new TDateTimeFormats(TDateTimeFormats::FromLocale(platform::CurrentEnv().DateTimeFormats()));
  delete std::exchange(g_formats, formats);
}

void TDateTimeTLUnitController::Finalization() noexcept { delete std::exchange(g_formats, nullptr); }

const std::array<StringView, 7> kDayNames = {u"Monday", u"Tuesday",  u"Wednesday", u"Thursday",
                                             u"Friday", u"Saturday", u"Sunday"};
const std::array<StringView, 7> kDayAbbreviations = {u"Mon.", u"Tue.", u"Wed.", u"Thu.", u"Fri.", u"Sat.", u"Sun."};
const std::array<StringView, 12> kMonthNames = {u"January",   u"February", u"March",    u"April",
                                                u"May",       u"June",     u"July",     u"August",
                                                u"September", u"October",  u"November", u"December"};

}  // namespace rt::framework
