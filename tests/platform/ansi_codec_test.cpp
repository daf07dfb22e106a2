#include <gtest/gtest.h>

#include <string>

#include "platform/ansi_codec.h"

namespace rt::platform {
namespace {

TEST(AnsiCodec, EveryByteOfWindows1252SurvivesDecodeAndEncode) {
  const AnsiCodec codec = Windows1252Codec();
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const String text = codec.Decode(all);
  ASSERT_EQ(text.size(), 256u);
  EXPECT_EQ(codec.Encode(text), all);
}

TEST(AnsiCodec, Windows1252MapsNationalLettersAndTheEuroToOneByte) {
  const AnsiCodec codec = Windows1252Codec();
  EXPECT_EQ(codec.Encode(u"Bokf\u00F6ring \u00E5\u00E4\u00F6 \u00C5\u00C4\u00D6 \u20AC"),
            "Bokf\xF6ring \xE5\xE4\xF6 \xC5\xC4\xD6 \x80");
  EXPECT_EQ(codec.Decode("\xE5\x80"), u"\u00E5\u20AC");
  // Bytes the code page leaves undefined keep their value, as on Windows.
  EXPECT_EQ(codec.Decode("\x81\x8D\x8F\x90\x9D"), u"\u0081\u008D\u008F\u0090\u009D");
}

TEST(AnsiCodec, UnrepresentableCharactersBecomeOneQuestionMarkPerCodeUnit) {
  const AnsiCodec codec = Windows1252Codec();
  EXPECT_EQ(codec.Encode(u"A\u0100B\u4E2DC"), "A?B?C");
  // A character outside the BMP is two code units, so two characters of the field.
  EXPECT_EQ(codec.Encode(u"x\U0001F600y"), "x??y");
}

}  // namespace
}  // namespace rt::platform
