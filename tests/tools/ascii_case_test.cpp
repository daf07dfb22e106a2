#include "tools/ascii_case.h"

#include <gtest/gtest.h>

namespace rt::tools {
namespace {

TEST(AsciiCase, OnlyAsciiLettersHaveACase) {
  EXPECT_EQ(UpperAscii(u"select @Param_1 [dbo]"), u"SELECT @PARAM_1 [DBO]");
  EXPECT_EQ(UpperAscii("sqlite:memory_1"), "SQLITE:MEMORY_1");
  // Latin-1 letters, and the characters next to the ASCII letters, stay.
  EXPECT_EQ(UpperAscii(u"räksmörgås `{@["), u"RäKSMöRGåS `{@[");
  EXPECT_EQ(UpperAscii(u'\u00E5'), u'\u00E5');
  EXPECT_EQ(UpperAscii('\xE5'), '\xE5');
}

TEST(AsciiCase, SameTextIgnoresOnlyAsciiCase) {
  EXPECT_TRUE(SameText(u"Decimal", u"DECIMAL"));
  EXPECT_TRUE(SameText("odbc", "ODBC"));
  EXPECT_TRUE(SameText(u"", u""));
  EXPECT_FALSE(SameText(u"Decimal", u"DECIMALS"));
  EXPECT_FALSE(SameText(u"\u00E5r", u"\u00C5R"));  // "år" and "ÅR"
  EXPECT_FALSE(SameText(u"@", u"`"));              // 0x40 and 0x60 differ by 32, but are no letters
  EXPECT_FALSE(SameText("[", "{"));
}

}  // namespace
}  // namespace rt::tools
