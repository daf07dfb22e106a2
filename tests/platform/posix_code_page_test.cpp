/*
 * Checks that posix::AnsiCodecForSetting turns a code-page setting into a single-byte AnsiCodec.
 * Numeric, ISO and CP names round-trip their bytes without a warning. Multibyte or unknown
 * settings fall back to Windows-1252, with a warning that names the variable and the setting.
 */
#include "platform/posix/posix_code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace rt::platform {
namespace {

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
    // The warning names both posix::kCodePageVariable and the rejected value.
    EXPECT_NE(warning.find(posix::kCodePageVariable), std::string::npos);
    EXPECT_NE(warning.find(setting), std::string::npos);
    // The fallback encodes the euro sign as Windows-1252 does.
    EXPECT_EQ(codec.Encode(u"\u20AC"), "\x80");
  }
  std::string warning;
  // An empty setting must produce no warning; its codec is not checked.
  posix::AnsiCodecForSetting(std::string(), &warning);
  EXPECT_TRUE(warning.empty());
}

}  // namespace
}  // namespace rt::platform
