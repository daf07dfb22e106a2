/*
 * Turns locale date and time formats into the framework's pattern letters. PatternFromStrftime
 * hands a strftime format to Translate, which writes into one output string and calls itself for
 * conversions that stand for whole formats; the other functions scan a pattern once and track
 * quoted text themselves.
 */
#include "platform/time_patterns.h"

#include <vector>

namespace rt::platform {
namespace {

bool IsPatternLetter(char16_t c) {
  switch (c) {
    case u'd':
    case u'M':
    case u'y':
    case u'g':
    case u'h':
    case u'H':
    case u'm':
    case u's':
    case u't':
    case u'A':
    case u'P': return true;
    default: return false;
  }
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// One level of nesting is all a locale uses (%r inside T_FMT); the depth
// guard keeps a locale whose formats name each other from looping.
void Translate(std::string_view format, std::string_view dateFormat, std::string_view timeFormat,
               std::string_view amPmTimeFormat, int depth, String& out) {
  bool quoting = false;
  // Letters and apostrophes go inside quotes, other characters outside, with a quote opened or
  // closed only at a change: "%H h%M" gives "HH 'h'mm". An apostrophe is written doubled. Each
  // byte becomes the code unit of the same value.
  auto literal = [&](char c) {
    const bool letter = IsAsciiLetter(c) || c == '\'';
    if (letter && !quoting) {
      out += u'\'';
      quoting = true;
    } else if (!letter && quoting) {
      out += u'\'';
      quoting = false;
    }
    if (c == '\'')
      out += u"''";
    else
      out += static_cast<char16_t>(static_cast<unsigned char>(c));
  };
  auto pattern = [&](std::u16string_view p) {
    if (quoting) {
      out += u'\'';
      quoting = false;
    }
    out += p;
  };
  // The inner format starts unquoted, so a quote open here is closed first. A %x whose date format
  // holds %x again expands three times, then is dropped.
  auto nested = [&](std::string_view inner) {
    if (quoting) {
      out += u'\'';
      quoting = false;
    }
    if (depth < 3) Translate(inner, dateFormat, timeFormat, amPmTimeFormat, depth + 1, out);
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // A "%" that ends the format is kept as text.
    if (c != '%' || i + 1 == format.size()) {
      literal(c);
      continue;
    }
    char conversion = format[++i];
    // Flags and the E and O modifiers change digits or era, not the field.
    while ((conversion == 'E' || conversion == 'O' || conversion == '-' || conversion == '_' || conversion == '0' ||
            conversion == '^' || conversion == '#') &&
           i + 1 < format.size())
      conversion = format[++i];
    // Modifiers are skipped, so "%Ey" reads as y; a format ending in "%E" leaves E itself, which
    // is dropped.
    switch (conversion) {
      case 'd': pattern(u"dd"); break;
      case 'e': pattern(u"d"); break;
      case 'm': pattern(u"MM"); break;
      case 'b':
      case 'h': pattern(u"MMM"); break;
      case 'B': pattern(u"MMMM"); break;
      case 'a': pattern(u"ddd"); break;
      case 'A': pattern(u"dddd"); break;
      case 'Y':
      case 'G': pattern(u"yyyy"); break;
      case 'y':
      case 'g': pattern(u"yy"); break;
      case 'H': pattern(u"HH"); break;
      case 'k': pattern(u"H"); break;
      case 'I': pattern(u"hh"); break;
      case 'l': pattern(u"h"); break;
      case 'M': pattern(u"mm"); break;
      case 'S': pattern(u"ss"); break;
      case 'p':
      case 'P': pattern(u"AMPM"); break;
      case 'D': nested("%m/%d/%y"); break;
      case 'F': nested("%Y-%m-%d"); break;
      case 'T': nested("%H:%M:%S"); break;
      case 'R': nested("%H:%M"); break;
      // Without a locale 12-hour format, %r reads "hh:mm:ss AMPM".
      case 'r': nested(amPmTimeFormat.empty() ? std::string_view("%I:%M:%S %p") : amPmTimeFormat); break;
      case 'x': nested(dateFormat); break;
      case 'X': nested(timeFormat); break;
      case 'n': literal('\n'); break;
      case 't': literal('\t'); break;
      case '%': literal('%'); break;
      default: break;  // no pattern letter stands for it (time zone, week numbers)
    }
  }
  if (quoting) out += u'\'';
}

}  // namespace

// Either quote sign switches quoting. "d MMMM yyyy" holds only letters and spaces and gives '/'.
char16_t DateSeparatorOf(StringView shortDate) {
  bool quoted = false;
  for (char16_t c : shortDate) {
    if (c == u'\'' || c == u'"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && !IsPatternLetter(c) && c != u' ') return c;
  }
  return u'/';
}

String ShortTimeFrom(StringView longTime) {
  // Pieces: runs of one pattern letter, quoted texts, single literal characters.
  struct Piece {
    std::size_t begin, end;
    bool field;
  };
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < longTime.size();) {
    const char16_t c = longTime[i];
    std::size_t j = i + 1;
    if (c == u'\'' || c == u'"') {
      while (j < longTime.size() && longTime[j] != c) ++j;
      if (j < longTime.size()) ++j;
    } else if (IsPatternLetter(c)) {
      while (j < longTime.size() && longTime[j] == c) ++j;
    }
    pieces.push_back({i, j, IsPatternLetter(c)});
    i = j;
  }
  // Only the first seconds field counts. In "h:mm:ss AMPM" ss starts at 5 and the ':' before it at
  // 4, so the text before 4 and after ss gives "h:mm AMPM".
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (!pieces[k].field || longTime[pieces[k].begin] != u's') continue;
    std::size_t first = k;
    while (first > 0 && !pieces[first - 1].field) --first;
    if (first == 0) break;  // no field in front: the seconds are all there is to show
    return String(longTime.substr(0, pieces[first].begin)) + String(longTime.substr(pieces[k].end));
  }
  return String(longTime);
}

String AmPmFromWindowsPattern(StringView pattern) {
  String out;
  bool quoted = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i];
    // Only the apostrophe quotes here, and it is copied; outside quotes a run of t becomes one
    // AMPM.
    if (c == u'\'') quoted = !quoted;
    if (quoted || c != u't') {
      out += c;
      continue;
    }
    while (i + 1 < pattern.size() && pattern[i + 1] == u't') ++i;
    out += u"AMPM";
  }
  return out;
}

String PatternFromStrftime(std::string_view format, std::string_view dateFormat, std::string_view timeFormat,
                           std::string_view amPmTimeFormat) {
  String out;
  // With dateFormat "%d.%m.%Y", the format "%x" gives "dd.MM.yyyy".
  Translate(format, dateFormat, timeFormat, amPmTimeFormat, 0, out);
  return out;
}

}  // namespace rt::platform
