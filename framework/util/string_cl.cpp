/*
 * Provides the static TString text helpers: splitting and joining tokens and separated lists,
 * reading tagged values, stripping or escaping characters, formatting numbers, prices and names,
 * and making random text. Positions come from the local Pos and are 1-based, with 0 meaning not
 * found. Case-insensitive tests uppercase both sides before comparing. The random helpers share
 * one generator per thread, seeded from the system's random device.
 */
#include "framework/util/string_cl.h"

#include <algorithm>
#include <array>
#include <random>

#include "framework/util/integer_text.h"
#include "framework/util/text_case.h"
#include "tools/ascii_case.h"
#include "tools/text_helpers.h"

namespace rt::framework {
namespace {

// 1-based position of sub in s from position `from`; 0 when absent or sub is empty.
int Pos(StringView sub, StringView s, std::size_t from = 1) {
  // Example: Pos("lo", "hello") finds index 3 and returns 4. A start of 0 or one past the end
  // returns 0 without searching.
  if (sub.empty() || from == 0 || from > s.size()) return 0;
  const std::size_t at = s.find(sub, from - 1);
  return at == StringView::npos ? 0 : static_cast<int>(at + 1);
}

bool Contains(StringView s, char16_t c) { return s.find(c) != StringView::npos; }

// The host platform's trim: characters up to and including the blank go at both ends.
using tools::Trim;

// No separator goes before the first item; an empty list gives an empty string.
String Join(const std::vector<String>& items, StringView separator) {
  String out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

String Decimal(std::int64_t value) { return FormatText(u"%d", {value}); }

// Moving past the inserted text stops it from being searched again, so replacing "a" with "aa"
// still ends.
String ReplaceAll(String text, StringView search, StringView replacement) {
  std::size_t at = 0;
  while ((at = text.find(search, at)) != String::npos) {
    text.replace(at, search.size(), replacement);
    at += replacement.size();
  }
  return text;
}

constexpr StringView kInvalidFileChars = u" \"*/:<>?\\|";
// The same set as for file names, plus '-' and '.'.
constexpr StringView kInvalidComponentNameChars = u" \"*/:<>?\\|-.";

// Each character of the set is replaced by the whole replacement string; an empty replacement
// deletes it.
String ReplaceCharsOf(StringView value, StringView set, StringView replacement) {
  String out;
  for (char16_t c : value) {
    if (Contains(set, c)) {
      out += replacement;
    } else {
      out += c;
    }
  }
  return out;
}

// A source of randomness from the system, not from the clock: two calls in
// one clock tick must not give the same text.
std::mt19937& Random() {
  // Each thread seeds its own generator once with eight device words, so threads share no
  // generator state and need no lock.
  thread_local std::mt19937 generator = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937(seed);
  }();
  return generator;
}

}  // namespace

// --- Tokens and lists -------------------------------------------------------

String TString::ResolveNextToken(String& s, char16_t token) {
  // Example: s = "a,b" returns "a" and leaves "b". With "a," it returns "a" and leaves s empty, so
  // a trailing empty field is not returned.
  const std::size_t at = s.find(token);
  if (at == String::npos) {
    String whole = std::move(s);
    s.clear();
    return whole;
  }
  String head = s.substr(0, at);
  s.erase(0, at + 1);
  return head;
}

// Empty text gives no pieces; otherwise n separators give n + 1 pieces, empty ones included:
// "a,,b" gives "a", "" and "b", and "a," gives "a" and "".
ShortStringArray TString::Explode(StringView text, char16_t separator) {
  ShortStringArray pieces;
  if (text.empty()) return pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == StringView::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

String TString::Implode(const std::vector<String>& list, char16_t separator) {
  return Join(list, StringView(&separator, 1));
}

// Example: separator ",", begin and end "'" over {a, b} gives "'a','b'".
String TString::ArrayToCSV(StringView separatorStr, StringView beginStr, StringView endStr,
                           const std::vector<String>& items) {
  std::vector<String> wrapped;
  wrapped.reserve(items.size());
  for (const String& item : items) wrapped.push_back(String(beginStr) + item + String(endStr));
  return Join(wrapped, separatorStr);
}

// The needle carries a separator on both sides, so the list must carry them at both ends too: "b"
// in ",A,B," with "," matches ",B," at 3, the position of its leading separator.
int TString::PosCSV(StringView subStr, StringView str, int emptyValue, StringView sep) {
  if (str.empty()) return emptyValue;
  const String needle = String(sep) + String(subStr) + String(sep);
  return Pos(AnsiUpperCase(needle), AnsiUpperCase(str));
}

// Every start value is tried with every end value. Without breakAfterFirstMatch the smallest
// position wins; with it, the first match in start-then-end order is returned even when a later
// pair matches earlier in str.
int TString::PosToken(StringView subStr, StringView str, int startCount, int endCount, const Variant& startValues,
                      const Variant& endValues, bool breakAfterFirstMatch) {
  // One side's values: an array's first `count` elements, or one value alone.
  const auto sideValues = [](const Variant& values, int count) {
    std::vector<String> texts;
    if (values.IsArray() && count > 0) {
      const auto& elements = values.Elements();
      const std::size_t n = std::min(static_cast<std::size_t>(count), elements.size());
      for (std::size_t i = 0; i < n; ++i) texts.push_back(elements[i].ToText());
    } else if (!values.IsArray()) {
      texts.push_back(values.ToText());
    }
    return texts;
  };
  const std::vector<String> starts = sideValues(startValues, startCount);
  const std::vector<String> ends = sideValues(endValues, endCount);
  int result = 0;
  for (const String& start : starts) {
    for (const String& end : ends) {
      const int at = Pos(start + String(subStr) + end, str);
      if (at == 0) continue;
      if (breakAfterFirstMatch) return at;
      if (result == 0 || at < result) result = at;
    }
  }
  return result;
}

String TString::ValidNumberCSV(StringView value, char16_t separator) {
  std::vector<String> kept;
  String rest(value);
  while (!rest.empty()) {
    const String item = ResolveNextToken(rest, separator);
    std::int64_t number = -1;
    // A failed read forces the number back to -1, so nothing ReadInteger left in it can pass the
    // test below.
    if (!ReadInteger(item, number)) number = -1;
    // Example: "1,x,-2,3" keeps "1" and "3" and gives "1,3".
    if (number >= 0) kept.push_back(item);
  }
  return Join(kept, StringView(&separator, 1));
}

String TString::ReservationStatusToCSV(TReservationStatusSet statusSet) { return SetToCSV(statusSet.Bits(), 4); }

String TString::ReservationTypeToCSV(TReservationTypeSet typeSet) { return SetToCSV(typeSet.Bits(), 4); }

String TString::SetToCSV(std::uint64_t bits, int size) {
  // size is a byte count; any other size gives an empty string.
  if (size != 1 && size != 2 && size != 4) return String();
  std::vector<String> ordinals;
  for (int i = 0; i < size * 8; ++i) {
    // Lists the 0-based numbers of the set bits up to size * 8; higher bits are ignored. Example:
    // bits 1010 in binary with size 1 gives "1,3".
    if ((bits >> i) & 1u) ordinals.push_back(Decimal(i));
  }
  return Join(ordinals, u",");
}

String TString::ConcatWithWildcard(StringView target, StringView source, StringView wildcard) {
  // With an empty target no wildcard is added, so the result is the source alone.
  if (target.empty()) return String(source);
  return String(target) + String(wildcard) + String(source);
}

bool TString::TextInString(const std::vector<String>& texts, StringView aString) {
  const String upper = AnsiUpperCase(aString);
  // Every text must occur in aString, ignoring case. An empty list gives true; an empty text never
  // matches, because Pos returns 0 for it.
  return std::all_of(texts.begin(), texts.end(),
                     [&](const String& text) { return Pos(AnsiUpperCase(text), upper) > 0; });
}

bool TString::IndexOf(StringView value, const std::vector<String>& array) {
  return std::any_of(array.begin(), array.end(), [&](const String& e) { return AnsiSameText(e, value); });
}

int TString::StringArrayElementMaxLength(const std::vector<String>& array) {
  std::size_t longest = 0;
  for (const String& e : array) longest = std::max(longest, e.size());
  return static_cast<int>(longest);
}

int TString::CharacterCount(char16_t c, StringView text) {
  return static_cast<int>(std::count(text.begin(), text.end(), c));
}

// Compares each character with all the later ones; empty text gives true.
bool TString::Unique(StringView text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.find(text[i], i + 1) != StringView::npos) return false;
  }
  return true;
}

int TString::CountPos(StringView subStr, StringView s) {
  if (subStr.empty() || s.empty()) return 0;
  int count = 0;
  // Matches do not overlap, since each search starts after the previous match: "aa" occurs once in
  // "aaa".
  for (std::size_t at = s.find(subStr); at != StringView::npos; at = s.find(subStr, at + subStr.size())) ++count;
  return count;
}

int TString::LastPos(StringView subStr, StringView s) {
  if (subStr.empty()) return 0;
  const std::size_t at = s.rfind(subStr);
  return at == StringView::npos ? 0 : static_cast<int>(at + 1);
}

// --- Tags -------------------------------------------------------------------

String TString::TagAdd(StringView tag, StringView text) {
  const String t = Trim(tag);
  return u"<" + t + u">" + Trim(text) + u"</" + t + u">";
}

// Returns true once the opening tag is found, even when no valid closing tag follows; text is then
// empty. The closing tag is searched from the start, so one that stands before the opening tag
// also leaves text empty.
bool TString::TaggedToString(StringView tag, StringView taggedValue, String& text) {
  const String t = Trim(tag);
  const String open = u"<" + t + u">";
  const String close = u"</" + t + u">";
  text.clear();
  const int openAt = Pos(open, taggedValue);
  if (openAt == 0) return false;
  const int start = openAt + static_cast<int>(open.size());
  const int closeAt = Pos(close, taggedValue);
  if (closeAt >= start) {
    // Example: "<a>xy</a>" with tag "a" gives openAt 1, start 4 and closeAt 6, so the substring at
    // index 3 with length 2 is "xy".
    text = String(taggedValue.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(closeAt - start)));
  }
  return true;
}

// --- Cleaning ---------------------------------------------------------------

String TString::StripBrackets(StringView text) {
  String out;
  for (char16_t c : text) {
    if (c != u']' && c != u'[') out += c;
  }
  return out;
}

String TString::StripInvalidFileChars(StringView value, StringView replaceChar) {
  return ReplaceCharsOf(value, kInvalidFileChars, replaceChar);
}

String TString::StripInvalidComponentNameChars(StringView value, StringView replaceChar) {
  return ReplaceCharsOf(value, kInvalidComponentNameChars, replaceChar);
}

bool TString::ValidFileName(StringView fileName) {
  // The space is exempted, so it passes here although StripInvalidFileChars replaces it.
  return std::none_of(fileName.begin(), fileName.end(),
                      [](char16_t c) { return c != u' ' && Contains(kInvalidFileChars, c); });
}

String TString::StripInvalidChars(StringView text, StringView validChars, StringView replaceChar) {
  String out;
  for (char16_t c : text) {
    if (Contains(validChars, c)) {
      out += c;
    } else if (!replaceChar.empty()) {
      // Only the first character of replaceChar is used; an empty one drops the invalid character.
      out += replaceChar[0];
    }
  }
  return out;
}

String TString::StripInvalidChars(StringView text, StringView validChars, bool onlyLeading, char16_t leadingChar,
                                  StringView replaceChar) {
  // With onlyLeading, the run of leadingChar at the start is removed and the first character after
  // it is kept unchecked. Later invalid characters get the whole replaceChar. Example: "00a-b"
  // with leading '0', valid "ab" and an empty replacement gives "ab". Text made only of
  // leadingChar gives an empty string.
  if (!onlyLeading) return StripInvalidChars(text, validChars, replaceChar);
  std::size_t i = 0;
  while (i < text.size() && text[i] == leadingChar) ++i;
  if (i == text.size()) return String();
  String out(1, text[i]);
  for (++i; i < text.size(); ++i) {
    if (Contains(validChars, text[i])) {
      out += text[i];
    } else {
      out += replaceChar;
    }
  }
  return out;
}

String TString::StripInvalidSQLChars(StringView value) {
  String out;
  for (char16_t c : value) {
    if (c != u'"' && c != u'\'') out += c;
  }
  return out;
}

String TString::StripHTMLTags(StringView html) {
  String out;
  bool inTag = false;
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char16_t c = html[i];
    // CR and LF are dropped everywhere, inside and outside tags.
    if (c == u'\r' || c == u'\n') continue;
    if (c == u'<') {
      inTag = true;
      continue;
    }
    if (c == u'>') {
      inTag = false;
      continue;
    }
    if (inTag) continue;
    // A tab or space followed by whitespace or '<' is dropped, so a run of blanks shrinks to its
    // last one.
    if ((c == u'\t' || c == u' ') && i + 1 < html.size()) {
      const char16_t next = html[i + 1];
      if (next == u'\t' || next == u'\n' || next == u'\r' || next == u' ' || next == u'<') continue;
    }
    out += c;
  }
  out = ReplaceAll(std::move(out), u"&quot;", u"\"");
  out = ReplaceAll(std::move(out), u"&apos;", u"'");
  out = ReplaceAll(std::move(out), u"&gt;", u">");
  out = ReplaceAll(std::move(out), u"&lt;", u"<");
  // &amp; is decoded last, so "&amp;lt;" becomes "&lt;" rather than "<".
  return ReplaceAll(std::move(out), u"&amp;", u"&");
}

String TString::StripRTFTags(StringView rtf) {
  String out;
  std::size_t i = 0;
  while (i < rtf.size()) {
    const char16_t c = rtf[i];
    // Braces without a backslash before them are copied unchanged.
    if (c != u'\\') {
      out += c;
      ++i;
      continue;
    }
    // A backslash before a backslash or a brace outputs that character alone.
    if (i + 1 < rtf.size() && (rtf[i + 1] == u'\\' || rtf[i + 1] == u'{' || rtf[i + 1] == u'}')) {
      out += rtf[i + 1];
      i += 2;
      continue;
    }
    // A control word runs to the next semicolon, which goes with it.
    const std::size_t end = rtf.find(u';', i + 1);
    // Without a later semicolon the rest of the text is dropped. Example: "\b;Hi" gives "Hi".
    i = end == StringView::npos ? rtf.size() : end + 1;
  }
  return out;
}

String TString::TrimTrailingLineFeed(StringView text) {
  // Only one trailing CR LF pair is removed; a lone LF stays.
  if (text.size() >= 2 && text.substr(text.size() - 2) == u"\r\n") return String(text.substr(0, text.size() - 2));
  return String(text);
}

String TString::RightTrimChars(StringView s, StringView chars) {
  std::size_t end = s.size();
  while (end > 0 && Contains(chars, s[end - 1])) --end;
  return String(s.substr(0, end));
}

String TString::FastKeepChars(StringView text, const TSysCharSet& chars) {
  String out;
  for (char16_t c : text) {
    if (chars.Contains(c)) out += c;
  }
  return out;
}

bool TString::ValidateString(StringView text, const TSysCharSet& validChars) {
  return std::all_of(text.begin(), text.end(), [&](char16_t c) { return validChars.Contains(c); });
}

String TString::QualifyString(StringView text) {
  // Besides the listed signs, eight code units given by number are kept, along with ASCII digits
  // and letters.
  TSysCharSet qualified{u'*', u'+', u'-', u'/', 197, 198, 214, 216, 229, 230, 246, 248};
  qualified.IncludeRange(u'0', u'9').IncludeRange(u'A', u'Z').IncludeRange(u'a', u'z');
  return FastKeepChars(text, qualified);
}

String TString::ExtractNumbers(StringView text) {
  TSysCharSet digits;
  digits.IncludeRange(u'0', u'9');
  return FastKeepChars(text, digits);
}

String TString::EscapeString(StringView text) {
  String out;
  for (char16_t c : text) {
    // A quote is doubled and %, -, [, ] and _ are each wrapped in brackets: "50%" gives "50[%]".
    if (c == u'\'') {
      out += u"''";
    } else if (c == u'%' || c == u'-' || c == u'[' || c == u']' || c == u'_') {
      out += u'[';
      out += c;
      out += u']';
    } else {
      out += c;
    }
  }
  return out;
}

String TString::ConvertParam(StringView param) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  const auto encoded = [](char16_t c) {
    // Code units above 255 pass through unchanged.
    if (c > 255) return false;
    return c <= 31 || (c >= 33 && c <= 47) || (c >= 58 && c <= 60) || c == 62 || (c >= 91 && c <= 94) || c >= 123;
  };
  String out;
  for (char16_t c : param) {
    if (c == u' ') {
      out += u'+';
    } else if (encoded(c)) {
      out += u'%';
      // Because c is at most 255 here, c >> 4 indexes within the 16 digits. Example: code 10 gives
      // "%0A".
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

int TString::CompareStr(String& str, StringView aStr, TCompareOptionSet options) {
  String other(aStr);
  if (options.Contains(TCompareOption::coCaseInsensitive)) {
    // With the case option str itself is overwritten with its uppercase form.
    str = AnsiUpperCase(str);
    other = AnsiUpperCase(other);
  }
  int result = AnsiCompareStr(str, other);
  // By character, when the strings differ and neither is empty, the result becomes the count of
  // str's characters that do not occur in the other. Example: "ABX" against "AB" gives 1, and with
  // coRemoveInvalidChars str becomes "AB".
  if (result != 0 && options.Contains(TCompareOption::coByChar) && !str.empty() && !other.empty()) {
    String kept;
    result = 0;
    for (char16_t c : str) {
      if (Contains(other, c)) {
        kept += c;
      } else {
        ++result;
      }
    }
    if (options.Contains(TCompareOption::coRemoveInvalidChars)) str = kept;
  }
  return result;
}

// --- Formatting -------------------------------------------------------------

String TString::LeftPadStr(StringView text, char16_t c, int length) {
  if (length <= 0) return String();
  const auto n = static_cast<std::size_t>(length);
  // Longer text is cut to its first length characters: ("1234", '0', 3) gives "123", while ("7",
  // '0', 3) gives "007".
  if (text.size() >= n) return String(text.substr(0, n));
  return String(n - text.size(), c) + String(text);
}

String TString::FormatNumber(std::int32_t number, int digits) {
  const String text = Decimal(number);
  // Text already as long as digits, or longer, is returned whole; shorter text keeps the last
  // digits characters of the zero-padded form: 42 with 6 gives "000042".
  if (digits <= 0 || text.size() >= static_cast<std::size_t>(digits)) return text;
  const String padded = String(static_cast<std::size_t>(digits), u'0') + text;
  return padded.substr(padded.size() - static_cast<std::size_t>(digits));
}

String TString::FormatReferenceNumber(std::int32_t number) { return FormatNumber(number, 6); }

String TString::FormatGuestNumber(std::int32_t number) { return FormatNumber(number, 3); }

String TString::FormatCompleteNumber(std::int32_t referenceNumber, std::int32_t guestNumber, bool fullLength,
                                     char16_t c) {
  String out = FormatReferenceNumber(referenceNumber);
  if (guestNumber > 0) {
    out += c;
    out += FormatGuestNumber(guestNumber);
  } else if (fullLength) {
    // Four spaces match the width of the separator plus a three-digit guest number, e.g.
    // "000123-004" against "000123    ".
    out += u"    ";
  }
  return out;
}

String TString::LeadingZeros(int numDigits, std::int32_t value) { return FormatText(u"%.*d", {numDigits, value}); }

String TString::AKIntToStrNoZero(std::int32_t value) { return value == 0 ? String() : Decimal(value); }

String TString::FormatPrice(std::uint8_t numberOfDecimalsInPrices, tools::Currency value,
                            const NumberSeparators& separators) {
  const std::int64_t count = value.Count();
  const bool negative = count < 0;
  // Negating count + 1 and then adding 1 avoids overflowing on the most negative count.
  std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-(count + 1)) + 1 : static_cast<std::uint64_t>(count);
  const int decimals = numberOfDecimalsInPrices;
  std::uint64_t whole = 0;
  String fraction;
  if (decimals < 4) {
    std::uint64_t unit = 1;
    for (int i = decimals; i < 4; ++i) unit *= 10;
    // The count holds four decimals. With 2 decimals unit is 100, so 12345 becomes 123 and 12350
    // becomes 124, which give "1.23" and "1.24".
    magnitude = magnitude / unit + (magnitude % unit >= unit / 2 ? 1 : 0);  // halves away from zero
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    whole = magnitude / scale;
    if (decimals > 0) fraction = FormatText(u"%.*d", {decimals, magnitude % scale});
  } else {
    whole = magnitude / 10000;
    // More than four decimals pads the fraction with zeros.
    fraction = FormatText(u"%.4d", {magnitude % 10000}) + String(static_cast<std::size_t>(decimals - 4), u'0');
  }
  const String digits = FormatText(u"%d", {whole});
  String out;
  const bool zero = whole == 0 && fraction.find_first_not_of(u'0') == String::npos;
  // A negative value that rounds to zero loses its sign: -40 with 2 decimals gives "0.00".
  if (negative && !zero) out += u'-';
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit that starts a group of three from the right: "1234567"
    // gives "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separators.thousands;
    out += digits[i];
  }
  if (decimals > 0) {
    out += separators.decimal;
    out += fraction;
  }
  return out;
}

String TString::FormatFullName(StringView format, StringView firstName, StringView lastName, StringView middleName) {
  // The pattern is uppercased, so literal text from the format comes out uppercased.
  String pattern = AnsiUpperCase(format);
  struct Slot {
    char16_t letter;
    StringView name;
    std::size_t at;  // 0-based in pattern
  };
  std::vector<Slot> slots;
  // Only the first three F, L or M letters become slots; later letters stay literal.
  for (std::size_t i = 0; i < pattern.size() && slots.size() < 3; ++i) {
    switch (pattern[i]) {
      case u'F': slots.push_back({u'F', firstName, i}); break;
      case u'L': slots.push_back({u'L', lastName, i}); break;
      case u'M': slots.push_back({u'M', middleName, i}); break;
      default: break;
    }
  }
  // With no letters, all three names are used when all are present, else first and last, else last
  // alone, trimmed.
  if (slots.empty()) {
    String name(firstName);
    if (!firstName.empty() && !middleName.empty() && !lastName.empty()) {
      name = String(firstName) + u' ' + String(middleName) + u' ' + String(lastName);
    } else if (!firstName.empty()) {
      name = String(firstName) + u' ' + String(lastName);
    } else {
      name = String(lastName);
    }
    return Trim(name);
  }
  // Text before the first letter is the prefix; text after the last slot's
  // letter (where that letter first occurs) is the suffix.
  const String prefix = pattern.substr(0, slots.front().at);
  pattern.erase(0, slots.front().at);
  // Shifted by the prefix length so the positions index the shortened pattern.
  for (Slot& slot : slots) slot.at -= prefix.size();
  String suffix;
  // This is the first occurrence of the last slot's letter, which can stand before the slot
  // itself.
  const std::size_t lastAt = pattern.find(slots.back().letter);
  if (lastAt + 1 < pattern.size()) {
    suffix = pattern.substr(lastAt + 1);
    pattern.resize(lastAt + 1);
  }
  String out = prefix;
  for (std::size_t k = 0; k < slots.size(); ++k) {
    if (slots[k].name.empty()) continue;
    // The pattern text between two letters goes in only before a non-empty name. Example: "L, F"
    // with Smith and John gives "Smith, John".
    if (k > 0) {
      // Clamped because the pattern may have been cut after the last letter.
      const std::size_t from = std::min(slots[k - 1].at + 1, pattern.size());
      const std::size_t to = std::min(slots[k].at, pattern.size());
      if (to > from) out += pattern.substr(from, to - from);
    }
    out += slots[k].name;
  }
  out += suffix;
  return Trim(out);
}

String TString::UpcaseFirstChar(StringView text) {
  String out = AnsiLowerCase(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Only ASCII letters are raised, at the start and after each space: "jOHN smith" gives "John
    // Smith".
    if (i == 0 || out[i - 1] == u' ') out[i] = tools::UpperAscii(out[i]);
  }
  return out;
}

String TString::Empty(StringView text) {
  String trimmed = Trim(text);
  return trimmed.empty() ? String(u"(Empty)") : trimmed;
}

String TString::VarToStrDef(const Variant& value, StringView defaultValue) {
  return value.IsNull() ? String(defaultValue) : value.ToText();
}

bool TString::IsNumeric(StringView text) {
  // Empty text gives true; a sign or decimal point gives false.
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

String TString::SmokerToStr(TSmokerStatus smoker) {
  switch (smoker) {
    case TSmokerStatus::ssNotSmoker: return u"No";
    case TSmokerStatus::ssSmoker: return u"Yes";
    case TSmokerStatus::ssUnknown: break;
  }
  return u"Unknown";
}

TSmokerStatus TString::StrToSmoker(StringView text) {
  if (AnsiSameText(text, u"No")) return TSmokerStatus::ssNotSmoker;
  if (AnsiSameText(text, u"Yes")) return TSmokerStatus::ssSmoker;
  return TSmokerStatus::ssUnknown;
}

String TString::RemoveCountryCodeFromPhoneMask(StringView phoneMask) {
  const std::size_t at = phoneMask.find(u'_');
  // Keeps the text after the first underscore; a mask without one is returned unchanged.
  return at == StringView::npos ? String(phoneMask) : String(phoneMask.substr(at + 1));
}

void TString::NumKeyCommaOnly(char16_t& key) {
  // Code 8, a comma and the digits pass; any other key becomes 0.
  if (key != 8 && key != u',' && !(key >= u'0' && key <= u'9')) key = 0;
}

String TString::GetGlobalUniqueIdentifier() {
  try {
    std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    // Sixteen random bytes are drawn, one device word each, and the version nibble is set in byte
    // 6.
    for (auto& b : bytes) b = static_cast<std::uint8_t>(device() & 0xFFu);
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0Fu) | 0x40u);  // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3Fu) | 0x80u);
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    String digits;
    // Only the first eight bytes are rendered, as uppercase hexadecimal, so the version nibble is
    // the thirteenth digit.
    for (std::size_t i = 0; i < 8; ++i) {  // the first 16 hexadecimal digits of the text form
      digits += kHex[bytes[i] >> 4];
      digits += kHex[bytes[i] & 0xF];
    }
    return digits;
  } catch (const std::exception&) {
    // A failing random device gives an empty string instead of an exception.
    return String();
  }
}

String TString::RandomNumbers(int length) {
  String out;
  std::uniform_int_distribution<int> digit(0, 8);
  // A length of 0 or less gives an empty string.
  for (int i = 0; i < length; ++i) out += static_cast<char16_t>(u'0' + digit(Random()));
  return out;
}

String TString::RandomString(int length) {
  static constexpr StringView kChars = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  String out;
  // Picks uniformly from the 62 letters and digits.
  std::uniform_int_distribution<std::size_t> pick(0, kChars.size() - 1);
  for (int i = 0; i < length; ++i) out += kChars[pick(Random())];
  return out;
}

}  // namespace rt::framework
