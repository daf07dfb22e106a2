/*
 * Pins down the string helpers used to build fixed-width fields and query text. Fills are capped
 * at 255 characters, cuts can come from either end, ranges are 1-based and inclusive, and
 * characters can be removed or replaced in place.
 */
#include "tools/text_helpers.h"

#include <gtest/gtest.h>

namespace rt::tools {
namespace {

TEST(FillChars, RepeatsUpTo255Characters) {
  EXPECT_EQ(FillChars(u' ', 3), u"   ");
  // A count above 255 is capped at 255; zero and negative counts give an empty string.
  EXPECT_EQ(FillChars(u'0', 300), String(255, u'0'));
  EXPECT_EQ(FillChars(u'x', 0), u"");
  EXPECT_EQ(FillChars(u'x', -4), u"");
}

TEST(TakeLeftAndRight, CutFromTheirSide) {
  EXPECT_EQ(TakeLeft(u"Restaurang", 4), u"Rest");
  EXPECT_EQ(TakeLeft(u"Bar", 30), u"Bar");
  EXPECT_EQ(TakeLeft(u"Bar", 0), u"");
  // TakeRight keeps the last n characters and returns the whole text when it is shorter.
  EXPECT_EQ(TakeRight(u"xxxxxxxxxxxx123", 12), u"xxxxxxxxx123");
  EXPECT_EQ(TakeRight(u"1234567", 5), u"34567");
  EXPECT_EQ(TakeRight(u"12", 5), u"12");
}

TEST(FixedWidthFields, PadAndCutAsTheFilesNeed) {
  // left-aligned, blank-filled
  EXPECT_EQ(TakeLeft(String(u"Logi") + FillChars(u' ', 8), 8), u"Logi    ");
  // right-aligned, blank- and zero-filled
  EXPECT_EQ(TakeRight(FillChars(u' ', 5) + u"3010", 5), u" 3010");
  // Prepending the fill and then taking the right end pads a short value, and drops the leading
  // digits of a value that is too long.
  EXPECT_EQ(TakeRight(FillChars(u'0', 15) + u"123450", 15), u"000000000123450");
  EXPECT_EQ(TakeRight(FillChars(u' ', 5) + u"1234567", 5), u"34567");
}

TEST(CopyRange, CopiesInclusivePositionsCutToTheText) {
  // Positions are 1-based and both ends count. An end past the text is clipped, and a start after
  // the end or past the text gives an empty string.
  EXPECT_EQ(CopyRange(u"ABC", 2, 9), u"BC");
  EXPECT_EQ(CopyRange(u"ABC", 3, 2), u"");
  EXPECT_EQ(CopyRange(u"ABC", 1, 1), u"A");
  EXPECT_EQ(CopyRange(u"12345", 2, 6), u"2345");
  EXPECT_EQ(CopyRange(u"1", 2, 6), u"");
  EXPECT_EQ(CopyRange(u"ABC", 4, 9), u"");
}

TEST(RemoveChar, RemovesEveryOccurrence) {
  EXPECT_EQ(RemoveChar(u"19-12-31-01", u"-"),
            u"191231"
            u"01");
  EXPECT_EQ(RemoveChar(u"abc", u"x"), u"abc");
  EXPECT_EQ(RemoveChar(u"abc", u""), u"abc");
}

TEST(ReplaceAll, ReplacesLeftToRightWithoutOverlapAndStoresBack) {
  String text = u" AND MarkAsDeleted = \"0\"";
  EXPECT_EQ(ReplaceAll(u"\"", u"'", text), u" AND MarkAsDeleted = '0'");
  EXPECT_EQ(text, u" AND MarkAsDeleted = '0'");

  String overlapping = u"aaaa";
  // Matches are taken left to right without overlap, so "aaaa" gives two replacements; inserted
  // text is not searched again.
  EXPECT_EQ(ReplaceAll(u"aa", u"b", overlapping), u"bb");
  String growing = u"a.b.c";
  EXPECT_EQ(ReplaceAll(u".", u"..", growing), u"a..b..c");
  String unchanged = u"abc";
  // An empty search text changes nothing, neither the result nor the argument.
  EXPECT_EQ(ReplaceAll(u"", u"x", unchanged), u"abc");
  EXPECT_EQ(unchanged, u"abc");
  EXPECT_EQ(QuotesToApostrophes(u"\"0\" and \"1\""), u"'0' and '1'");
}

TEST(HasVisibleText, IgnoresBlanksAndControlCharacters) {
  EXPECT_FALSE(HasVisibleText(u""));
  EXPECT_FALSE(HasVisibleText(u" \t\r\n "));
  EXPECT_TRUE(HasVisibleText(u"  x "));
}

}  // namespace
}  // namespace rt::tools
