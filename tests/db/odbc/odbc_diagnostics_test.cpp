// The ODBC driver's diagnostics, classified by their SQLSTATE and native
// number, never by their text: a lost or refused link by the SQLSTATE; the
// SQLite ODBC driver's busy or locked database by SQLite's result code
// (primary or extended), which the driver gives as the native number.
// DiagnosticError's texts are tested with the driver's other text work
// (odbc_text_test.cpp).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/error.h"
#include "db/odbc/odbc_connection.h"
#include "db/odbc/odbc_diagnostics.h"
#include "db/odbc/odbc_handle.h"

namespace rt::db::odbc {
namespace {

// The SQLSTATE alone decides. 08S01, 08001 and 08003 are lost links even with an empty text, while
// 08004, also of class 08, is not. Neither is a 42000 whose text speaks of a network error.
TEST(OdbcDiagnostics, ALostLinkIsKnownByItsSqlState) {
  struct Case {
    String state;
    String text;
    bool lost;
  };
  const std::vector<Case> cases = {
      {u"08S01", u"[FreeTDS][SQL Server]Write to the server failed", true},
      {u"08001", u"Unable to connect", true},
      {u"08003", u"Connection not open", true},
      {u"08S01", u"", true},
      {u"42000", u"[DBNETLIB]General network error. Check your network documentation.", false},
      {u"HYT00", u"Lock request time out period exceeded.", false},
      {u"40001", u"Transaction was deadlocked", false},
      {u"28000", u"Login failed for user 'night'", false},
      {u"08004", u"Server rejected the connection", false},
      {u"23000", u"Violation of PRIMARY KEY constraint", false},
  };
  for (const auto& c : cases) {
    // Each record is built with native number 0, so only the state and the text vary between
    // cases.
    EXPECT_EQ(IsLostLink(Diagnostic{c.state, 0, c.text}), c.lost) << ToUtf8(c.state) << " " << ToUtf8(c.text);
  }
}

// The cases show extended codes counting through their low byte. 5 | (2 << 8) is 517, whose low
// byte 5 is SQLite's busy code, so it is busy. -251, whose low byte is also 5, is not busy, so a
// negative number is never busy. 19 | (8 << 8), low byte 19, is not busy either.
TEST(OdbcDiagnostics, TheSqliteDriversBusyDatabaseIsKnownByItsResultCode) {
  struct Case {
    const char* what;
    int native;
    bool busy;
  };
  const std::vector<Case> cases = {
      {"SQLITE_BUSY", 5, true},
      {"SQLITE_LOCKED", 6, true},
      {"SQLITE_BUSY_RECOVERY", 5 | (1 << 8), true},
      {"SQLITE_BUSY_SNAPSHOT", 5 | (2 << 8), true},
      {"SQLITE_BUSY_TIMEOUT", 5 | (3 << 8), true},
      {"SQLITE_LOCKED_SHAREDCACHE", 6 | (1 << 8), true},
      {"SQLITE_LOCKED_VTAB", 6 | (2 << 8), true},
      {"no number", 0, false},
      {"SQLITE_ERROR", 1, false},
      {"SQLITE_READONLY", 8, false},
      {"SQLITE_IOERR", 10, false},
      {"SQLITE_CONSTRAINT", 19, false},
      {"SQLITE_CONSTRAINT_UNIQUE", 19 | (8 << 8), false},
      {"a negative number whose low byte is 5", -251, false},
      {"SQL Server's lock time-out number", 1222, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSqliteBusy(c.native), c.busy) << c.what;
}

// The expected texts show the rules. Each record becomes its text followed by (SQLSTATE xx), and
// the records are joined by a newline. A lost link in any record puts the network message and a
// blank before the whole text, unless some text already holds it. The password is masked as ***.
// The error's number is the first nonzero native number of the records.
TEST(OdbcDiagnosticError, KeepsTheServersTextsAndMarksLostLinksAsNetworkErrors) {
  const std::string lockTimeout = kLockTimeoutMessage;
  const std::string network = kNetworkErrorMessage;
  struct Case {
    const char* what;
    std::vector<Diagnostic> records;
    bool sqlite;
    std::string message;
    int native;
  };
  // With the SQLite flag set, a busy or locked native number puts the lock time-out message in
  // front and makes the number 1222, and any other native number of that driver becomes 0. Without
  // the flag, a native 5 is kept as it is.
  const std::vector<Case> cases = {
      {"a lock time-out keeps its text and number",
       {{u"HYT00", 1222,
         u"[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]Lock request time out period exceeded."},
        {u"01000", 3621, u"The statement has been terminated."}},
       false,
       "[Microsoft][ODBC Driver 18 for SQL Server][SQL Server]Lock request time out period exceeded. (SQLSTATE HYT00)\n"
       "The statement has been terminated. (SQLSTATE 01000)",
       1222},
      {"a lost link leads with the network text",
       {{u"08S01", 10054, u"[FreeTDS][SQL Server]Write to the server failed"}},
       false,
       network + " [FreeTDS][SQL Server]Write to the server failed (SQLSTATE 08S01)",
       10054},
      {"a refused connection too",
       {{u"08001", 0, u"Unable to connect"}},
       false,
       network + " Unable to connect (SQLSTATE 08001)",
       0},
      {"a closed connection too",
       {{u"08003", 0, u"Connection not open"}},
       false,
       network + " Connection not open (SQLSTATE 08003)",
       0},
      {"a text that has the network text is left as it is",
       {{u"08S01", 11, u"[DBNETLIB]" + FromAscii(kNetworkErrorMessage)}},
       false,
       "[DBNETLIB]" + network + " (SQLSTATE 08S01)",
       11},
      {"the first server number counts",
       {{u"42000", 0, u"a"}, {u"42S02", 208, u"Invalid object name 'X'."}, {u"42000", 8180, u"b"}},
       false,
       "a (SQLSTATE 42000)\nInvalid object name 'X'. (SQLSTATE 42S02)\nb (SQLSTATE 42000)",
       208},
      {"an echoed password is masked",
       {{u"28000", 18456, u"Login failed for user 'night' with Hush-1"}},
       false,
       "Login failed for user 'night' with *** (SQLSTATE 28000)",
       18456},
      {"the SQLite driver's busy database is a lock time-out",
       {{u"HY000", 5, u"[SQLite]database is locked"}},
       true,
       std::string(kLockTimeoutMessage) + " [SQLite]database is locked (SQLSTATE HY000)",
       1222},
      {"the SQLite driver's own numbers are dropped",
       {{u"HY000", 1, u"[SQLite]no such table: X"}},
       true,
       "[SQLite]no such table: X (SQLSTATE HY000)",
       0},
      // The codes decide, not the texts.
      {"an extended busy code of the SQLite driver is a lock time-out",
       {{u"HY000", 5 | (2 << 8), u"[SQLite]database is locked"}},
       true,
       lockTimeout + " [SQLite]database is locked (SQLSTATE HY000)",
       1222},
      {"a locked shared cache too",
       {{u"HY000", 6 | (1 << 8), u"[SQLite]database table is locked"}},
       true,
       lockTimeout + " [SQLite]database table is locked (SQLSTATE HY000)",
       1222},
      {"a text that speaks of a lock is no lock time-out",
       {{u"HY000", 1, u"[SQLite]database is locked"}},
       true,
       "[SQLite]database is locked (SQLSTATE HY000)",
       0},
      {"SQLite's numbers count only for the SQLite driver",
       {{u"42000", 5, u"Cannot open database"}},
       false,
       "Cannot open database (SQLSTATE 42000)",
       5},
      {"a text that speaks of the network is no lost link",
       {{u"42000", 0, u"Communication link failure"}},
       false,
       "Communication link failure (SQLSTATE 42000)",
       0},
      {"a lost link of any text leads with the network text",
       {{u"08S01", 0, u"[unixODBC]Unexpected EOF from the server"}},
       false,
       network + " [unixODBC]Unexpected EOF from the server (SQLSTATE 08S01)",
       0},
      {"a later record's lost link counts",
       {{u"01000", 0, u"note"}, {u"08S01", 0, u"gone"}},
       false,
       network + " note (SQLSTATE 01000)\ngone (SQLSTATE 08S01)",
       0},
  };
  for (const auto& c : cases) {
    // Hush-1 is the password, which the echoed-password case expects masked as ***.
    const DbError error = DiagnosticError(c.records, u"Hush-1", c.sqlite);
    EXPECT_EQ(std::string(error.what()), c.message) << c.what;
    // The first-server-number case shows a leading zero being passed over: natives 0, 208 and 8180
    // give 208.
    EXPECT_EQ(error.NativeCode(), c.native) << c.what;
  }
}

// Raise with records gives the same text and number as DiagnosticError. With no records, it names
// the call in the message and gives number 0.
TEST(OdbcDiagnostics, TheCheckerMasksTheConnectionsPasswordAndNamesACallWithoutRecords) {
  const CallChecker checker(u"Hush-1", false);
  try {
    checker.Raise({{u"28000", 18456, u"Login failed for user 'night' with Hush-1"}}, "Connect");
    FAIL() << "no error";
  } catch (const DbError& e) {
    EXPECT_EQ(std::string(e.what()), "Login failed for user 'night' with *** (SQLSTATE 28000)");
    EXPECT_EQ(e.NativeCode(), 18456);
  }
  try {
    checker.Raise({}, "Commit");
    FAIL() << "no error";
  } catch (const DbError& e) {
    EXPECT_EQ(std::string(e.what()), "Commit failed without a diagnostic");
    EXPECT_EQ(e.NativeCode(), 0);
  }
  // Both success codes pass, even on an empty Handle, while SQL_INVALID_HANDLE throws DbError.
  EXPECT_NO_THROW(checker.Check(SQL_SUCCESS, Handle()));
  EXPECT_NO_THROW(checker.Check(SQL_SUCCESS_WITH_INFO, Handle()));
  EXPECT_THROW(checker.Check(SQL_INVALID_HANDLE, Handle()), DbError);
}

// The records the driver manager gives for a driver it does not know.
TEST(OdbcDiagnostics, AreReadFromTheHandleOfAFailedCall) {
  // ODBC needs the environment's version attribute set before a connection handle can be allocated
  // on it, so this call must succeed before the next Handle.
  Handle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE, "environment");
  ASSERT_TRUE(
      Succeeded(SQLSetEnvAttr(env.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)));
  Handle dbc(SQL_HANDLE_DBC, env.Get(), "connection");
  // No installed driver has this name, so the driver manager itself refuses the connect and leaves
  // its records on the connection handle.
  String text = u"DRIVER={No Such Driver 5f0c1e};Database=nothing";
  SQLSMALLINT outLength = 0;
  // With no window, no output buffer and SQL_DRIVER_NOPROMPT, a failure comes back as a return
  // code and no dialog is shown. The length is given in characters.
  const SQLRETURN rc = SQLDriverConnectW(dbc.Get(), nullptr, W(text), static_cast<SQLSMALLINT>(text.size()), nullptr, 0,
                                         &outLength, SQL_DRIVER_NOPROMPT);
  ASSERT_FALSE(Succeeded(rc));
  // The records are read from the handle the failed call used. Each must carry a five-character
  // SQLSTATE and some text.
  const std::vector<Diagnostic> records = ReadDiagnostics(dbc.Type(), dbc.Get());
  ASSERT_FALSE(records.empty());
  for (const Diagnostic& record : records) {
    EXPECT_EQ(record.state.size(), 5u);
    EXPECT_FALSE(record.text.empty());
  }
  // With no handle there is nothing to read, and an empty list comes back instead of an error.
  EXPECT_TRUE(ReadDiagnostics(SQL_HANDLE_DBC, kNoHandle).empty());
  const CallChecker checker;
  try {
    // Check with the failing return code reads the connection handle's records, so the thrown text
    // holds the first record's state.
    checker.Check(rc, dbc);
    FAIL() << "no error";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("(SQLSTATE " + ToUtf8(records.front().state) + ")"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace rt::db::odbc
