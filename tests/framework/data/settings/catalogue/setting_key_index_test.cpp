/*
 * Checks TSettingKeyIndex, which keeps the first value stored under each key. FindOrAdd returns
 * the value already held, or nullopt when it adds the key, and Find only looks a key up. Keys
 * match once trimmed and with letter case ignored, including letters beyond ASCII, and a small
 * starting size does not limit how many keys fit.
 */
#include "framework/data/settings/catalogue/setting_key_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rt::framework {
namespace {

TEST(SettingKeyIndex, TheFirstValueUnderAKeyStays) {
  TSettingKeyIndex index;
  EXPECT_EQ(index.FindOrAdd(u"NoOfBeds", 7), std::nullopt);
  EXPECT_EQ(index.FindOrAdd(u"NoOfBeds", 9), 7);
  // The padded lower-case form reaches the same entry, so 11 is dropped and Size stays 1.
  EXPECT_EQ(index.FindOrAdd(u" noofbeds ", 11), 7);
  EXPECT_EQ(index.Find(u"NoOfBeds"), 7);
  EXPECT_EQ(index.Size(), 1u);
}

TEST(SettingKeyIndex, KeysMeetWhenEqualOnceTrimmedIgnoringLetterCase) {
  TSettingKeyIndex index;
  index.FindOrAdd(u"EMail_Host", 1);
  index.FindOrAdd(u"H\u00C5LL", 2);
  index.FindOrAdd(u"", 3);
  const std::pair<StringView, std::optional<int>> cases[] = {
      {u"EMail_Host", 1},
      {u"email_host", 1},
      {u"\t EMAIL_HOST \r\n", 1},
      {u"EMail_Hos", std::nullopt},
      {u"EMail_Hostt", std::nullopt},
      {u"EMail Host", std::nullopt},
      {u"h\u00E5ll", 2},  // beyond ASCII, as AnsiSameText compares
      {u"hall", std::nullopt},
      {u"   ", 3},  // nothing but blanks is the empty key
  };
  for (const auto& [key, expected] : cases) EXPECT_EQ(index.Find(key), expected) << ToUtf8(key);
}

TEST(SettingKeyIndex, GrowsBeyondWhatItExpected) {
  TSettingKeyIndex index(4);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(index.FindOrAdd(u"Key" + FromAscii(std::to_string(i)), i), std::nullopt) << i;
  }
  EXPECT_EQ(index.Size(), 3000u);
  for (int i = 0; i < 3000; ++i) EXPECT_EQ(index.Find(u"KEY" + FromAscii(std::to_string(i))), i) << i;
  EXPECT_EQ(index.Find(u"Key3000"), std::nullopt);
}

}  // namespace
}  // namespace rt::framework
