/*
 * Converts between setting texts and typed values. Readers trim the text and return none when it
 * does not read as the type, and writers produce the stored form. Time and float handling follows
 * the process's regional format settings. The date reader saves and restores those settings around
 * a parse that may change them.
 */
#include "framework/data/settings/setting_values.h"

#include <charconv>
#include <cmath>
#include <string>

#include "framework/util/date_time_text.h"
#include "framework/util/format_settings.h"
#include "framework/util/integer_text.h"
#include "framework/util/string_cl.h"
#include "framework/util/text_case.h"
#include "framework/util/text_format.h"
#include "tools/text_helpers.h"

namespace rt::framework {

std::optional<bool> SettingTextAsBoolean(StringView AText) {
  const String text = tools::Trim(AText);
  std::int64_t number = 0;
  // Integers are tried before words: "2" gives true, "0" false, " TRUE " true after trimming.
  if (ReadInteger(text, number)) return number != 0;
  if (AnsiSameText(text, u"True")) return true;
  if (AnsiSameText(text, u"False")) return false;
  return std::nullopt;
}

std::optional<int> SettingTextAsInteger(StringView AText) {
  std::int64_t number = 0;
  if (!ReadInteger(tools::Trim(AText), number)) return std::nullopt;
  return static_cast<int>(number);
}

std::optional<double> SettingTextAsFloat(StringView AText) {
  const String text = tools::Trim(AText);
  // Builds an ASCII form for from_chars: with "," as separator, "1,5e3" becomes "1.5e3" and reads
  // 1500, while "1.5" is rejected.
  const char16_t separator = FormatSettings().DecimalSeparator;
  std::string ascii;
  for (const char16_t c : text) {
    if (c == separator) {
      ascii += '.';
    } else if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'e' || c == u'E') {
      ascii += static_cast<char>(c);
    } else {
      return std::nullopt;  // a point that is not the separator, a blank inside, a letter
    }
  }
  if (ascii.empty()) return std::nullopt;
  const char* begin = ascii.data();
  if (*begin == '+') ++begin;  // from_chars takes no plus sign
  double value = 0;
  const auto [end, error] = std::from_chars(begin, ascii.data() + ascii.size(), value);
  // The whole text must be consumed and finite: "1e" and overflowing exponents give none.
  if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<tools::TDateTime> SettingTextAsTime(StringView AText) {
  const String text = tools::Trim(AText);
  if (text.empty()) return std::nullopt;
  TFormatSettings stored = FormatSettings();
  // Tried first with ":" as stored, then with the regional separator; "07:30" gives 0.3125 of a
  // day.
  stored.TimeSeparator = u':';
  tools::TDateTime value = 0;
  if (TryStrToTime(text, value, stored) || TryStrToTime(text, value, FormatSettings())) return value;
  return std::nullopt;
}

tools::TDateTime SettingTextAsDateTime(StringView AText) {
  const TFormatSettings saved = FormatSettings();
  tools::TDateTime value = 0;
  try {
    value = TString::ToDateTime(AText);
  } catch (...) {
    // Restored on failure too, before the exception goes on.
    FormatSettings() = saved;
    throw;
  }
  FormatSettings() = saved;
  return value;
}

String BooleanSettingText(bool AValue) { return AValue ? u"1" : u"0"; }

String IntegerSettingText(int AValue) { return FromAscii(std::to_string(AValue)); }

String FloatSettingText(double AValue) {
  const TFormatSettings& settings = FormatSettings();
  return FloatToText(AValue, NumberSeparators{settings.DecimalSeparator, settings.ThousandSeparator});
}

String TimeSettingText(tools::TDateTime AValue) { return FormatDateTime(u"hh\":\"nn", AValue, FormatSettings()); }

String DateTimeSettingText(tools::TDateTime AValue) { return FormatDateTime(u"ddddd tt", AValue, FormatSettings()); }

String DateTimeYYYYMMDDSettingText(tools::TDateTime AValue) { return tools::FormatYYYYMMDD(AValue); }

}  // namespace rt::framework
