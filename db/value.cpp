/*
 * Converts a database Value to each asked type by visiting its variant with one lambda per
 * alternative. Texts are trimmed and read with std::from_chars, and dates go through
 * ParseSqlDateTime. Any failure reaches NotA, which throws ConversionError quoting the value, and
 * AsCurrency turns a currency overflow into the same error. FormatSqlDateTime and ParseSqlDateTime
 * are the text form of dates; AsString writes it and AsDateTime reads it.
 */
#include "db/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <variant>

#include "db/error.h"
#include "tools/ascii_case.h"
#include "tools/currency_text.h"
#include "tools/date_helpers.h"

namespace rt::db {
namespace {

// The alternatives of a value, each with its own lambda, for std::visit.
template <typename... Alternative>
struct Overloaded : Alternative... {
  using Alternative::operator()...;
};
// The deduction guide lets Overloaded{lambda, ...} take its bases from the lambdas, whose types
// cannot be named.
template <typename... Alternative>
Overloaded(Alternative...) -> Overloaded<Alternative...>;

std::string Narrow(StringView text) { return ToUtf8(text); }

// Surrounding blanks do not count when a text is read as a number, as the
// platform's conversions have it.
std::string TrimmedUtf8(StringView text) {
  // Only space, tab, CR and LF are cut. An all-blank text gives "", which both parsers reject and
  // AsBoolean reads as false.
  std::string s = Narrow(text);
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Being [[noreturn]] lets a lambda that must return a value end in this call without a return
// statement.
[[noreturn]] void NotA(StringView text, const char* what) {
  throw ConversionError("'" + Narrow(text) + "' is not a valid " + what + " value");
}

// std::from_chars takes no leading '+', so one is skipped here, and the whole string must be used.
// "+42" gives 42, "42x" and "" give nothing, a value beyond int64 gives nothing through
// result_out_of_range, and "+-5" gives -5.
std::optional<std::int64_t> ParseInteger(const std::string& s) {
  if (s.empty()) return std::nullopt;
  const char* begin = s.data();
  if (*begin == '+') ++begin;
  std::int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(begin, s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Same rules as ParseInteger for a double, so exponent forms such as "1e3" read as 1000, and
// "1e400" is out of range and gives nothing.
std::optional<double> ParseFloat(const std::string& s) {
  if (s.empty()) return std::nullopt;
  const char* begin = s.data();
  if (*begin == '+') ++begin;
  double v = 0;
  const auto [ptr, ec] = std::from_chars(begin, s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::int64_t RoundToInt64(double v, StringView shown) {
  // 9.2233720368547758e18 is 2^63. Anything from it upward, below -2^63, or not finite would
  // overflow the cast, so it throws and names the shown text.
  if (!std::isfinite(v) || v >= 9.2233720368547758e18 || v < -9.2233720368547758e18) NotA(shown, "integer");
  // In the default rounding mode nearbyint rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
  return static_cast<std::int64_t>(std::nearbyint(v));
}

// Rounds half to even on the raw count. Division truncates toward zero, so r has the sign of count
// and only one adjustment applies. With the scale of four decimals, 25000 gives 2, 35000 gives 4,
// -25000 gives -2 and -35000 gives -4.
std::int64_t CurrencyToInteger(tools::Currency c) {
  const std::int64_t count = c.Count();
  std::int64_t q = count / tools::Currency::kScale;
  const std::int64_t r = count % tools::Currency::kScale;
  const std::int64_t half = tools::Currency::kScale / 2;
  if (r > half || (r == half && (q % 2) != 0)) ++q;
  if (r < -half || (r == -half && (q % 2) != 0)) --q;
  return q;
}

// %.15g keeps 15 significant digits, so 0.1 prints as "0.1" and not as its 17-digit form. The
// longest output is well under the 40-byte buffer.
String FloatText(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return FromAscii(buffer);
}

// Reads n digits at text[pos]; advances pos.
bool Digits(StringView text, std::size_t& pos, int n, int& out) {
  // Demands exactly n ASCII digits. On failure pos and out are left part-way, which no caller uses
  // because each then returns nothing.
  out = 0;
  for (int k = 0; k < n; ++k, ++pos) {
    if (pos >= text.size() || text[pos] < u'0' || text[pos] > u'9') return false;
    out = out * 10 + (text[pos] - u'0');
  }
  return true;
}

}  // namespace

// Only a NULL, the monostate, reports kUnknown.
FieldType Value::Type() const {
  return std::visit(Overloaded{
                        [](std::monostate) { return FieldType::kUnknown; },
                        [](std::int64_t) { return FieldType::kInteger; },
                        [](double) { return FieldType::kFloat; },
                        [](tools::Currency) { return FieldType::kCurrency; },
                        [](const String&) { return FieldType::kText; },
                        [](const DateTimeBox&) { return FieldType::kDateTime; },
                        [](bool) { return FieldType::kBoolean; },
                        [](const BlobBox&) { return FieldType::kBlob; },
                    },
                    v_);
}

// A date is written without forced milliseconds, a blob's bytes are read as UTF-8, and a boolean
// gives "True" or "False".
String Value::AsString() const {
  return std::visit(Overloaded{
                        [](std::monostate) { return String(); },
                        [](std::int64_t v) { return FromAscii(std::to_string(v)); },
                        [](double v) { return FloatText(v); },
                        [](tools::Currency v) { return FromAscii(v.ToString()); },
                        [](const String& v) { return v; },
                        [](const DateTimeBox& v) { return FormatSqlDateTime(v.days, false); },
                        [](bool v) { return String(v ? u"True" : u"False"); },
                        [](const BlobBox& v) { return FromUtf8(v.bytes); },
                    },
                    v_);
}

// The float and date branches build AsString() before rounding, only for the error message. A
// date's days round like a float, so 45000.75 gives 45001.
std::int64_t Value::AsInteger() const {
  return std::visit(Overloaded{
                        [](std::monostate) -> std::int64_t { return 0; },
                        [](std::int64_t v) { return v; },
                        [this](double v) { return RoundToInt64(v, AsString()); },
                        [](tools::Currency v) { return CurrencyToInteger(v); },
                        [](const String& v) -> std::int64_t {
                          if (auto parsed = ParseInteger(TrimmedUtf8(v))) return *parsed;
                          NotA(v, "integer");
                        },
                        [this](const DateTimeBox& v) { return RoundToInt64(v.days, AsString()); },
                        [](bool v) -> std::int64_t { return v ? 1 : 0; },
                        [this](const BlobBox&) -> std::int64_t { NotA(AsString(), "integer"); },
                    },
                    v_);
}

// A text such as " 1e3 " reads as 1000.0. Boolean and date convert, while a blob throws.
double Value::AsFloat() const {
  return std::visit(Overloaded{
                        [](std::monostate) { return 0.0; },
                        [](std::int64_t v) { return static_cast<double>(v); },
                        [](double v) { return v; },
                        [](tools::Currency v) { return static_cast<double>(v.ToExtended()); },
                        [](const String& v) -> double {
                          if (auto parsed = ParseFloat(TrimmedUtf8(v))) return *parsed;
                          NotA(v, "floating point");
                        },
                        [](const DateTimeBox& v) { return v.days; },
                        [](bool v) { return v ? 1.0 : 0.0; },
                        [this](const BlobBox&) -> double { NotA(AsString(), "floating point"); },
                    },
                    v_);
}

tools::Currency Value::AsCurrency() const {
  // Every overflow, whether from the integer check or thrown by FromExtended or FromCount, lands
  // in the catch below.
  try {
    return std::visit(Overloaded{
                          [](std::monostate) { return tools::Currency(); },
                          [](std::int64_t v) {
                            // The bounds are checked by division before v * kScale is computed, so
                            // the product itself can never overflow int64.
                            if (v > std::numeric_limits<std::int64_t>::max() / tools::Currency::kScale ||
                                v < std::numeric_limits<std::int64_t>::min() / tools::Currency::kScale)
                              throw tools::CurrencyOverflow();
                            return tools::Currency::FromCount(v * tools::Currency::kScale);
                          },
                          [](double v) { return tools::Currency::FromExtended(v); },
                          [](tools::Currency v) { return v; },
                          [](const String& v) {
                            const std::string s = TrimmedUtf8(v);
                            // The currency reader goes first and the float reader is only the
                            // fallback, so a text both accept is read by ParseCurrencyText.
                            if (auto c = tools::ParseCurrencyText(s)) return *c;
                            // What only the floating-point reading takes ("+-5", as AsFloat reads it).
                            if (auto f = ParseFloat(s)) return tools::Currency::FromExtended(*f);
                            NotA(v, "currency");
                          },
                          [](const DateTimeBox& v) { return tools::Currency::FromExtended(v.days); },
                          [](bool v) { return tools::Currency::FromCount(v ? tools::Currency::kScale : 0); },
                          [this](const BlobBox&) -> tools::Currency { NotA(AsString(), "currency"); },
                      },
                      v_);
  } catch (const tools::CurrencyOverflow&) {
    // The overflow becomes a ConversionError naming the value, as every other failure of this
    // method does.
    NotA(AsString(), "currency");
  }
}

// Integers and currency are taken as day counts. Unlike AsFloat, a boolean throws here.
TDateTime Value::AsDateTime() const {
  return std::visit(Overloaded{
                        [](std::monostate) -> TDateTime { return 0.0; },
                        [](std::int64_t v) { return static_cast<TDateTime>(v); },
                        [](double v) -> TDateTime { return v; },
                        [](tools::Currency v) { return static_cast<TDateTime>(v.ToExtended()); },
                        [](const String& v) -> TDateTime {
                          if (auto parsed = ParseSqlDateTime(v)) return *parsed;
                          NotA(v, "date and time");
                        },
                        [](const DateTimeBox& v) { return v.days; },
                        [this](bool) -> TDateTime { NotA(AsString(), "date and time"); },
                        [this](const BlobBox&) -> TDateTime { NotA(AsString(), "date and time"); },
                    },
                    v_);
}

// Numbers are true when non-zero, so a currency of one ten-thousandth is true.
bool Value::AsBoolean() const {
  return std::visit(Overloaded{
                        [](std::monostate) { return false; },
                        [](std::int64_t v) { return v != 0; },
                        [](double v) { return v != 0.0; },
                        [](tools::Currency v) { return v.Count() != 0; },
                        [](const String& v) {
                          const std::string s = TrimmedUtf8(v);
                          // Only "", "0", "1", "false" and "true" in any case are read. "2"
                          // throws, although the integer 2 is true.
                          if (s.empty() || s == "0" || tools::SameText(s, "false")) return false;
                          if (s == "1" || tools::SameText(s, "true")) return true;
                          NotA(v, "boolean");
                        },
                        [](const DateTimeBox& v) { return v.days != 0.0; },
                        [](bool v) { return v; },
                        [this](const BlobBox&) -> bool { NotA(AsString(), "boolean"); },
                    },
                    v_);
}

const std::string& Value::AsBlob() const {
  static const std::string kEmpty;
  // The reference points into this Value's blob, or at a shared static empty string, and lasts as
  // long as that object does.
  if (const auto* blob = std::get_if<BlobBox>(&v_)) return blob->bytes;
  return kEmpty;
}

String FormatSqlDateTime(TDateTime value, bool withMilliseconds) {
  platform::LocalTime t;
  try {
    t = tools::ToLocalTime(value);
  } catch (const tools::InvalidDate&) {
    // An out-of-range day count becomes a ConversionError carrying the number itself.
    throw ConversionError("The date value " + std::to_string(value) + " is out of range");
  }
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  std::string s = buffer;
  // Milliseconds are added when asked for or when not zero, so 250 appends ".250".
  if (withMilliseconds || t.millisecond != 0) {
    std::snprintf(buffer, sizeof buffer, ".%03d", t.millisecond);
    s += buffer;
  }
  return FromAscii(s);
}

// Trims only spaces, unlike TrimmedUtf8. The date comes first, then an optional time. The compact
// form rejects 'T' and allows ':' before the fraction.
std::optional<TDateTime> ParseSqlDateTime(StringView text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  std::size_t pos = 0;
  platform::LocalTime t;
  // The year is always exactly four digits; the month and day checks are left to ToDateTime.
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
  // Anything after the date must be a separator and then at least hh:nn. Seconds and the fraction
  // are optional.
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
        // The fraction's digits are scaled from hundreds: ".5" gives 500, ".123" gives 123,
        // ".1234" gives 123.4 and so 123.
        double scale = 100.0;
        double ms = 0.0;
        // A separator with no digits after it is rejected.
        if (pos >= text.size()) return std::nullopt;
        for (; pos < text.size(); ++pos, scale /= 10.0) {
          if (text[pos] < u'0' || text[pos] > u'9') return std::nullopt;
          ms += (text[pos] - u'0') * scale;
        }
        t.millisecond = static_cast<int>(std::lround(ms));
        // ".9996" rounds to 1000, and the clamp keeps it inside the same second as 999.
        if (t.millisecond > 999) t.millisecond = 999;
      }
    }
  }
  // Time fields are range-checked here. An impossible day such as "2023-02-30" gives nothing
  // through InvalidDate below.
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
  try {
    return tools::ToDateTime(t);
  } catch (const tools::InvalidDate&) {
    return std::nullopt;
  }
}

}  // namespace rt::db
