// What only the ODBC driver does, against a real driver manager: unixODBC
// (or Windows' odbc32, which Wine forwards to the host's unixODBC) with the
// SQLite ODBC driver behind it and a database file of the test's own. What
// every driver does alike is the conformance suite's
// (tests/db/driver_conformance_test.cpp), which runs over this driver both
// through the dialect step and with the statements as written.

#include <gtest/gtest.h>

#include <string>

#include "db/error.h"
#include "db/odbc/odbc_connection.h"
#include "platform/testing/fake_env.h"
#include "tests/db/driver_configurations.h"

namespace rt::db {
namespace {

using platform::testing::TempFolder;
using testing::DriverConfiguration;
using testing::kTestPassword;

// Each test runs twice: through the dialect step, as the tests reach SQLite,
// and with the statements sent as written and the connection string SQL
// Server gets, as production reaches SQL Server.
class OdbcSqliteTest : public ::testing::TestWithParam<DriverConfiguration> {
 protected:
  void SetUp() override {
    connection_ = CreateOdbcConnection();
    try {
      connection_->CreateOrOpen(testing::DriverParams(GetParam(), folder_.Join("hotel.db")));
    } catch (const DbError& e) {
#if defined(_WIN32)
      // Wine reaches the host's unixODBC; without the SQLite ODBC driver of
      // this program's word size there is nothing to test against.
      GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what();
#else
      FAIL() << "The SQLite ODBC driver (libsqliteodbc, scripts/install-deps) cannot be reached: " << e.what();
#endif
    }
  }

  TempFolder folder_;
  std::unique_ptr<Connection> connection_;
};

TEST_P(OdbcSqliteTest, DriverErrorsCarryTheMessageAndSqlStateButNoPassword) {
  // The driver echoes the statement's table name, which is the password here.
  const String table = kTestPassword;
  try {
    connection_->Execute(u"SELECT * FROM \"" + table + u"\"");
    FAIL() << "no error";
  } catch (const DbError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.find(ToUtf8(kTestPassword)), std::string::npos) << message;
    EXPECT_NE(message.find("no such table"), std::string::npos) << message;
    EXPECT_NE(message.find("***"), std::string::npos) << message;
    EXPECT_NE(message.find("(SQLSTATE "), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, OdbcSqliteTest,
                         ::testing::Values(DriverConfiguration::kOdbcSqliteDialect,
                                           DriverConfiguration::kOdbcAsWritten),
                         [](const ::testing::TestParamInfo<DriverConfiguration>& mode) {
                           return mode.param == DriverConfiguration::kOdbcSqliteDialect ? "SqliteDialect" : "AsWritten";
                         });

TEST(OdbcConnect, AnUnknownDriverFailsWithoutShowingTheConnectionString) {
  ConnectionParams params;
  params.Set(u"OdbcDriver", u"No Such Driver 4711");
  params.Set(u"HostName", u"hotel-db");
  params.Set(u"Database", u"Morvane");
  params.Set(u"User_Name", u"night");
  params.Set(u"Password", kTestPassword);
  auto connection = CreateOdbcConnection();
  try {
    connection->Open(params);
    FAIL() << "connected to a driver that does not exist";
  } catch (const DbError& e) {
    const std::string message = e.what();
    // The driver manager's own complaint (IM002 on Windows; unixODBC tries
    // the name as a library file and says so).
    EXPECT_NE(message.find("No Such Driver 4711"), std::string::npos) << message;
    EXPECT_NE(message.find("(SQLSTATE "), std::string::npos) << message;
    EXPECT_EQ(message.find(ToUtf8(kTestPassword)), std::string::npos) << message;
    EXPECT_EQ(message.find("PWD"), std::string::npos) << message;
    EXPECT_EQ(message.find("hotel-db"), std::string::npos) << message;
  }
  EXPECT_FALSE(connection->Connected());
}

}  // namespace
}  // namespace rt::db
