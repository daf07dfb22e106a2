/*
 * Checks TString's token, list, tag, cleaning, formatting and random-text helpers, along with the
 * casing functions from text_case, by feeding fixed inputs and comparing UTF-8 renderings of the
 * results with narrow literals. Table-driven tests loop over local Case structs and stream the
 * input into each failure message, so a failing row names itself. Helpers that take a String by
 * reference and change it, such as ResolveNextToken, TaggedToString and CompareStr, are checked
 * both for their return value and for the variable afterwards. Each test builds its own inputs and
 * depends on no other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/util/string_cl.h"
#include "framework/util/text_case.h"

namespace rt::framework {
namespace {

std::string U8(StringView text) { return ToUtf8(text); }

// --- Tokens and lists ---------------------------------------------------------

TEST(StringCLTokensTest, ResolveNextToken) {
  struct Case {
    const char16_t* text;
    const char* token;
    const char* rest;
  };
  const std::vector<Case> cases = {
      {u"a;b", "a", "b"},         {u"a", "a", ""},  {u";b", "", "b"}, {u"", "", ""},
      {u" a ;b;c", " a ", "b;c"}, {u"a;", "a", ""},
  };
  // ResolveNextToken returns the text before the first separator, blanks included, and leaves s
  // holding what follows that separator; with no separator the whole text is returned and s ends
  // empty.
  for (const auto& c : cases) {
    String s = c.text;
    EXPECT_EQ(U8(TString::ResolveNextToken(s, u';')), c.token) << U8(c.text);
    EXPECT_EQ(U8(s), c.rest) << U8(c.text);
  }
}

// Explode keeps the empty fields between and after separators ("a,,b," gives four elements) but
// gives no element at all for empty text. ArrayToCSV wraps each element in the prefix and suffix
// and then joins them with the separator.
TEST(StringCLTokensTest, ExplodeImplodeArrayToCSV) {
  EXPECT_EQ(TString::Explode(u"a,,b,", u','), (ShortStringArray{u"a", u"", u"b", u""}));
  EXPECT_EQ(TString::Explode(u"abc", u','), (ShortStringArray{u"abc"}));
  EXPECT_TRUE(TString::Explode(u"", u',').empty());
  EXPECT_EQ(U8(TString::Implode({u"a", u"", u"c"}, u';')), "a;;c");
  EXPECT_EQ(U8(TString::Implode({}, u';')), "");
  EXPECT_EQ(U8(TString::ArrayToCSV(u" ", u"[", u"]", {u"A", u"B"})), "[A] [B]");
  EXPECT_EQ(U8(TString::ArrayToCSV(u", ", u"'", u"'", {u"x"})), "'x'");
  EXPECT_EQ(U8(TString::ArrayToCSV(u",", u"[", u"]", {})), "");
}

// Results are 1-based and point at the leading delimiter: ",3," starts at 6 in ",1,23,3,".
// Matching ignores case, and both misses return the third argument (0, and -1 for the empty text).
TEST(StringCLTokensTest, PosCSV) {
  EXPECT_EQ(TString::PosCSV(u"3", u",1,23,3,", 0, u","), 6);
  EXPECT_EQ(TString::PosCSV(u"2", u",1,23,3,", 0, u","), 0);
  EXPECT_EQ(TString::PosCSV(u"2", u"", -1, u","), -1);
  EXPECT_EQ(TString::PosCSV(u"ab", u",x,AB,", 0, u","), 3);
  EXPECT_EQ(TString::PosCSV(u"\u00E5sa", u";\u00C5SA;", 0, u";"), 1);  // casing beyond ASCII
}

TEST(StringCLTokensTest, PosToken) {
  const Variant comma(u",");
  // ",5," begins at position 3 in ",1,5,", which is the left delimiter's position.
  EXPECT_EQ(TString::PosToken(u"5", u",1,5,", 0, 0, comma, comma, false), 3);
  // A null left side puts no delimiter before the value, so "5," matches inside "15," at position
  // 2.
  EXPECT_EQ(TString::PosToken(u"5", u"15,", 0, 0, Variant::Null(), comma, false), 2);
  EXPECT_EQ(TString::PosToken(u"6", u",1,5,", 0, 0, comma, comma, false), 0);

  const Variant both = Variant::Array({u",", u";"});
  // ",5," at 6 is found first; ";5;" at 2 lies further left.
  EXPECT_EQ(TString::PosToken(u"5", u"x;5;y,5,", 2, 2, both, both, false), 2);
  EXPECT_EQ(TString::PosToken(u"5", u"x;5;y,5,", 2, 2, both, both, true), 6);
  // Only the first start value counts here, so ";5;" is not searched.
  EXPECT_EQ(TString::PosToken(u"5", u"x;5;y", 1, 2, both, both, false), 0);
  // A single value stands for its side while the other side is an array.
  EXPECT_EQ(TString::PosToken(u"5", u"x;5;y,5,", 0, 2, comma, both, false), 6);
  // A count beyond the array reads only what is there.
  EXPECT_EQ(TString::PosToken(u"5", u"x;5;", 9, 9, both, both, false), 2);
}

// Fields that pass are kept as written: "007" keeps its zeros, " 4" keeps its blank, and "$A"
// passes as StrToInt reads it. "1.5", "x", the eleven-digit value and empty fields are dropped.
TEST(StringCLTokensTest, ValidNumberCSV) {
  struct Case {
    const char16_t* value;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {u",1,x,-2,3", "1,3"},   {u"1,,2,", "1,2"},       {u"", ""}, {u"0,007", "0,007"}, {u"x,y", ""},
      {u"99999999999,5", "5"}, {u"$A,1.5, 4", "$A, 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(TString::ValidNumberCSV(c.value, u',')), c.expected) << U8(c.value);
}

TEST(StringCLTokensTest, SetsToCSV) {
  using RS = TReservationStatus;
  EXPECT_EQ(U8(TString::ReservationStatusToCSV({RS::rsNoShow, RS::rsConfirmed, RS::rsInhouse})), "0,5,8");
  EXPECT_EQ(U8(TString::ReservationStatusToCSV({})), "");
  EXPECT_EQ(U8(TString::ReservationTypeToCSV({TReservationType::rtGroup, TReservationType::rtNone})), "1,8");
  // The second argument is the set's size in bytes. With 1, only bit 0 of 0x0301 is read; with 2,
  // bits 0, 8 and 9 are read, since 0x0301 is 1 + 256 + 512. A size of 3 gives empty text.
  EXPECT_EQ(U8(TString::SetToCSV(0x0301, 1)), "0");
  EXPECT_EQ(U8(TString::SetToCSV(0x0301, 2)), "0,8,9");
  EXPECT_EQ(U8(TString::SetToCSV(0x80000001u, 4)), "0,31");
  EXPECT_EQ(U8(TString::SetToCSV(0x0301, 3)), "");
  EXPECT_EQ(U8(TString::SetToCSV(TCompareOptionSet{TCompareOption::coByChar})), "2");
}

// The wildcard goes between the parts only when the first part is not empty. TextInString needs
// every search text to occur regardless of case; it is true for an empty list and false for an
// empty search text.
TEST(StringCLTokensTest, SearchesInTexts) {
  EXPECT_EQ(U8(TString::ConcatWithWildcard(u"", u"b", u"%")), "b");
  EXPECT_EQ(U8(TString::ConcatWithWildcard(u"a", u"b", u"%")), "a%b");
  EXPECT_TRUE(TString::TextInString({u"AB", u"cd"}, u"xxabyyCD"));
  EXPECT_TRUE(TString::TextInString({}, u"x"));
  EXPECT_FALSE(TString::TextInString({u"ab", u"z"}, u"xxabyyCD"));
  EXPECT_FALSE(TString::TextInString({u""}, u"x"));
  EXPECT_TRUE(TString::IndexOf(u"abc", {u"x", u"ABC"}));
  EXPECT_FALSE(TString::IndexOf(u"ab", {u"abc"}));
  EXPECT_EQ(TString::StringArrayElementMaxLength({u"a", u"abc", u""}), 3);
  EXPECT_EQ(TString::StringArrayElementMaxLength({}), 0);
  EXPECT_EQ(TString::CharacterCount(u'a', u"banana"), 3);
  EXPECT_EQ(TString::CharacterCount(u'z', u""), 0);
  // Unique compares case-sensitively, so "a" and "A" count as different characters.
  EXPECT_TRUE(TString::Unique(u"abcA"));
  EXPECT_FALSE(TString::Unique(u"abca"));
  EXPECT_TRUE(TString::Unique(u""));
}

TEST(StringCLTokensTest, CountPosAndLastPos) {
  struct Case {
    const char16_t* sub;
    const char16_t* s;
    int count, last;
  };
  const std::vector<Case> cases = {
      {u"aa", u"aaaa", 2, 3}, {u"ab", u"abcab", 2, 4}, {u"z", u"abc", 0, 0},
      {u"", u"abc", 0, 0},    {u"a", u"", 0, 0},       {u"abc", u"ab", 0, 0},
  };
  // CountPos counts matches that do not overlap ("aa" in "aaaa" gives 2), while LastPos gives the
  // 1-based start of the last match, which may overlap (3). An empty or longer pattern gives 0 for
  // both.
  for (const auto& c : cases) {
    EXPECT_EQ(TString::CountPos(c.sub, c.s), c.count) << U8(c.sub) << " in " << U8(c.s);
    EXPECT_EQ(TString::LastPos(c.sub, c.s), c.last) << U8(c.sub) << " in " << U8(c.s);
  }
}

// --- Tags -------------------------------------------------------------------

TEST(StringCLTagsTest, TagAddTrimsTagAndText) { EXPECT_EQ(U8(TString::TagAdd(u" id ", u" 42 ")), "<id>42</id>"); }

// found reports whether the opening tag occurs; text is the content between the first opening tag
// and the first closing tag, and it is emptied when the closing tag is missing or comes first.
TEST(StringCLTagsTest, TaggedToString) {
  struct Case {
    const char16_t* tagged;
    bool found;
    const char* text;
  };
  const std::vector<Case> cases = {
      {u"x<id>42</id>y", true, "42"},   {u"x42", false, ""},      {u"<id>42", true, ""},
      {u"</id>x<id>42</id>", true, ""}, {u"<id></id>", true, ""}, {u"<id> a </id><id>b</id>", true, " a "},
  };
  for (const auto& c : cases) {
    // Starting with "stale" proves that text is overwritten on every path, including when nothing
    // is found.
    String text = u"stale";
    EXPECT_EQ(TString::TaggedToString(u" id ", c.tagged, text), c.found) << U8(c.tagged);
    EXPECT_EQ(U8(text), c.text) << U8(c.tagged);
  }
}

// --- Cleaning ---------------------------------------------------------------

TEST(StringCLCleaningTest, FileAndComponentNames) {
  EXPECT_EQ(U8(TString::StripInvalidFileChars(u"a b:c?\"d*e/f<g>h\\i|j", u"_")), "a_b_c__d_e_f_g_h_i_j");
  EXPECT_EQ(U8(TString::StripInvalidFileChars(u"a b:c", u"")), "abc");
  EXPECT_EQ(U8(TString::StripInvalidFileChars(u"a b", u"--")), "a--b");
  EXPECT_EQ(U8(TString::StripInvalidComponentNameChars(u"my-file.txt 2", u"")), "myfiletxt2");
  EXPECT_TRUE(TString::ValidFileName(u"my file.txt"));
  // An empty name counts as valid.
  EXPECT_TRUE(TString::ValidFileName(u""));
  for (const char16_t* bad : {u"a:b", u"a|b", u"a\\b", u"a?", u"\"a\""}) EXPECT_FALSE(TString::ValidFileName(bad));
}

TEST(StringCLCleaningTest, StripInvalidChars) {
  const StringView digits = u"0123456789";
  EXPECT_EQ(U8(TString::StripInvalidChars(u"a1b2", digits, u"xy")), "x1x2");
  EXPECT_EQ(U8(TString::StripInvalidChars(u"a1b2", digits, u"")), "12");
  EXPECT_EQ(U8(TString::StripInvalidChars(u"0012a3", digits, true, u'0', u"-")), "12-3");
  EXPECT_EQ(U8(TString::StripInvalidChars(u"00a1b", digits, true, u'0', u"")), "a1");
  EXPECT_EQ(U8(TString::StripInvalidChars(u"0a1b", digits, true, u'0', u"<>")), "a1<>");
  EXPECT_EQ(U8(TString::StripInvalidChars(u"000", digits, true, u'0', u"-")), "");
  EXPECT_EQ(U8(TString::StripInvalidChars(u"0a1b", digits, false, u'0', u"xy")), "0x1x");
}

TEST(StringCLCleaningTest, SimpleStrips) {
  // Every bracket is removed, including the doubled "]]".
  EXPECT_EQ(U8(TString::StripBrackets(u"[dbo].[T]]")), "dbo.T");
  EXPECT_EQ(U8(TString::StripInvalidSQLChars(u"O'Neil \"x\"")), "ONeil x");
  // Only one trailing CR LF pair is removed; a lone LF stays.
  EXPECT_EQ(U8(TString::TrimTrailingLineFeed(u"ab\r\n")), "ab");
  EXPECT_EQ(U8(TString::TrimTrailingLineFeed(u"ab\n")), "ab\n");
  EXPECT_EQ(U8(TString::TrimTrailingLineFeed(u"ab\r\n\r\n")), "ab\r\n");
  EXPECT_EQ(U8(TString::RightTrimChars(u"abc. ,", u" ,.")), "abc");
  // Only trailing characters in the set are trimmed; leading ones stay.
  EXPECT_EQ(U8(TString::RightTrimChars(u" .a", u" .")), " .a");
  EXPECT_EQ(U8(TString::ExtractNumbers(u"a1b22-")), "122");
  EXPECT_EQ(U8(TString::QualifyString(u"\u00C5-\u00D6+\u00E9*/ x9\u00F8")), "\xC3\x85-\xC3\x96+*/x9\xC3\xB8");
}

TEST(StringCLCleaningTest, CharacterSetsHoldOnlyCodesUpTo255) {
  const TSysCharSet set{u'a', u'b', u'\x01'};
  EXPECT_EQ(U8(TString::FastKeepChars(u"xa\u0101by", set)), "ab");  // U+0101 is not character 1
  EXPECT_TRUE(TString::ValidateString(u"abba", set));
  EXPECT_TRUE(TString::ValidateString(u"", set));
  EXPECT_FALSE(TString::ValidateString(u"ab\u0161", set));
}

TEST(StringCLCleaningTest, StripHTMLTags) {
  struct Case {
    const char16_t* html;
    const char* text;
  };
  const std::vector<Case> cases = {
      {u"a  b<br>c&amp;d", "a bc&d"},
      {u"x\r\n y", "x y"},
      {u"a \t<b>bold</b>", "abold"},
      {u"&quot;&apos;&gt;&lt;", "\"'><"},
      {u"&amp;lt;", "&lt;"},  // decoded once, not twice
      {u"end ", "end "},
      {u"", ""},
  };
  // Tags disappear without leaving a blank in their place, so "b<br>c" becomes "bc".
  for (const auto& c : cases) EXPECT_EQ(U8(TString::StripHTMLTags(c.html)), c.text) << U8(c.html);
}

TEST(StringCLCleaningTest, StripRTFTags) {
  struct Case {
    const char16_t* rtf;
    const char* text;
  };
  const std::vector<Case> cases = {
      {u"{\\rtf1;Hello \\\\ \\{x\\}}", "{Hello \\ {x}}"},
      {u"a\\b c", "a"},
      {u"a\\", "a"},
      {u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(TString::StripRTFTags(c.rtf)), c.text) << U8(c.rtf);
}

TEST(StringCLCleaningTest, EscapeStringForLike) {
  // Single quotes are doubled, and each of % _ [ ] - is wrapped in brackets so that a LIKE pattern
  // reads it literally.
  EXPECT_EQ(U8(TString::EscapeString(u"it's 50%_[x]-")), "it''s 50[%][_][[]x[]][-]");
}

// A blank becomes '+', and characters outside the kept set up to U+00FF become '%' plus two hex
// digits of their code. The euro sign, above U+00FF, passes through unchanged: its expected bytes
// are just its UTF-8 form.
TEST(StringCLCleaningTest, ConvertParam) {
  struct Case {
    const char16_t* param;
    const char* encoded;
  };
  const std::vector<Case> cases = {
      {u"a b=c&d", "a+b=c%26d"},
      {u"?@_`Zz09", "?@_`Zz09"},
      {u"\u00C5\u00C4\u00D6", "%C5%C4%D6"},
      {u"\t~\x7F{|}", "%09%7E%7F%7B%7C%7D"},
      {u"<>;:[\\]^", "%3C%3E%3B%3A%5B%5C%5D%5E"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\u00FF/", "%FF%2F"},
  };
  for (const auto& c : cases) EXPECT_EQ(U8(TString::ConvertParam(c.param)), c.encoded) << U8(c.param);
}

// CompareStr may rewrite s. Case-insensitive comparison leaves s upper-cased, and with coByChar
// the result counts characters of s not found in the other text, which coRemoveInvalidChars then
// deletes from s: "Xab" against "ABC" gives 1 and leaves "AB".
TEST(StringCLCleaningTest, CompareStr) {
  using CO = TCompareOption;
  String s = u"abc";
  EXPECT_EQ(TString::CompareStr(s, u"ABC", {CO::coCaseInsensitive}), 0);
  EXPECT_EQ(U8(s), "ABC");

  s = u"abc";
  EXPECT_LT(TString::CompareStr(s, u"abd", {}), 0);
  EXPECT_GT(TString::CompareStr(s, u"ab", {}), 0);
  EXPECT_EQ(U8(s), "abc");

  s = u"axbyc";
  EXPECT_EQ(TString::CompareStr(s, u"abc", {CO::coByChar}), 2);
  EXPECT_EQ(U8(s), "axbyc");
  EXPECT_EQ(TString::CompareStr(s, u"abc", {CO::coByChar, CO::coRemoveInvalidChars}), 2);
  EXPECT_EQ(U8(s), "abc");

  s = u"cab";
  EXPECT_EQ(TString::CompareStr(s, u"abc", {CO::coByChar}), 0);  // all characters occur
  s = u"Xab";
  EXPECT_EQ(TString::CompareStr(s, u"ABC", {CO::coByChar, CO::coCaseInsensitive, CO::coRemoveInvalidChars}), 1);
  EXPECT_EQ(U8(s), "AB");
  s = u"abc";
  EXPECT_GT(TString::CompareStr(s, u"", {CO::coByChar}), 0);  // by character only with two texts
}

// --- Formatting -------------------------------------------------------------

TEST(StringCLFormattingTest, PaddingAndNumbers) {
  // The text is padded on the left up to the width, and a longer text is cut to its left part:
  // "12345" at width 3 gives "123".
  EXPECT_EQ(U8(TString::LeftPadStr(u"12345", u'0', 3)), "123");
  EXPECT_EQ(U8(TString::LeftPadStr(u"42", u'0', 5)), "00042");
  EXPECT_EQ(U8(TString::LeftPadStr(u"42", u'0', 0)), "");
  // FormatNumber pads to at least the width but never cuts.
  EXPECT_EQ(U8(TString::FormatNumber(42, 6)), "000042");
  EXPECT_EQ(U8(TString::FormatNumber(1234567, 6)), "1234567");
  EXPECT_EQ(U8(TString::FormatReferenceNumber(7)), "000007");
  EXPECT_EQ(U8(TString::FormatGuestNumber(12)), "012");
  // The suffix keeps the width at 10: sequence 7 gives "-007", and 0 gives four blanks instead.
  EXPECT_EQ(U8(TString::FormatCompleteNumber(42, 0, true, u'-')), "000042    ");
  EXPECT_EQ(U8(TString::FormatCompleteNumber(42, 7, true, u'-')), "000042-007");
  EXPECT_EQ(U8(TString::FormatCompleteNumber(42, 0, false, u'-')), "000042");
  EXPECT_EQ(U8(TString::LeadingZeros(4, 42)), "0042");
  EXPECT_EQ(U8(TString::LeadingZeros(2, 12345)), "12345");
  // The sign goes in front of the padding, and only the digits fill the width.
  EXPECT_EQ(U8(TString::LeadingZeros(4, -5)), "-0005");
  EXPECT_EQ(U8(TString::AKIntToStrNoZero(0)), "");
  EXPECT_EQ(U8(TString::AKIntToStrNoZero(-3)), "-3");
}

// Counts are in ten-thousandths, and halves round away from zero. 12345000 is 1234.5, which gives
// "1,235" with no decimals; -12345650 is -1234.565, which gives "-1,234.57"; -4000 rounds to "0"
// with no sign.
TEST(StringCLFormattingTest, FormatPrice) {
  using tools::Currency;
  struct Case {
    std::uint8_t decimals;
    std::int64_t count;  // ten-thousandths
    const char* text;
  };
  const std::vector<Case> cases = {
      {2, 123456789050, "12,345,678.91"}, {0, 12345000, "1,235"}, {0, -4000, "0"},         {6, 15000, "1.500000"},
      {2, -12345650, "-1,234.57"},        {4, 1, "0.0001"},       {1, 9999500, "1,000.0"}, {2, 0, "0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U8(TString::FormatPrice(c.decimals, Currency::FromCount(c.count))), c.text) << c.count;
  }
  // The pair supplies the decimal and thousands separators in that order.
  EXPECT_EQ(U8(TString::FormatPrice(2, Currency::FromCount(12345000), {u',', u' '})), "1 234,50");
}

TEST(StringCLFormattingTest, FormatFullName) {
  struct Case {
    const char16_t* format;
    const char16_t* first;
    const char16_t* last;
    const char16_t* middle;
    const char* name;
  };
  // An empty or unrecognised format gives first, middle and last name. Literal text around the
  // letters is kept, and a blank next to an empty part is dropped, so "L, F M" with no middle name
  // gives "Berg, Anna".
  const std::vector<Case> cases = {
      {u"", u"Anna", u"Berg", u"Maria", "Anna Maria Berg"},
      {u"", u"Anna", u"Berg", u"", "Anna Berg"},
      {u"", u"", u"Berg", u"Maria", "Berg"},
      {u"", u"Anna", u"", u"Maria", "Anna"},
      {u"xyz", u"Anna", u"Berg", u"Maria", "Anna Maria Berg"},
      {u"L, F M", u"Anna", u"Berg", u"", "Berg, Anna"},
      {u"L, F M", u"Anna", u"Berg", u"Maria", "Berg, Anna Maria"},
      {u"f l", u"Anna", u"Berg", u"Maria", "Anna Berg"},
      {u"(F L)", u"Anna", u"Berg", u"", "(Anna Berg)"},
      {u"F M L", u"Anna", u"", u"Maria", "Anna Maria"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U8(TString::FormatFullName(c.format, c.first, c.last, c.middle)), c.name) << U8(c.format);
  }
}

TEST(StringCLFormattingTest, WordsAndValues) {
  EXPECT_EQ(U8(TString::UpcaseFirstChar(u"hELLO wORLD  \u00C5SA")), "Hello World  \xC3\xA5sa");
  // Blank text gives "(Empty)"; any other text comes back trimmed.
  EXPECT_EQ(U8(TString::Empty(u"  ")), "(Empty)");
  EXPECT_EQ(U8(TString::Empty(u" x\t")), "x");
  // Only a null Variant takes the default; an unassigned one gives empty text.
  EXPECT_EQ(U8(TString::VarToStrDef(Variant::Null(), u"d")), "d");
  EXPECT_EQ(U8(TString::VarToStrDef(Variant(), u"d")), "");
  EXPECT_EQ(U8(TString::VarToStrDef(42, u"d")), "42");
  EXPECT_EQ(U8(TString::VarToStrDef(true, u"d")), "True");
  EXPECT_EQ(U8(TString::VarToStrDef(2.5, u"d")), "2.5");
  EXPECT_EQ(U8(TString::VarToStrDef(u"t", u"d")), "t");
  // Only digits count, and empty text passes; a sign or a blank fails.
  EXPECT_TRUE(TString::IsNumeric(u""));
  EXPECT_TRUE(TString::IsNumeric(u"0123"));
  EXPECT_FALSE(TString::IsNumeric(u"-1"));
  EXPECT_FALSE(TString::IsNumeric(u"1 2"));
  // Everything up to and including the first '_' is removed; a mask without '_' is unchanged.
  EXPECT_EQ(U8(TString::RemoveCountryCodeFromPhoneMask(u"46_000-000_0")), "000-000_0");
  EXPECT_EQ(U8(TString::RemoveCountryCodeFromPhoneMask(u"000")), "000");
}

TEST(StringCLFormattingTest, Smoker) {
  EXPECT_EQ(U8(TString::SmokerToStr(TSmokerStatus::ssNotSmoker)), "No");
  EXPECT_EQ(U8(TString::SmokerToStr(TSmokerStatus::ssSmoker)), "Yes");
  EXPECT_EQ(U8(TString::SmokerToStr(TSmokerStatus::ssUnknown)), "Unknown");
  // Case is ignored but blanks are not, so "yes " falls through to ssUnknown.
  EXPECT_EQ(TString::StrToSmoker(u"nO"), TSmokerStatus::ssNotSmoker);
  EXPECT_EQ(TString::StrToSmoker(u"YES"), TSmokerStatus::ssSmoker);
  EXPECT_EQ(TString::StrToSmoker(u"yes "), TSmokerStatus::ssUnknown);
}

// Backspace (8), comma and digits are let through unchanged; every other key, including '.', '-'
// and Enter (13), is set to 0.
TEST(StringCLFormattingTest, NumKeyCommaOnly) {
  for (char16_t key : {char16_t{8}, u',', u'0', u'9'}) {
    char16_t k = key;
    TString::NumKeyCommaOnly(k);
    EXPECT_EQ(k, key);
  }
  for (char16_t key : {u'.', u'a', u' ', u'-', char16_t{13}}) {
    char16_t k = key;
    TString::NumKeyCommaOnly(k);
    EXPECT_EQ(k, 0) << static_cast<int>(key);
  }
}

TEST(StringCLFormattingTest, GlobalUniqueIdentifier) {
  const String a = TString::GetGlobalUniqueIdentifier();
  const String b = TString::GetGlobalUniqueIdentifier();
  // The identifier is 16 upper-case hexadecimal digits with no braces or hyphens.
  ASSERT_EQ(a.size(), 16u);
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
  })) << U8(a);
  EXPECT_EQ(a[12], u'4');  // a random GUID
  EXPECT_NE(a, b);
}

TEST(StringCLFormattingTest, RandomTexts) {
  EXPECT_EQ(U8(TString::RandomString(0)), "");
  EXPECT_EQ(U8(TString::RandomNumbers(-1)), "");
  const String digits = TString::RandomNumbers(500);
  ASSERT_EQ(digits.size(), 500u);
  // The check accepts only '0' to '8', so a '9' anywhere in the 500 digits fails it.
  EXPECT_TRUE(std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'8'; }));
  const String text = TString::RandomString(500);
  ASSERT_EQ(text.size(), 500u);
  EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
  }));
  // Two calls in the same instant still differ.
  EXPECT_NE(TString::RandomString(32), TString::RandomString(32));
}

// --- Casing -----------------------------------------------------------------

TEST(TextCaseTest, UpperAndLowerBeyondAscii) {
  // Upper-casing reaches beyond Latin-1 (ÿ to Ÿ, š, Greek and Cyrillic), while ß and the digit
  // stay unchanged.
  EXPECT_EQ(U8(AnsiUpperCase(u"abz\u00E5\u00E4\u00F6\u00FF\u0161\u03B1\u0436\u00DF1")),
            "ABZ\xC3\x85\xC3\x84\xC3\x96\xC5\xB8\xC5\xA0\xCE\x91\xD0\x96\xC3\x9F"
            "1");
  // The multiplication sign U+00D7 is no letter and stays as it is.
  EXPECT_EQ(U8(AnsiLowerCase(u"ABZ\u00C5\u00C4\u00D6\u0178\u0160\u0391\u0416\u00D7")),
            "abz\xC3\xA5\xC3\xA4\xC3\xB6\xC3\xBF\xC5\xA1\xCE\xB1\xD0\xB6\xC3\x97");
  // Comparison ignores case beyond ASCII, but the lengths must still match.
  EXPECT_TRUE(AnsiSameText(u"\u00C5sa", u"\u00E5SA"));
  EXPECT_FALSE(AnsiSameText(u"a", u"ab"));
  EXPECT_LT(AnsiCompareStr(u"a", u"b"), 0);
  EXPECT_GT(AnsiCompareStr(u"\U0001F600", u"\uFFFD"), 0);  // a surrogate pair orders above the basic plane
  EXPECT_EQ(AnsiCompareStr(u"same", u"same"), 0);
}

TEST(TextCaseTest, Latin1UpperCaseMapsOnlyAsciiAndLatin1Letters) {
  // a..z and U+00E0..U+00FE are upper-cased; the division sign U+00F7 is no letter.
  EXPECT_EQ(Latin1UpperCase(u"recep\u00E0\u00E5\u00F6\u00FE 17-b"), u"RECEP\u00C0\u00C5\u00D6\u00DE 17-B");
  EXPECT_EQ(Latin1UpperCase(u"\u00F7"), u"\u00F7");
  // Where AnsiUpperCase maps further, this rule leaves the letter as it is.
  for (const char16_t c : {u'\u00FF', u'\u00B5', u'\u0161', u'\u03B1', u'\u0436', u'\uFF41'}) {
    const String letter(1, c);
    EXPECT_EQ(Latin1UpperCase(letter), letter) << U8(letter);
    EXPECT_NE(AnsiUpperCase(letter), letter) << U8(letter);
  }
  EXPECT_EQ(Latin1UpperCase(u""), u"");
}

}  // namespace
}  // namespace rt::framework
