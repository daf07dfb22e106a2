/*
 * Checks that FromUtf8 and ToUtf8 convert both ways, including a character that needs a UTF-16
 * surrogate pair and the empty text. It also checks that an invalid UTF-8 byte, or a lone
 * surrogate, becomes U+FFFD instead of failing.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

namespace rt {
namespace {

TEST(Unicode, Utf8AndUtf16RoundTrip) {
  const std::string utf8 = "Bokf\xC3\xB6ring \xE2\x82\xAC \xF0\x9F\x98\x80";
  const String text = FromUtf8(utf8);
  EXPECT_EQ(text, u"Bokf\u00F6ring \u20AC \U0001F600");
  EXPECT_EQ(ToUtf8(text), utf8);
  EXPECT_EQ(ToUtf8(u""), "");
}

TEST(Unicode, MalformedInputBecomesReplacementCharacters) {
  EXPECT_EQ(FromUtf8("a\xFF"
                     "b"),
            u"a\uFFFDb");
  EXPECT_EQ(ToUtf8(String(u"a") + char16_t(0xD800) + u"b"),
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
}  // namespace rt
