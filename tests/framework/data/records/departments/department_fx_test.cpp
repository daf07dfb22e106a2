// The department record class over a scripted connection: the statement
// every selection writes, word for word; hotel lists that are not integers
// refused before any statement is written; the character rules of
// department numbers.

#include "framework/data/records/departments/department_fx.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/sessions/session_exceptions.h"
#include "framework/util/morvane_exception.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using ::testing::HasSubstr;
using testing::ScriptedState;

// The table hint with a space on each side. Expected lines splice it in after each table name so
// that they match what the record writes, for example "SELECT * FROM Departments WITH (NOLOCK) ".
constexpr const char16_t* H = u" WITH (NOLOCK) ";

// Each test in this suite uses one scripted state. The suite-level unit setup runs once, before
// the first test builds a TDepartmentFX.
class DepartmentFXTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  // Each record in a test is built with this state. Its connection keeps every statement sent in
  // executed, and answers queries through the scripted answer function.
  ScriptedState state;
};

// One selection case. what labels the failure message, select applies the calls to a fresh record,
// and lines is the exact SQLLines that CreateSQL must leave.
struct StatementCase {
  const char* what;
  std::function<void(TDepartmentFX&)> select;
  std::vector<String> lines;
};

// Each case gets its own record, so no where or order clause left by one case can leak into the
// next.
TEST_F(DepartmentFXTest, EverySelectionWritesItsStatementWordForWord) {
  // The opening line that CreateSQL writes for the plain selections. Those cases expect it first,
  // followed by their own clause lines.
  const String plain = u"/*TDepartmentFX.CreateSQL*/ SELECT * FROM dbo.Departments" + String(H);
  // The hotel selections replace the opening with a select of their own and a left join to
  // Customer. Both tables carry the hint.
  const String withHotels1 =
      u"SELECT CAST(0 AS BIT) AS Checked, Departments.*, CustomerNumber, Customer.LastName AS HotelName FROM "
      u"Departments" +
      String(H);
  const String withHotels2 =
      u"  LEFT JOIN Customer" + String(H) + u" ON Departments.HotelNumber = Customer.HotelNumber";
  // For SelectWithHotels, "-1" with true adds no hotel condition, filters deleted rows of both
  // tables and orders by hotel then number. "1, 2" with false splits on commas, trims, and ORs one
  // equality per item. In "3,1) OR 1=1 --", the second item is not a number, so it becomes -1.
  const StatementCase cases[] = {
      {"SelectOnlyActive",
       [](TDepartmentFX& q) { q.SelectOnlyActive(); },
       {plain, u"WHERE IsNull(Departments.MarkAsDeleted, 0) = 0"}},
      {"SelectWithHotels of every hotel, active only",
       [](TDepartmentFX& q) { q.SelectWithHotels(u"-1", true); },
       {withHotels1, withHotels2, u"WHERE IsNull(Departments.MarkAsDeleted, 0) = 0",
        u"AND ISNULL(Customer.MarkAsDeleted, 0) = 0", u"AND (Customer.HotelNumber>0 OR Customer.LocalHotel=1)",
        u"ORDER BY dbo.Departments.HotelNumber,dbo.Departments.DepartmentNumber"}},
      {"SelectWithHotels of two hotels",
       [](TDepartmentFX& q) { q.SelectWithHotels(u"1, 2", false); },
       {withHotels1, withHotels2, u" WHERE (", u"Departments.HotelNumber =1", u" OR ", u"Departments.HotelNumber =2",
        u")", u"AND (Customer.HotelNumber>0 OR Customer.LocalHotel=1)", u"ORDER BY dbo.Departments.DepartmentNumber"}},
      {"SelectWithHotels: an item that is not a number stands for -1",
       [](TDepartmentFX& q) { q.SelectWithHotels(u"3,1) OR 1=1 --", false); },
       {withHotels1, withHotels2, u" WHERE (", u"Departments.HotelNumber =3", u" OR ", u"Departments.HotelNumber =-1",
        u")", u"AND (Customer.HotelNumber>0 OR Customer.LocalHotel=1)", u"ORDER BY dbo.Departments.DepartmentNumber"}},
      {"SelectLast",
       [](TDepartmentFX& q) { q.SelectLast(); },
       {u"SELECT TOP 1 * FROM Departments" + String(H), u"ORDER BY Departments.DepartmentNumber DESC"}},
      {"SelectLoginDepartments",
       [](TDepartmentFX& q) { q.SelectLoginDepartments(); },
       {u"/*TDepartmentFX.SelectLoginDepartments*/",
        u"SELECT PK_Department, Name, HotelNumber FROM Departments" + String(H),
        u"WHERE IsNull(Departments.MarkAsDeleted, 0) = 0"}},
      {"SelectUserRelated",
       [](TDepartmentFX& q) { q.SelectUserRelated(12); },
       {u"SELECT * FROM Departments" + String(H),
        u"INNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON Departments.PK_Department = "
        u"PersonelDepartmentsXTab.FK_Department",
        u"AND PersonelDepartmentsXTab.UserIDNumber = 12"}},
      {"SelectWithUserIdNumber",
       [](TDepartmentFX& q) { q.SelectWithUserIdNumber(7); },
       {plain,
        u"WHERE PK_Department IN (SELECT FK_Department FROM PersonelDepartmentsXtab WITH (NOLOCK) WHERE "
        u"UserIdNumber=7)"}},
      {"SelectWithWareDepartments",
       [](TDepartmentFX& q) { q.SelectWithWareDepartments(-3); },
       {plain,
        u"WHERE PK_Department IN (SELECT FK_Department FROM WareDepartmentsXtab WITH (NOLOCK) WHERE Type = 1 AND "
        u"WareNumber=-3)"}},
      {"OrderByDepartmentNumber",
       [](TDepartmentFX& q) { q.OrderByDepartmentNumber(true); },
       {plain, u"ORDER BY DepartmentNumber"}},
      {"OrderByDepartmentNumber off again",
       [](TDepartmentFX& q) {
         // Switching the order off after switching it on must leave no ORDER BY line at all.
         q.OrderByDepartmentNumber(true);
         q.OrderByDepartmentNumber(false);
       },
       {plain}},
      {"ClearWhereSQL",
       [](TDepartmentFX& q) {
         // ClearWhereSQL must drop the WHERE line that SelectOnlyActive added. Only the opening
         // line is left.
         q.SelectOnlyActive();
         q.ClearWhereSQL();
       },
       {plain}},
      {"SelectWithChecked",
       [](TDepartmentFX& q) { q.SelectWithChecked(u" 2,5"); },
       {u"/*TWareGroupsDepartmentsXtabFX.SelectForDepartmentSelect*/SELECT CAST(0 AS Bit) AS Selected, PK_Department,",
        u"DepartmentNumber, Name, Customer.LastName AS HotelName", u"FROM Departments WITH (NOLOCK)",
        u"INNER JOIN Customer WITH (NOLOCK) ON Customer.HotelNumber = Departments.HotelNumber",
        u"  AND ISNULL(Customer.MarkAsDeleted, 0) = 0", u"  AND Customer.CustomerTypeNUmber = 7",
        u"WHERE Departments.HotelNumber IN (2,5)"}},
  };
  // CreateSQL only builds the lines and opens nothing. The comparison covers every line, in order,
  // and the case name is printed on a mismatch.
  for (const auto& c : cases) {
    TDepartmentFX q(nullptr, &state);
    c.select(q);
    q.CreateSQL();
    EXPECT_EQ(q.SQLLines(), c.lines) << c.what;
  }
  // No case opens the record, so the connection must have received nothing.
  EXPECT_TRUE(state.connection.executed.empty()) << "selections send nothing";
}

// Hostile hotel lists: a quote, a comment, a sub-select. None reaches a
// statement; the failure names the column.
TEST_F(DepartmentFXTest, AHotelListThatIsNotIntegersIsRefusedNamingTheColumn) {
  // Every list starts with a valid integer before its bad part. The refusal must therefore cover
  // the whole list, not just its first item.
  const char16_t* hostile[] = {
      u"1,2'",
      u"1 -- ",
      u"1) OR 1=1 /*",
      u"1,(SELECT HotelNumber FROM Customer)",
  };
  for (const char16_t* list : hostile) {
    TDepartmentFX q(nullptr, &state);
    try {
      // The setter is expected to throw. ADD_FAILURE is reached only if the list was accepted.
      q.SetHotelNumbers(list);
      ADD_FAILURE() << ToUtf8(list) << " taken";
    } catch (const EMorvaneException& e) {
      // Only the message prefix is checked: the record, the property and the column, up to the
      // opening quote of the refused list.
      EXPECT_THAT(e.what(), HasSubstr("TDepartmentFX.HotelNumbers: The list for the column HotelNumber holds '"))
          << ToUtf8(list);
    }
    // A refused list leaves nothing stored, not even its valid leading number.
    EXPECT_EQ(q.HotelNumbers(), u"");
    // SelectWithChecked and the static PKDepartmentStrList must also throw on these lists. This
    // differs from SelectWithHotels above, which turns a non-number item into -1.
    for (auto select : {std::function<void()>([&] { q.SelectWithChecked(list); }),
                        std::function<void()>([&] { (void)TDepartmentFX::PKDepartmentStrList(u"1", list); })})
      EXPECT_THROW(select(), EMorvaneException) << ToUtf8(list);
  }
  // Nothing was sent to the connection, whether the call refused the list or not.
  EXPECT_TRUE(state.connection.executed.empty());
}

TEST_F(DepartmentFXTest, TheHotelListIsAddedAtEveryOpening) {
  // Every statement is answered with the same single row, which is enough for Open to succeed.
  state.connection.answer = [](StringView, const std::vector<db::Param>&) {
    return testing::ScriptedConnection::Rows({u"PK_Department", u"DepartmentNumber", u"HotelNumber"},
                                             {{db::Value::Integer(1), db::Value::Text(u"1"), db::Value::Integer(2)}});
  };
  TDepartmentFX q(nullptr, &state);
  // The setter trims spaces and stores "2,3".
  q.SetHotelNumbers(u" 2, 3");
  EXPECT_EQ(q.HotelNumbers(), u"2,3");
  // Opening twice with a Close between captures two statements. This shows what Close leaves
  // behind.
  q.Open();
  q.Close();
  q.Open();
  // ASSERT stops the test here, so the two lookups by index below cannot run past the end.
  ASSERT_EQ(state.connection.executed.size(), 2u);
  // The lines are joined with CRLF, and the hotel condition follows the opening line as the WHERE
  // line.
  EXPECT_EQ(state.connection.executed[0],
            u"/*TDepartmentFX.CreateSQL*/ SELECT * FROM dbo.Departments WITH (NOLOCK) \r\nWHERE HotelNumber in (2,3)");
  // The second opening appends the condition again as an AND line. Close did not remove the first
  // copy.
  EXPECT_EQ(state.connection.executed[1],
            u"/*TDepartmentFX.CreateSQL*/ SELECT * FROM dbo.Departments WITH (NOLOCK) \r\nWHERE HotelNumber in "
            u"(2,3)\r\nAND HotelNumber in (2,3)");
}

TEST_F(DepartmentFXTest, DepartmentNumbersFollowTheAlphabet) {
  // A one-based position indexes this 35-character string: nine digits from 1, then A to Z. So 10
  // gives 'A' and 35 gives 'Z'.
  EXPECT_EQ(TDepartmentFX::DepartmentStr(), u"123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(TDepartmentFX::DepartmentStrList(u"1,10,35"), u"1AZ");
  EXPECT_EQ(TDepartmentFX::DepartmentStrList(u" 9 "), u"9");
  // 0 and 36 fall outside positions 1 to 35 and raise ERangeError. A non-number such as "x" raises
  // EGeneralError instead.
  EXPECT_THROW(TDepartmentFX::DepartmentStrList(u"0"), ERangeError);
  EXPECT_THROW(TDepartmentFX::DepartmentStrList(u"1,36"), ERangeError);
  EXPECT_THROW(TDepartmentFX::DepartmentStrList(u"1,x"), EGeneralError);

  // The value must be a single character. With an empty valid set, any alphabet character passes
  // ("B"), while lowercase "b" and "0" fail. With "ABC", only those three pass. An empty value
  // throws.
  const struct {
    const char16_t* value;
    const char16_t* valid;
    bool result;
  } validate[] = {{u"BC", u"", false}, {u"B", u"ABC", true},  {u"B", u"", true},
                  {u"b", u"", false},  {u"D", u"ABC", false}, {u"0", u"", false}};
  for (const auto& v : validate)
    EXPECT_EQ(TDepartmentFX::Validate(v.value, v.valid), v.result) << ToUtf8(v.value) << "/" << ToUtf8(v.valid);
  EXPECT_THROW(TDepartmentFX::Validate(u"", u""), ERangeError);

  // ValidateStr rewrites departments in place. It uppercases them and keeps only the allowed
  // characters, where an empty valid set means the whole alphabet. For example, "x1" against "AB"
  // loses both characters. kept is the rewritten text and result is the returned number.
  const struct {
    const char16_t* departments;
    const char16_t* valid;
    const char16_t* kept;
    int result;
  } validateStr[] = {{u"abx", u"AB", u"AB", 2},
                     {u"ab", u"", u"AB", 0},
                     {u"a#", u"", u"A", 1},
                     {u"", u"", u"", -1},
                     {u"x1", u"AB", u"", 2}};
  for (const auto& v : validateStr) {
    String departments = v.departments;
    EXPECT_EQ(TDepartmentFX::ValidateStr(departments, v.valid), v.result) << ToUtf8(v.departments);
    EXPECT_EQ(departments, v.kept) << ToUtf8(v.departments);
  }
}

}  // namespace
}  // namespace rt::framework
