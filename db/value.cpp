#include "db/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "db/error.h"
#include "tools/date_helpers.h"

namespace rt::db {
namespace {

std::string Narrow(StringView text) { return ToUtf8(text); }

// Surrounding blanks do not count when a text is read as a number, as the
// platform's conversions have it.
std::string TrimmedUtf8(StringView text) {
  std::string s = Narrow(text);
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

[[noreturn]] void NotA(StringView text, const char* what) {
  throw ConversionError("'" + Narrow(text) + "' is not a valid " + what + " value");
}

std::optional<std::int64_t> ParseInteger(const std::string& s) {
  if (s.empty()) return std::nullopt;
  const char* begin = s.data();
  if (*begin == '+') ++begin;
  std::int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(begin, s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> ParseFloat(const std::string& s) {
  if (s.empty()) return std::nullopt;
  const char* begin = s.data();
  if (*begin == '+') ++begin;
  double v = 0;
  const auto [ptr, ec] = std::from_chars(begin, s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// A decimal text read exactly into ten-thousandths; more decimals round
// half to even.
std::optional<tools::Currency> ParseCurrency(const std::string& s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  std::int64_t whole = 0;
  int digits = 0;
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 10 / tools::Currency::kScale;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
    if (whole > kLimit) return std::nullopt;
    whole = whole * 10 + (s[i] - '0');
  }
  std::int64_t fraction = 0;
  int fractionDigits = 0;
  int roundDigit = -1;
  bool stickyNonZero = false;
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
      if (fractionDigits < 4) {
        fraction = fraction * 10 + (s[i] - '0');
        ++fractionDigits;
      } else if (roundDigit < 0) {
        roundDigit = s[i] - '0';
      } else if (s[i] != '0') {
        stickyNonZero = true;
      }
    }
  }
  if (digits == 0 || i != s.size()) return std::nullopt;
  for (; fractionDigits < 4; ++fractionDigits) fraction *= 10;
  std::int64_t count = whole * tools::Currency::kScale + fraction;
  if (roundDigit > 5 || (roundDigit == 5 && (stickyNonZero || (count % 2) != 0))) ++count;
  return tools::Currency::FromCount(negative ? -count : count);
}

std::int64_t RoundToInt64(double v, StringView shown) {
  if (!std::isfinite(v) || v >= 9.2233720368547758e18 || v < -9.2233720368547758e18) NotA(shown, "integer");
  return static_cast<std::int64_t>(std::nearbyint(v));
}

std::int64_t CurrencyToInteger(tools::Currency c) {
  const std::int64_t count = c.Count();
  std::int64_t q = count / tools::Currency::kScale;
  const std::int64_t r = count % tools::Currency::kScale;
  const std::int64_t half = tools::Currency::kScale / 2;
  if (r > half || (r == half && (q % 2) != 0)) ++q;
  if (r < -half || (r == -half && (q % 2) != 0)) --q;
  return q;
}

String FloatText(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return FromAscii(buffer);
}

bool SameAsciiNoCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] + 32) : a[i];
    if (x != b[i]) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// Reads n digits at text[pos]; advances pos.
bool Digits(StringView text, std::size_t& pos, int n, int& out) {
  out = 0;
  for (int k = 0; k < n; ++k, ++pos) {
    if (pos >= text.size() || text[pos] < u'0' || text[pos] > u'9') return false;
    out = out * 10 + (text[pos] - u'0');
  }
  return true;
}

}  // namespace

FieldType Value::Type() const {
  switch (v_.index()) {
    case 1: return FieldType::kInteger;
    case 2: return FieldType::kFloat;
    case 3: return FieldType::kCurrency;
    case 4: return FieldType::kText;
    case 5: return FieldType::kDateTime;
    case 6: return FieldType::kBoolean;
    case 7: return FieldType::kBlob;
    default: return FieldType::kUnknown;
  }
}

String Value::AsString() const {
  switch (v_.index()) {
    case 1: return FromAscii(std::to_string(std::get<std::int64_t>(v_)));
    case 2: return FloatText(std::get<double>(v_));
    case 3: return FromAscii(std::get<tools::Currency>(v_).ToString());
    case 4: return std::get<String>(v_);
    case 5: return FormatSqlDateTime(std::get<DateTimeBox>(v_).days, false);
    case 6: return std::get<bool>(v_) ? u"True" : u"False";
    case 7: return FromUtf8(std::get<BlobBox>(v_).bytes);
    default: return {};
  }
}

std::int64_t Value::AsInteger() const {
  switch (v_.index()) {
    case 1: return std::get<std::int64_t>(v_);
    case 2: return RoundToInt64(std::get<double>(v_), AsString());
    case 3: return CurrencyToInteger(std::get<tools::Currency>(v_));
    case 4: {
      const String& text = std::get<String>(v_);
      if (auto v = ParseInteger(TrimmedUtf8(text))) return *v;
      NotA(text, "integer");
    }
    case 5: return RoundToInt64(std::get<DateTimeBox>(v_).days, AsString());
    case 6: return std::get<bool>(v_) ? 1 : 0;
    case 7: NotA(AsString(), "integer");
    default: return 0;
  }
}

double Value::AsFloat() const {
  switch (v_.index()) {
    case 1: return static_cast<double>(std::get<std::int64_t>(v_));
    case 2: return std::get<double>(v_);
    case 3: return static_cast<double>(std::get<tools::Currency>(v_).ToExtended());
    case 4: {
      const String& text = std::get<String>(v_);
      if (auto v = ParseFloat(TrimmedUtf8(text))) return *v;
      NotA(text, "floating point");
    }
    case 5: return std::get<DateTimeBox>(v_).days;
    case 6: return std::get<bool>(v_) ? 1.0 : 0.0;
    case 7: NotA(AsString(), "floating point");
    default: return 0.0;
  }
}

tools::Currency Value::AsCurrency() const {
  try {
    switch (v_.index()) {
      case 1: {
        const std::int64_t v = std::get<std::int64_t>(v_);
        if (v > std::numeric_limits<std::int64_t>::max() / tools::Currency::kScale ||
            v < std::numeric_limits<std::int64_t>::min() / tools::Currency::kScale)
          throw tools::CurrencyOverflow();
        return tools::Currency::FromCount(v * tools::Currency::kScale);
      }
      case 2: return tools::Currency::FromExtended(std::get<double>(v_));
      case 3: return std::get<tools::Currency>(v_);
      case 4: {
        const String& text = std::get<String>(v_);
        const std::string s = TrimmedUtf8(text);
        if (auto c = ParseCurrency(s)) return *c;
        if (auto f = ParseFloat(s)) return tools::Currency::FromExtended(*f);
        NotA(text, "currency");
      }
      case 5: return tools::Currency::FromExtended(std::get<DateTimeBox>(v_).days);
      case 6: return tools::Currency::FromCount(std::get<bool>(v_) ? tools::Currency::kScale : 0);
      case 7: NotA(AsString(), "currency");
      default: return tools::Currency();
    }
  } catch (const tools::CurrencyOverflow&) {
    NotA(AsString(), "currency");
  }
}

TDateTime Value::AsDateTime() const {
  switch (v_.index()) {
    case 1: return static_cast<double>(std::get<std::int64_t>(v_));
    case 2: return std::get<double>(v_);
    case 3: return static_cast<double>(std::get<tools::Currency>(v_).ToExtended());
    case 4: {
      const String& text = std::get<String>(v_);
      if (auto v = ParseSqlDateTime(text)) return *v;
      NotA(text, "date and time");
    }
    case 5: return std::get<DateTimeBox>(v_).days;
    case 6:
    case 7: NotA(AsString(), "date and time");
    default: return 0.0;
  }
}

bool Value::AsBoolean() const {
  switch (v_.index()) {
    case 1: return std::get<std::int64_t>(v_) != 0;
    case 2: return std::get<double>(v_) != 0.0;
    case 3: return std::get<tools::Currency>(v_).Count() != 0;
    case 4: {
      const String& text = std::get<String>(v_);
      const std::string s = TrimmedUtf8(text);
      if (s.empty() || s == "0" || SameAsciiNoCase(s, "false")) return false;
      if (s == "1" || SameAsciiNoCase(s, "true")) return true;
      NotA(text, "boolean");
    }
    case 5: return std::get<DateTimeBox>(v_).days != 0.0;
    case 6: return std::get<bool>(v_);
    case 7: NotA(AsString(), "boolean");
    default: return false;
  }
}

const std::string& Value::AsBlob() const {
  static const std::string kEmpty;
  if (const auto* blob = std::get_if<BlobBox>(&v_)) return blob->bytes;
  return kEmpty;
}

String FormatSqlDateTime(TDateTime value, bool withMilliseconds) {
  platform::LocalTime t;
  try {
    t = tools::ToLocalTime(value);
  } catch (const tools::InvalidDate&) {
    throw ConversionError("The date value " + std::to_string(value) + " is out of range");
  }
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  std::string s = buffer;
  if (withMilliseconds || t.millisecond != 0) {
    std::snprintf(buffer, sizeof buffer, ".%03d", t.millisecond);
    s += buffer;
  }
  return FromAscii(s);
}

std::optional<TDateTime> ParseSqlDateTime(StringView text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  std::size_t pos = 0;
  platform::LocalTime t;
  if (!Digits(text, pos, 4, t.year)) return std::nullopt;
  bool compact = false;
  if (pos < text.size() && text[pos] == u'-') {
    ++pos;
    if (!Digits(text, pos, 2, t.month) || pos >= text.size() || text[pos++] != u'-' || !Digits(text, pos, 2, t.day))
      return std::nullopt;
  } else {
    // The server's unseparated form, yyyymmdd, as the framework's period texts use it.
    compact = true;
    if (!Digits(text, pos, 2, t.month) || !Digits(text, pos, 2, t.day)) return std::nullopt;
  }
  if (pos < text.size()) {
    if (text[pos] != u' ' && (compact || text[pos] != u'T')) return std::nullopt;
    ++pos;
    if (!Digits(text, pos, 2, t.hour) || pos >= text.size() || text[pos++] != u':' || !Digits(text, pos, 2, t.minute))
      return std::nullopt;
    if (pos < text.size()) {
      if (text[pos++] != u':' || !Digits(text, pos, 2, t.second)) return std::nullopt;
      if (pos < text.size()) {
        // "ss.zzz", and the server's "ss:zzz" of the compact form.
        if (text[pos] != u'.' && !(compact && text[pos] == u':')) return std::nullopt;
        ++pos;
        double scale = 100.0;
        double ms = 0.0;
        if (pos >= text.size()) return std::nullopt;
        for (; pos < text.size(); ++pos, scale /= 10.0) {
          if (text[pos] < u'0' || text[pos] > u'9') return std::nullopt;
          ms += (text[pos] - u'0') * scale;
        }
        t.millisecond = static_cast<int>(std::lround(ms));
        if (t.millisecond > 999) t.millisecond = 999;
      }
    }
  }
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  try {
    return tools::ToDateTime(t);
  } catch (const tools::InvalidDate&) {
    return std::nullopt;
  }
}

}  // namespace rt::db
