// The ODBC connection's errors through a driver that echoes the password in
// every form it can take (tests/db/odbc/canary_odbc_driver.cpp): whatever
// fails, connect or statement, the error text shows the driver's records
// with every part of the password masked.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/error.h"
#include "db/odbc/odbc_connection.h"
#include "tests/db/odbc/canary.h"

namespace rt::db {
namespace {

using rt::testing::ExpectNoCanary;
using rt::testing::kCanary;

// Its value shows up braced after "DRIVER=" in every expected error text, so MaskedEchoes and
// these tests must use the same path.
const std::string kDriver = RT_CANARY_ODBC_DRIVER;

// The database value picks the driver's behaviour ("refuse", "accept" or "lost"). The password is
// the canary, so any part of it that leaks carries one of its marks.
ConnectionParams CanaryParams(StringView database, const std::string& driver = kDriver) {
  ConnectionParams params;
  params.Set(u"OdbcDriver", FromUtf8(driver));
  params.Set(u"HostName", u"canary-host");
  params.Set(u"Database", database);
  params.Set(u"User_Name", u"night");
  params.Set(u"Password", kCanary);
  return params;
}

// The text of a failed call through the canary driver, as the connection
// reports it: each of the driver's records with its SQLSTATE, the password
// masked in every one.
std::string MaskedEchoes(const std::string& state, const std::string& what, const std::string& database) {
  // Each record ends with its SQLSTATE. Records are joined by newlines, and the last one has no
  // newline after it.
  const std::string tail = " (SQLSTATE " + state + ")";
  const std::string tag = "[Canary][Driver]";
  // The first record echoes the whole connection text. The connection builds it from HostName as
  // SERVER and User_Name as UID, and only the PWD value becomes "***". The braced, doubled and raw
  // forms of the password all collapse to the same "***".
  return tag + what + " with the connection text DRIVER={" + kDriver + "};SERVER=canary-host;DATABASE=" + database +
         ";UID=night;PWD=***" + tail + "\n" +                                          //
         tag + "Password=***" + tail + "\n" +                                          //
         tag + "PassWord = ***; try again" + tail + "\n" +                             //
         tag + "PWD=***" + tail + "\n" +                                               //
         tag + "pwd=***" + tail + "\n" +                                               //
         tag + "Login failed for user 'night', password *** rejected" + tail + "\n" +  //
         tag + "Credential *** or *** refused" + tail;
}

// Failures of SQLSTATE 08001 and 08S01 carry this network prefix, while 42000 does not, as the
// cases below expect.
const std::string kNetwork = std::string(kNetworkErrorMessage) + " ";

TEST(OdbcCanary, ARefusedConnectShowsTheDriversRecordsWithThePasswordMasked) {
  std::unique_ptr<Connection> connection = CreateOdbcConnection();
  try {
    connection->Open(CanaryParams(u"refuse"));
    FAIL() << "the driver accepted the connect";
  } catch (const DbError& e) {
    ExpectNoCanary(e.what(), "the connect's error");
    // The refused connect gets the network prefix followed by all seven masked records.
    EXPECT_EQ(e.what(), kNetwork + MaskedEchoes("08001", "The server refused the login", "refuse"));
    // The native code 18456 comes from the driver's first record; every other record has 0.
    EXPECT_EQ(e.NativeCode(), 18456);
  }
  // A failed connect leaves the connection closed.
  EXPECT_FALSE(connection->Connected());
}

TEST(OdbcCanary, FailedStatementsShowTheDriversRecordsWithThePasswordMasked) {
  struct Case {
    const char* what;
    const char16_t* database;
    std::string state, prefix;
  };
  // The "lost" case must give the same masked records but under 08S01 and with the network prefix.
  const Case cases[] = {
      {"a statement the server refuses", u"accept", "42000", ""},
      {"a statement on a lost link", u"lost", "08S01", kNetwork},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string database = ToUtf8(c.database);
    std::unique_ptr<Connection> connection = CreateOdbcConnection();
    ASSERT_NO_THROW(connection->Open(CanaryParams(c.database)));
    try {
      // The driver echoes the statement as it receives it, so ":Type" is expected to appear as
      // "?".
      connection->Execute(u"SELECT * FROM Accounts WHERE AccountType = :Type",
                          {Param{u"Type", FieldType::kInteger, ParamDirection::kInput, Value::Integer(7)}});
      ADD_FAILURE() << "the statement ran";
    } catch (const DbError& e) {
      ExpectNoCanary(e.what(), "the statement's error");
      EXPECT_EQ(e.what(),
                c.prefix + MaskedEchoes(c.state, "Cannot run SELECT * FROM Accounts WHERE AccountType = ?", database));
    }
    // The canary driver accepts connection attributes and transaction ends, so the transaction and
    // the Rollback below go through even after a failed statement or on a "lost" link.
    connection->BeginTransaction(IsolationLevel::kReadUncommitted);
    std::vector<Param> params = {Param{u"BillNo", FieldType::kInteger, ParamDirection::kInput, Value::Integer(501)}};
    // Both the call and the open form reach the driver as the same escape: a return placeholder
    // and one parameter.
    for (const bool open : {false, true}) {
      try {
        if (open) {
          connection->OpenProcedure(u"GetNextNumber", params);
        } else {
          connection->CallProcedure(u"GetNextNumber", params);
        }
        ADD_FAILURE() << "the procedure ran";
      } catch (const DbError& e) {
        ExpectNoCanary(e.what(), "the procedure call's error");
        EXPECT_EQ(e.what(), c.prefix + MaskedEchoes(c.state, "Cannot run {? = call GetNextNumber(?)}", database));
      }
    }
    EXPECT_NO_THROW(connection->Rollback());
    connection->Close();
  }
}

TEST(OdbcCanary, TheSqliteDialectsSetUpFailsWithThePasswordMasked) {
  ConnectionParams params = CanaryParams(u"accept");
  params.Set(u"Dialect", u"sqlite");
  std::unique_ptr<Connection> connection = CreateOdbcConnection();
  try {
    connection->Open(params);
    FAIL() << "the set-up ran";
  } catch (const DbError& e) {
    ExpectNoCanary(e.what(), "the set-up's error");
    EXPECT_NE(std::string(e.what()).find("[Canary][Driver]Cannot run PRAGMA journal_mode = WAL"), std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(connection->Connected());
}

// One driver is a missing path and one is an unregistered name, so the driver manager reports the
// error. Only the SQLSTATE mark and the absence of the canary are checked.
TEST(OdbcCanary, AnUnknownDriverFailsWithoutShowingThePassword) {
  for (const char* driver : {"/nonexistent/libcanary_missing.so", "Canary Missing"}) {
    SCOPED_TRACE(driver);
    std::unique_ptr<Connection> connection = CreateOdbcConnection();
    try {
      connection->Open(CanaryParams(u"accept", driver));
      ADD_FAILURE() << "a driver that is not there connected";
    } catch (const DbError& e) {
      ExpectNoCanary(e.what(), "the driver manager's error");
      EXPECT_NE(std::string(e.what()).find("(SQLSTATE "), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace rt::db
