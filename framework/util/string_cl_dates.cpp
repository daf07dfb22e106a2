// TString: dates and times read leniently from what a clerk types.
#include <cstdint>
#include <utility>

#include "framework/util/date_time_text.h"
#include "framework/util/format_settings.h"
#include "framework/util/integer_text.h"
#include "framework/util/string_cl.h"
#include "framework/util/text_format.h"
#include "tools/text_helpers.h"

namespace rt::framework {
namespace {

using tools::TDateTime;
using tools::Trim;

String Decimal(std::int64_t value) { return FormatText(u"%d", {value}); }

// Characters from..from+count-1 (0-based), cut to the text.
String Mid(StringView text, std::size_t from, std::size_t count = StringView::npos) {
  return from >= text.size() ? String() : String(text.substr(from, count));
}

// The date of three numbers read as StrToInt reads them; false when one is no
// number or the day does not exist.
bool DateOf(StringView year, StringView month, StringView day, TDateTime& date) {
  std::int64_t y = 0, m = 0, d = 0;
  if (!ReadInteger(year, y) || !ReadInteger(month, m) || !ReadInteger(day, d)) return false;
  return TryEncodeDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), date);
}

// Puts the process's short date format back when one attempt is over.
class ScopedShortDateFormat {
 public:
  ScopedShortDateFormat(TFormatSettings& settings, String format)
      : settings_(settings), saved_(std::exchange(settings.ShortDateFormat, std::move(format))) {}
  ~ScopedShortDateFormat() { settings_.ShortDateFormat = std::move(saved_); }
  ScopedShortDateFormat(const ScopedShortDateFormat&) = delete;
  ScopedShortDateFormat& operator=(const ScopedShortDateFormat&) = delete;

 private:
  TFormatSettings& settings_;
  String saved_;
};

// The date a short text stands for, by its length, when the locale cannot
// read it: a day of the system date's month, day and month of its year, or
// whole dates written without separators.
bool ReadShortForm(TDateTime systemDate, const String& text, TDateTime& date) {
  TFormatSettings& settings = FormatSettings();
  const String d(1, settings.DateSeparator);
  switch (text.size()) {
    case 1:
    case 2: {
      std::int64_t day = 0;
      if (!ReadInteger(text, day) || day < 1 || day > 31) return false;
      const tools::CivilDate system = tools::DecodeDate(systemDate);
      return TryEncodeDate(system.year, system.month, static_cast<int>(day), date);
    }
    case 4: {
      const tools::CivilDate system = tools::DecodeDate(systemDate);
      return TryStrToDate(Mid(text, 0, 2) + d + Mid(text, 2) + d + Decimal(system.year), date, settings);
    }
    case 6: return DateOf(u"20" + Mid(text, 4, 2), Mid(text, 2, 2), Mid(text, 0, 2), date);
    case 8: {
      if (DateOf(Mid(text, 0, 4), Mid(text, 4, 2), Mid(text, 6, 2), date)) return true;
      if (DateOf(Mid(text, 4, 4), Mid(text, 2, 2), Mid(text, 0, 2), date)) return true;
      // Day, month and a two-digit year with separators, for this one attempt.
      ScopedShortDateFormat dayFirst(settings, u"dd" + d + u"mm" + d + u"yy");
      return TryStrToDate(text, date, settings);
    }
    case 10:
      // The separators themselves are not looked at.
      if (DateOf(Mid(text, 6), Mid(text, 3, 2), Mid(text, 0, 2), date)) return true;
      return DateOf(Mid(text, 0, 4), Mid(text, 5, 2), Mid(text, 8), date);
    default: return false;
  }
}

}  // namespace

String TString::QualifyDate(TDateTime systemDate, StringView date, StringView resultFormat) {
  const String text = Trim(date);
  TDateTime result = 0;
  if (!TryStrToDate(text, result, FormatSettings())) {
    try {
      if (!ReadShortForm(systemDate, text, result)) return {};
    } catch (const tools::InvalidDate&) {
      return {};  // a system date outside the calendar gives no month or year to fill in
    }
  }
  if (result == 0) return {};
  const TFormatSettings& settings = FormatSettings();
  return FormatDateTime(resultFormat.empty() ? StringView(settings.ShortDateFormat) : resultFormat, result, settings);
}

String TString::QualifyTime(StringView time) {
  TFormatSettings& settings = FormatSettings();
  const char16_t t = settings.TimeSeparator;
  String text(time);
  for (char16_t& c : text) {
    if (c == u',' || c == u'.' || c == u':') c = t;
  }
  text = Trim(text);
  const String hoursMinutes = u"hh" + String(1, t) + u"nn";
  TDateTime value = -1;
  bool read = false;
  switch (text.size()) {
    case 1:
    case 2: {
      const std::int32_t hour = ReadIntegerDef(text, 0);
      read = hour >= 0 && hour <= 23 && TryEncodeTime(hour, 0, 0, 0, value);
      break;
    }
    case 3:
      value = ToTime(Mid(text, 0, 1) + t + Mid(text, 1));
      read = true;
      break;
    case 4:
      read = TryStrToTime(text, value, settings);
      if (!read) {
        value = ToTime(Mid(text, 0, 2) + t + Mid(text, 2));
        read = true;
      }
      break;
    case 5:
      settings.ShortTimeFormat = hoursMinutes;
      read = TryStrToTime(text, value, settings);
      break;
    case 6:
      settings.ShortTimeFormat = hoursMinutes + t + u"ss";
      value = ToTime(Mid(text, 0, 2) + t + Mid(text, 2, 2) + t + Mid(text, 4));
      read = true;
      break;
    case 8:
      settings.ShortTimeFormat = hoursMinutes + t + u"ss";
      read = TryStrToTime(text, value, settings);
      break;
    default: break;
  }
  if (!read || value < 0) return {};
  settings.LongTimeFormat = hoursMinutes;
  return FormatDateTime(settings.LongTimeFormat, value, settings);
}

TDateTime TString::ToTime(StringView date) {
  const String qualified = QualifyTime(date);
  TDateTime time = 0;
  if (qualified.empty() || !TryStrToTime(qualified, time, FormatSettings())) return -1.0;
  return time;
}

String TString::QualifyDateTime(StringView dateTime) {
  const std::size_t blank = dateTime.find(u' ');
  const String datePart = Trim(dateTime.substr(0, blank));
  const String timePart = blank == StringView::npos ? String() : Trim(dateTime.substr(blank + 1));
  const TDateTime today = tools::ToDateTime(platform::CurrentEnv().Now());
  const String date = QualifyDate(today, datePart, u"");
  const String time = QualifyTime(timePart);
  return Trim(date + u' ' + time);
}

TDateTime TString::ToDateTime(StringView date) {
  const String qualified = QualifyDateTime(date);
  TDateTime value = 0;
  if (qualified.empty() || !TryStrToDateTime(qualified, value, FormatSettings())) return 0;
  return value;
}

String TString::QualifyYear(StringView year) {
  const std::int32_t number = ReadIntegerDef(year, -1);
  if (number >= 1000 && number <= 9999) return Decimal(number);
  if (number >= 51 && number <= 99) return Decimal(1900 + number);
  if (number >= 1 && number <= 50) return Decimal(2000 + number);
  return {};
}

}  // namespace rt::framework
