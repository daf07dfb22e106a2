// The settings tables' record classes over a scripted connection: the
// statement each operation writes, word for word, with what it binds (values,
// keys, captions and texts only ever as parameters); the settings list's
// reads and writes of one setting; the typed facade's kind check and the
// per-hotel rule, which refuse before any statement is sent.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/error.h"
#include "framework/data/settings/hotel_setup_fx.h"
#include "framework/data/settings/hotel_setup_log_fx.h"
#include "framework/data/settings/hotel_setup_mx.h"
#include "framework/data/settings/hotel_setup_tx.h"
#include "framework/data/settings/hotel_setup_value_fx.h"
#include "framework/data/settings/hotel_setup_value_xtab_fx.h"
#include "framework/data/settings/log_morvane_fx.h"
#include "framework/queries/client/basic_client.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/util/morvane_exception.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using db::Value;
using ::testing::HasSubstr;
using testing::ScriptedConnection;
using testing::ScriptedState;

// Joins the lines with CRLF and puts no separator before the first or after the last, so {"a",
// "b"} gives "a\r\nb" and an empty list gives an empty string; the multi-line statements below are
// compared against text built this way.
String Lines(std::initializer_list<String> lines) {
  String text;
  for (const String& line : lines) {
    if (!text.empty()) text += u"\r\n";
    text += line;
  }
  return text;
}

// Renders each parameter as name=value in binding order, writing NULL for a null value, so one
// vector comparison checks the names, their order and the values at once.
std::vector<String> Bound(const std::vector<db::Param>& params) {
  std::vector<String> bound;
  for (const db::Param& p : params)
    bound.push_back(p.name + u"=" + (p.value.IsNull() ? String(u"NULL") : p.value.AsString()));
  return bound;
}

// Both unit controllers are started once for the whole suite and finished in reverse order, and
// the per-test finalization of THotelSetupFXUnitController drops state such as the lock query, so
// no test sees another's.
class HotelSetupStatementsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TMorvaneFXUnitController::Initialization();
    THotelSetupKLUnitController::Initialization();
  }
  static void TearDownTestSuite() {
    THotelSetupKLUnitController::Finalization();
    TMorvaneFXUnitController::Finalization();
  }
  void TearDown() override { THotelSetupFXUnitController::Finalization(); }
};

// One row of the table test: a label for the trace, an action run against a fresh scripted state,
// and the first statement and first parameter set that action must send.
struct StatementCase {
  const char* what;
  std::function<void(ScriptedState&)> run;
  String statement;
  std::vector<String> bound;
};

// Only the first statement and its parameters are checked, so follow-up statements such as the
// identity fetch after an insert are left to the other tests.
TEST_F(HotelSetupStatementsTest, EveryOperationWritesItsStatementWordForWord) {
  // Shared tail of the per-hotel reads: hotel setup 12 and customer 5 are written into the
  // statement text itself, which is why those cases expect no bound parameters.
  const String valueJoin =
      u" FROM HotelSetupValue  WITH (NOLOCK) INNER JOIN HotelSetupValueXTab  WITH (NOLOCK) ON "
      u"PK_ValueNumber=FK_ValueNumber AND HotelSetupNumber=12 AND CustomerNumber=5";
  // Targets for the output arguments of the read cases; the lambdas capture them by reference, so
  // they outlive each call.
  String value;
  int number = 0;
  // Customer numbers 0 and -1 both produce the plain HotelSetup read, while 5 produces the join;
  // the insert and update cases pass quote-laden texts to show that such texts reach the server
  // only as bound parameters.
  const std::vector<StatementCase> cases = {
      {"the general value of a row",
       [&](ScriptedState& s) { THotelSetupValueFX::GetValue(&s, 12, 0, value); },
       u"/*THotelSetupValueFX.GetValue*/SELECT KeyValue FROM HotelSetup  WITH (NOLOCK) WHERE HotelSetUpNumber=12",
       {}},
      {"customer number -1 reads the general value too",
       [&](ScriptedState& s) { THotelSetupValueFX::GetValue(&s, 12, -1, value); },
       u"/*THotelSetupValueFX.GetValue*/SELECT KeyValue FROM HotelSetup  WITH (NOLOCK) WHERE HotelSetUpNumber=12",
       {}},
      {"a hotel's own value",
       [&](ScriptedState& s) { THotelSetupValueFX::GetValue(&s, 12, 5, value); },
       u"/*THotelSetupValueFX.GetValue*/SELECT KeyValue" + valueJoin,
       {}},
      {"the number of a hotel's own value",
       [&](ScriptedState& s) { THotelSetupValueFX::GetValueNumber(&s, 12, 5, number); },
       u"/*THotelSetupValueFX.GetValueNumber*/SELECT PK_ValueNumber" + valueJoin,
       {}},
      {"a new value",
       [](ScriptedState& s) { THotelSetupValueFX::AppendValue(&s, u"x'); DROP TABLE HotelSetup --"); },
       u"/*THotelSetupValueFX.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.HotelSetupValue WITH (ROWLOCK) "
       u"(KeyValue) VALUES (:KeyValue)",
       {u"KeyValue=x'); DROP TABLE HotelSetup --"}},
      {"a value replaced",
       [](ScriptedState& s) { THotelSetupValueFX::EditValue(&s, 33, u"' OR 1=1 --"); },
       Lines({u"/*THotelSetupValueFX.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.HotelSetupValue SET KeyValue=:KeyValue",
              u"WHERE dbo.HotelSetupValue.PK_ValueNumber=:PK_ValueNumber"}),
       {u"KeyValue=' OR 1=1 --", u"PK_ValueNumber=33"}},
      {"a value linked to its hotel and row",
       [](ScriptedState& s) { THotelSetupValueXTabFX::AppendValue(&s, 12, 5, 33); },
       u"/*THotelSetupValueXTabFX.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.HotelSetupValueXTab WITH (ROWLOCK) "
       u"(HotelSetupNumber,FK_ValueNumber,CustomerNumber) VALUES (:HotelSetupNumber,:FK_ValueNumber,:CustomerNumber)",
       {u"HotelSetupNumber=12", u"FK_ValueNumber=33", u"CustomerNumber=5"}},
      {"the value before a change",
       [](ScriptedState& s) { THotelSetupLogFX::Log(&s, 12, -1, 70, u"old 'value'"); },
       u"/*THotelSetupLogFX.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.HotelSetupLog WITH (ROWLOCK) "
       u"(OldKeyValue,LogNumber,HotelSetupNumber,CustomerNumber) VALUES "
       u"(:OldKeyValue,:LogNumber,:HotelSetupNumber,:CustomerNumber)",
       {u"OldKeyValue=old 'value'", u"LogNumber=70", u"HotelSetupNumber=12", u"CustomerNumber=-1"}},
      {"a row of the database log",
       [](ScriptedState& s) { TLogMorvaneFX::Log(&s, 41973.5, 7, u"Hotel-setting \"A\" changed"); },
       u"/*TLogMorvaneFX.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.LogMorvane WITH (ROWLOCK) "
       u"(UserIdNumber,Text,DateStamp) VALUES (:UserIdNumber,:Text,:DateStamp)",
       {u"UserIdNumber=7", u"Text=Hotel-setting \"A\" changed", u"DateStamp=2014-11-30 12:00:00"}},
      {"the hotels' own values",
       [](ScriptedState& s) {
         // A record object made with a null owner over the scripted state: the Select call only
         // sets its statement, and Open is what sends it, so the connection records nothing until
         // then.
         THotelSetupValueXTabFX q(nullptr, &s);
         q.SelectForHotelSearchDetail();
         q.Open();
       },
       Lines(
           {u"/*THotelSetupFX.SelectForHotelSearchDetail*/SELECT HotelSetupValue.KeyValue, Customer.LastName, "
            u"HotelSetup.HotelSetupNumber",
            u"FROM HotelSetupValueXTab WITH (NOLOCK)",
            u"INNER JOIN HotelSetupValue WITH (NOLOCK) ON HotelSetupValue.PK_ValueNumber = "
            u"HotelSetupValueXTab.FK_ValueNumber",
            u"INNER JOIN HotelSetup WITH (NOLOCK) ON HotelSetup.HotelSetupNumber = HotelSetupValueXTab.HotelSetupNumber",
            u"INNER JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = HotelSetupValueXTab.CustomerNumber",
            u"ORDER BY Customer.HotelNumber"}),
       {}},
      {"the changes",
       [](ScriptedState& s) {
         THotelSetupLogFX q(nullptr, &s);
         q.SelectForHotelSearchLog();
         q.Open();
       },
       Lines({u"/*THotelSetupLogFX.SelectForHotelSearchLog*/SELECT LogMorvane.DateStamp, Personel.UserIdCode, "
              u"LogMorvane.Text, Customer.LastName, HotelSetup.HotelSetupNumber",
              u"FROM LogMorvane  WITH (NOLOCK)",
              u"INNER JOIN HotelSetupLog  WITH (NOLOCK) ON HotelSetupLog.LogNumber = LogMorvane.LogNumber",
              u"INNER JOIN HotelSetup WITH (NOLOCK) ON HotelSetup.HotelSetupNumber = HotelSetupLog.HotelSetupNumber",
              u"INNER JOIN Personel WITH (NOLOCK) ON Personel.UserIdNumber = LogMorvane.UserIdNumber",
              u"LEFT OUTER JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = HotelSetupLog.CustomerNumber"}),
       {}},
      {"the setup list",
       [](ScriptedState& s) {
         // False gives the full list with a constant PerHotel column of 0; true, as the next case
         // shows, adds a filter on a non-empty LabelName and user groups 2 to 4.
         THotelSetupFX q(nullptr, &s);
         q.SelectForHotelSetupReport(false);
         q.Open();
       },
       u"/*THotelSetupFX.SelectForHotelSetupReport*/SELECT *, CONVERT(BIT, 0) AS PerHotel FROM HotelSetup WITH "
       u"(NOLOCK)",
       {}},
      {"the public setup list",
       [](ScriptedState& s) {
         THotelSetupFX q(nullptr, &s);
         q.SelectForHotelSetupReport(true);
         q.Open();
       },
       Lines({u"/*THotelSetupFX.SelectForHotelSetupReport*/SELECT *, CONVERT(BIT, 0) AS PerHotel FROM HotelSetup WITH "
              u"(NOLOCK)",
              u"WHERE NOT (LabelName is NULL) AND (LabelName <> '')",
              u"AND ((UserGroup = 2) OR (UserGroup = 3) OR (UserGroup = 4))"}),
       {}},
      {"the server's clock",
       [](ScriptedState& s) {
         // The statement's tag names GetSystemDateTime although the call is SelectSystemDateTime;
         // the expected text is compared as it stands.
         THotelSetupFX q(nullptr, &s);
         q.SelectSystemDateTime();
         q.Open();
       },
       u"/*THotelSetupFX.GetSystemDateTime*/ SELECT getdate()",
       {}},
      {"a setting's row locked",
       [](ScriptedState& s) { THotelSetupFX::Lock(s, true, TSetting::hsHotelName); },
       Lines({u"/*THotelSetupFX.CreateSQL*/ SELECT * FROM dbo.HotelSetup WITH (UPDLOCK,ROWLOCK) ",
              u"WHERE dbo.HotelSetup.SEARCHKEY=:SEARCHKEY"}),
       {u"SEARCHKEY=HotelName"}},
  };
  // Each case gets a new ScriptedState, so executed and boundParams start empty and their front
  // entries belong to this case alone.
  for (const StatementCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedState s;
    // The identity check must come before the plain SELECT check, because the identity query also
    // contains SELECT; reversing them would hand inserts an empty row set instead of id 44.
    s.connection.answer = [](StringView sql, const std::vector<db::Param>&) {
      if (sql.find(u"@@Identity") != StringView::npos) return ScriptedConnection::Rows({u"Id"}, {{Value::Integer(44)}});
      if (sql.find(u"SELECT") != StringView::npos) return ScriptedConnection::Rows({u"Value"}, {});
      return ScriptedConnection::Affected(1);
    };
    c.run(s);
    // Stops the case before front() is called on an empty list when the action sent nothing.
    ASSERT_FALSE(s.connection.executed.empty());
    EXPECT_EQ(ToUtf8(s.connection.executed.front()), ToUtf8(c.statement));
    EXPECT_EQ(Bound(s.connection.boundParams.front()), c.bound);
    THotelSetupFXUnitController::Finalization();  // the lock query goes with its state
  }
}

TEST_F(HotelSetupStatementsTest, ClassOperationsReadTheFirstRowsFirstColumn) {
  ScriptedState s;
  // Hotel 5 has its own value (number 33), hotel 6 none; the general value is NULL.
  s.connection.answer = [](StringView sql, const std::vector<db::Param>&) {
    // Value reads and number reads differ only in their tagged statement, so the tag decides
    // whether hotel 5 answers with its value number or its texts.
    const bool numbers = sql.find(u"GetValueNumber") != StringView::npos;
    if (sql.find(u"@@Identity") != StringView::npos) return ScriptedConnection::Rows({u"Id"}, {{Value::Integer(44)}});
    // Hotel 6 gets no rows, which drives the false results and the untouched outputs below.
    if (sql.find(u"CustomerNumber=6") != StringView::npos) return ScriptedConnection::Rows({u"KeyValue"}, {});
    // Two rows come back for hotel 5's value, so the result "own" shows that only the first row is
    // read.
    if (sql.find(u"CustomerNumber=5") != StringView::npos)
      return numbers ? ScriptedConnection::Rows({u"PK_ValueNumber"}, {{Value::Integer(33)}})
                     : ScriptedConnection::Rows({u"KeyValue"}, {{Value::Text(u"own")}, {Value::Text(u"second")}});
    // Every other SELECT, including the general read with customer 0, returns one row whose single
    // value is NULL.
    if (sql.find(u"SELECT") != StringView::npos) return ScriptedConnection::Rows({u"KeyValue"}, {{Value()}});
    // Updates report zero changed rows and inserts one, so EditValue sees a statement that matched
    // nothing.
    return ScriptedConnection::Affected(sql.find(u"UPDATE") != StringView::npos ? 0 : 1);
  };
  String value = u"untouched";
  EXPECT_TRUE(THotelSetupValueFX::GetValue(&s, 12, 5, value));
  EXPECT_EQ(value, u"own");
  // The general read still returns true: a row was found, and its NULL is delivered as an empty
  // string.
  EXPECT_TRUE(THotelSetupValueFX::GetValue(&s, 12, 0, value));
  EXPECT_EQ(value, u"") << "a NULL value reads as empty";
  value = u"untouched";
  // With no row the read returns false and leaves the caller's string as it was; the same holds
  // for the number read with -1 below.
  EXPECT_FALSE(THotelSetupValueFX::GetValue(&s, 12, 6, value));
  EXPECT_EQ(value, u"untouched");
  int number = -1;
  EXPECT_FALSE(THotelSetupValueFX::GetValueNumber(&s, 12, 6, number));
  EXPECT_EQ(number, -1);
  EXPECT_TRUE(THotelSetupValueFX::GetValueNumber(&s, 12, 5, number));
  EXPECT_EQ(number, 33);
  // The returned 44 comes from the identity query sent after the insert, not from the insert's
  // count of affected rows.
  EXPECT_EQ(THotelSetupValueFX::AppendValue(&s, u"v"), 44) << "the new row's identity";
  EXPECT_FALSE(THotelSetupValueFX::EditValue(&s, 33, u"v")) << "the server changed no row";
  // The log insert also answers with the identity of its new row.
  EXPECT_EQ(TLogMorvaneFX::Log(&s, 41973.5, 7, u"t"), 44);
}

// The settings list over one scripted state, its writes over another.
class HotelSetupListTest : public HotelSetupStatementsTest {
 protected:
  // The list's answer captures this, so every read returns the current contents of rows and adds
  // one to listReads; tests can then tell a lookup in the held rows from a new read.
  void SetUp() override {
    listState.connection.answer = [this](StringView, const std::vector<db::Param>&) {
      ++listReads;
      return ScriptedConnection::Rows(
          {u"HotelSetUpNumber", u"SEARCHKEY", u"KeyValue", u"LabelName", u"TextValue", u"UserGroup"}, rows);
    };
    // Writes go to a separate state whose identity answer is 90, so each write is checked without
    // adding to the list's read count.
    writeState.connection.answer = [](StringView sql, const std::vector<db::Param>&) {
      if (sql.find(u"@@Identity") != StringView::npos) return ScriptedConnection::Rows({u"Id"}, {{Value::Integer(90)}});
      return ScriptedConnection::Affected(1);
    };
  }
  static std::vector<Value> Row(int number, const char16_t* key, const char16_t* value) {
    return {Value::Integer(number),  Value::Text(key),     Value::Text(value),
            Value::Text(u"Caption"), Value::Text(u"Help"), Value::Integer(2)};
  }

  // The lower-case "hotelname" checks that keys match in any letter case, and the empty NoOfStars
  // value checks the fallback to a default.
  std::vector<std::vector<Value>> rows{Row(1, u"hotelname", u"Tarnholme"), Row(2, u"NoOfStars", u"")};
  int listReads = 0;
  ScriptedState listState;
  ScriptedState writeState;
};

TEST_F(HotelSetupListTest, TheGeneralValueIsTheRowsOrTheDefault) {
  THotelSetupFX list(nullptr, &listState);
  // Before Open the read throws; its message joins the method, the setting's key and the reason
  // with a carriage return.
  try {
    list.Setting(TSetting::hsHotelName);
    ADD_FAILURE() << "a closed list cannot be read";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(ToUtf8(e.Message()),
              "THotelSetupFX.Setting: Error getting setting 'HotelName'\rHotelSetup-component is not active!");
  }
  // Open sends the list's single read; every lookup below is answered from these rows.
  list.Client().Open();
  EXPECT_EQ(list.Setting(TSetting::hsHotelName), u"Tarnholme") << "the key found whatever its letter case";
  // The row exists but its value is empty, so the setting's default "1" is returned in its place.
  EXPECT_EQ(list.Setting(TSetting::hsNoOfStars), u"1") << "an empty value reads as the default";
  EXPECT_EQ(list.Setting(TSetting::hsJournalNo), u"") << "no row, no default";
  // LocateSetting also moves Properties onto the found row, which is how the number 2 of the
  // NoOfStars row becomes visible.
  EXPECT_TRUE(list.LocateSetting(u"NOOFSTARS"));
  EXPECT_EQ(list.Properties->HotelSetUpNumber(), 2);
  EXPECT_FALSE(list.LocateSetting(u"Nobody's"));
  EXPECT_EQ(listReads, 1) << "found in the rows read once";
}

TEST_F(HotelSetupListTest, AWriteUpdatesTheRowByItsKeyOrInsertsAMissingOne) {
  THotelSetupFX list(nullptr, &listState);
  try {
    // The refused write is checked on the write state, which must stay empty.
    list.SetSetting(TSetting::hsHotelName, u"x", u"", u"", &writeState);
    ADD_FAILURE() << "a closed list cannot be written";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(ToUtf8(e.Message()),
              "THotelSetupFX.SetSetting: Error writing setting 'HotelName'\rHotelSetup-component is not active!");
  }
  EXPECT_TRUE(writeState.connection.executed.empty());
  list.Client().Open();

  // For an existing row with empty caption and help, only KeyValue is set and the row is matched
  // by SEARCHKEY; both values go out as parameters, quotes included.
  list.SetSetting(TSetting::hsHotelName, u"Tarnholme 'Strand'", u"", u"", &writeState);
  EXPECT_EQ(ToUtf8(writeState.connection.executed.back()),
            ToUtf8(Lines({u"/*THotelSetupFX.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.HotelSetup SET KeyValue=:KeyValue",
                          u"WHERE dbo.HotelSetup.SEARCHKEY=:SEARCHKEY"})))
      << "without a caption the row keeps its own";
  EXPECT_EQ(Bound(writeState.connection.boundParams.back()),
            (std::vector<String>{u"KeyValue=Tarnholme 'Strand'", u"SEARCHKEY=HotelName"}));
  // The held row takes the new value locally, and its caption stays "Caption" because no caption
  // was passed.
  EXPECT_EQ(list.Properties->KeyValue(), u"Tarnholme 'Strand'");
  EXPECT_EQ(list.Properties->LabelName(), u"Caption");

  // A caption and a help text add TextValue and LabelName to the SET list, in that order after
  // KeyValue.
  list.SetSetting(TSetting::hsHotelName, u"v", u"Name", u"The hotel's name", &writeState);
  EXPECT_EQ(ToUtf8(writeState.connection.executed.back()),
            ToUtf8(Lines({u"/*THotelSetupFX.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.HotelSetup SET KeyValue=:KeyValue",
                          u",TextValue=:TextValue", u",LabelName=:LabelName",
                          u"WHERE dbo.HotelSetup.SEARCHKEY=:SEARCHKEY"})));
  EXPECT_EQ(list.Properties->TextValue(), u"The hotel's name");

  // JournalNo is not among the held rows, so the write reads the list again before deciding, then
  // inserts and fetches the new identity.
  const int readsBefore = listReads;
  list.SetSetting(TSetting::hsJournalNo, u"J-1", u"", u"", &writeState);
  EXPECT_EQ(listReads, readsBefore + 1) << "a missing row is looked for in the list read anew";
  const auto& sent = writeState.connection.executed;
  // Guards the sent.size() - 2 index used below.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(ToUtf8(sent[sent.size() - 2]),
            "/*THotelSetupFX.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.HotelSetup WITH (ROWLOCK) "
            "(TextValue,SEARCHKEY,LabelName,KeyValue) VALUES (:TextValue,:SEARCHKEY,:LabelName,:KeyValue)");
  // boundParams is indexed like executed, one parameter set per statement; empty caption and help
  // are bound as empty texts, not as NULL.
  EXPECT_EQ(Bound(writeState.connection.boundParams[sent.size() - 2]),
            (std::vector<String>{u"TextValue=", u"SEARCHKEY=JournalNo", u"LabelName=", u"KeyValue=J-1"}));
  EXPECT_THAT(ToUtf8(sent.back()), HasSubstr("SELECT @@Identity"));
  // The inserted setting is added to the held rows with the database's number 90, so it can be
  // found and read without another query.
  EXPECT_TRUE(list.LocateSetting(u"journalno"));
  EXPECT_EQ(list.Properties->HotelSetUpNumber(), 90) << "the client's new row has the database's number";
  EXPECT_EQ(list.Setting(TSetting::hsJournalNo), u"J-1");
}

// Here every UPDATE reports zero changed rows, as if the row had vanished on the server since the
// list was read.
TEST_F(HotelSetupListTest, AWriteThatFindsNoRowAnyMoreMakesItAgain) {
  THotelSetupFX list(nullptr, &listState);
  list.Client().Open();
  // Replaces the answer from SetUp for this test only; the identity is now 91, so the number on
  // the row shows which statement supplied it.
  writeState.connection.answer = [](StringView sql, const std::vector<db::Param>&) {
    if (sql.find(u"@@Identity") != StringView::npos) return ScriptedConnection::Rows({u"Id"}, {{Value::Integer(91)}});
    return ScriptedConnection::Affected(sql.find(u"UPDATE") != StringView::npos ? 0 : 1);
  };
  list.SetSetting(TSetting::hsHotelName, u"again", u"", u"", &writeState);
  // Classifies each statement sent; anything that is neither an UPDATE nor an INSERT is counted as
  // the identity fetch.
  std::vector<std::string> kinds;
  for (const String& sql : writeState.connection.executed)
    kinds.push_back(sql.find(u"UPDATE") != String::npos   ? "update"
                    : sql.find(u"INSERT") != String::npos ? "insert"
                                                          : "identity");
  EXPECT_EQ(kinds, (std::vector<std::string>{"update", "insert", "identity"}));
  // The list still holds two rows: the remade setting keeps its existing row, which takes number
  // 91 from the identity rather than a duplicate being appended.
  EXPECT_EQ(list.Client().RecordCount(), 2);
  EXPECT_TRUE(list.LocateSetting(u"HotelName"));
  EXPECT_EQ(list.Properties->HotelSetUpNumber(), 91);
  EXPECT_EQ(list.Setting(TSetting::hsHotelName), u"again");
}

// All five rows are read with PerHotel false and an empty value, so any page name or 1 in the
// result was filled in by UpdatePageName.
TEST_F(HotelSetupStatementsTest, PageNamesAreFilledPagesDroppedAndTheRowsOrderedByPage) {
  ScriptedState s;
  s.connection.answer = [](StringView, const std::vector<db::Param>&) {
    const auto row = [](int number, const char16_t* key) {
      return std::vector<Value>{Value::Integer(number), Value::Text(key), Value::Text(u""), Value::Boolean(false)};
    };
    return ScriptedConnection::Rows({u"HotelSetUpNumber", u"SEARCHKEY", u"KeyValue", u"PerHotel"},
                                    {row(1, u"NoOfStars"), row(2, u"OldKey"), row(3, u"HotelName"),
                                     row(4, u"ForceOnCashierID"), row(5, u"JournalNo")});
  };
  THotelSetupFX list(nullptr, &s);
  list.SelectForHotelSetupReport(false);
  TBasicClient& rows = list.Client();
  rows.Open();
  // The pages passed are the ones to drop: OldKey has no declaration and so falls on tpnNotShown,
  // and ForceOnCashierID is dropped along with the other pages passed.
  THotelSetupFX::UpdatePageName(rows, {TTabPageName::tpnNotShown, TTabPageName::tpnCashier});
  // After the rows are reordered, the cursor is left on the first row.
  EXPECT_EQ(rows.RecNo(), 1) << "on the first row";
  std::vector<std::string> listed;
  // Each row is listed as page|key|per-hotel flag; in this data the Name & Address page comes
  // first, and the two Statistic rows keep their read order.
  for (rows.First(); !rows.Eof(); rows.Next())
    listed.push_back(ToUtf8(rows.FieldValue(THotelSetupFX::kPageNameField).AsString()) + "|" +
                     ToUtf8(rows.FieldValue(THotelSetupDef::SEARCHKEY).AsString()) + "|" +
                     (rows.FieldValue(THotelSetupFX::kPerHotelField).AsBoolean() ? "1" : "0"));
  EXPECT_EQ(listed,
            (std::vector<std::string>{"Name & Address|HotelName|0", "Statistic|NoOfStars|1", "Statistic|JournalNo|1"}));
  // A list without the page column is refused before anything changes.
  TClientDataSet bare;
  // A set with only the SEARCHKEY column, 60 characters wide, and no page column.
  bare.FieldDefs() = {{THotelSetupDef::SEARCHKEY.data(), TFieldType::ftString, 60, false}};
  bare.CreateDataSet();
  bare.Append();
  bare.SetFieldValue(THotelSetupDef::SEARCHKEY, Value::Text(u"OldKey"));
  bare.Post();
  EXPECT_THROW(THotelSetupFX::UpdatePageName(bare, {TTabPageName::tpnNotShown}), db::DbError);
  EXPECT_EQ(bare.RecordCount(), 1);
}

TEST_F(HotelSetupStatementsTest, AWrongKindOrAPerHotelReadOfAGeneralSettingIsRefusedBeforeAnythingIsSent) {
  // Builds the refusal text from the function's kind suffix and the setting's key; the suffixes
  // are copied exactly as the code writes them.
  const auto message = [](const char* kind, const char* key) {
    return std::string("HotelSetupTX.Setting") + kind +
           ": SettingKind is not correct for HotelSetupKL.Setting.SearchKey: " + key +
           " or developer is using wrong Setting function!";
  };
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string message;
  };
  // Each case pairs a read or a write with a setting of another kind; none of these calls is given
  // a state or connection, so the refusal has to come from the kind check alone.
  const std::vector<Case> cases = {
      {"a Boolean read of an integer", [] { THotelSetupTX::SettingBool(TSetting::hsNoOfStars); },
       message("Boolean", "NoOfStars")},
      {"an integer read of a text", [] { THotelSetupTX::SettingInt(TSetting::hsHotelName); },
       message("Integer", "HotelName")},
      {"a time read of a Boolean", [] { THotelSetupTX::SettingTime(TSetting::hsForceOnCashierID); },
       message("Time", "ForceOnCashierID")},
      {"a float read of an integer", [] { THotelSetupTX::SettingFloat(TSetting::hsNoOfStars); },
       message("Float", "NoOfStars")},
      {"a date read of a time", [] { THotelSetupTX::SettingDateTime(TSetting::hsDayroomsLaterThanTime); },
       message("DateTime", "DayroomsLaterThanTime")},
      {"a time stamp read of a date", [] { THotelSetupTX::SettingDateTimeYYYYMMDD(TSetting::hsDateOpening); },
       message("DateTimeYYYMMDD", "DateOpening")},
      {"a Boolean written to a text", [] { THotelSetupTX::SetSettingBool(TSetting::hsHotelName, true); },
       message("Boolean", "HotelName")},
      {"an integer written to a Boolean", [] { THotelSetupTX::SetSettingInt(TSetting::hsForceOnCashierID, 1); },
       message("Integer", "ForceOnCashierID")},
      {"a time written to a text", [] { THotelSetupTX::SetSettingTime(TSetting::hsHotelName, 0.5); },
       message("Time", "HotelName")},
      {"a float written to an integer", [] { THotelSetupTX::SetSettingFloat(TSetting::hsNoOfStars, 1.5); },
       message("Float", "NoOfStars")},
      {"a date written to a float", [] { THotelSetupTX::SetSettingDateTime(TSetting::hsVatValue0, 41973); },
       message("DateTime", "VatValue0")},
      {"a time stamp written to a date",
       [] { THotelSetupTX::SetSettingDateTimeYYYYMMDD(TSetting::hsDateOpening, 41973); },
       message("DateTimeYYYMMDD", "DateOpening")},
  };
  // Every case must throw EGeneralError with the exact text; a call that returns normally is
  // recorded as a failure instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.run();
      ADD_FAILURE() << "the kind must be refused";
    } catch (const EGeneralError& e) {
      EXPECT_EQ(ToUtf8(e.Message()), c.message);
    }
  }
  try {
    // Customer number 5 asks for a per-hotel value, and HotelName is declared as general, so the
    // per-hotel rule refuses with EMorvaneException.
    THotelSetupMX::GetSetting(TSetting::hsHotelName, 5);
    ADD_FAILURE() << "the name is no hotel's own";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(ToUtf8(e.Message()),
              "THotelSetupMX.GetSetting: Setting is called per hotel, but is not marked as a per hotel setting in "
              "HotelSetupKL.Setting.SearchKey: HotelName");
  }
}

TEST_F(HotelSetupStatementsTest, PagesAndPerHotelFlagsComeFromTheDeclarations) {
  struct Case {
    const char16_t* key;
    TTabPageName page;
    bool perHotel;
  };
  // Lookups are by key text in any letter case, and EMail_Password is found by its key rather than
  // by its member's name; an unknown or empty key gives tpnNotShown and no per-hotel flag.
  const std::vector<Case> cases = {
      {u"HotelName", TTabPageName::tpnNameAddress, false},          {u"noofstars", TTabPageName::tpnStatistic, true},
      {u"EMail_Password", TTabPageName::tpnEmail, false},  // a key that differs from its member's name
      {u"NoSuchSettingAnywhere", TTabPageName::tpnNotShown, false}, {u"", TTabPageName::tpnNotShown, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.key));
    EXPECT_EQ(THotelSetupFX::GetPageName(c.key), c.page);
    EXPECT_EQ(THotelSetupFX::GetPerHotel(c.key), c.perHotel);
  }
  ScriptedState s;
  // A release with no lock held returns true, sends nothing and leaves no lock trace behind.
  EXPECT_TRUE(THotelSetupFX::Lock(s, false, TSetting::hsHotelName)) << "no lock was ever asked for";
  EXPECT_TRUE(s.connection.executed.empty());
  EXPECT_EQ(THotelSetupFX::GetSetupLockTrace(), nullptr);
}

}  // namespace
}  // namespace rt::framework
