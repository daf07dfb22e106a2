// The ODBC driver's text work, without a driver: the connection string, the
// SQL Server driver search, parameter markers, procedure calls, masking.
// The markers are the statement text SQL Server receives: the framework's
// text with each ":name" made "?" and nothing else changed.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "db/dialect/translate.h"
#include "db/error.h"
#include "db/odbc/odbc_connection.h"
#include "platform/testing/fake_env.h"

namespace rt::db::odbc {
namespace {

// Sets each pair on fresh ConnectionParams, in the order given.
ConnectionParams ParamsOf(const std::vector<std::pair<String, String>>& items) {
  ConnectionParams params;
  for (const auto& [name, value] : items) params.Set(name, value);
  return params;
}

struct ConnectionStringCase {
  const char* what;
  std::vector<std::pair<String, String>> params;
  String expected;
};

// The expected strings show the key order DRIVER, SERVER, DATABASE, UID, PWD, with absent
// parameters left out and other entries never sent. The second argument is the driver taken when
// no OdbcDriver is set. A sqlite dialect, named in any case, switches to DRIVER, Database and
// Timeout=1 and sends no UID or PWD.
TEST(OdbcConnectionString, IsBuiltFromTheParameters) {
  const std::vector<ConnectionStringCase> cases = {
      {"SQL Server with the machine's driver",
       {{u"HostName", u"HOTELSRV\\SQL2019"},
        {u"Database", u"Morvane"},
        {u"User_Name", u"night"},
        {u"Password", u"pw1"}},
       u"DRIVER={SQL Server Native Client 11.0};SERVER=HOTELSRV\\SQL2019;DATABASE=Morvane;UID=night;PWD=pw1"},
      {"a named ODBC driver wins",
       {{u"HostName", u"db"},
        {u"Database", u"Morvane"},
        {u"OdbcDriver", u"FreeTDS"},
        {u"User_Name", u"u"},
        {u"Password", u"p"}},
       u"DRIVER={FreeTDS};SERVER=db;DATABASE=Morvane;UID=u;PWD=p"},
      {"a password with ; and } is braced, } doubled",
       {{u"HostName", u"db"}, {u"Database", u"M"}, {u"User_Name", u"u"}, {u"Password", u"a;b}c"}},
       u"DRIVER={SQL Server Native Client 11.0};SERVER=db;DATABASE=M;UID=u;PWD={a;b}}c}"},
      {"a value opening with a brace is braced",
       {{u"HostName", u"db"}, {u"Database", u"{x"}, {u"User_Name", u"u"}, {u"Password", u"p"}},
       u"DRIVER={SQL Server Native Client 11.0};SERVER=db;DATABASE={{x};UID=u;PWD=p"},
      {"blanks at the ends are kept by braces",
       {{u"HostName", u"db"}, {u"Database", u"M"}, {u"User_Name", u"u"}, {u"Password", u" p "}},
       u"DRIVER={SQL Server Native Client 11.0};SERVER=db;DATABASE=M;UID=u;PWD={ p }"},
      {"absent login parameters are left out",
       {{u"HostName", u"db"}, {u"Database", u"M"}},
       u"DRIVER={SQL Server Native Client 11.0};SERVER=db;DATABASE=M"},
      {"the parameters' other entries are not sent",
       {{u"DevartSQLServer TransIsolation", u"dirtyread"}, {u"HostName", u"db"}, {u"Database", u"M"}},
       u"DRIVER={SQL Server Native Client 11.0};SERVER=db;DATABASE=M"},
      {"the sqlite dialect uses the SQLite ODBC driver and the file",
       {{u"Dialect", u"sqlite"}, {u"Database", u"/tmp/hotel.db"}, {u"User_Name", u"u"}, {u"Password", u"p"}},
       u"DRIVER={SQLite3};Database=/tmp/hotel.db;Timeout=1"},
      {"the sqlite dialect's name is compared without regard to case",
       {{u"Dialect", u"SQLite"}, {u"OdbcDriver", u"SQLite3 ODBC Driver"}, {u"Database", u"/tmp/a;b.db"}},
       u"DRIVER={SQLite3 ODBC Driver};Database={/tmp/a;b.db};Timeout=1"},
      {"a driver name holding a brace is escaped inside its braces",
       {{u"OdbcDriver", u"Odd}Driver"}, {u"HostName", u"db"}},
       u"DRIVER={Odd}}Driver};SERVER=db"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildConnectionString(ParamsOf(c.params), u"SQL Server Native Client 11.0"), c.expected) << c.what;
  }
}

// A value is braced only when it needs it: when it holds ';' or '}', opens with '{', or has a
// blank at an end. Inside the braces only '}' is doubled, so '}' becomes {}}} and '{' becomes {{}.
// '=' and the empty value stay plain.
TEST(OdbcConnectionString, PlainValuesStayUnbraced) {
  const std::vector<std::pair<String, String>> cases = {
      {u"", u""},      {u"Morvane", u"Morvane"}, {u"a=b", u"a=b"},       {u"x;y", u"{x;y}"},
      {u"}", u"{}}}"}, {u"{", u"{{}"},           {u" lead", u"{ lead}"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(ConnectionStringValue(value), expected) << ToUtf8(value);
  }
}

// The cases show the lowest Native Client version from 10.0 to 20.0 winning, whatever the key
// order, with 9.0 and 21.0 passed over. Failing that, ODBC Driver 18 for SQL Server is taken
// before 17. With no keys at all, the name of driver 18 comes back.
TEST(OdbcDriverSearch, TakesTheFirstNativeClientFromTenUpThenTheCurrentDrivers) {
  const String nc = u"SOFTWARE\\Microsoft\\Microsoft SQL Server Native Client ";
  const String inst = u"SOFTWARE\\ODBC\\ODBCINST.INI\\";
  struct Case {
    std::vector<String> keys;
    String expected;
  };
  const std::vector<Case> cases = {
      {{nc + u"11.0", nc + u"18.0"}, u"SQL Server Native Client 11.0"},
      {{nc + u"18.0", nc + u"10.0"}, u"SQL Server Native Client 10.0"},
      {{nc + u"20.0"}, u"SQL Server Native Client 20.0"},
      {{nc + u"21.0", nc + u"9.0"}, u"ODBC Driver 18 for SQL Server"},
      {{inst + u"ODBC Driver 17 for SQL Server"}, u"ODBC Driver 17 for SQL Server"},
      {{inst + u"ODBC Driver 17 for SQL Server", inst + u"ODBC Driver 18 for SQL Server"},
       u"ODBC Driver 18 for SQL Server"},
      {{}, u"ODBC Driver 18 for SQL Server"},
  };
  for (const auto& c : cases) {
    // A fresh FakeEnv per case, so no keys carry over from the case before.
    platform::testing::FakeEnv env;
    env.localMachineKeys = c.keys;
    EXPECT_EQ(SqlServerDriverFromRegistry(env), c.expected) << c.keys.size() << " keys";
  }
}

// Off Windows the answer is FreeTDS, whatever the registry keys say.
TEST(OdbcDriverSearch, DefaultDriverFollowsThePlatform) {
  platform::testing::FakeEnv env;
  env.localMachineKeys = {u"SOFTWARE\\Microsoft\\Microsoft SQL Server Native Client 11.0"};
#if defined(_WIN32)
  EXPECT_EQ(DefaultSqlServerDriver(env), u"SQL Server Native Client 11.0");
#else
  EXPECT_EQ(DefaultSqlServerDriver(env), u"FreeTDS");
#endif
}

// Only Windows looks the driver up in the registry.
#if defined(_WIN32)
TEST(OdbcDriverSearch, AChosenDriverHoldsUntilItIsForgotten) {
  platform::testing::FakeEnv env;
  env.localMachineKeys = {u"SOFTWARE\\Microsoft\\Microsoft SQL Server Native Client 11.0"};
  // DefaultSqlServerDriver returns the chosen driver even after the keys are gone, until
  // ForgetSqlServerDriver drops it. The search then runs again and, with no keys, gives driver 18.
  ChooseSqlServerDriver(env);
  env.localMachineKeys.clear();
  EXPECT_EQ(DefaultSqlServerDriver(env), u"SQL Server Native Client 11.0");
  ForgetSqlServerDriver();
  EXPECT_EQ(DefaultSqlServerDriver(env), u"ODBC Driver 18 for SQL Server");
}
#endif

// Markers are made outside string literals (with their doubled quotes), bracketed and
// double-quoted names, line comments and nested block comments. Names are listed once per use, in
// text order, with their case kept. '::' turns into one ':', and a colon before a blank is left
// alone. A name may open with a digit or hold non-ASCII letters, and an unclosed literal leaves
// the rest unchanged.
TEST(OdbcParameterMarkers, NamedParametersBecomeMarkersOutsideLiteralsAndComments) {
  struct Case {
    String sql;
    String text;
    std::vector<String> names;
  };
  const std::vector<Case> cases = {
      {u"SELECT * FROM Accounts WHERE AccType = :Type AND Id > :Id",
       u"SELECT * FROM Accounts WHERE AccType = ? AND Id > ?",
       {u"Type", u"Id"}},
      {u"UPDATE T SET A = :X, B = :x WHERE C = :X", u"UPDATE T SET A = ?, B = ? WHERE C = ?", {u"X", u"x", u"X"}},
      {u"SELECT ':NotOne', 'it''s :no' FROM T WHERE A=:Yes",
       u"SELECT ':NotOne', 'it''s :no' FROM T WHERE A=?",
       {u"Yes"}},
      {u"/*TExtQuery.Open :x*/SELECT [a:b], \"c:d\" FROM T -- :y\nWHERE e=:E",
       u"/*TExtQuery.Open :x*/SELECT [a:b], \"c:d\" FROM T -- :y\nWHERE e=?",
       {u"E"}},
      {u"/* outer /* inner :a */ still :b */ :c", u"/* outer /* inner :a */ still :b */ ?", {u"c"}},
      {u"SELECT a::b, x : y, :1st", u"SELECT a:b, x : y, ?", {u"1st"}},
      {u"WHERE N'Åsa:x' = :Namn_Ö", u"WHERE N'Åsa:x' = ?", {u"Namn_Ö"}},
      {u"SELECT 'open literal :a", u"SELECT 'open literal :a", {}},
  };
  for (const auto& c : cases) {
    // names[i] is the parameter whose value binds to the i-th '?' in sql.
    const dialect::PositionalText marked = dialect::ToPositionalMarkers(c.sql);
    EXPECT_EQ(marked.sql, c.text) << ToUtf8(c.sql);
    EXPECT_EQ(marked.names, c.names) << ToUtf8(c.sql);
  }
}

// The ODBC call escape has one '?' for the return value, then one per argument joined by ', ',
// with empty parentheses when there are none.
TEST(OdbcProcedureCall, HasAReturnMarkerAndOneMarkerPerArgument) {
  EXPECT_EQ(ProcedureCallText(u"GetNextNumber", 0), u"{? = call GetNextNumber()}");
  EXPECT_EQ(ProcedureCallText(u"dbo.GetNextNumber", 3), u"{? = call dbo.GetNextNumber(?, ?, ?)}");
}

// The password is masked wherever it occurs, every time. Any PWD value is masked even when no
// password is given: a braced value through its closing brace, doubled '}' included, and a plain
// one up to ';' or the end. A password of '*' is replaced once, not again inside its own mask.
TEST(OdbcMaskSecrets, RemovesThePasswordAndEchoedPwdValues) {
  struct Case {
    String message;
    String password;
    String expected;
  };
  const std::vector<Case> cases = {
      {u"Login failed for 'sa' with s3cret", u"s3cret", u"Login failed for 'sa' with ***"},
      {u"bad: DRIVER={X};UID=sa;PWD=hush;SERVER=a", u"", u"bad: DRIVER={X};UID=sa;PWD=***;SERVER=a"},
      {u"bad: pwd={a;b}}c};UID=u", u"a;b}c", u"bad: pwd=***;UID=u"},
      {u"PWD=tail", u"other", u"PWD=***"},
      {u"twice: xx and xx", u"xx", u"twice: *** and ***"},
      {u"nothing secret here", u"", u"nothing secret here"},
      {u"a star * here", u"*", u"a star *** here"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MaskSecrets(c.message, c.password), c.expected) << ToUtf8(c.message);
  }
}

TEST(OdbcMaskSecrets, HidesEveryPasswordKeyAndEveryFormOfThePassword) {
  struct Case {
    String message;
    String expected;
  };
  // The password holds '}', ';', a blank and '{', so its braced form with '}' doubled, its doubled
  // form without braces and its plain text all differ, and each is masked. The values after
  // Password, PassWord with blanks around '=', pAsSwOrD and Login_Pwd are masked too, and a PWD
  // value stops at a newline.
  const String password = u"a}b;c {d";
  const std::vector<Case> cases = {
      {u"Password={a}}b;c {d};UID=u", u"Password=***;UID=u"},
      {u"x; PassWord = {a}}b;c {d} ;y", u"x; PassWord = *** ;y"},
      {u"pAsSwOrD=plain;Login_Pwd=other;UID=u", u"pAsSwOrD=***;Login_Pwd=***;UID=u"},
      {u"[Driver]Credential {a}}b;c {d} refused", u"[Driver]Credential *** refused"},
      {u"seen a}}b;c {d doubled", u"seen *** doubled"},
      {u"seen a}b;c {d as it is", u"seen *** as it is"},
      {u"PWD=a}}b;c {d\nnext record", u"PWD=***\nnext record"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MaskSecrets(c.message, password), c.expected) << ToUtf8(c.message);
  }
}

}  // namespace
}  // namespace rt::db::odbc
