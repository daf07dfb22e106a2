/*
 * Helpers that cut, pad, replace and trim UTF-16 text for fixed-width fields. Each takes a view
 * and returns a new String, except ReplaceAll, which also writes its result back into the caller's
 * text; QuotesToApostrophes runs it on a copy.
 */
#include "tools/text_helpers.h"

#include <algorithm>

namespace rt::tools {

String FillChars(char16_t c, int count) { return String(static_cast<std::size_t>(std::clamp(count, 0, 255)), c); }

String TakeLeft(StringView text, int n) {
  if (n <= 0) return String();
  return String(text.substr(0, static_cast<std::size_t>(n)));
}

String TakeRight(StringView text, int n) {
  if (n <= 0) return String();
  const auto count = static_cast<std::size_t>(n);
  return String(text.size() <= count ? text : text.substr(text.size() - count));
}

String CopyRange(StringView text, int first, int last) {
  first = std::max(first, 1);
  // The bound is taken in long long so a text longer than INT_MAX cannot wrap; for example
  // "abcdef", 2, 4 gives end 4 and substr(1, 3) = "bcd".
  const long long end = std::min<long long>(last, static_cast<long long>(text.size()));
  if (end < first) return String();
  return String(text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(end - first + 1)));
}

String RemoveChar(StringView text, StringView ch) {
  if (ch.empty()) return String(text);
  String out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // Only the first code unit of ch counts; any further ones are ignored.
    if (c != ch.front()) out.push_back(c);
  }
  return out;
}

String ReplaceAll(StringView search, StringView replacement, String& text) {
  if (search.empty()) return text;
  String out;
  out.reserve(text.size());
  std::size_t from = 0;
  // from moves past each match, so "aaa" searched for "aa" is replaced once and the last "a" is
  // kept.
  for (std::size_t at = text.find(search); at != String::npos; at = text.find(search, from)) {
    out.append(text, from, at - from);
    out.append(replacement);
    from = at + search.size();
  }
  out.append(text, from);
  text = out;
  return out;
}

String QuotesToApostrophes(StringView text) {
  String copy(text);
  return ReplaceAll(u"\"", u"'", copy);
}

String Trim(StringView text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && text[first] <= u' ') ++first;
  while (last > first && text[last - 1] <= u' ') --last;
  return String(text.substr(first, last - first));
}

bool HasVisibleText(StringView text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > u' '; });
}

}  // namespace rt::tools
