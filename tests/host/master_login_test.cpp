// `nightaudit master-login`: the value made from the name and the password
// read from standard input, printed or stored in a hotel database's
// settings row, and refused without a name or a password.

#include "host/master_login.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "db/connection.h"
#include "host/exit_status.h"
#include "host/hotel_database.h"
#include "host/sample_hotel.h"
#include "platform/password_hash.h"
#include "platform/testing/fake_env.h"

namespace rt::host {
namespace {

using rt::platform::testing::TempFolder;
using ::testing::HasSubstr;
using ::testing::Not;

// Reads the KeyValue of every MasterLoginHash settings row and joins them one per line, so
// counting newlines counts rows.
std::string StoredValues(const std::filesystem::path& file) {
  std::string values;
  for (const auto& row : OpenHotelDatabase(file)
                             ->Execute(u"SELECT KeyValue FROM HotelSetup WHERE SEARCHKEY = 'MasterLoginHash'")
                             .rows.rows)
    values += ToUtf8(row.at(0).AsString()) + "\n";
  return values;
}

// Only the first line of standard input, without its CR LF, is the password. The output is
// "Chief:" followed by a pbkdf2-sha256 hash with 600000 iterations, and never the password itself.
TEST(MasterLoginTest, PrintsTheNameAndASaltedHashOfTheFirstLine) {
  std::istringstream in("Sesam-Open\r\nsecond line\n");
  std::ostringstream out, err;
  ASSERT_EQ(MasterLogin("Chief", in, out, err, std::nullopt), 0) << err.str();
  const std::string value = out.str();
  ASSERT_EQ(value.rfind("Chief:pbkdf2-sha256:600000:", 0), 0u) << value;
  EXPECT_THAT(value, Not(HasSubstr("Sesam")));
  // Drops the six characters of "Chief:" and the trailing newline, leaving only the hash.
  const std::string hash = value.substr(6, value.size() - 7);
  // Made of the upper-case form, as the library compares it.
  EXPECT_TRUE(platform::VerifyPassword("SESAM-OPEN", hash));
  // The hash was made from the upper-cased password, so the mixed-case text as typed does not
  // verify, and neither does the second line.
  EXPECT_FALSE(platform::VerifyPassword("Sesam-Open", hash));
  EXPECT_FALSE(platform::VerifyPassword("second line", hash));
}

// Each case must return kBadUsage, print nothing on standard output and write a message starting
// "nightaudit: ". The cases are an empty name, a name containing the colon that separates name
// from hash, an empty or blank first line, and a password with bytes beyond ASCII.
TEST(MasterLoginTest, RefusesAMissingNameOrPassword) {
  const struct {
    const char* name;
    const char* input;
  } cases[] = {{"", "pw\n"},    {"a:b", "pw\n"},   {"Chief", ""},
               {"Chief", "\n"}, {"Chief", "\r\n"}, {"Chief", "p\xc3\xa4ss\n"}};
  for (const auto& c : cases) {
    std::istringstream in(c.input);
    std::ostringstream out, err;
    EXPECT_EQ(MasterLogin(c.name, in, out, err, std::nullopt), kBadUsage) << c.name;
    EXPECT_EQ(out.str(), "") << c.name;
    EXPECT_THAT(err.str(), HasSubstr("nightaudit: ")) << c.name;
  }
}

// Storing twice must leave one row holding the second value, not two rows, and the password never
// appears in the output. A database file that doesn't exist gives kBadUsage, and the error text
// must not echo the password.
TEST(MasterLoginTest, StoresTheValueInTheSettingsRowOnceAndReplacesIt) {
  TempFolder folder;
  const std::filesystem::path file = folder.Join("hotel.db");
  WriteSampleHotelDatabase(file);
  for (const char* password : {"first pw", "second pw"}) {
    std::istringstream in(password);
    std::ostringstream out, err;
    ASSERT_EQ(MasterLogin("Chief", in, out, err, file), 0) << err.str();
    EXPECT_THAT(out.str(), Not(HasSubstr(password)));
  }
  const std::string stored = StoredValues(file);
  ASSERT_EQ(std::count(stored.begin(), stored.end(), '\n'), 1) << stored;
  // The stored value keeps the "Chief:" prefix and StoredValues' newline, so the same slice as
  // above isolates the hash.
  EXPECT_TRUE(platform::VerifyPassword("SECOND PW", stored.substr(6, stored.size() - 7)));

  std::istringstream in("pw");
  std::ostringstream out, err;
  EXPECT_EQ(MasterLogin("Chief", in, out, err, std::filesystem::path(folder.Join("missing.db"))), kBadUsage);
  EXPECT_THAT(err.str(), HasSubstr("the master login was not stored"));
  EXPECT_THAT(err.str(), Not(HasSubstr("pw\n")));
}

}  // namespace
}  // namespace rt::host
