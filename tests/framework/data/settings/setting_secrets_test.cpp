// The secret settings: which keys and kinds hold a secret, what a log shows
// of their values, and a failure's text raised again with the value masked,
// of the same kind.

#include "framework/data/settings/setting_secrets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/error.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The marker stands in for a secret value. Each check below requires that it never survives into a
// re-raised message and that "*****" appears in its place.
constexpr char kCanary[] = "Kanar1e-77";

TEST(SettingSecretsTest, TextSettingsWhoseKeysNameAPasswordOrASecretAreSecret) {
  struct Case {
    TSetting setting;
    bool secret;
  };
  // Secrecy depends on the setting record, not the key alone. Text settings whose keys name a
  // password or secret are secret, but an integer or a Boolean with "Password" in its key is not.
  const std::vector<Case> cases = {
      {TSetting::hsPassword, true},  // "EMail_Password"
      {TSetting::hsOverbookingPassword, true},
      {TSetting::hsMorvaneOnlineFTPPassword, true},
      {TSetting::hsInterface_ShortMessageServices_Password, true},
      {TSetting::hsEniroDenmarkPassword, true},
      {TSetting::hsTextForSecretMeetings, true},
      {TSetting::hsHotelName, false},
      {TSetting::hsMinimumPasswordLength, false},                        // an integer
      {TSetting::hsInterface_ISP_AllowUserPasswordModification, false},  // a Boolean
  };
  for (const Case& c : cases) {
    const TSettingRecord& record = SettingRecord(c.setting);
    SCOPED_TRACE(ToUtf8(record.SearchKey));
    EXPECT_EQ(IsSecretSetting(record), c.secret);
    // A secret's whole value is logged as five asterisks whatever its length. Every other value is
    // logged unchanged.
    EXPECT_EQ(LoggedSettingValue(record, u"v4lue"), c.secret ? u"*****" : u"v4lue");
  }
  // Key matching ignores case and surrounding spaces and recognizes forms such as PWD and PassWd.
  // PassengerList and Swordfish show that a shared prefix or a password-like word is not enough.
  for (const char16_t* key : {u"FTP_PWD", u"smsPassWd", u"ApiSecret", u" Password "})
    EXPECT_TRUE(IsSecretSettingKey(key)) << ToUtf8(key);
  for (const char16_t* key : {u"HotelName", u"PassengerList", u"Swordfish"})
    EXPECT_FALSE(IsSecretSettingKey(key)) << ToUtf8(key);
}

// Throws the given error and calls RethrowMaskingSecret with the marker inside its handler, so
// that call sees it as the current exception. Whatever escapes is captured and returned. nullptr
// comes back only if nothing is raised.
template <class Thrown>
std::exception_ptr Raised(Thrown error) {
  try {
    try {
      throw error;
    } catch (...) {
      RethrowMaskingSecret(FromUtf8(kCanary));
    }
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

TEST(SettingSecretsTest, AFailureIsRaisedAgainOfItsKindWithTheSecretMasked) {
  const std::string text = std::string("UNIQUE failed near '") + kCanary + "'";
  try {
    // The DbError keeps its type and its native code. Only the marker in its text is replaced.
    std::rethrow_exception(Raised(db::DbError(text, 1205)));
  } catch (const db::DbError& e) {
    EXPECT_EQ(std::string(e.what()), "UNIQUE failed near '*****'");
    EXPECT_EQ(e.NativeCode(), 1205) << "the driver's number stays for the recovery rules";
  }
  try {
    // The class and method prefix stays in Message, and only the text part after it is masked.
    std::rethrow_exception(Raised(EMorvaneException(u"THotelSetupMX", u"SetSetting", FromUtf8(text))));
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(ToUtf8(e.Message()), "THotelSetupMX.SetSetting: UNIQUE failed near '*****'");
  }
  try {
    std::rethrow_exception(Raised(EBrokenConnectionException(u"C", u"Op", FromUtf8(text))));
  } catch (const EBrokenConnectionException& e) {
    // For a broken connection the test requires only that the marker is gone from what().
    EXPECT_THAT(e.what(), Not(HasSubstr(kCanary)));
  }
  try {
    std::rethrow_exception(Raised(EGeneralError(FromUtf8(text))));
  } catch (const EGeneralError& e) {
    EXPECT_EQ(ToUtf8(e.Message()), "UNIQUE failed near '*****'");
  }
  try {
    // Here the catch is std::exception, so the test requires only a masked text from that family,
    // not the runtime_error type itself.
    std::rethrow_exception(Raised(std::runtime_error(text)));
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "UNIQUE failed near '*****'");
  }
  // Without the secret the very exception goes on.
  try {
    std::rethrow_exception(Raised(db::ConversionError("not a number", 7)));
  } catch (const db::ConversionError& e) {
    EXPECT_EQ(std::string(e.what()), "not a number");
  }
  try {
    try {
      throw db::DbError(text);
    } catch (...) {
      // An empty secret leaves the text as it was; the original text comes through unchanged.
      RethrowMaskingSecret(u"");
    }
  } catch (const db::DbError& e) {
    EXPECT_EQ(std::string(e.what()), text) << "an empty secret masks nothing";
  }
}

}  // namespace
}  // namespace rt::framework
