/*
 * Maps UTF-16 code units to upper or lower case one at a time, using range tests and fixed
 * offsets, and orders texts by code point. UpperChar and LowerChar hold all the mapping. The
 * string functions apply them to each unit, so the output always has the same length as the input,
 * and AnsiSameText compares through UpperChar. Surrogate code units fall in no mapped range and
 * pass through unchanged.
 */
#include "framework/util/text_case.h"

namespace rt::framework {
namespace {

constexpr char16_t Shift(char16_t c, int by) { return static_cast<char16_t>(c + by); }

bool In(char16_t c, char16_t first, char16_t last) { return c >= first && c <= last; }
bool IsOdd(char16_t c) { return (c & 1u) != 0; }

// Latin Extended-A alternates capital and small letters; three runs have the
// capital on the odd code, and a few codes have no partner of their own.
bool LatinAOddCapital(char16_t c) { return In(c, 0x0139, 0x0148) || In(c, 0x0179, 0x017E); }

}  // namespace

// Tests ranges from low to high code. In Latin Extended-A most pairs put the capital on the even
// code, so 0x0101 becomes 0x0100, while in the odd-capital runs 0x013A becomes 0x0139.
char16_t UpperChar(char16_t c) {
  if (c < 0x80) return In(c, u'a', u'z') ? Shift(c, -0x20) : c;
  if (c < 0x100) {
    if (In(c, 0xE0, 0xFE) && c != 0xF7) return Shift(c, -0x20);
    // These two Latin-1 small letters have capitals above 0xFF. LowerChar maps 0x0178 back to 0xFF
    // but turns 0x039C into 0x03BC, not 0xB5.
    if (c == 0xFF) return 0x0178;
    if (c == 0xB5) return 0x039C;
    return c;
  }
  if (c < 0x180) {
    if (c == 0x0131) return u'I';
    if (c == 0x017F) return u'S';
    // Codes without a partner of their own are returned before the parity rule can shift them.
    if (c == 0x0130 || c == 0x0138 || c == 0x0149 || c == 0x0178) return c;
    if (LatinAOddCapital(c)) return IsOdd(c) ? c : Shift(c, -1);
    return IsOdd(c) ? Shift(c, -1) : c;
  }
  if (In(c, 0x03B1, 0x03C1) || In(c, 0x03C3, 0x03CB)) return Shift(c, -0x20);
  if (c == 0x03C2) return 0x03A3;  // final sigma
  if (c == 0x03AC) return 0x0386;
  if (In(c, 0x03AD, 0x03AF)) return Shift(c, -0x25);
  if (c == 0x03CC) return 0x038C;
  if (In(c, 0x03CD, 0x03CE)) return Shift(c, -0x3F);
  if (In(c, 0x0430, 0x044F)) return Shift(c, -0x20);
  // Codes 0x0450..0x045F sit 0x50 above their capitals, so 0x0451 becomes 0x0401.
  if (In(c, 0x0450, 0x045F)) return Shift(c, -0x50);
  // In these paired blocks the capital is on the even code. The 0x04C1..0x04CE run on the next
  // line has the capital on the odd code instead.
  if (In(c, 0x0460, 0x0481) || In(c, 0x048A, 0x04BF) || In(c, 0x04D0, 0x052F)) return IsOdd(c) ? Shift(c, -1) : c;
  if (In(c, 0x04C1, 0x04CE)) return IsOdd(c) ? c : Shift(c, -1);
  if (c == 0x04CF) return 0x04C0;
  if (In(c, 0x0561, 0x0586)) return Shift(c, -0x30);
  if (In(c, 0x1E00, 0x1E95) || In(c, 0x1EA0, 0x1EFF)) return IsOdd(c) ? Shift(c, -1) : c;
  if (In(c, 0xFF41, 0xFF5A)) return Shift(c, -0x20);
  return c;
}

char16_t LowerChar(char16_t c) {
  if (c < 0x80) return In(c, u'A', u'Z') ? Shift(c, 0x20) : c;
  if (c < 0x100) return In(c, 0xC0, 0xDE) && c != 0xD7 ? Shift(c, 0x20) : c;
  if (c < 0x180) {
    if (c == 0x0130) return u'i';
    if (c == 0x0178) return 0x00FF;
    if (c == 0x0131 || c == 0x0138 || c == 0x0149 || c == 0x017F) return c;
    if (LatinAOddCapital(c)) return IsOdd(c) ? Shift(c, 1) : c;
    return IsOdd(c) ? c : Shift(c, 1);
  }
  if (In(c, 0x0391, 0x03A1) || In(c, 0x03A3, 0x03AB)) return Shift(c, 0x20);
  if (c == 0x0386) return 0x03AC;
  if (In(c, 0x0388, 0x038A)) return Shift(c, 0x25);
  if (c == 0x038C) return 0x03CC;
  if (In(c, 0x038E, 0x038F)) return Shift(c, 0x3F);
  if (In(c, 0x0410, 0x042F)) return Shift(c, 0x20);
  if (In(c, 0x0400, 0x040F)) return Shift(c, 0x50);
  if (In(c, 0x0460, 0x0481) || In(c, 0x048A, 0x04BF) || In(c, 0x04D0, 0x052F)) return IsOdd(c) ? c : Shift(c, 1);
  if (In(c, 0x04C1, 0x04CE)) return IsOdd(c) ? Shift(c, 1) : c;
  if (c == 0x04C0) return 0x04CF;
  if (In(c, 0x0531, 0x0556)) return Shift(c, 0x30);
  // UpperChar leaves 0x00DF unchanged, so this mapping does not round-trip.
  if (c == 0x1E9E) return 0x00DF;
  if (In(c, 0x1E00, 0x1E95) || In(c, 0x1EA0, 0x1EFF)) return IsOdd(c) ? c : Shift(c, 1);
  if (In(c, 0xFF21, 0xFF3A)) return Shift(c, 0x20);
  return c;
}

String AnsiUpperCase(StringView text) {
  String out(text);
  for (char16_t& c : out) c = UpperChar(c);
  return out;
}

String AnsiLowerCase(StringView text) {
  String out(text);
  for (char16_t& c : out) c = LowerChar(c);
  return out;
}

String Latin1UpperCase(StringView text) {
  String out(text);
  for (char16_t& c : out) {
    if (In(c, u'a', u'z') || (In(c, 0xE0, 0xFE) && c != 0xF7)) c = Shift(c, -0x20);
  }
  return out;
}

// Lengths must match first: each unit maps to exactly one unit, so texts of different lengths can
// never compare equal.
bool AnsiSameText(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

namespace {
// UTF-16 code units in code point order: surrogates (D800-DFFF) move above
// the rest of the basic plane.
int CodePointRank(char16_t c) {
  // 0xD800 ranks as 0xF800 and 0xE000 ranks as 0xD800, so every surrogate orders after 0xFFFF,
  // whose rank is 0xF7FF.
  if (c >= 0xD800 && c <= 0xDFFF) return c + 0x2000;
  if (c >= 0xE000) return c - 0x800;
  return c;
}
}  // namespace

// Returns only -1, 0 or 1. When one text is a prefix of the other, the shorter one orders first.
int AnsiCompareStr(StringView a, StringView b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int diff = CodePointRank(a[i]) - CodePointRank(b[i]);
    if (diff != 0) return diff < 0 ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace rt::framework
