#include <gtest/gtest.h>

#include <string>

#include "platform/posix/posix_code_page.h"

namespace rt::platform {
namespace {

AnsiCodec Windows1252() { return posix::AnsiCodecForSetting(std::nullopt, nullptr); }

TEST(AnsiCodec, EveryByteOfWindows1252SurvivesDecodeAndEncode) {
  const AnsiCodec codec = Windows1252();
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const String text = codec.Decode(all);
  ASSERT_EQ(text.size(), 256u);
  EXPECT_EQ(codec.Encode(text), all);
}

TEST(AnsiCodec, Windows1252MapsNationalLettersAndTheEuroToOneByte) {
  const AnsiCodec codec = Windows1252();
  EXPECT_EQ(codec.Encode(u"Bokf\u00F6ring \u00E5\u00E4\u00F6 \u00C5\u00C4\u00D6 \u20AC"),
            "Bokf\xF6ring \xE5\xE4\xF6 \xC5\xC4\xD6 \x80");
  EXPECT_EQ(codec.Decode("\xE5\x80"), u"\u00E5\u20AC");
  // Bytes the code page leaves undefined keep their value, as on Windows.
  EXPECT_EQ(codec.Decode("\x81\x8D\x8F\x90\x9D"), u"\u0081\u008D\u008F\u0090\u009D");
}

TEST(AnsiCodec, UnrepresentableCharactersBecomeOneQuestionMarkPerCodeUnit) {
  const AnsiCodec codec = Windows1252();
  EXPECT_EQ(codec.Encode(u"A\u0100B\u4E2DC"), "A?B?C");
  // A character outside the BMP is two code units, so two characters of the field.
  EXPECT_EQ(codec.Encode(u"x\U0001F600y"), "x??y");
}

TEST(AnsiCodecSetting, NamesAnotherSingleByteCodePage) {
  struct Case {
    std::string setting;
    std::string bytes;
    String text;
  };
  const Case cases[] = {
      {"1250", "\x8A\xB9", u"\u0160\u0105"},         // Windows Central European: S-caron, a-ogonek
      {"ISO-8859-15", "\xA4\xE5", u"\u20AC\u00E5"},  // Latin-9: euro sign
      {"CP1257", "\xE0", u"\u0105"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    std::string warning;
    const AnsiCodec codec = posix::AnsiCodecForSetting(c.setting, &warning);
    EXPECT_TRUE(warning.empty()) << warning;
    EXPECT_EQ(codec.Decode(c.bytes), c.text);
    EXPECT_EQ(codec.Encode(c.text), c.bytes);
  }
}

TEST(AnsiCodecSetting, FallsBackToWindows1252WithAWarningForUnusableSettings) {
  for (const std::string setting : {"UTF-8", "NO-SUCH-CODEPAGE", "CP932"}) {
    SCOPED_TRACE(setting);
    std::string warning;
    const AnsiCodec codec = posix::AnsiCodecForSetting(setting, &warning);
    EXPECT_NE(warning.find(posix::kCodePageVariable), std::string::npos);
    EXPECT_NE(warning.find(setting), std::string::npos);
    EXPECT_EQ(codec.Encode(u"\u20AC"), "\x80");
  }
  std::string warning;
  posix::AnsiCodecForSetting(std::string(), &warning);
  EXPECT_TRUE(warning.empty());
}

}  // namespace
}  // namespace rt::platform
