/*
 * Expands a printf-like pattern against a span of typed arguments. Run copies plain text and hands
 * each "%" to Specifier. Specifier reads an optional argument index ending in ":", a "-" for left
 * alignment, a width, a "." precision and a type letter in either case; Convert then renders the
 * next argument. Numbers go through std::to_chars and are rebuilt with the caller's decimal and
 * thousands separators. A missing argument, an argument of the wrong kind or a malformed specifier
 * throws FormatError naming the pattern.
 */
#include "framework/util/text_format.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "tools/ascii_case.h"

namespace rt::framework {
namespace {

[[noreturn]] void Invalid(StringView pattern) {
  throw FormatError("Format '" + ToUtf8(pattern) + "' invalid or incompatible with argument");
}

String Ascii(const std::string& text) { return FromAscii(text); }

// A finite value as `digits` significant decimal digits d1 d2 ... with the
// value being d1.d2d3... x 10^exponent (digits "0" and exponent 0 for zero).
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// For 1234.5 with 5 significant digits, to_chars writes "1.2345e+03", which gives digits "12345"
// and exponent 3.
Decimal ToDecimal(long double value, int significant) {
  Decimal d;
  const double v = static_cast<double>(value);
  d.negative = std::signbit(v);
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::scientific, significant - 1);
  const std::string text(buffer, result.ptr);
  const std::size_t e = text.find('e');
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') d.digits += text[i];
  }
  d.exponent = std::stoi(text.substr(e + 1));
  // A zero result, signed or not, is stored as positive so that "-0" is never printed.
  if (d.digits.find_first_not_of('0') == std::string::npos) {
    d.negative = false;
    d.exponent = 0;
  }
  return d;
}

std::string Special(long double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

std::string Exponent(int exponent, bool alwaysSign, std::size_t minDigits) {
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  while (digits.size() < minDigits) digits.insert(digits.begin(), '0');
  std::string out = "E";
  if (exponent < 0) {
    out += '-';
  } else if (alwaysSign) {
    out += '+';
  }
  return out + digits;
}

// Keeps every requested digit, trailing zeros included. With a period separator, 1234.5 at 5
// digits gives "1.2345E+003".
String Scientific(long double value, int precision, const NumberSeparators& sep) {
  if (!std::isfinite(value)) return Ascii(Special(value));
  const Decimal d = ToDecimal(value, precision);
  String out;
  if (d.negative) out += u'-';
  out += static_cast<char16_t>(d.digits[0]);
  if (d.digits.size() > 1) {
    out += sep.decimal;
    out += Ascii(d.digits.substr(1));
  }
  return out + Ascii(Exponent(d.exponent, true, 3));
}

// Fixed notation with `decimals` decimals and, when grouping, thousands separators.
String Fixed(long double value, int decimals, bool grouping, const NumberSeparators& sep) {
  if (!std::isfinite(value)) return Ascii(Special(value));
  const double v = static_cast<double>(value);
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v), std::chars_format::fixed, decimals);
  const std::string text(buffer, result.ptr);
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  String out;
  // A value that rounds to all zeros drops its minus sign, so -0.001 at 2 decimals prints 0.00.
  const bool zero = text.find_first_not_of("0.") == std::string::npos;
  if (std::signbit(v) && !zero) out += u'-';
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // Groups from the right: for "1234567" separators go before positions 1 and 4, giving
    // 1,234,567.
    if (grouping && i > 0 && (whole.size() - i) % 3 == 0) out += sep.thousands;
    out += static_cast<char16_t>(whole[i]);
  }
  // With 0 decimals to_chars writes no point, so no decimal separator is added.
  if (point != std::string::npos) {
    out += sep.decimal;
    out += Ascii(text.substr(point + 1));
  }
  return out;
}

// Trims trailing zeros, then picks plain notation when the exponent lies from -5 to precision-1
// and scientific notation otherwise. At 15 digits, 1234.5 gives "1234.5", 0.00012 gives "0.00012"
// and 1e20 gives "1E20".
String General(long double value, int precision, const NumberSeparators& sep) {
  if (!std::isfinite(value)) return Ascii(Special(value));
  Decimal d = ToDecimal(value, precision);
  const std::size_t last = d.digits.find_last_not_of('0');
  if (last == std::string::npos) return u"0";
  d.digits.resize(last + 1);
  const int count = static_cast<int>(d.digits.size());
  String out;
  if (d.negative) out += u'-';
  if (d.exponent < precision && d.exponent >= -5) {
    if (d.exponent < 0) {
      out += u'0';
      out += sep.decimal;
      out += String(static_cast<std::size_t>(-d.exponent - 1), u'0');
      out += Ascii(d.digits);
    } else {
      const int wholeDigits = d.exponent + 1;
      // Pads with zeros when the exponent reaches past the digits: 1.2e5 has digits "12" and
      // exponent 5, and prints 120000.
      for (int i = 0; i < wholeDigits; ++i) out += i < count ? static_cast<char16_t>(d.digits[i]) : u'0';
      if (count > wholeDigits) {
        out += sep.decimal;
        out += Ascii(d.digits.substr(static_cast<std::size_t>(wholeDigits)));
      }
    }
    return out;
  }
  out += static_cast<char16_t>(d.digits[0]);
  if (count > 1) {
    out += sep.decimal;
    out += Ascii(d.digits.substr(1));
  }
  return out + Ascii(Exponent(d.exponent, false, 1));
}

// Hex letters come out in upper case: 255 in base 16 gives "FF".
String Unsigned(std::uint64_t value, unsigned base) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, static_cast<int>(base));
  String out;
  for (const char* p = buffer; p < result.ptr; ++p) {
    out += static_cast<char16_t>(tools::UpperAscii(*p));
  }
  return out;
}

// Zero-pads on the left to at least precision digits. A precision of 0 or below changes nothing.
String WithLeastDigits(String digits, int precision) {
  if (precision > 0 && digits.size() < static_cast<std::size_t>(precision)) {
    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), u'0');
  }
  return digits;
}

// Integers the host platform would hold in 32 bits show their 32-bit pattern
// under %u and %x; wider ones their 64-bit pattern.
std::uint64_t AsUnsigned(const FormatArg::Value& value, StringView pattern) {
  if (const auto* i = std::get_if<std::int64_t>(&value)) {
    // So -1 prints 4294967295 under %u and FFFFFFFF under %x, while a value outside 32 bits keeps
    // all 64.
    if (*i >= std::numeric_limits<std::int32_t>::min() && *i <= std::numeric_limits<std::int32_t>::max()) {
      return static_cast<std::uint32_t>(static_cast<std::int32_t>(*i));
    }
    return static_cast<std::uint64_t>(*i);
  }
  if (const auto* u = std::get_if<std::uint64_t>(&value)) return *u;
  Invalid(pattern);
}

long double AsFloat(const FormatArg::Value& value, StringView pattern) {
  if (const auto* f = std::get_if<long double>(&value)) return *f;
  Invalid(pattern);
}

// Refers to the pattern, arguments and separators without owning them, for one Run. pos_ is the
// read position in the pattern and next_ is the index of the next argument to consume.
class Formatter {
 public:
  Formatter(StringView pattern, std::span<const FormatArg> args, const NumberSeparators& sep)
      : pattern_(pattern), args_(args), sep_(sep) {}

  String Run() {
    String out;
    while (pos_ < pattern_.size()) {
      const char16_t c = pattern_[pos_++];
      if (c != u'%') {
        out += c;
        continue;
      }
      // A doubled percent sign prints one "%" and consumes no argument.
      if (pos_ < pattern_.size() && pattern_[pos_] == u'%') {
        out += u'%';
        ++pos_;
        continue;
      }
      out += Specifier();
    }
    return out;
  }

 private:
  bool AtEnd() const { return pos_ >= pattern_.size(); }
  char16_t Peek() const { return AtEnd() ? u'\0' : pattern_[pos_]; }

  // Throws once the arguments run out, including after an index that points past the end.
  const FormatArg::Value& NextArg() {
    if (next_ >= args_.size()) Invalid(pattern_);
    return args_[next_++].Get();
  }

  // Digits, or "*" for a number taken from the arguments; -1 when neither.
  int Number() {
    if (Peek() == u'*') {
      ++pos_;
      const auto& value = NextArg();
      const auto* i = std::get_if<std::int64_t>(&value);
      // A "*" must take an integer argument within 100000 either way, the same cap the digit form
      // enforces below, which bounds the padding string.
      if (i == nullptr || *i < -100000 || *i > 100000) Invalid(pattern_);
      return static_cast<int>(*i);
    }
    if (Peek() < u'0' || Peek() > u'9') return -1;
    long long n = 0;
    while (Peek() >= u'0' && Peek() <= u'9') {
      n = n * 10 + (Peek() - u'0');
      if (n > 100000) Invalid(pattern_);
      ++pos_;
    }
    return static_cast<int>(n);
  }

  String Specifier() {
    int width = Number();
    // A number followed by ":" is an argument index, not a width: "%1:s" renders argument 1, and
    // later specifiers continue from argument 2.
    if (Peek() == u':') {
      ++pos_;
      if (width < 0) Invalid(pattern_);
      next_ = static_cast<std::size_t>(width);
      width = -1;
    }
    bool left = false;
    // The "-" is accepted only before the width. So "%-8d" left-aligns, while in "%8-d" the "-" is
    // read as the type and rejected.
    if (width < 0 && Peek() == u'-') {
      left = true;
      ++pos_;
    }
    if (width < 0) width = Number();
    int precision = -1;
    if (Peek() == u'.') {
      ++pos_;
      precision = Number();
      if (precision < 0) precision = 0;
    }
    if (AtEnd()) Invalid(pattern_);
    const char16_t type = pattern_[pos_++];
    String text = Convert(type, precision);
    // Padding uses spaces only, and text longer than the width is never cut.
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
      const String fill(static_cast<std::size_t>(width) - text.size(), u' ');
      text = left ? text + fill : fill + text;
    }
    return text;
  }

  String Convert(char16_t type, int precision) {
    const auto& value = NextArg();
    switch (type) {
      case u'd':
      case u'D': {
        if (const auto* i = std::get_if<std::int64_t>(&value)) {
          // Negates as -(i+1)+1 in unsigned arithmetic so that the smallest int64 does not
          // overflow. The sign goes before the zero padding, so -42 at precision 5 gives -00042.
          const std::uint64_t magnitude =
              *i < 0 ? static_cast<std::uint64_t>(-(*i + 1)) + 1 : static_cast<std::uint64_t>(*i);
          return (*i < 0 ? String(u"-") : String()) + WithLeastDigits(Unsigned(magnitude, 10), precision);
        }
        if (const auto* u = std::get_if<std::uint64_t>(&value)) return WithLeastDigits(Unsigned(*u, 10), precision);
        Invalid(pattern_);
      }
      case u'u':
      case u'U': return WithLeastDigits(Unsigned(AsUnsigned(value, pattern_), 10), precision);
      case u'x':
      case u'X': return WithLeastDigits(Unsigned(AsUnsigned(value, pattern_), 16), precision);
      case u'e':
      case u'E': return Scientific(AsFloat(value, pattern_), Significant(precision), sep_);
      case u'f':
      case u'F': return Fixed(AsFloat(value, pattern_), Decimals(precision), false, sep_);
      case u'n':
      case u'N': return Fixed(AsFloat(value, pattern_), Decimals(precision), true, sep_);
      case u'g':
      case u'G': return General(AsFloat(value, pattern_), Significant(precision), sep_);
      case u'p':
      case u'P': {
        const auto* p = std::get_if<FormatArg::Pointer>(&value);
        if (p == nullptr) Invalid(pattern_);
        // Always zero-padded to two hex digits per pointer byte, which is 16 on a 64-bit build.
        // The precision is ignored.
        return WithLeastDigits(Unsigned(p->address, 16), static_cast<int>(sizeof(void*) * 2));
      }
      case u's':
      case u'S': {
        String text;
        if (const auto* s = std::get_if<String>(&value)) {
          text = *s;
        } else if (const auto* c = std::get_if<char16_t>(&value)) {
          text = String(1, *c);
        } else {
          Invalid(pattern_);
        }
        // For strings the precision is a maximum length: "%.3s" of "abcdef" gives "abc".
        if (precision >= 0 && text.size() > static_cast<std::size_t>(precision)) {
          text.resize(static_cast<std::size_t>(precision));
        }
        return text;
      }
      default: Invalid(pattern_);
    }
  }

  // Digits for %e and %g: 15 when no precision was given, otherwise clamped to 1..18.
  static int Significant(int precision) {
    if (precision < 0) return 15;
    if (precision < 1) return 1;
    return precision > 18 ? 18 : precision;
  }
  // Decimals for %f and %n: 2 by default, at most 18.
  static int Decimals(int precision) {
    if (precision < 0) return 2;
    return precision > 18 ? 18 : precision;
  }

  StringView pattern_;
  std::span<const FormatArg> args_;
  const NumberSeparators& sep_;
  std::size_t pos_ = 0;
  std::size_t next_ = 0;
};

}  // namespace

String FormatText(StringView pattern, std::span<const FormatArg> args, const NumberSeparators& separators) {
  return Formatter(pattern, args, separators).Run();
}

// Same as %g with no precision: 15 significant digits with trailing zeros trimmed.
String FloatToText(long double value, const NumberSeparators& separators) { return General(value, 15, separators); }

}  // namespace rt::framework
