/*
 * Turns text and database values into whole numbers within int's range and writes them back in
 * plain decimal. ParseInteger is the one parser. IntegerCSV splits a comma list, runs each item
 * through it and rebuilds the list from the parsed values. IntegerOf range-checks integer values
 * and parses text ones. Both throw EMorvaneException naming the caller's class and operation when
 * a value does not qualify.
 */
#include "framework/data/records/integer_list.h"

#include <limits>
#include <string>

#include "framework/util/morvane_exception.h"

namespace rt::framework {

namespace {

// Only space and tab count as blanks, so a text padded with any other whitespace fails to parse.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::optional<int> ParseInteger(StringView AText) {
  std::size_t first = 0;
  std::size_t last = AText.size();
  while (first < last && IsBlank(AText[first])) ++first;
  while (last > first && IsBlank(AText[last - 1])) --last;
  if (first == last) return std::nullopt;
  bool negative = false;
  if (AText[first] == u'+' || AText[first] == u'-') {
    negative = AText[first] == u'-';
    ++first;
  }
  if (first == last) return std::nullopt;
  // One past the largest magnitude, so that the smallest Integer fits.
  constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1;
  std::int64_t magnitude = 0;
  for (std::size_t i = first; i < last; ++i) {
    const char16_t c = AText[i];
    if (c < u'0' || c > u'9') return std::nullopt;
    magnitude = magnitude * 10 + (c - u'0');
    // The check runs after every digit, so magnitude never exceeds ten times kLimit and cannot
    // overflow int64 however many digits follow: "2147483649" fails at its tenth digit.
    if (magnitude > kLimit) return std::nullopt;
  }
  // kLimit itself is accepted only with a minus sign, as "-2147483648"; "2147483648" fails here.
  if (!negative && magnitude == kLimit) return std::nullopt;
  return static_cast<int>(negative ? -magnitude : magnitude);
}

String IntegerText(std::int64_t AValue) { return FromAscii(std::to_string(AValue)); }

String IntegerCSV(StringView AList, StringView AClassName, StringView AOperation) {
  String result;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = AList.find(u',', start);
    // A blank or empty item, as from ",," or an empty list, fails ParseInteger and throws; " 7,+8
    // " comes back as "7,8".
    const StringView item = AList.substr(start, comma == StringView::npos ? StringView::npos : comma - start);
    const std::optional<int> number = ParseInteger(item);
    if (!number)
      throw EMorvaneException(AClassName, AOperation, u"'%s' in the list '%s' is not an integer",
                              {String(item), String(AList)});
    if (!result.empty()) result += u',';
    result += IntegerText(*number);
    if (comma == StringView::npos) break;
    start = comma + 1;
  }
  return result;
}

int IntegerOf(const db::Value& AValue, StringView AClassName, StringView AOperation) {
  std::optional<int> number;
  switch (AValue.Type()) {
    case db::FieldType::kInteger: {
      const std::int64_t value = AValue.AsInteger();
      if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        number = static_cast<int>(value);
      break;
    }
    case db::FieldType::kText: number = ParseInteger(AValue.AsString()); break;
    default: break;
  }
  if (!number)
    throw EMorvaneException(AClassName, AOperation, u"The value '%s' is not an integer",
                            {AValue.IsNull() ? String(u"NULL") : AValue.AsString()});
  return *number;
}

}  // namespace rt::framework
