// The table-bound query over a scripted connection: the statements it
// generates from a definition's values, operators, NULL rules, hints and
// select mode, the parameters it binds, its closed-query write protocol, the
// typed access by column name and its failures.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/queries/ext_query.h"
#include "framework/queries/field_values.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/util/morvane_exception.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using testing::ScriptedConnection;
using testing::ScriptedState;
using O = TOperatorInWhere;
using H = TSQLTableHint;
using Lines = std::vector<String>;
using Bound = std::vector<std::pair<String, db::Value>>;

// A table T: Id (a column joined from elsewhere, so written bare), then
// Name, Code, Amount, Stamp, Flag and Rate of the table's own, and a
// relation Ware.
std::unique_ptr<TTableDef> MakeT() {
  auto table = std::make_unique<TTableDef>(u"T");
  TTableDef& def = *table;
  def.Add(u"Id", TFieldType::ftInteger, 4, true, false, true, 0, 0, u"", u"", u"", u"");
  def.Add(u"Name", TFieldType::ftString, 50, false, true, false, 0, 0, u"", u"", u"", u"");
  def.Add(u"Code", TFieldType::ftString, 10, false, true, false, 0, 0, u"", u"", u"", u"");
  def.Add(u"Amount", TFieldType::ftCurrency, 4, false, true, false, 0, 0, u"", u"", u"", u"");
  def.Add(u"Stamp", TFieldType::ftTimeStamp, 8, false, true, false, 0, 0, u"", u"", u"", u"");
  def.Add(u"Flag", TFieldType::ftBoolean, 1, false, true, false, 0, 0, u"", u"", u"", u"");
  def.Add(u"Rate", TFieldType::ftFloat, 8, false, true, false, 0, 0, u"", u"", u"", u"");
  def.Add(u"Ware", TFieldType::ftUnknown, 0, false, false, false, 0, 0, u"Id", u"FkId", u"Ware", u"");
  return table;
}

// The lines of the n-th statement sent.
Lines SentLines(const ScriptedConnection& connection, std::size_t n) {
  Lines lines;
  // at() throws std::out_of_range when fewer than n + 1 statements were sent, and gtest reports
  // that as a failure.
  const String& text = connection.executed.at(n);
  std::size_t pos = 0;
  while (true) {
    const std::size_t end = text.find(u"\r\n", pos);
    // The split is on CRLF, and the piece after the last separator is always kept. For example,
    // "A\r\nB" gives {"A","B"}, "A\r\n" gives {"A",""}, and text with no CRLF gives a single line.
    lines.emplace_back(text.substr(pos, end == String::npos ? String::npos : end - pos));
    if (end == String::npos) return lines;
    pos = end + 2;
  }
}

// The parameters of the n-th statement with their values.
Bound BoundParams(const ScriptedConnection& connection, std::size_t n) {
  Bound bound;
  // Pairs are kept in binding order, so comparing with a Bound checks the order of the parameters
  // as well as their values.
  for (const db::Param& param : connection.boundParams.at(n)) bound.emplace_back(param.name, param.value);
  return bound;
}

class TableBoundTest : public ::testing::Test {
 protected:
  TableBoundTest() {
    const auto def = MakeT();
    query.SetTableDef(def.get());
    // Marking Id as not original makes it appear bare ("Id") instead of "dbo.T.Id". The list test,
    // which skips this step, gets "dbo.T.Id".
    query.TableDef()->GetItem(u"Id").Original = false;
  }
  ScriptedConnection& connection() { return state.connection; }
  Lines Sent(std::size_t n = 0) const { return SentLines(state.connection, n); }
  Bound BoundOf(std::size_t n = 0) const { return BoundParams(state.connection, n); }

  ScriptedState state;
  // Declared after `state`, so the state exists before the query takes its address.
  TExtQuery query{nullptr, &state};
};

// The statement's first line when nothing else is chosen: NOLOCK is the default hint, and the
// trailing space comes before the CRLF.
const String kSelect = u"/*TExtQuery.CreateSQL*/ SELECT * FROM dbo.T WITH (NOLOCK) ";

// Each case gets a fresh state, query and definition, so no value, operator or hint carries into
// the next case.
TEST_F(TableBoundTest, ValuesOperatorsNullRulesHintsAndModesGiveTheirStatements) {
  const double stamp = SQLTimeStampToDateTime({2014, 11, 30, 8, 0, 0, 0});
  struct Case {
    const char* label;
    std::function<void(TExtQuery&)> setUp;
    Lines lines;
    Bound bound;
  };
  const std::vector<Case> cases = {
      {"an integer in a joined column",
       [](TExtQuery& q) { q.SetAsInteger(u"Id", 5); },
       {kSelect, u"WHERE Id=:Id"},
       {{u"Id", db::Value::Integer(5)}}},
      {"an integer list", [](TExtQuery& q) { q.SetAsCSV(u"Id", u"1,2,3"); }, {kSelect, u"WHERE Id in (1,2,3)"}, {}},
      {"an integer list as the second condition",
       [](TExtQuery& q) {
         // Integers in a list are written into the text and bound as no parameter. The second
         // condition starts with AND and is qualified with dbo.T, because Code is an original
         // column.
         q.SetAsInteger(u"Id", 5);
         q.SetAsCSV(u"Code", u"1,2,3");
       },
       {kSelect, u"WHERE Id=:Id", u"AND dbo.T.Code in (1,2,3)"},
       {{u"Id", db::Value::Integer(5)}}},
      {"two values",
       [](TExtQuery& q) {
         // Code is set before Name, yet Name's condition comes first, so conditions follow the
         // definition's order, not the order of the calls.
         q.SetAsString(u"Code", u"110");
         q.SetAsString(u"Name", u"Ann");
       },
       {kSelect, u"WHERE dbo.T.Name=:Name", u"AND dbo.T.Code=:Code"},
       {{u"Name", db::Value::Text(u"Ann")}, {u"Code", db::Value::Text(u"110")}}},
      {"no rows",
       [](TExtQuery& q) {
         // smNone replaces every condition, where line and FAST option with WHERE 1=2, and it
         // binds no parameters.
         q.SetAsInteger(u"Id", 5);
         q.SetSelectMode({TSelectMode::smNone});
         q.WhereSQL().Add(u"AND Flag = 1");
         q.SetOptionFast(3);
       },
       {kSelect, u"WHERE 1=2"},
       {}},
      {"LIKE chosen before a string write is undone",
       [](TExtQuery& q) {
         // A later string write puts the operator back to equals, so LIKE must be chosen after the
         // value.
         q.SetOperator(u"Name", {O::oiwLIKE});
         q.SetAsString(u"Name", u"A%");
       },
       {kSelect, u"WHERE dbo.T.Name=:Name"},
       {{u"Name", db::Value::Text(u"A%")}}},
      {"LIKE chosen after a string write stays",
       [](TExtQuery& q) {
         q.SetAsString(u"Name", u"A%");
         q.SetOperator(u"Name", {O::oiwLIKE});
       },
       {kSelect, u"WHERE dbo.T.Name LIKE :Name"},
       {{u"Name", db::Value::Text(u"A%")}}},
      {"greater or equal",
       [](TExtQuery& q) {
         q.SetAsInteger(u"Id", 9);
         q.SetOperator(u"Id", {O::oiwGreaterThan, O::oiwEquals});
       },
       {kSelect, u"WHERE Id>=:Id"},
       {{u"Id", db::Value::Integer(9)}}},
      {"row lock",
       [](TExtQuery& q) { q.SetTableHintSet({H::sthRowLock}); },
       {u"/*TExtQuery.CreateSQL*/ SELECT * FROM dbo.T WITH (UPDLOCK,ROWLOCK) "},
       {}},
      {"read committed past locks",
       [](TExtQuery& q) {
         // ReadCommitted combined with NoLock gives READPAST,READCOMMITTED instead of NOLOCK.
         q.SetTableHintSet({H::sthReadCommitted, H::sthNoLock});
       },
       {u"/*TExtQuery.CreateSQL*/ SELECT * FROM dbo.T WITH (READPAST,READCOMMITTED) "},
       {}},
      {"no hints", [](TExtQuery& q) { q.SetTableHintSet({}); }, {kSelect}, {}},
      {"NULL rules with and without values",
       [](TExtQuery& q) {
         // Traced rules: niwOR without a value gives "IS NULL"; niwNOR with a value gives
         // "IsNull(col, :p) <> :p", binding the parameter once; niwNAND gives "AND NOT col IS
         // NULL"; niwAND gives "AND col IS NULL". These last two lines begin with a space. niwNOR
         // without a value (Rate) adds nothing.
         q.SetAsNULL(u"Id", TNullInWhere::niwOR);
         q.SetAsString(u"Name", u"Ann");
         q.SetAsNULL(u"Name", TNullInWhere::niwNOR);
         q.SetAsNULL(u"Code", TNullInWhere::niwNAND);
         q.SetAsNULL(u"Flag", TNullInWhere::niwAND);
         q.SetAsNULL(u"Rate", TNullInWhere::niwNOR);
       },
       {kSelect, u"WHERE Id IS NULL", u"AND IsNull(dbo.T.Name, :Name) <> :Name", u" AND NOT dbo.T.Code IS NULL",
        u" AND dbo.T.Flag IS NULL"},
       {{u"Name", db::Value::Text(u"Ann")}}},
      {"typed values bound by their column's type",
       [stamp](TExtQuery& q) {
         q.SetAsCurrency(u"Amount", tools::Currency::FromCount(125000));
         q.SetAsDateTime(u"Stamp", stamp);
         q.SetAsBoolean(u"Flag", true);
         // Rate is a float column, but 0.12345 is bound as a Currency of count 1235, which is the
         // value at four decimals.
         q.SetAsFloat(u"Rate", 0.12345);
       },
       {kSelect, u"WHERE dbo.T.Amount=:Amount", u"AND dbo.T.Stamp=:Stamp", u"AND dbo.T.Flag=:Flag",
        u"AND dbo.T.Rate=:Rate"},
       {{u"Amount", db::Value::Currency(tools::Currency::FromCount(125000))},
        {u"Stamp", db::Value::DateTime(stamp)},
        {u"Flag", db::Value::Boolean(true)},
        {u"Rate", db::Value::Currency(tools::Currency::FromCount(1235))}}},
      {"a prefix and a value list of a relation",
       [](TExtQuery& q) {
         // The prefix replaces dbo.T for every column, even Id, which is otherwise bare. The
         // relation's value list becomes an IN list in the text.
         q.TableDef()->PrefixAllAttr(u"t");
         q.SetAsInteger(u"Id", 1);
         q.TableDef()->Add(u"Ware", std::vector<String>{u"4", u"5"});
       },
       {kSelect, u"WHERE t.Id=:Id", u"AND t.Ware in (4,5)"},
       {{u"Id", db::Value::Integer(1)}}},
      {"ORDER BY, GROUP BY and OPTION (FAST n)",
       [](TExtQuery& q) {
         // Sort numbers order by their absolute value, with negatives descending: Id (-1) comes
         // before Name (2).
         q.TableDef()->GetItem(u"Name").SortNumber = 2;
         q.TableDef()->GetItem(u"Id").SortNumber = -1;
         // Group numbers run from Id = 8 down to Ware = 1. GROUP BY lists them in ascending
         // number, so Ware comes first, and the names are written bare.
         for (int i = 0; i < q.TableDef()->Count(); ++i) q.TableDef()->Items(i).GroupNumber = 8 - i;
         q.SetGroupBy(true);
         q.SetOptionFast(10);
       },
       {kSelect, u"ORDER BY Id DESC,dbo.T.Name", u"GROUP BY Ware, Rate, Flag, Stamp, Amount, Code, Name, Id",
        u"OPTION (FAST 10)"},
       {}},
      {"custom ORDER BY and HAVING",
       [](TExtQuery& q) {
         // The custom texts replace the generated ORDER BY and HAVING. Name's sort number is
         // ignored, and the custom HAVING text carries its own GROUP BY.
         q.TableDef()->GetItem(u"Name").SortNumber = 1;
         q.SetCustomOrderBy(u"ORDER BY 2");
         q.SetGroupBy(true);
         q.SetCustomHaving(u"GROUP BY Code HAVING COUNT(*) > 1");
       },
       {kSelect, u"ORDER BY 2", u"GROUP BY Code HAVING COUNT(*) > 1"},
       {}},
      {"where lines without conditions",
       [](TExtQuery& q) {
         // With no value conditions, the leading AND of the first where line becomes WHERE.
         q.WhereSQL().Add(u"AND dbo.T.Flag = 1");
         q.WhereSQL().Add(u"AND dbo.T.Code <> ''");
       },
       {kSelect, u"WHERE dbo.T.Flag = 1", u"AND dbo.T.Code <> ''"},
       {}},
      {"a where line without AND",
       [](TExtQuery& q) { q.WhereSQL().Add(u"dbo.T.Flag = 1"); },
       {kSelect, u"WHERE dbo.T.Flag = 1"},
       {}},
      {"where lines behind conditions",
       [](TExtQuery& q) {
         // Where lines from CreateParams come after the value conditions. The name "?" gives "-1
         // <> :pAll", and both parameters are bound with no value.
         q.SetAsInteger(u"Id", 2);
         q.CreateParams(u"Code;?", u"pCode;pAll");
       },
       {kSelect, u"WHERE Id=:Id", u"AND Code = :pCode", u"AND -1 <> :pAll"},
       {{u"Id", db::Value::Integer(2)}, {u"pCode", db::Value()}, {u"pAll", db::Value()}}},
      {"a select text of the caller's with the values as conditions",
       [](TExtQuery& q) {
         // A caller's select text replaces the generated one, and the value conditions are added
         // below it.
         q.SelectSQL().Add(u"SELECT Id, Name FROM dbo.T");
         q.SetAsInteger(u"Id", 3);
       },
       {u"SELECT Id, Name FROM dbo.T", u"WHERE Id=:Id"},
       {{u"Id", db::Value::Integer(3)}}},
      {"a value whose parameter the select text has already",
       [](TExtQuery& q) {
         // Because the text already holds :Id, the value 3 adds no condition and is not bound; Id
         // is bound empty. Code's condition is appended as an AND line.
         q.SelectSQL().Add(u"SELECT * FROM dbo.T WHERE Id > :Id");
         q.SetAsInteger(u"Id", 3);
         q.SetAsString(u"Code", u"x");
       },
       {u"SELECT * FROM dbo.T WHERE Id > :Id", u"AND dbo.T.Code=:Code"},
       {{u"Id", db::Value()}, {u"Code", db::Value::Text(u"x")}}},
  };
  for (const Case& c : cases) {
    ScriptedState fresh;
    TExtQuery q(nullptr, &fresh);
    const auto def = MakeT();
    q.SetTableDef(def.get());
    q.TableDef()->GetItem(u"Id").Original = false;
    c.setUp(q);
    q.Open();
    ASSERT_EQ(fresh.connection.executed.size(), 1u) << c.label;
    EXPECT_EQ(SentLines(fresh.connection, 0), c.lines) << c.label;
    EXPECT_EQ(BoundParams(fresh.connection, 0), c.bound) << c.label;
    // Every successful Open leaves the changed flag cleared.
    EXPECT_FALSE(q.SqlChanged()) << c.label;
  }
}

TEST_F(TableBoundTest, AListFromOutsideIsBoundItemByItemAndTheRowsAreAskedWithoutIt) {
  struct Case {
    const char16_t* list;
    Bound bound;
  };
  // Each case shows a list that is not plain integers being split on commas. Each item is trimmed,
  // its quotes are removed and doubled quotes are undone, and then it is bound as a text parameter
  // Id_IN1, Id_IN2 and so on. Parentheses, comments and semicolons stay inside one item.
  const Case cases[] = {
      {u"1) OR (1=1", {{u"Id_IN1", db::Value::Text(u"1) OR (1=1")}}},
      {u"'O''Brien', 'x'", {{u"Id_IN1", db::Value::Text(u"O'Brien")}, {u"Id_IN2", db::Value::Text(u"x")}}},
      {u"1 -- the rest is a comment", {{u"Id_IN1", db::Value::Text(u"1 -- the rest is a comment")}}},
      {u"1; DELETE FROM T", {{u"Id_IN1", db::Value::Text(u"1; DELETE FROM T")}}},
      {u"SELECT Id FROM Personel WHERE 1=1", {{u"Id_IN1", db::Value::Text(u"SELECT Id FROM Personel WHERE 1=1")}}},
  };
  for (const Case& c : cases) {
    ScriptedState fresh;
    TExtQuery q(nullptr, &fresh);
    const auto def = MakeT();
    q.SetTableDef(def.get());
    q.SetAsCSV(u"Id", c.list);
    q.Open();
    const String& sent = fresh.connection.executed.at(0);
    String expected = u"/*TExtQuery.CreateSQL*/ SELECT * FROM dbo.T WITH (NOLOCK) \r\nWHERE dbo.T.Id in (";
    // Builds ":Id_IN1" for one item and ":Id_IN1,:Id_IN2" for two.
    for (std::size_t i = 0; i < c.bound.size(); ++i) expected += (i > 0 ? u",:" : u":") + c.bound[i].first;
    EXPECT_EQ(sent, expected + u")") << ToUtf8(c.list);
    EXPECT_EQ(BoundParams(fresh.connection, 0), c.bound) << ToUtf8(c.list);
  }
}

TEST_F(TableBoundTest, AnEmptyListFailsTheOpenNamingTheColumn) {
  // A list holding only blanks has no values, so building the statement fails.
  query.SetAsCSV(u"Code", u" ");
  try {
    query.Open();
    FAIL() << "an empty list must fail";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(), u"TExtQuery.CreateSQL: The IN list of column 'Code' has no values");
  }
  EXPECT_TRUE(connection().executed.empty());
  // Nothing reaches the connection, and the changed flag is still cleared.
  EXPECT_FALSE(query.SqlChanged());  // cleared also when the build fails
}

// Reopening with nothing changed sends the same text again. A new value sets the flag, and the
// third statement binds 6.
TEST_F(TableBoundTest, TheStatementIsRebuiltOnlyAfterAChange) {
  query.SetAsInteger(u"Id", 5);
  query.Open();
  query.Close();
  query.Open();
  ASSERT_EQ(connection().executed.size(), 2u);
  EXPECT_EQ(connection().executed[0], connection().executed[1]);
  query.Close();
  query.SetAsInteger(u"Id", 6);
  EXPECT_TRUE(query.SqlChanged());
  query.Open();
  EXPECT_EQ(BoundOf(2), (Bound{{u"Id", db::Value::Integer(6)}}));
}

TEST_F(TableBoundTest, APreparedQueryTakesANewValueIntoItsParameterAtOnce) {
  query.SetAsInteger(u"Id", 5);
  query.Prepare();
  ASSERT_TRUE(query.Prepared());
  // On a prepared query a new value goes straight into the existing parameter, without marking the
  // statement as changed.
  query.SetAsInteger(u"Id", 8);
  EXPECT_FALSE(query.SqlChanged());
  EXPECT_EQ(query.ParamByName(u"Id").value, db::Value::Integer(8));
  query.Open();
  EXPECT_EQ(BoundOf(), (Bound{{u"Id", db::Value::Integer(8)}}));
}

TEST_F(TableBoundTest, InsertListsTheColumnsWithValuesLaterOnesFirst) {
  connection().answer = [](StringView, const std::vector<db::Param>&) { return ScriptedConnection::Affected(1); };
  // The sort number and custom HAVING set here must not appear in the INSERT.
  query.TableDef()->GetItem(u"Name").SortNumber = -2;  // no ORDER BY in an INSERT
  query.SetCustomHaving(u"HAVING COUNT(*) > 0");
  query.Insert();
  EXPECT_EQ(query.ExecSQLMode(), TExecSQLMode::esqlInsert);
  query.SetAsInteger(u"Id", 7);
  query.SetAsString(u"Name", u"Ann");
  query.SetAsCurrency(u"Amount", tools::Currency::FromCount(15000));
  EXPECT_EQ(query.ExecSQL(false, false), 1);
  // Only columns that hold a value are listed, in reverse definition order (Amount, Name, Id);
  // Code, which holds no value, is left out. The INSERT carries ROWLOCK, not the NOLOCK default.
  EXPECT_EQ(Sent(), (Lines{u"/*TExtQuery.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.T WITH (ROWLOCK) "
                           u"(Amount,Name,Id) VALUES (:Amount,:Name,:Id)"}));
  EXPECT_EQ(BoundOf(), (Bound{{u"Amount", db::Value::Currency(tools::Currency::FromCount(15000))},
                              {u"Name", db::Value::Text(u"Ann")},
                              {u"Id", db::Value::Integer(7)}}));
  // A finished ExecSQL puts the mode back to none, so the next write needs a new Insert, Edit or
  // Delete.
  EXPECT_EQ(query.ExecSQLMode(), TExecSQLMode::esqlNone);

  // Append is the same; with reset the query is ready for the next one.
  query.Reset();
  query.Append();
  query.SetAsString(u"Code", u"A");
  // With true as the second argument, ExecSQL also clears the SQL, the select text and the values
  // afterwards.
  query.ExecSQL(false, true);
  EXPECT_EQ(Sent(1), (Lines{u"/*TExtQuery.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.T WITH (ROWLOCK) (Code) "
                            u"VALUES (:Code)"}));
  EXPECT_EQ(query.SQL().Count(), 0);
  EXPECT_TRUE(query.SelectSQL().Empty());
  EXPECT_TRUE(query.TableDef()->GetValues(u"Code").IsNull());
}

TEST_F(TableBoundTest, EditTakesTheWherePartFromTheValuesBeforeItAndSetsThoseAfter) {
  connection().answer = [](StringView, const std::vector<db::Param>&) { return ScriptedConnection::Affected(1); };
  query.TableDef()->GetItem(u"Name").SortNumber = 1;  // no ORDER BY in an UPDATE
  query.SetGroupBy(true);
  query.SetAsInteger(u"Id", 7);
  // Edit moves the current values into SQL() as the WHERE part and clears them from the
  // definition.
  query.Edit();
  EXPECT_EQ(query.ExecSQLMode(), TExecSQLMode::esqlUpdate);
  EXPECT_EQ(query.SQL().Lines(), (Lines{u"WHERE Id=:Id"}));
  EXPECT_TRUE(query.TableDef()->GetValues(u"Id").IsNull());
  query.SetAsString(u"Name", u"Bo");
  query.SetAsBoolean(u"Flag", false);
  query.SetAsString(u"Code", u"C");
  EXPECT_EQ(query.ExecSQL(false, false), 1);
  // The SET list follows the order of the writes here, not the definition's order, where Code
  // comes before Flag. The WHERE parameter is bound after the SET ones.
  EXPECT_EQ(Sent(), (Lines{u"/*TExtQuery.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.T SET Name=:Name", u",Flag=:Flag",
                           u",Code=:Code", u"WHERE Id=:Id"}));
  EXPECT_EQ(BoundOf(), (Bound{{u"Name", db::Value::Text(u"Bo")},
                              {u"Flag", db::Value::Boolean(false)},
                              {u"Code", db::Value::Text(u"C")},
                              {u"Id", db::Value::Integer(7)}}));
  // The sort number and grouping set before Edit leave both custom flags true, while the UPDATE
  // text contains neither.
  EXPECT_TRUE(query.CustomOrderBy());
  EXPECT_TRUE(query.CustomHaving());
  EXPECT_EQ(query.ExecSQLMode(), TExecSQLMode::esqlNone);
}

TEST_F(TableBoundTest, EditKeepsTheWhereLinesOnce) {
  connection().answer = [](StringView, const std::vector<db::Param>&) { return ScriptedConnection::Affected(1); };
  // The where line from CreateParams appears exactly once in the UPDATE.
  query.CreateParams(u"Code", u"OldCode");
  query.Edit();
  query.SetAsString(u"Name", u"Bo");
  EXPECT_EQ(query.ExecSQL(false, false), 1);
  EXPECT_EQ(Sent(), (Lines{u"/*TExtQuery.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.T SET Name=:Name",
                           u"WHERE Code = :OldCode"}));
}

TEST_F(TableBoundTest, DeleteTakesTheWherePartFromTheValuesBeforeIt) {
  connection().answer = [](StringView, const std::vector<db::Param>&) { return ScriptedConnection::Affected(2); };
  // A sort order and grouping kept for the SELECTs stay out of the DELETE.
  query.TableDef()->GetItem(u"Name").SortNumber = 1;
  query.SetGroupBy(true);
  query.SetAsCSV(u"Id", u"1,2");
  query.SetAsString(u"Code", u"X");
  query.Delete();
  // The count returned is what the connection reports, 2 here. The list goes into the text, and
  // only Code is bound.
  EXPECT_EQ(query.ExecSQL(false, true), 2);
  EXPECT_EQ(Sent(), (Lines{u"/*TExtQuery.ExecSQLBuild*/ DELETE FROM dbo.T WITH (ROWLOCK)", u"WHERE Id in (1,2)",
                           u"AND dbo.T.Code=:Code"}));
  EXPECT_EQ(BoundOf(), (Bound{{u"Code", db::Value::Text(u"X")}}));
  EXPECT_EQ(query.SQL().Count(), 0);
}

// Post with no write pending sends nothing. Once the query is open, every write and value setter
// fails.
TEST_F(TableBoundTest, PostOnAClosedQueryDoesNothingAndOnTheOpenQueryFailsAsItsRowsAreReadOnly) {
  query.Post();
  EXPECT_EQ(query.ExecSQLMode(), TExecSQLMode::esqlNone);
  EXPECT_TRUE(connection().executed.empty());
  query.Open();
  const std::vector<std::function<void()>> writes = {
      [&] { query.Insert(); },
      [&] { query.Append(); },
      [&] { query.Edit(); },
      [&] { query.Delete(); },
      [&] { query.Post(); },
      [&] { query.SetAsString(u"Name", u"x"); },
      [&] { query.SetAsInteger(u"Id", 1); },
  };
  for (const auto& write : writes) {
    try {
      write();
      ADD_FAILURE() << "the query's rows are read-only";
    } catch (const EGeneralError& e) {
      EXPECT_EQ(e.Message(), u"Cannot modify a read-only dataset");
    }
  }
  EXPECT_EQ(query.ExecSQLMode(), TExecSQLMode::esqlNone);
}

// A closed query reads the values held in its definition, and NULL reads as each type's default.
TEST_F(TableBoundTest, AClosedQueryReadsItsValuesAndNullAsTheDefaults) {
  EXPECT_EQ(query.GetAsInteger(u"Id"), 0);
  EXPECT_EQ(query.GetAsString(u"Name"), u"");
  EXPECT_EQ(query.GetAsCSV(u"Name"), u"");
  EXPECT_FALSE(query.GetAsBoolean(u"Flag"));
  EXPECT_EQ(query.GetAsCurrency(u"Amount"), tools::Currency());
  EXPECT_EQ(query.GetAsFloat(u"Rate"), 0.0);
  EXPECT_TRUE(query.GetIsNull(u"Id"));
  EXPECT_EQ(query.GetAsBlob(u"Name"), std::nullopt);
  EXPECT_TRUE(query.GetValues(u"Name").IsNull());
  try {
    // A date is the one read that does not default: a NULL fails the conversion.
    query.GetAsDateTime(u"Stamp");
    FAIL() << "a NULL is no date";
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), u"Could not convert variant of type (Null) into type (Date)");
  }
  EXPECT_THROW(query.GetAsSQLTimeStamp(u"Stamp"), EVariantTypeCastError);

  const TSQLTimeStamp stamp{2014, 11, 29, 23, 59, 58, 500};
  query.SetAsSQLTimeStamp(u"Stamp", stamp);
  query.SetAsInteger(u"Id", -12);
  query.SetAsString(u"Name", u"Ann");
  query.SetAsBoolean(u"Flag", true);
  query.SetAsCurrency(u"Amount", tools::Currency::FromCount(-12345));
  query.SetAsFloat(u"Rate", 2.5);
  query.SetAsBlob(u"Code", std::string("ab"));
  EXPECT_EQ(query.GetAsSQLTimeStamp(u"Stamp"), stamp);
  EXPECT_EQ(query.GetAsDateTime(u"Stamp"), SQLTimeStampToDateTime(stamp));
  // Time stamps read as text with milliseconds.
  EXPECT_EQ(query.GetAsString(u"Stamp"), u"2014-11-29 23:59:58.500");
  EXPECT_EQ(query.GetAsInteger(u"Id"), -12);
  EXPECT_EQ(query.GetAsString(u"Id"), u"-12");
  EXPECT_EQ(query.GetAsString(u"Name"), u"Ann");
  EXPECT_TRUE(query.GetAsBoolean(u"Flag"));
  EXPECT_EQ(query.GetAsCurrency(u"Amount"), tools::Currency::FromCount(-12345));
  // A Currency count is in ten-thousandths, so -12345 reads as "-1.2345".
  EXPECT_EQ(query.GetAsString(u"Amount"), u"-1.2345");
  EXPECT_EQ(query.GetAsFloat(u"Rate"), 2.5);
  // 2.5 read as a Currency gives count 25000.
  EXPECT_EQ(query.GetAsCurrency(u"Rate"), tools::Currency::FromCount(25000));
  EXPECT_FALSE(query.GetIsNull(u"Name"));
  EXPECT_EQ(query.GetValues(u"Code").GetKind(), Variant::Kind::kBlob);
  // The value is a blob, but only an open query returns blob bytes.
  EXPECT_EQ(query.GetAsBlob(u"Code"), std::nullopt);  // a closed query hands out no blob
  query.SetAsBlob(u"Code", std::nullopt);
  EXPECT_TRUE(query.GetIsNull(u"Code"));
  // A text that is no number fails the conversion.
  query.SetAsString(u"Id", u"twelve");
  EXPECT_THROW(query.GetAsInteger(u"Id"), std::exception);
}

TEST_F(TableBoundTest, TheOpenQueryReadsItsCurrentRow) {
  connection().answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows(
        {u"Id", u"Name", u"Amount", u"Stamp", u"Flag", u"Code"},
        {{db::Value::Integer(4), db::Value::Text(u"Ann"), db::Value::Currency(tools::Currency::FromCount(10500)),
          db::Value::Text(u"2014-11-30 08:15:00"), db::Value::Integer(1), db::Value()}});
  };
  query.SetAsNULL(u"Code", TNullInWhere::niwOR);
  query.Open();
  // Column lookup ignores case, so "id" finds Id.
  EXPECT_EQ(query.GetAsInteger(u"id"), 4);
  EXPECT_EQ(query.GetAsString(u"Name"), u"Ann");
  EXPECT_EQ(query.GetAsCurrency(u"Amount"), tools::Currency::FromCount(10500));
  // 10500 ten-thousandths read as a float give 1.05.
  EXPECT_EQ(query.GetAsFloat(u"Amount"), 1.05);
  // A time stamp sent as text is parsed when read.
  EXPECT_EQ(query.GetAsSQLTimeStamp(u"Stamp"), (TSQLTimeStamp{2014, 11, 30, 8, 15, 0, 0}));
  // The integer 1 reads as true.
  EXPECT_TRUE(query.GetAsBoolean(u"Flag"));
  EXPECT_TRUE(query.GetIsNull(u"Code"));
  EXPECT_FALSE(query.GetIsNull(u"Name"));
  EXPECT_EQ(query.GetAsString(u"Code"), u"");
  EXPECT_EQ(query.GetAsBlob(u"Code"), std::nullopt);
  // A text column read as a blob gives its bytes.
  EXPECT_EQ(query.GetAsBlob(u"Name"), std::string("Ann"));
  EXPECT_EQ(query.GetValues(u"Id").GetKind(), Variant::Kind::kInteger);
  // The open dataset knows no NULL rules or operators.
  EXPECT_EQ(query.GetAsNULL(u"Code"), TNullInWhere::niwNone);
  EXPECT_EQ(query.GetOperator(u"Code"), TOperatorInWhereSet({O::oiwEquals}));
  EXPECT_TRUE(query.FieldExist(u"AMOUNT"));
  EXPECT_FALSE(query.FieldExist(u"Rate"));
  // Rate is in the definition but not in the result, so reading it fails while the query is open.
  EXPECT_THROW(query.GetAsInteger(u"Rate"), std::exception);
  query.Close();
  // The NULL rule set before Open comes back after Close.
  EXPECT_EQ(query.GetAsNULL(u"Code"), TNullInWhere::niwOR);
}

TEST_F(TableBoundTest, GetValuesOfTheOpenQueryKeepsTheKindOfAmountsDateTimesAndBlobs) {
  // More digits than a double holds, a date-time, and bytes that are no UTF-8.
  const tools::Currency amount = tools::Currency::FromCount(1234567890123456789);
  const db::TDateTime stamp = 41973.34375;
  const std::string bytes("\xff\x00\xfe\x80", 4);
  connection().answer = [&](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows(
        {u"Amount", u"Stamp", u"Code"},
        {{db::Value::Currency(amount), db::Value::DateTime(stamp), db::Value::Blob(bytes)}});
  };
  query.Open();
  struct Case {
    const char16_t* field;
    Variant::Kind kind;
    std::function<bool(const Variant&)> same;
  };
  const std::vector<Case> cases = {
      {u"Amount", Variant::Kind::kCurrency,
       [&](const Variant& v) { return v.IfCurrency() != nullptr && *v.IfCurrency() == amount; }},
      {u"Stamp", Variant::Kind::kDateTime,
       [&](const Variant& v) { return v.IfDateTime() != nullptr && *v.IfDateTime() == stamp; }},
      {u"Code", Variant::Kind::kBlob, [&](const Variant& v) { return v.IfBlob() != nullptr && *v.IfBlob() == bytes; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.field));
    const Variant value = query.GetValues(c.field);
    EXPECT_EQ(value.GetKind(), c.kind);
    // Both the kind and the exact value must survive, including the non-UTF-8 bytes.
    EXPECT_TRUE(c.same(value));
    // Written back through a variant, the database gets the same value.
    EXPECT_EQ(VariantToValue(value), query.FieldByName(c.field).AsValue());
  }
}

TEST_F(TableBoundTest, TheFailureTextsNameClassTableColumnAndValue) {
  struct Case {
    const char* label;
    std::function<void()> act;
    const char16_t* message;
  };
  // Column-level failures name the class, method and column. SetValues-based setters add the
  // value, but for LoginPwd it appears as stars. Lookups through GetItem name the table instead.
  // The type mismatch appears only at Open.
  const std::vector<Case> cases = {
      {"SetValues of a missing column", [&] { query.SetValues(u"Nope", Variant(5)); },
       u"TExtQuery.SetValues: Attribute 'Nope' doesn't exist! (Value = 5)"},
      {"SetAsInteger of a missing column", [&] { query.SetAsInteger(u"Nope", -1); },
       u"TExtQuery.SetValues: Attribute 'Nope' doesn't exist! (Value = -1)"},
      {"a password is not shown", [&] { query.SetAsInteger(u"LoginPwd", 1234); },
       u"TExtQuery.SetValues: Attribute 'LoginPwd' doesn't exist! (Value = *****)"},
      {"SetAsString of a missing column", [&] { query.SetAsString(u"Nope", u"x"); },
       u"TTableDef.GetItem: TableDef 'T' does not contain an item named 'Nope'!"},
      {"SetAsCSV of a missing column", [&] { query.SetAsCSV(u"Nope", u"1"); },
       u"TTableDef.GetItem: TableDef 'T' does not contain an item named 'Nope'!"},
      {"GetAsInteger of a missing column", [&] { query.GetAsInteger(u"Nope"); },
       u"TTableDef.GetItem: TableDef 'T' does not contain an item named 'Nope'!"},
      {"a column of no bindable type",
       [&] {
         query.TableDef()->Add(u"Data", TFieldType::ftBlob, 16, false, false, false, 0, 0, u"", u"", u"", u"");
         query.SetAsInteger(u"Data", 5);
         query.Open();
       },
       u"TExtQuery.CreateParamSQL: : Variant Field \"Data\" Value of type \"Integer\" does not match the original "
       u"Field DataType \"ftBlob\""},
      {"CreateParams with a statement for a name", [&] { query.CreateParams(u"Id = 1 OR 1", u"P"); },
       u"TExtQuery.CreateParams: 'Id = 1 OR 1' is no column name"},
  };
  for (const Case& c : cases) {
    try {
      c.act();
      ADD_FAILURE() << c.label << ": no failure";
    } catch (const EGeneralError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.label;
    } catch (const EMorvaneException& e) {
      EXPECT_EQ(e.Message(), c.message) << c.label;
    }
    query.Close();
    // Close and remove Data after each case, so the column added by one case is gone before the
    // next one runs.
    query.TableDef()->DeleteAttribute(u"Data");
  }
}

// Once the query is open, NULL rules and operators are refused with a "field does not exist"
// message.
TEST_F(TableBoundTest, NullRulesAndOperatorsCannotBeSetOnTheOpenQuery) {
  query.Open();
  try {
    query.SetAsNULL(u"Id", TNullInWhere::niwOR);
    FAIL();
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(), u"TExtQuery.SetAsNULL (T table, Id field does not exist.");
  }
  try {
    query.SetOperator(u"Name", {O::oiwLIKE});
    FAIL();
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(), u"TExtQuery.SetOperator (T table, Name field does not exist.");
  }
  query.Close();
  // The refused calls changed nothing: the defaults are still there after Close.
  EXPECT_EQ(query.GetOperator(u"Name"), TOperatorInWhereSet({O::oiwEquals}));
  EXPECT_EQ(query.GetAsNULL(u"Id"), TNullInWhere::niwNone);
}

// Without a definition, setters do nothing and getters return defaults. GetOperator gives an empty
// set here, where a defined column gives {equals}.
TEST(TableBoundWithoutDefinitionTest, ReadsGiveTheDefaultsAndWritesDoNothing) {
  ScriptedState state;
  TExtQuery query(nullptr, &state);
  query.SQL().Add(u"SELECT 1");
  query.SetAsInteger(u"Id", 5);
  query.SetAsString(u"Name", u"x");
  query.SetAsNULL(u"Id", TNullInWhere::niwOR);
  query.SetOperator(u"Id", {O::oiwLIKE});
  EXPECT_EQ(query.GetAsInteger(u"Id"), 0);
  EXPECT_EQ(query.GetAsString(u"Name"), u"");
  EXPECT_EQ(query.GetAsNULL(u"Id"), TNullInWhere::niwNone);
  EXPECT_EQ(query.GetOperator(u"Id"), TOperatorInWhereSet());
  EXPECT_TRUE(query.GetIsNull(u"Id"));
  // The caller's text is the statement, untouched.
  query.Open();
  EXPECT_EQ(state.connection.executed.at(0), u"SELECT 1");
}

TEST_F(TableBoundTest, CountAsksThroughTheSelectTextWithTheConditions) {
  connection().answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u""}, {{db::Value::Integer(3)}});
  };
  query.SetAsString(u"Code", u"110");
  EXPECT_EQ(query.Count(), 3);
  // The count text names T without dbo., while the condition is still qualified dbo.T.
  EXPECT_EQ(Sent(),
            (Lines{u"/*TExtQuery.SelectCount*/ SELECT COUNT(*) FROM T WITH (NOLOCK) ", u"WHERE dbo.T.Code=:Code"}));
  // Count leaves its COUNT text in SelectSQL afterwards.
  EXPECT_EQ(query.SelectSQL().Lines(), (Lines{u"/*TExtQuery.SelectCount*/ SELECT COUNT(*) FROM T WITH (NOLOCK) "}));
  connection().answer = [](StringView, const std::vector<db::Param>&) { return ScriptedConnection::Rows({u""}, {}); };
  // A result with no rows counts as 0.
  EXPECT_EQ(query.Count(), 0);
}

TEST_F(TableBoundTest, GetMaxIntWalksTheRowsAndReturnsToTheRowItWasOn) {
  // A closed query gives -1.
  EXPECT_EQ(query.GetMaxInt(u"Id"), -1);
  connection().answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows(
        {u"Id"}, {{db::Value::Integer(-3)}, {db::Value::Integer(9)}, {db::Value()}, {db::Value::Integer(4)}});
  };
  query.Open();
  query.Next();
  query.Next();
  // The maximum is taken over all four rows, including the NULL, and the cursor returns to row 3,
  // where it was.
  EXPECT_EQ(query.GetMaxInt(u"Id"), 9);
  EXPECT_EQ(query.RecNo(), 3);
  connection().answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"Id"}, {{db::Value::Integer(-3)}});
  };
  query.Close();
  query.Open();
  // A single row of -3 gives 0, so values below zero do not raise the result.
  EXPECT_EQ(query.GetMaxInt(u"Id"), 0);
}

TEST_F(TableBoundTest, ThePrimaryKeyComesFromTheOverrideOrTheKeyAttributes) {
  EXPECT_EQ(query.GetPrimaryKey(0), u"Id");
  EXPECT_EQ(query.GetPrimaryKey(1), u"");
  // Index 0 is Id, the only key so far. Once Code is a key it is index 1, and a negative index
  // gives an empty name.
  query.TableDef()->GetItem(u"Code").KeyField = true;
  EXPECT_EQ(query.GetPrimaryKey(1), u"Code");
  EXPECT_EQ(query.GetPrimaryKey(-1), u"");

  class TKeyed : public TExtQuery {
   public:
    using TExtQuery::TExtQuery;
    // An override of the key names is used even without a definition; an index past its last name
    // gives an empty string.
    String GetPrimaryKeyNames() override { return u"A;B"; }
  };
  ScriptedState state2;
  TKeyed keyed(nullptr, &state2);
  EXPECT_EQ(keyed.GetPrimaryKey(1), u"B");
  EXPECT_EQ(keyed.GetPrimaryKey(2), u"");
}

TEST_F(TableBoundTest, ReloadDatasetReopensAndGoesToTheKeysRow) {
  int opens = 0;
  connection().answer = [&opens](StringView, const std::vector<db::Param>&) {
    ++opens;
    return ScriptedConnection::Rows({u"Id", u"Code"}, {{db::Value::Integer(1), db::Value::Text(u"a")},
                                                       {db::Value::Integer(2), db::Value::Text(u"b")},
                                                       {db::Value::Integer(2), db::Value::Text(u"c")}});
  };
  query.TableDef()->GetItem(u"Code").KeyField = true;
  // With -1 as the second value, only Id is matched, so the cursor lands on row 2, the first row
  // with Id 2.
  query.ReloadDataset(2, -1, false);
  EXPECT_EQ(query.RecNo(), 2);
  // When no row matches, the cursor stays on the first row after the reopen.
  query.ReloadDataset(2, 0, false);  // the pair (2, "0") is not there: the first row stays
  EXPECT_EQ(query.RecNo(), 1);
  query.Next();
  // Id 0 matches no row, so the first row is kept.
  query.ReloadDataset(0, -1, false);
  EXPECT_EQ(query.RecNo(), 1);
  query.Next();
  query.Next();
  query.ReloadDataset(-1, -1, false);  // no key: reopened on the first row
  EXPECT_EQ(query.RecNo(), 1);
  // Every ReloadDataset call reopens the query, four times in all.
  EXPECT_EQ(opens, 4);
}

TEST_F(TableBoundTest, DeleteAttributesKeepsTheNamedAndTheKeys) {
  query.DeleteAttributes(u"Name;flag;Rate");
  std::vector<String> names;
  for (int i = 0; i < query.TableDef()->Count(); ++i) names.push_back(query.TableDef()->Items(i).FieldName);
  // Id is kept as a key, and Name and Rate because they are named. Flag is removed although "flag"
  // is listed, so the names are matched with their case.
  EXPECT_EQ(names, (std::vector<String>{u"Id", u"Name", u"Rate"}));
}

TEST_F(TableBoundTest, AMappingFieldAddsItsColumnThroughTheSelectText) {
  // Adding the mapping field rewrites the select text with a NULL VirtMapping column and adds
  // smAuto and smParam. It also adds a TABLE_MAPPING item with Name as its ResultField, Id as its
  // FKeyNames and VirtMapping as its KeyNames, and an integer VirtMapping item.
  query.AddMappingField(u"Name");
  EXPECT_EQ(query.SelectSQL().Lines(),
            (Lines{u"/*TExtQuery.AddMappingField*/ SELECT *, NULL AS VirtMapping FROM dbo.T WITH (NOLOCK) "}));
  EXPECT_TRUE(query.SelectMode().Contains(TSelectMode::smAuto));
  EXPECT_TRUE(query.SelectMode().Contains(TSelectMode::smParam));
  const TAttribute& mapping = query.TableDef()->GetItem(u"TABLE_MAPPING");
  EXPECT_EQ(mapping.ResultField, u"Name");
  EXPECT_EQ(mapping.FKeyNames, u"Id");
  EXPECT_EQ(mapping.KeyNames, u"VirtMapping");
  EXPECT_EQ(query.TableDef()->GetItem(u"VirtMapping").DataType, TFieldType::ftInteger);

  ScriptedState other;
  TExtQuery strings(nullptr, &other);
  const auto def = MakeT();
  strings.SetTableDef(def.get());
  strings.SetTableHintSet({H::sthRowLock});
  // The string form adds a SPACE(4095) column sized 4095 and keeps the query's table hint.
  strings.AddMappingFieldStr();
  EXPECT_EQ(strings.SelectSQL().Lines(),
            (Lines{u"/*TExtQuery.AddMappingFieldStr*/ SELECT *,SPACE(4095) AS TABLE_MAPPING FROM dbo.T WITH "
                   u"(UPDLOCK,ROWLOCK) "}));
  EXPECT_EQ(strings.TableDef()->GetItem(u"TABLE_MAPPING").FieldSize, 4095);
}

TEST_F(TableBoundTest, ClearSQLEmptiesTheTextsAndResetKeepsTheSortOrder) {
  query.TableDef()->GetItem(u"Name").SortNumber = 3;
  query.SelectSQL().Add(u"SELECT 1");
  query.WhereSQL().Add(u"AND 1=1");
  query.SetCustomOrderBy(u"ORDER BY 1");
  query.SetCustomHaving(u"HAVING 1=1");
  query.SetAsInteger(u"Id", 1);
  query.Open();
  // Reset clears the texts, custom flags, SQL and values, but it keeps the sort numbers.
  query.Reset();
  EXPECT_TRUE(query.SelectSQL().Empty());
  EXPECT_TRUE(query.WhereSQL().Empty());
  EXPECT_FALSE(query.CustomOrderBy());
  EXPECT_FALSE(query.CustomHaving());
  EXPECT_EQ(query.OrderBySQL(), u"");
  EXPECT_EQ(query.HavingSQL(), u"");
  EXPECT_EQ(query.SQL().Count(), 0);
  EXPECT_TRUE(query.TableDef()->GetValues(u"Id").IsNull());
  EXPECT_EQ(query.TableDef()->GetItem(u"Name").SortNumber, 3);
  // ClearSQL(true) also sets sort numbers back to 0 and marks the statement as changed.
  query.ClearSQL(true);
  EXPECT_EQ(query.TableDef()->GetItem(u"Name").SortNumber, 0);
  EXPECT_TRUE(query.SqlChanged());
}

}  // namespace
}  // namespace rt::framework
