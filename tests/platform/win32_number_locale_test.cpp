/*
 * Checks that NumberFormatsOf reads separators from the named Windows locale. sv-SE has a decimal
 * comma and some other thousand separator, and en-US has a decimal period and a thousands comma.
 */
#include <windows.h>
#include <gtest/gtest.h>

#include "platform/win32/win32_number_locale.h"

namespace rt::platform::win32 {
namespace {

TEST(Win32NumberLocale, SeparatorsFollowTheLocale) {
  const LocaleNumberFormats sv = NumberFormatsOf(L"sv-SE");
  EXPECT_EQ(sv.decimalSeparator, u',');
  EXPECT_NE(sv.thousandSeparator, u',');
  const LocaleNumberFormats us = NumberFormatsOf(L"en-US");
  EXPECT_EQ(us.decimalSeparator, u'.');
  EXPECT_EQ(us.thousandSeparator, u',');
}

}  // namespace
}  // namespace rt::platform::win32
