/*
 * Writes date-time values as text through a format and reads dates and times back from text, both
 * under a TFormatSettings. FormatDateTime splits the value into Parts with Decode, and a Writer
 * then walks the format. The Writer expands tokens and nests into the settings' own formats at
 * most two levels deep. The TryStrTo functions run a Scanner whose Date and Time readers consume
 * numbers, separators and half-day markers from one shared position. A parse succeeds only when
 * the whole text is consumed. TryEncodeDate and TryEncodeTime check ranges before they build a
 * value.
 */
#include "framework/util/date_time_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "framework/util/text_case.h"
#include "framework/util/text_format.h"

namespace rt::framework {
namespace {

// Values are rounded to this many units per day before being split, and times are built back with
// the same unit.
constexpr std::int64_t kMsPerDay = 86'400'000;

// Converts ASCII letters only; every other character is compared as it stands.
char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// The parts of a value as the host platform splits it: the value rounded to
// the millisecond, the whole days counted towards zero and the time of day
// from the fraction's magnitude (so -1.25 is 29 December 1899, 06:00).
struct Parts {
  // The defaults are the parts of day 0, a Saturday (6, counting Sunday as 0).
  int year = 1899, month = 12, day = 30, dayOfWeek = 6;  // dayOfWeek: 0 Sunday
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

Parts Decode(TDateTime value) {
  // Beyond the calendar's days (and before the rounding below could overflow).
  if (!(std::fabs(value) < 3'000'000.0)) throw tools::InvalidDate("Invalid date value");
  // Rounding can carry into the next day; for example, 2.9999999999 rounds to 259,200,000 ms,
  // which is day 3 at 00:00.
  const std::int64_t ms = std::llround(value * static_cast<double>(kMsPerDay));
  const std::int64_t days = ms / kMsPerDay;
  const std::int64_t time = std::llabs(ms) % kMsPerDay;
  const tools::CivilDate civil = tools::DecodeDate(static_cast<TDateTime>(days));
  Parts p;
  p.year = civil.year;
  p.month = civil.month;
  p.day = civil.day;
  // In C++, % can be negative, so 7 is added before the final modulo. For example, day -1 gives
  // (-1 + 7 + 6) % 7 = 5, a Friday.
  p.dayOfWeek = static_cast<int>(((days % 7) + 7 + 6) % 7);  // day 0 was a Saturday
  p.hour = static_cast<int>(time / 3'600'000);
  p.minute = static_cast<int>(time / 60'000 % 60);
  p.second = static_cast<int>(time / 1000 % 60);
  p.millisecond = static_cast<int>(time % 1000);
  return p;
}

// Whether `what` stands at `at`, letters compared without case.
bool StartsAt(StringView text, std::size_t at, StringView what) {
  if (at + what.size() > text.size()) return false;
  for (std::size_t i = 0; i < what.size(); ++i) {
    if (Upper(text[at + i]) != Upper(what[i])) return false;
  }
  return true;
}

// Builds the text in out_ and keeps references to the parts and settings, which must outlive it.
class Writer {
 public:
  Writer(const Parts& parts, const TFormatSettings& settings) : p_(parts), s_(settings) {}

  // level counts nested expansions from c, t, ddddd and dddddd, so a settings format that names
  // itself stops after two levels. An empty format means "c".
  void Append(StringView format, int level) {
    if (format.empty()) format = u"c";
    char16_t lastToken = u' ';
    bool use12HourClock = false;
    std::size_t i = 0;
    while (i < format.size()) {
      const char16_t starter = format[i++];
      char16_t token = Upper(starter);
      if (token >= u'A' && token <= u'Z') {
        // An m right after an h means minutes. lastToken changes only on letters, so in "hh:mm"
        // the colon keeps the link, while an "mm" elsewhere stays a month.
        if (token == u'M' && lastToken == u'H') token = u'N';
        lastToken = token;
      }
      // How often the starting character stands in a row, itself included.
      auto count = [&] {
        // Only repeats of the very same character count. For example, "Yy" is two runs of one, and
        // each writes a two-digit year.
        const std::size_t first = i;
        while (i < format.size() && format[i] == starter) ++i;
        return static_cast<int>(i - first) + 1;
      };
      switch (token) {
        case u'Y': {
          // For example, year 2024 is written as "24" for y or yy and as "2024" for three or more
          // y.
          const bool twoDigits = count() <= 2;
          Number(twoDigits ? p_.year % 100 : p_.year, twoDigits ? 2 : 4);
          break;
        }
        case u'M': {
          const int n = count();
          // mm pads the month to two digits, mmm gives the short name, and four or more m give the
          // long name.
          if (n <= 2) {
            Number(p_.month, n);
          } else {
            out_ += n == 3 ? s_.ShortMonthNames[p_.month - 1] : s_.LongMonthNames[p_.month - 1];
          }
          break;
        }
        case u'D': {
          const int n = count();
          // d and dd give the day number, ddd and dddd the weekday name, ddddd the short date
          // format and six or more d the long date format.
          if (n <= 2) {
            Number(p_.day, n);
          } else if (n <= 4) {
            out_ += n == 3 ? s_.ShortDayNames[p_.dayOfWeek] : s_.LongDayNames[p_.dayOfWeek];
          } else if (level < 2) {
            Append(n == 5 ? s_.ShortDateFormat : s_.LongDateFormat, level + 1);
          }
          break;
        }
        case u'H': {
          const int n = std::min(count(), 2);
          // Once set, the 12-hour flag holds for the rest of this Append call. Until then, it is
          // looked up afresh at each hour field.
          if (!use12HourClock) use12HourClock = HalfDayFollows(format, i);
          int hour = p_.hour;
          // For example, hour 0 is written as 12, 13 as 1, and 12 stays 12.
          if (use12HourClock) hour = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
          Number(hour, n);
          break;
        }
        // A longer run is still consumed but pads no wider than two digits, or three for z.
        case u'N': Number(p_.minute, std::min(count(), 2)); break;
        case u'S': Number(p_.second, std::min(count(), 2)); break;
        case u'Z': Number(p_.millisecond, std::min(count(), 3)); break;
        case u'T': {
          const int n = count();
          if (level < 2) Append(n == 1 ? s_.ShortTimeFormat : s_.LongTimeFormat, level + 1);
          break;
        }
        case u'C':
          count();
          if (level < 2) {
            Append(s_.ShortDateFormat, level + 1);
            // Milliseconds alone do not add the time; only a nonzero hour, minute or second does.
            if (p_.hour != 0 || p_.minute != 0 || p_.second != 0) {
              out_ += u' ';
              Append(s_.LongTimeFormat, level + 1);
            }
          }
          break;
        case u'A': {
          // at is the position of the A just read. AM/PM and A/P copy their letters from the
          // format in the case written, taking the second half after noon; for example, "am/pm" at
          // 14:00 writes "pm". Any other A is written as it stands.
          const std::size_t at = i - 1;
          const bool pm = p_.hour >= 12;
          if (StartsAt(format, at, u"AM/PM")) {
            out_ += format.substr(at + (pm ? 3 : 0), 2);
            i = at + 5;
            use12HourClock = true;
          } else if (StartsAt(format, at, u"A/P")) {
            out_ += format[at + (pm ? 2 : 0)];
            i = at + 3;
            use12HourClock = true;
          } else if (StartsAt(format, at, u"AMPM")) {
            out_ += pm ? s_.TimePMString : s_.TimeAMString;
            i = at + 4;
            use12HourClock = true;
          } else if (StartsAt(format, at, u"AAAA")) {
            out_ += s_.LongDayNames[p_.dayOfWeek];
            i = at + 4;
          } else if (StartsAt(format, at, u"AAA")) {
            out_ += s_.ShortDayNames[p_.dayOfWeek];
            i = at + 3;
          } else {
            out_ += starter;
          }
          break;
        }
        case u'/':
          // A zero separator in the settings writes nothing.
          if (s_.DateSeparator != 0) out_ += s_.DateSeparator;
          break;
        case u':':
          if (s_.TimeSeparator != 0) out_ += s_.TimeSeparator;
          break;
        case u'\'':
        case u'"': {
          // Text up to the matching quote is copied; without a closing quote, the rest of the
          // format is taken. For example, "'at' hh" writes "at" and the hour, not the letters as
          // tokens.
          const std::size_t end = std::min(format.find(starter, i), format.size());
          out_ += format.substr(i, end - i);
          i = end < format.size() ? end + 1 : end;
          break;
        }
        default: out_ += starter; break;
      }
    }
  }

  // Moves the text out, so Take is meant to be called once, at the end.
  String Take() { return std::move(out_); }

 private:
  // Pads with leading zeros but never cuts, so a value wider than digits is written whole.
  void Number(int value, int digits) { out_ += FormatText(u"%.*d", {digits, value}); }

  // Whether a half-day marker comes before the next hour field (quoted text
  // skipped): the hour is then on a 12-hour clock.
  static bool HalfDayFollows(StringView format, std::size_t from) {
    // Looks only ahead of the hour and stops at the next h or H. A marker before the hour sets the
    // flag through the A case instead.
    char16_t quote = 0;
    for (std::size_t j = from; j < format.size(); ++j) {
      const char16_t c = format[j];
      if (quote != 0) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == u'\'' || c == u'"') {
        quote = c;
      } else if (c == u'a' || c == u'A') {
        return StartsAt(format, j, u"AM/PM") || StartsAt(format, j, u"A/P") || StartsAt(format, j, u"AMPM");
      } else if (c == u'h' || c == u'H') {
        return false;
      }
    }
    return false;
  }

  const Parts& p_;
  const TFormatSettings& s_;
  String out_;
};

// --- Reading ---------------------------------------------------------------

enum class DateOrder { kMDY, kDMY, kYMD };

// The first Y (or E), M or D decides the order; for example, "dd/mm/yyyy" gives kDMY. A format
// with none of them is read month first.
DateOrder DateOrderOf(StringView shortDateFormat) {
  for (char16_t c : shortDateFormat) {
    switch (Upper(c)) {
      case u'E':
      case u'Y': return DateOrder::kYMD;
      case u'M': return DateOrder::kMDY;
      case u'D': return DateOrder::kDMY;
      default: break;
    }
  }
  return DateOrder::kMDY;
}

// Every reader skips leading spaces (blanks only). A failed read may still have moved pos_ past
// those blanks.
class Scanner {
 public:
  explicit Scanner(StringView text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  std::size_t Position() const { return pos_; }

  void Blanks() {
    while (pos_ < text_.size() && text_[pos_] == u' ') ++pos_;
  }

  // Up to four digits; the number and how many digits it had.
  bool Number(int& number, int& digits) {
    Blanks();
    std::size_t i = pos_;
    int n = 0;
    while (i < text_.size() && text_[i] >= u'0' && text_[i] <= u'9' && n < 1000) n = n * 10 + (text_[i++] - u'0');
    if (i == pos_) return false;
    digits = static_cast<int>(i - pos_);
    pos_ = i;
    number = n;
    return true;
  }

  bool Char(char16_t c) {
    Blanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  bool Text(StringView symbol) {
    // An empty symbol matches nothing, so empty AM and PM strings in the settings fall through to
    // the literal "AM" and "PM".
    if (symbol.empty()) return false;
    Blanks();
    if (pos_ + symbol.size() > text_.size() || !AnsiSameText(text_.substr(pos_, symbol.size()), symbol)) return false;
    pos_ += symbol.size();
    return true;
  }

  bool Date(TDateTime& value, const TFormatSettings& settings) {
    const DateOrder order = DateOrderOf(settings.ShortDateFormat);
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    // The first two numbers and the separator between them are required; the third number is
    // optional.
    if (!(Number(n1, l1) && Char(settings.DateSeparator) && Number(n2, l2))) return false;
    int year = 0, month = 0, day = 0;
    if (Char(settings.DateSeparator)) {
      if (!Number(n3, l3)) return false;
      const bool yearFirst = order == DateOrder::kYMD;
      year = yearFirst ? n1 : n3;
      const int yearDigits = yearFirst ? l1 : l3;
      month = order == DateOrder::kMDY ? n1 : n2;
      // kYMD reads year, month, day; kMDY reads month, day, year; kDMY reads day, month, year.
      day = order == DateOrder::kDMY ? n1 : order == DateOrder::kMDY ? n2 : n3;
      if (yearDigits <= 2) {
        // For example, with window 50 in 2024, centuryBase is 1974, so year 30 becomes 1930 and
        // then 2030, while year 80 becomes 1980. Window 0 only adds the current century.
        const int centuryBase = CurrentYear() - settings.TwoDigitYearCenturyWindow;
        year += centuryBase / 100 * 100;
        if (settings.TwoDigitYearCenturyWindow > 0 && year < centuryBase) year += 100;
      }
    } else {
      // Without a year, the current year is used. kYMD and kMDY both read the month first.
      year = CurrentYear();
      // Day and month, or month and day; a year-first order reads month first.
      day = order == DateOrder::kDMY ? n1 : n2;
      month = order == DateOrder::kDMY ? n2 : n1;
    }
    // A trailing separator is allowed and skipped.
    Char(settings.DateSeparator);
    Blanks();
    return TryEncodeDate(year, month, day, value);
  }

  bool Time(TDateTime& value, const TFormatSettings& settings) {
    int baseHour = -1;
    // A half-day marker may stand before or after the numbers. The settings' string is tried
    // first, then the literal, with case ignored.
    if (Text(settings.TimeAMString) || Text(u"AM")) {
      baseHour = 0;
    } else if (Text(settings.TimePMString) || Text(u"PM")) {
      baseHour = 12;
    }
    if (baseHour >= 0) Blanks();
    int hour = 0, minute = 0, second = 0, millisecond = 0, digits = 0;
    if (!Number(hour, digits)) return false;
    if (Char(settings.TimeSeparator)) {
      if (!Number(minute, digits)) return false;
      if (Char(settings.TimeSeparator)) {
        if (!Number(second, digits)) return false;
        // Milliseconds need seconds before them and are taken as written, so "10:20:30.5" gives 5
        // ms, not 500.
        if (Char(settings.DecimalSeparator) && !Number(millisecond, digits)) return false;
      }
    }
    if (baseHour < 0) {
      if (Text(settings.TimeAMString) || Text(u"AM")) {
        baseHour = 0;
      } else if (Text(settings.TimePMString) || Text(u"PM")) {
        baseHour = 12;
      }
    }
    if (baseHour >= 0) {
      // With a marker, the hour must be 1 to 12. 12 AM becomes 0, 12 PM stays 12, and "3 PM" gives
      // 15.
      if (hour == 0 || hour > 12) return false;
      if (hour == 12) hour = 0;
      hour += baseHour;
    }
    Blanks();
    return TryEncodeTime(hour, minute, second, millisecond, value);
  }

 private:
  static int CurrentYear() { return platform::CurrentEnv().Now().year; }

  StringView text_;
  std::size_t pos_ = 0;
};

}  // namespace

String FormatDateTime(StringView format, TDateTime value, const TFormatSettings& settings) {
  // Decode throws for values beyond the calendar. The writer's references to parts and settings
  // stay valid for its whole use here.
  const Parts parts = Decode(value);
  Writer writer(parts, settings);
  writer.Append(format, 0);
  return writer.Take();
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  // For example, month 13 or 31 April fails, and value is left untouched.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > tools::DaysInMonth(year, month)) {
    return false;
  }
  value = tools::EncodeDate(year, month, day);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value) {
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || millisecond < 0 ||
      millisecond >= 1000) {
    return false;
  }
  // Gives a fraction of a day; for example, 06:00 is 21,600,000 / 86,400,000 = 0.25. The largest
  // sum, 86,399,999, fits in int.
  value = static_cast<TDateTime>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) /
          static_cast<TDateTime>(kMsPerDay);
  return true;
}

bool TryStrToDate(StringView text, TDateTime& value, const TFormatSettings& settings) {
  Scanner scanner(text);
  TDateTime date = 0;
  // value is written only on success, and any text after the date makes the parse fail.
  if (!scanner.Date(date, settings) || !scanner.AtEnd()) return false;
  value = date;
  return true;
}

bool TryStrToTime(StringView text, TDateTime& value, const TFormatSettings& settings) {
  Scanner scanner(text);
  TDateTime time = 0;
  if (!scanner.Time(time, settings) || !scanner.AtEnd()) return false;
  value = time;
  return true;
}

bool TryStrToDateTime(StringView text, TDateTime& value, const TFormatSettings& settings) {
  Scanner scanner(text);
  TDateTime date = 0, time = 0;
  // If a date is not followed by either the end or a complete time, the whole text is retried as a
  // time alone. With '/' as the date separator, "14:30" fails as a date and is read as a time.
  if (!scanner.Date(date, settings) || !(scanner.AtEnd() || (scanner.Time(time, settings) && scanner.AtEnd()))) {
    return TryStrToTime(text, value, settings);
  }
  // Values before day 0 are negative with the time as a positive fraction, so the time moves them
  // further from zero. For example, day -1 at 06:00 gives -1.25, which Decode splits back the same
  // way.
  value = date >= 0 ? date + time : date - time;
  return true;
}

}  // namespace rt::framework
