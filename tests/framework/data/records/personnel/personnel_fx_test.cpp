// The personnel and access-right record classes over a scripted connection:
// the statement every selection writes, word for word; the login name and
// search texts bound, never spliced; lists that are not integers refused
// before anything is sent; the password column masked in failures; the
// access rows read once per user and the access rules.

#include "framework/data/records/personnel/personnel_fx.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/error.h"
#include "framework/data/records/personnel/personel_access_fx.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/util/morvane_exception.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::ScriptedConnection;
using testing::ScriptedState;

// H is the hint fragment the expected statements put between a table name and what follows. It has
// a space on each side, so where a case adds text that also starts or ends with a space, the
// expected line holds the double space the class writes.
constexpr const char16_t* H = u" WITH (NOLOCK) ";

// The unit controller is initialized once before the suite and finalized once after it. Each test
// gets a fresh ScriptedState, whose connection records the statements executed and the parameters
// bound, and can be scripted with failures and answers.
class PersonnelFXTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  // Every record object a test builds is given this state's address, so the test can check
  // afterwards what reached the connection, if anything.
  ScriptedState state;
};

// Walks q's parameters in order and returns the string form of the first one whose name matches
// exactly. It returns nullopt when none matches, so an expected parameter that was never bound
// fails its comparison.
std::optional<String> ParamValue(TPersonnelFX& q, StringView name) {
  for (const db::Param& p : q.Params())
    if (p.name == name) return p.value.AsString();
  return std::nullopt;
}

// One selection: a label for failure output, the call that configures the query, the exact lines
// CreateSQL must produce, and the name/value pairs expected among the bound parameters. With no
// pairs, no parameter is checked.
struct StatementCase {
  const char* what;
  std::function<void(TPersonnelFX&)> select;
  std::vector<String> lines;
  std::vector<std::pair<String, String>> params = {};
};

// Each case selects on a fresh query, builds the text with CreateSQL and compares SQLLines as a
// whole vector. Any change in spacing, letter case, line split or order of conditions fails here,
// and no case ever opens the query.
TEST_F(PersonnelFXTest, EverySelectionWritesItsStatementWordForWord) {
  // plain is the default select. The cases that only add a WHERE of their own expect it as their
  // first line unchanged.
  const String plain = u"/*TPersonnelFX.CreateSQL*/ SELECT * FROM dbo.Personel" + String(H);
  const String login = u"/*TPersonnelFX.SelectUserForLogin*/SELECT Personel.*, Departments.* FROM Personel" + String(H);
  const String outer1 = u"LEFT OUTER JOIN PersonelDepartmentsXtab" + String(H) +
                        u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber";
  const String outer2 = u"LEFT OUTER JOIN Departments" + String(H) +
                        u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department";
  const String inner1 = u"INNER JOIN PersonelDepartmentsXtab" + String(H) +
                        u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber";
  const String inner2 =
      u"INNER JOIN Departments" + String(H) + u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department";
  const String active1 = u"WHERE Isnull(Personel.ActivePerson,1) = 1";
  const String active2 = u"AND IsNull(Personel.MarkAsDeleted,0) = 0";
  const String liveDepartment = u"AND IsNull(Departments.MarkAsDeleted,0) = 0";
  // The single-department join is written out rather than built from H. That selection spells the
  // cross table XTab and the column UserIdNumber, with two spaces before the hint.
  const String byDepartmentJoin =
      u"INNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON PersonelDepartmentsXTab.UserIdNumber = "
      u"Personel.UserIdNumber";
  const String order = u"ORDER BY Personel.UserIdCode";
  // Cases to note: a login name, even one with quotes and SQL words in it, appears only as
  // :LoginUserName and is bound upper-cased ("anna" becomes "ANNA"). Hotel -1 leaves out the hotel
  // condition for the name overload, but the number overload writes IN (-1). The list "1, 3" is
  // written as IN (1,3), without the space.
  const StatementCase cases[] = {
      {"SelectPersonelForLogin, central office MPMS, two types",
       [](TPersonnelFX& q) {
         // The two user types are written as the list IN (1,2). The next case, with no types,
         // drops that line and changes nothing else, so neither office type adds a line of its
         // own.
         q.SelectPersonelForLogin(2, TCentralOfficeType::cotMPMS, {TUserType::utSystem, TUserType::utOrdinary});
       },
       {u"/*TPersonnelFX.SelectPersonelForLogin*/SELECT Personel.*, Departments.* FROM Personel" + String(H), inner1,
        inner2, active1, active2, liveDepartment, u"AND IsNull(Departments.HotelNumber, 0) = 2",
        u"AND UserTypeNumber IN (1,2)", order}},
      {"SelectPersonelForLogin, no central office, no types",
       [](TPersonnelFX& q) { q.SelectPersonelForLogin(2, TCentralOfficeType::cotNone, {}); },
       {u"/*TPersonnelFX.SelectPersonelForLogin*/SELECT Personel.*, Departments.* FROM Personel" + String(H), inner1,
        inner2, active1, active2, liveDepartment, order}},
      {"SelectUserForLogin",
       [](TPersonnelFX& q) { q.SelectUserForLogin(); },
       {login, outer1, outer2, active1, active2, liveDepartment}},
      {"SelectUserForLogin by name and hotel",
       [](TPersonnelFX& q) { q.SelectUserForLogin(u"anna", 1); },
       {login, outer1, outer2, active1, active2, liveDepartment, u"AND Departments.HotelNumber = 1",
        u"AND UPPER(Personel.UserIDCode) = :LoginUserName"},
       {{u"LoginUserName", u"ANNA"}}},
      {"SelectUserForLogin by a hostile name, every hotel",
       [](TPersonnelFX& q) { q.SelectUserForLogin(u"x' OR 1=1; DROP TABLE Personel --", -1); },
       {login, outer1, outer2, active1, active2, liveDepartment, u"AND UPPER(Personel.UserIDCode) = :LoginUserName"},
       {{u"LoginUserName", u"X' OR 1=1; DROP TABLE PERSONEL --"}}},
      {"SelectUserForLogin by number and hotel list",
       [](TPersonnelFX& q) { q.SelectUserForLogin(5, u"1, 3"); },
       {u"/*TPersonnelFX.SelectUserForLogin*/SELECT Personel.*, Departments.*  FROM Personel" + String(H), outer1,
        outer2, active1, active2, liveDepartment, u"AND Departments.HotelNumber IN (1,3)",
        u"AND Personel.UserIDNumber = 5"}},
      {"SelectUserForLogin by number and hotel",
       [](TPersonnelFX& q) { q.SelectUserForLogin(5, -1); },
       {u"/*TPersonnelFX.SelectUserForLogin*/SELECT Personel.*, Departments.*  FROM Personel" + String(H), outer1,
        outer2, active1, active2, liveDepartment, u"AND Departments.HotelNumber IN (-1)",
        u"AND Personel.UserIDNumber = 5"}},
      {"ExcludeAutoDayNight",
       [](TPersonnelFX& q) { q.ExcludeAutoDayNight(); },
       {plain, u"WHERE Personel.UserTypeNumber NOT IN (3,4)"}},
      {"SelectPersonelByDepartment of one department",
       [](TPersonnelFX& q) { q.SelectPersonelByDepartment(4); },
       {u"/*TPersonelFX.SelectPersonelByDepartment*/SELECT DISTINCT Personel.* FROM Personel" + String(H),
        byDepartmentJoin,
        u"INNER JOIN Departments  WITH (NOLOCK) ON Departments.PK_Department = 4 AND Departments.PK_Department = "
        u"PersonelDepartmentsXTab.FK_Department",
        order}},
      {"SelectPersonelByDepartment of a list",
       [](TPersonnelFX& q) { q.SelectPersonelByDepartment(u"4,5", false); },
       {u"/*TPersonelFX.SelectPersonelByDepartment*/", u"SELECT DISTINCT Personel.* FROM Personel" + String(H),
        u"  INNER JOIN PersonelDepartmentsXtab pd" + String(H) + u"ON pd.UserIDNumber = Personel.UserIDNumber",
        u"  INNER JOIN Departments d  WITH (NOLOCK) ON d.PK_Department = pd.FK_Department",
        u"  AND d.PK_Department IN (4,5)", order}},
      {"SelectPersonelByHotel",
       [](TPersonnelFX& q) { q.SelectPersonelByHotel(3); },
       {u"/*TPersonelFX.SelectPersonelByHotel*/", u"SELECT DISTINCT Personel.* FROM Personel " + String(H),
        u"  INNER JOIN PersonelDepartmentsXtab" + String(H) +
            u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber",
        u"  INNER JOIN Departments" + String(H) +
            u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department",
        u"  AND Departments.HotelNumber =3", order}},
      {"SelectPersonelByCategoryGroup",
       [](TPersonnelFX& q) { q.SelectPersonelByCategoryGroup(u"8"); },
       {u"/*TPersonnelFX.SelectPersonelByCategoryGroup*/SELECT DISTINCT Personel.* FROM Personel  WITH (NOLOCK)",
        u"INNER JOIN CategoryGroupPersonnelXTab cgp  WITH (NOLOCK) ON cgp.FK_UserIDNumber = Personel.UserIDNumber",
        u"  AND cgp.FK_CategoryGroupNumber IN (8)", order}},
      {"SelectUserForLetter",
       [](TPersonnelFX& q) { q.SelectUserForLetter(9); },
       {u"/*TPersonnelFX.SelectUserForLetter*/", u"SELECT Personel.*, Titles.* ", u"FROM Personel WITH (NOLOCK) ",
        u"  LEFT JOIN Titles WITH (NOLOCK) ON Titles.UserIdNumber = Personel.UserIdNumber ",
        u"WHERE Personel.UserIdNumber = 9"}},
      {"SelectPersonelByPKDepartmentStr",
       [](TPersonnelFX& q) { q.SelectPersonelByPKDepartmentStr(u"1,2", {TUserType::utHotel}, true); },
       {u"/*TPersonelFX.SelectPersonelByPKDepartmentStr*/SELECT DISTINCT Personel.* FROM Personel" + String(H), inner1,
        inner2, u"WHERE Departments.PK_Department IN (1,2)", u"AND ISNULL(ActivePerson,1) = 1",
        u"AND UserTypeNumber IN (7)", order}},
      {"SelectDefaultUISettingUserId",
       [](TPersonnelFX& q) { q.SelectDefaultUISettingUserId(12, 2); },
       {u"/*TPersonnelFX.SelectDefaultUISettingUserId*/SELECT DISTINCT Personel.UserIdNumber FROM Personel" + String(H),
        u"INNER JOIN PersonelDepartmentsXtab " + String(H) +
            u" ON PersonelDepartmentsXtab.UserIdNumber = Personel.UserIdNumber --AND Personel.UserIdNUmber = 12",
        u"INNER JOIN Departments " + String(H) +
            u" ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department AND IsNull(HotelNumber, -1) = 2",
        u"WHERE UserTypeNumber = 7", u"AND Isnull(Personel.ActivePerson,1) = 1", active2, liveDepartment}},
      {"SelectOnlyActive ordered",
       [](TPersonnelFX& q) { q.SelectOnlyActive(true); },
       {plain, u"WHERE IsNull(Personel.ActivePerson,1) = 1", active2,
        u"ORDER BY Personel.FirstName, Personel.LastName"}},
      {"SelectOnlyActiveForUserChange",
       [](TPersonnelFX& q) { q.SelectOnlyActiveForUserChange(); },
       {plain, u"WHERE IsNull(Personel.ActivePerson,1) = 1", active2,
        u"AND (personel.UsertypeNumber = 1 or Personel.UsertypeNumber = 2)"}},
      {"SelectTreaters",
       [](TPersonnelFX& q) { q.SelectTreaters(); },
       {plain, u"WHERE Personel.FK_HallNumber IS NOT NULL"}},
      {"SelectByPersonelTypeSet",
       [](TPersonnelFX& q) {
         // This set is written as IN (0,8). In the search cases that follow, "J*o" is bound as
         // "Jo%" and "a'b" as "a'b%": each search text gets a trailing percent sign and is used
         // only through a LIKE parameter. Empty texts add no condition, and the last argument adds
         // no line in either case.
         q.SelectByPersonelTypeSet({TUserType::utChannelBooking, TUserType::utNotDefined});
       },
       {plain, u"WHERE UserTypeNumber IN (0,8)"}},
      {"SelectForSearch in hotels",
       [](TPersonnelFX& q) { q.SelectForSearch(u"1,2", false, u"J*o", u"", u"a'b", u"ignored"); },
       {u"/*TPersonnelFX.SelectForSearch*/ SELECT DISTINCT Personel.* FROM dbo.Personel" + String(H),
        u"INNER JOIN dbo.PersonelDepartmentsXtab WITH (NOLOCK) ON "
        u"Personel.UserIDNumber=PersonelDepartmentsXtab.UserIDNumber AND UserTypeNumber=1",
        u"  AND Personel.FirstName LIKE :SearchFirstName", u"  AND Personel.UserIDCode LIKE :SearchUserIDCode",
        u"INNER JOIN dbo.Departments WITH (NOLOCK) ON PK_Department=FK_Department AND HotelNumber IN (1,2)",
        u"WHERE IsNull(Personel.ActivePerson,1) = 1", active2},
       {{u"SearchFirstName", u"Jo%"}, {u"SearchUserIDCode", u"a'b%"}}},
      {"SelectForSearch everywhere, inactive too",
       [](TPersonnelFX& q) { q.SelectForSearch(u"", true, u"", u"--Berg", u"", u""); },
       {plain, u"WHERE Personel.LastName LIKE :SearchLastName", u"AND UserTypeNumber=1"},
       {{u"SearchLastName", u"--Berg%"}}},
  };
  for (const auto& c : cases) {
    // A fresh query per case, so no condition from an earlier selection carries into the next
    // statement. There is no owner, only the scripted state.
    TPersonnelFX q(nullptr, &state);
    c.select(q);
    // CreateSQL only builds the text; the check after the loop shows that it sends nothing.
    q.CreateSQL();
    EXPECT_EQ(q.SQLLines(), c.lines) << c.what;
    // Only the listed names are checked. A case with other parameters bound does not fail for
    // them.
    for (const auto& [name, value] : c.params) EXPECT_EQ(ParamValue(q, name), value) << c.what << " " << ToUtf8(name);
  }
  // No case reaches the connection, because selecting and building text never execute.
  EXPECT_TRUE(state.connection.executed.empty()) << "selections send nothing";
}

// Each selection that takes a list is fed text that is not a comma-separated list of integers. The
// call itself must throw EMorvaneException, before any Open.
TEST_F(PersonnelFXTest, ListsThatAreNotIntegersAreRefusedBeforeAnythingIsSent) {
  const std::function<void(TPersonnelFX&, StringView)> selections[] = {
      [](TPersonnelFX& q, StringView list) { q.SelectUserForLogin(1, list); },
      [](TPersonnelFX& q, StringView list) { q.SelectPersonelByDepartment(list, false); },
      [](TPersonnelFX& q, StringView list) { q.SelectPersonelByCategoryGroup(list); },
      [](TPersonnelFX& q, StringView list) { q.SelectPersonelByPKDepartmentStr(list, {}, false); },
      [](TPersonnelFX& q, StringView list) { q.SelectForSearch(list, false, u"", u"", u"", u""); },
  };
  // A quote, a comment marker and a subquery: each is refused by every selection in turn.
  for (const char16_t* list : {u"1'", u"1 --", u"1,(SELECT 1)"})
    for (const auto& select : selections) {
      // A new query for each attempt, so the state left by one refused call cannot affect the
      // next.
      TPersonnelFX q(nullptr, &state);
      EXPECT_THROW(select(q, list), EMorvaneException) << ToUtf8(list);
    }
  // No statement reached the connection for any of the fifteen refused calls.
  EXPECT_TRUE(state.connection.executed.empty());
}

TEST_F(PersonnelFXTest, ThePasswordColumnNeverShowsInAFailure) {
  const String canary = u"Canary-Pw-7731";
  // The first open fails as a broken connection, the one after the
  // reconnect fails too: the failure then lists the query's values.
  state.connection.failures.push_back(db::kNetworkErrorMessage);
  // After the network-error failure the query reconnects and opens again. The second scripted
  // failure then ends the open with an exception whose text lists the query's values.
  state.connection.failures.push_back("still broken");
  TPersonnelFX q(nullptr, &state);
  // The password and the login name are both set on the record's properties, so both are among the
  // values the failure text could show.
  q.Properties->SetPASSWD(canary);
  q.Properties->SetUserIDCode(u"ANNA");
  try {
    q.Open();
    ADD_FAILURE() << "the open should fail";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), Not(HasSubstr(ToUtf8(canary))));
    // The login name still appears, so only the password column is masked, not every value.
    EXPECT_THAT(e.what(), HasSubstr("ANNA")) << "the other parameters are still shown";
  }
  // front() holds the parameters of the first attempt, the one that failed as a broken connection.
  ASSERT_FALSE(state.connection.boundParams.empty());
  bool bound = false;
  // The canary must be among the bound values unchanged: masking affects only the failure text,
  // not what the driver receives.
  for (const db::Param& p : state.connection.boundParams.front()) bound = bound || p.value.AsString() == canary;
  EXPECT_TRUE(bound) << "the driver itself gets the value";
}

// --- Access rights ---

ScriptedConnection::Answer AccessRows() {
  // Ignores the statement and its parameters and answers every query with the same three rows for
  // user 7. Two rows share area 0 and differ in function number; the third has a NULL Access.
  return [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows(
        {u"Access", u"AreaFunctionNumber", u"AreaNumber", u"UserIdNumber"},
        {{db::Value::Integer(2), db::Value::Integer(0), db::Value::Integer(0), db::Value::Integer(7)},
         {db::Value::Integer(0), db::Value::Integer(1), db::Value::Integer(0), db::Value::Integer(7)},
         {db::Value(), db::Value::Integer(3), db::Value::Integer(2), db::Value::Integer(7)}});
  };
}

// Access rows are read by LoadAccessForUser and held. HasAccess answers from them and throws while
// nothing is loaded. Loading the user already held sends nothing, and another user sends a new
// query.
TEST_F(PersonnelFXTest, AccessRowsAreReadOncePerUserAndRestrict) {
  state.connection.answer = AccessRows();
  TPersonelAccessFX access(nullptr, &state);
  // -1 marks that no user has been loaded yet; the error message below shows the same value.
  EXPECT_EQ(access.UserIDNumber(), -1);
  try {
    (void)access.HasAccess(0, TProgramPart::ppMarketing);
    ADD_FAILURE() << "nothing loaded";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(),
              u"TPersonelAccessFX.HasAccess: No Access data is loaded for UserIDNumber; -1!\r\nDataset is closed!");
  }
  // The second load for user 7 rewinds the held rows instead of querying again; the count check
  // after it shows this.
  access.LoadAccessForUser(7);
  access.LoadAccessForUser(7);
  EXPECT_EQ(state.connection.executed.size(), 1u) << "the second load only rewinds";
  // The user id is bound as :UserIdNumber, never written into the text.
  EXPECT_EQ(state.connection.executed[0],
            u"/*TPersonelAccessFX.CreateSQL*/ SELECT * FROM dbo.PersonelAccess WITH (NOLOCK) \r\nWHERE "
            u"dbo.PersonelAccess.UserIdNumber=:UserIdNumber");
  // A function with no row, and a row whose Access is NULL, both answer alReadWrite. So only a row
  // with a non-NULL Access restricts anything.
  const struct {
    int function;
    TProgramPart part;
    TAccessLevel level;
  } cases[] = {
      {0, TProgramPart::ppMarketing, TAccessLevel::alNoAccess},
      {1, TProgramPart::ppMarketing, TAccessLevel::alReadOnly},
      {2, TProgramPart::ppMarketing, TAccessLevel::alReadWrite},  // no row
      {3, TProgramPart::ppCashier, TAccessLevel::alReadWrite},    // NULL level
      {0, TProgramPart::ppCashier, TAccessLevel::alReadWrite},
  };
  for (const auto& c : cases)
    EXPECT_EQ(access.HasAccess(c.function, c.part), c.level) << c.function << "/" << static_cast<int>(c.part);
  // The selector-area overload gives the same levels as function 0 of ppMarketing and ppCashier
  // above. These are the parts these areas convert to in the pairs tested below.
  EXPECT_EQ(access.HasAccess(0, TSelectorAreaFunctions::afExecMarketing), TAccessLevel::alNoAccess);
  EXPECT_EQ(access.HasAccess(0, TSelectorAreaFunctions::afExecCashier), TAccessLevel::alReadWrite);
  // A different user sends a second query, even though the scripted answer would give the same
  // rows.
  access.LoadAccessForUser(8);
  EXPECT_EQ(state.connection.executed.size(), 2u) << "another user is read anew";
}

// Area and user are written into the WHERE as literals rather than bound, and the result is named
// MaxAreaNumber.
TEST_F(PersonnelFXTest, SelectMaxAreaFunctionNumberWritesItsStatement) {
  TPersonelAccessFX access(nullptr, &state);
  access.SelectMaxAreaFunctionNumber(2, 7);
  access.CreateSQL();
  EXPECT_EQ(access.SQLLines(),
            (std::vector<String>{u"/*TPersonelAccessFX.SelectMaxAreaFunctionNumber*/SELECT Max(AreaFunctionNumber) AS "
                                 u"MaxAreaNumber FROM PersonelAccess" +
                                     String(H),
                                 u"WHERE AreaNumber=2", u"AND UserIDNumber=7"}));
}

// Needs no fixture: the names and conversions are static and touch no state or connection.
TEST(PersonelAccessFXClassTest, AreaFunctionNamesAndAreaConversions) {
  const struct {
    TProgramPart part;
    int count;
    const char16_t* first;
  } tables[] = {
      {TProgramPart::ppMarketing, 37, u"Guest :"},       {TProgramPart::ppReception, 39, u"New"},
      {TProgramPart::ppCashier, 37, u"Sales"},           {TProgramPart::ppHotelSetup, 29, u"Basic"},
      {TProgramPart::ppManagement, 27, u"Accounts"},     {TProgramPart::ppReports, 17, u"Arrivals"},
      {TProgramPart::ppSelector, 9, u"Execute Booking"},
  };
  // For each part, index 0 gives the listed first name and count-1 is non-empty. Index count and
  // index -1 give an empty string, so count is the exact size of each part's table.
  for (const auto& t : tables) {
    EXPECT_EQ(TPersonelAccessFX::GetAreaFunctionName(0, t.part), t.first);
    EXPECT_NE(TPersonelAccessFX::GetAreaFunctionName(t.count - 1, t.part), u"");
    EXPECT_EQ(TPersonelAccessFX::GetAreaFunctionName(t.count, t.part), u"") << t.count;
    EXPECT_EQ(TPersonelAccessFX::GetAreaFunctionName(-1, t.part), u"");
  }
  EXPECT_EQ(TPersonelAccessFX::GetAreaFunctionName(36, TProgramPart::ppReception), u"Dummy");
  EXPECT_EQ(TPersonelAccessFX::GetAreaFunctionName(38, TProgramPart::ppReception), u"Allow Hall booking in the past");
  EXPECT_EQ(TPersonelAccessFX::GetAreaFunctionName(32, TProgramPart::ppReception), u"afExtraHallPlan4");
  EXPECT_EQ(TPersonelAccessFX::GetAreaFunctionName(36, TProgramPart::ppMarketing), u"Dummy");
  EXPECT_EQ(TPersonelAccessFX::GetAreaFunctionName(35, TProgramPart::ppCashier), u"Account Receivable");
  // ppNightAudit has no names at all, so even index 0 is empty.
  EXPECT_EQ(TPersonelAccessFX::GetAreaFunctionName(0, TProgramPart::ppNightAudit), u"");

  const std::pair<TSelectorAreaFunctions, TProgramPart> pairs[] = {
      {TSelectorAreaFunctions::afExecBooking, TProgramPart::ppReception},
      {TSelectorAreaFunctions::afExecCashier, TProgramPart::ppCashier},
      {TSelectorAreaFunctions::afExecMarketing, TProgramPart::ppMarketing},
      {TSelectorAreaFunctions::afExecManagement, TProgramPart::ppManagement},
      {TSelectorAreaFunctions::afExecHotelSetUp, TProgramPart::ppHotelSetup},
      {TSelectorAreaFunctions::afExecReports, TProgramPart::ppReports},
      {TSelectorAreaFunctions::afExecNightAudit, TProgramPart::ppNightAudit},
      {TSelectorAreaFunctions::afExecNewVersion, TProgramPart::ppWebUpdate},
  };
  // Each pair converts both ways, so the two functions are inverses on these eight pairs.
  for (const auto& [area, part] : pairs) {
    EXPECT_EQ(TPersonelAccessFX::SelectorAreaToProgramPart(area), part);
    EXPECT_EQ(TPersonelAccessFX::ProgramPartToSelectorArea(part), area);
  }
  // Outside the pairs the round trip breaks: afExecDummy gives ppAll, while ppSelector gives
  // afExecDummy.
  EXPECT_EQ(TPersonelAccessFX::SelectorAreaToProgramPart(TSelectorAreaFunctions::afExecDummy), TProgramPart::ppAll);
  EXPECT_EQ(TPersonelAccessFX::ProgramPartToSelectorArea(TProgramPart::ppSelector),
            TSelectorAreaFunctions::afExecDummy);
  // A type set is written as its numbers, comma-separated with no spaces. This is the same form
  // the selections put inside IN (...).
  EXPECT_EQ(PersonelTypeSetText({TUserType::utAutoNight, TUserType::utAutoDay, TUserType::utOrdinary}), u"1,3,4");
}

}  // namespace
}  // namespace rt::framework
