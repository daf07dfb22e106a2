// The card, cash-box, session-record, terminal and staff-department record
// classes over a scripted connection: the statement each operation writes,
// word for word, with what it binds; numbers from outside checked before any
// statement is written; the cash-box event tables.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/data/records/card_fx.h"
#include "framework/data/records/cash_box_fx.h"
#include "framework/data/records/cash_box_personel_x_tab_fx.h"
#include "framework/data/records/integer_list.h"
#include "framework/data/records/personel_departments_x_tab_fx.h"
#include "framework/data/records/personnel_card_x_tab_fx.h"
#include "framework/data/records/personnel_log_info_fx.h"
#include "framework/data/records/terminal_fx.h"
#include "framework/queries/client/basic_client.h"
#include "framework/util/morvane_exception.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using db::Value;
using ::testing::HasSubstr;
using testing::ScriptedConnection;
using testing::ScriptedState;

// Drives the card, cash-box, session-record, terminal and staff-department record classes against
// a scripted connection whose answer callback decides what each executed statement returns. The
// main table-driven test runs each operation on its own ScriptedState, then compares one recorded
// statement and its bound parameters as text. Further tests feed department lists and staff rows
// holding non-integers and expect an EMorvaneException with nothing executed. Others check
// ParseInteger's accepted forms, the cash-box event abbreviations and list, and how terminal
// Connect picks insert, update or no write. H is the table hint spliced after table names when
// building the expected statements.
constexpr const char16_t* H = u" WITH (NOLOCK) ";

// Each TEST_F gets a new fixture, so the shared state and its recorded statements start empty in
// every test.
class SessionRecordsTest : public ::testing::Test {
 protected:
  // The unit controller is initialized once before the first test of the suite and finalized after
  // the last.
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  // Precondition: at least one statement has been executed, since back() on an empty list is
  // undefined.
  const String& Sent() const { return state.connection.executed.back(); }
  // The bound parameters of the last statement as "name=value".
  std::vector<String> Bound() const {
    std::vector<String> bound;
    for (const db::Param& p : state.connection.boundParams.back())
      bound.push_back(p.name + u"=" + (p.value.IsNull() ? String(u"NULL") : p.value.AsString()));
    return bound;
  }

  ScriptedState state;
};

// Joins with CRLF between lines and none after the last, so Lines({"a","b"}) is "a\r\nb"; one line
// comes back unchanged and an empty list gives an empty text.
String Lines(std::initializer_list<String> lines) {
  String text;
  for (const String& line : lines) {
    if (!text.empty()) text += u"\r\n";
    text += line;
  }
  return text;
}

// what labels the trace, run performs the operation on a fresh state, statement and bound are the
// expected text and params in order, and afterSearch picks the last statement instead of the
// first.
struct SelectCase {
  const char* what;
  std::function<void(ScriptedState&)> run;
  String statement;
  std::vector<String> bound;
  bool afterSearch = false;
};

TEST_F(SessionRecordsTest, EveryOperationWritesItsStatementWordForWord) {
  const String cashBoxes = u"/*TCashBoxFX.CreateSQL*/ SELECT * FROM dbo.CashBox" + String(H);
  const String links = String(
                           u"/*TPersonnelCardXTabFX.OpenByPrimaryKey*/ SELECT PCX.*,P.UserIDCode,P.Passwd,"
                           u"Card.CardString,CT.Type FROM Personel P ") +
                       H + u"INNER JOIN PersonnelCardXTab PCX " + H +
                       u" ON P.UserIDNumber=PCX.UserIDNumber AND PCX.LogNumberDelete IS NULL INNER JOIN Card " + H +
                       u" ON PCX.FK_Card=Card.PK_Card INNER JOIN CardTypeXTab CTX " + H +
                       u" ON Card.PK_Card=CTX.FK_Card INNER JOIN CardType CT " + H +
                       u" ON CTX.FK_CardType=CT.PK_CardType AND CT.Enabled=1";
  const std::vector<SelectCase> cases = {
      {"cash boxes without the system's",
       [](ScriptedState& s) {
         TCashBoxFX q(nullptr, &s);
         // ExcludeSystem alone adds one WHERE line naming the 'System' box.
         q.ExcludeSystem();
         q.Open();
       },
       Lines({cashBoxes, u"WHERE Name <> 'System'"}),
       {}},
      {"selectable cash boxes",
       [](ScriptedState& s) {
         TCashBoxFX q(nullptr, &s);
         q.SelectSelectable();
         q.Open();
       },
       Lines({cashBoxes, u"WHERE Name <> 'System' AND NOT CashRegisterMarking IS NULL AND MArkAsDeleted IS NULL"}),
       {}},
      {"active cash boxes of two departments",
       [](ScriptedState& s) {
         TCashBoxFX q(nullptr, &s);
         // SelectOnlyActive opens the WHERE and the department filter follows as an AND line.
         q.SelectOnlyActive();
         // Spaces and a plus sign are dropped while the minus is kept, giving IN (3,-4,5).
         q.SelectForDepartment(u" 3, -4,+5");
         q.Open();
       },
       Lines({cashBoxes, u"WHERE ISNULL(MarkAsDeleted, 0) = 0", u"AND FK_Department IN (3,-4,5)"}),
       {}},
      {"an empty department list adds nothing",
       [](ScriptedState& s) {
         TCashBoxFX q(nullptr, &s);
         // An empty list leaves the statement with no WHERE at all.
         q.SelectForDepartment(u"");
         q.Open();
       },
       cashBoxes,
       {}},
      {"the edit list names the list object",
       [](ScriptedState& s) {
         TCashBoxFX q(nullptr, &s);
         q.ExcludeSystem();
         // The edit-list statement replaces the whole text, so the earlier ExcludeSystem condition
         // does not appear.
         q.SelectForEditList();
         q.Open();
       },
       String(u"/*TStringListFX.SelectForEditList*/ SELECT PK_CashBox, Name, Amount FROM Cashbox") + H,
       {}},
      {"a tray opened on a cash box",
       [](ScriptedState& s) { TCashBoxFX::LogOpenTray(s, 7); },
       Lines({cashBoxes, u"WHERE dbo.CashBox.PK_CashBox=:PK_CashBox"}),
       {u"PK_CashBox=7"}},
      {"cash boxes of a staff member in a department",
       [](ScriptedState& s) {
         TCashBoxPersonelXTabFX q(nullptr, &s);
         q.SelectWithCashboxInfo();
         // FK_Personel goes through Properties while FK_Department is set by name; both end up
         // bound in that order.
         q.Properties->SetFK_Personel(12);
         q.SetAsInteger(u"FK_Department", 3);
         q.Open();
       },
       Lines({u"/*TCashBoxPersonelXTabFX.SelectWithCashboxInfo*/", u"select CPX.*, CB.Name, CB.Amount",
              u"from dbo.CashBoxPersonelXTab CPX with (NOLOCK)",
              u"  inner join dbo.CashBox CB with (NOLOCK) on CPX.FK_Cashbox = CB.PK_Cashbox",
              u"WHERE CPX.FK_Personel=:FK_Personel", u"AND CB.FK_Department=:FK_Department"}),
       {u"FK_Personel=12", u"FK_Department=3"}},
      {"a staff member's cash boxes removed",
       [](ScriptedState& s) { TCashBoxPersonelXTabFX::DeleteForPersonel(s, 42); },
       u"/*TCashBoxPersonelXTabFX.DeleteForPersonel*/DELETE CashBoxPersonelXTab WHERE FK_Personel = 42",
       {}},
      {"every session record removed",
       [](ScriptedState& s) { TPersonnelLogInfoFX::DeleteAll(s); },
       u"/*TPersonnelLogInfoFX.DeleteAll*/ DELETE PersonnelLogInfo",
       {}},
      {"a card added",
       [](ScriptedState& s) { TCardFX::CardAdd(s, u"; 1234 tpbc^99?", 5); },
       u"/*TCardFX.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.Card WITH (ROWLOCK) (LogNumber,CardString) VALUES "
       u"(:LogNumber,:CardString)",
       {u"LogNumber=5", u"CardString=; 1234 tpbc^99?"}},
      {"a card's text changed",
       [](ScriptedState& s) { TCardFX::CardUpdate(s, 8, u"x' OR 1=1 --"); },
       Lines({u"/*TCardFX.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.Card SET CardString=:CardString",
              u"WHERE dbo.Card.PK_Card=:PK_Card"}),
       {u"CardString=x' OR 1=1 --", u"PK_Card=8"}},
      {"the active links of two staff members",
       [](ScriptedState& s) {
         TPersonnelCardXTabFX q(nullptr, &s);
         // Each key adds an OR line after the always-false (1=2) start, so two keys give two OR
         // lines and a closing bracket.
         q.OpenByPrimaryKey(TCardXTabPrimaryKeys{{4, 0}, {9, 0}});
       },
       Lines({links, u"WHERE ((1=2)", u"OR (P.UserIDNumber=4)", u"OR (P.UserIDNumber=9)", u")"}),
       {}},
      {"every active link",
       [](ScriptedState& s) {
         TPersonnelCardXTabFX q(nullptr, &s);
         // With no keys no WHERE is written and every active link is selected.
         q.OpenByPrimaryKey(TCardXTabPrimaryKeys{});
       },
       links,
       {}},
      {"a card found by its text",
       [](ScriptedState& s) {
         TPersonnelCardXTabFX q(nullptr, &s);
         // The card text is bound as :CardString and never copied into the statement.
         q.OpenByCardString(u"'; DROP TABLE Card --");
       },
       Lines({links, u"WHERE Card.CardString = :CardString"}),
       {u"CardString='; DROP TABLE Card --"}},
      {"a new link inserted with parameters",
       [](ScriptedState& s) { TPersonnelCardXTabFX::PersonnelCardAdd(s, 4, 6, 100); },
       u"/*TPersonnelCardXTabFX.PersonnelCardAdd*/ INSERT INTO PersonnelCardXTab (UserIDNumber,FK_Card,"
       u"LogNumberCreate) VALUES (:UserIDNumber,:FK_Card,:LogNumberCreate)",
       {u"UserIDNumber=4", u"FK_Card=6", u"LogNumberCreate=100"},
       true},
      {"the night audit's flags cleared on every terminal",
       [](ScriptedState& s) { TTerminalFX::SetNightAuditRunning(s, u"ANY", false); },
       Lines(
           {u"/*TTerminalFX.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.Terminals SET NightAuditRunning=:NightAuditRunning",
            u",TerminateOnce=:TerminateOnce"}),
       {u"NightAuditRunning=False", u"TerminateOnce=False"}},
      {"terminals told to end",
       [](ScriptedState& s) { TTerminalFX::GetTerminateAll(&s); },
       u"/*TExtSQLQuery.GetTerminateAll*/SELECT COUNT (*) FROM Terminals  WITH (NOLOCK) WHERE TerminateAll>0",
       {}},
      {"the night audit's flag asked for",
       [](ScriptedState& s) { TTerminalFX::IsNightAuditRunning(&s); },
       u"/*TTerminalFX.GetNightAuditRunning*/ SELECT COUNT(*) FROM Terminals  WITH (NOLOCK) WHERE "
       u"NightAuditRunning>0",
       {}},
      {"a user's department links",
       [](ScriptedState& s) { TPersonelDepartmentsXtabFX::Exists(&s, 4, 0); },
       Lines({u"/*TPersonelDepartmentsXtabFX.CreateSQL*/ SELECT * FROM dbo.PersonelDepartmentsXtab" + String(H),
              u"WHERE dbo.PersonelDepartmentsXtab.UserIDNumber=:UserIDNumber"}),
       {u"UserIDNumber=4"}},
      {"a user's link to one department",
       [](ScriptedState& s) { TPersonelDepartmentsXtabFX::Exists(&s, 4, 2); },
       Lines({u"/*TPersonelDepartmentsXtabFX.CreateSQL*/ SELECT * FROM dbo.PersonelDepartmentsXtab" + String(H),
              u"WHERE dbo.PersonelDepartmentsXtab.FK_Department=:FK_Department",
              u"AND dbo.PersonelDepartmentsXtab.UserIDNumber=:UserIDNumber"}),
       {u"FK_Department=2", u"UserIDNumber=4"}},
  };
  // Each case builds its own ScriptedState, so executed and boundParams indices start at zero per
  // case.
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedState s;
    // Searches find nothing, writes touch one row.
    s.connection.answer = [](StringView sql, const std::vector<db::Param>&) {
      // A statement counts as a search only if it contains SELECT or select in that exact case;
      // the staff cash-box statement is written in lower case.
      if (sql.find(u"SELECT") != StringView::npos || sql.find(u"select") != StringView::npos)
        return ScriptedConnection::Rows({u"Value"}, {});
      // Every other statement is treated as a write that touched one row.
      return ScriptedConnection::Affected(1);
    };
    c.run(s);
    // The statement of interest is the last one of a write after a search,
    // otherwise the first (an identity may follow).
    const std::size_t at = c.afterSearch ? s.connection.executed.size() - 1 : 0;
    // If nothing ran and afterSearch is set, size()-1 wraps to the largest size_t and this
    // assertion fails instead of indexing past the end.
    ASSERT_GT(s.connection.executed.size(), at);
    EXPECT_EQ(ToUtf8(s.connection.executed[at]), ToUtf8(c.statement));
    std::vector<String> bound;
    // Builds the same name=value form as Bound, but for the chosen statement rather than the last
    // one.
    for (const db::Param& p : s.connection.boundParams[at])
      bound.push_back(p.name + u"=" + (p.value.IsNull() ? String(u"NULL") : p.value.AsString()));
    EXPECT_EQ(bound, c.bound);
  }
}

TEST_F(SessionRecordsTest, NumbersFromOutsideAreIntegersOrNothingIsSent) {
  struct Case {
    const char* list;
    const char* message;
  };
  // Each message is matched as a substring, so cases whose wording goes on after "in the list"
  // check only the start.
  const std::vector<Case> cases = {
      {"1,2); DROP TABLE CashBox; --", "TCashBoxFX.SelectForDepartment: '2); DROP TABLE CashBox; --' in the list"},
      {"1,,2", "TCashBoxFX.SelectForDepartment: '' in the list '1,,2' is not an integer"},
      {"0x1F", "TCashBoxFX.SelectForDepartment: '0x1F' in the list '0x1F' is not an integer"},
      {"2147483648", "TCashBoxFX.SelectForDepartment: '2147483648' in the list"},
      {"1 OR 1=1", "TCashBoxFX.SelectForDepartment: '1 OR 1=1' in the list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    TCashBoxFX q(nullptr, &state);
    try {
      // The list is refused while filtering is set up, before any statement exists.
      q.SelectForDepartment(FromUtf8(c.list));
      // Reached only when SelectForDepartment returned without throwing.
      ADD_FAILURE() << "the list must be refused";
    } catch (const EMorvaneException& e) {
      EXPECT_THAT(ToUtf8(e.Message()), HasSubstr(c.message));
    }
    // A refused list leaves no partial condition: in "1,2); ..." the valid 1 is not kept either.
    EXPECT_TRUE(q.WhereSQL().Empty());
  }
  // Across all five refused lists not one statement reached the connection.
  EXPECT_TRUE(state.connection.executed.empty());
}

TEST_F(SessionRecordsTest, AStaffListWhoseFirstColumnIsNoIntegerSendsNothing) {
  struct Case {
    const char* what;
    Value value;
  };
  // Each value goes into a second row after a valid "7", so the refusal comes from a later row,
  // not the first.
  const std::vector<Case> cases = {
      {"a text with SQL", Value::Text(u"1) OR (1=1")},
      {"NULL", Value()},
      {"a fraction", Value::Float(1.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TClientDataSet staff;
    staff.FieldDefs().push_back({u"UserIDNumber", TFieldType::ftString, 20});
    staff.CreateDataSet();
    staff.Append();
    staff.SetFieldValue(u"UserIDNumber", Value::Text(u"7"));
    staff.Post();
    staff.Append();
    staff.SetFieldValue(u"UserIDNumber", c.value);
    staff.Post();
    TPersonnelCardXTabFX q(nullptr, &state);
    // The throw happens while the key list is read from the data set, so no statement is sent.
    EXPECT_THROW(q.OpenByPrimaryKey(staff), EMorvaneException);
  }
  EXPECT_TRUE(state.connection.executed.empty());

  TClientDataSet staff;
  staff.FieldDefs().push_back({u"UserIDNumber", TFieldType::ftString, 20});
  staff.CreateDataSet();
  staff.Append();
  // Surrounding spaces are allowed: " 12 " is read as 12 and written as a plain integer in the OR
  // clause.
  staff.SetFieldValue(u"UserIDNumber", Value::Text(u" 12 "));
  staff.Post();
  TPersonnelCardXTabFX q(nullptr, &state);
  q.OpenByPrimaryKey(staff);
  EXPECT_THAT(ToUtf8(Sent()), HasSubstr("WHERE ((1=2)\r\nOR (P.UserIDNumber=12)\r\n)"));
}

TEST_F(SessionRecordsTest, IntegersAreReadStrictly) {
  struct Case {
    const char16_t* text;
    std::optional<int> number;
  };
  // Accepts the full 32-bit range with optional sign and surrounding spaces; one past the maximum,
  // an empty text, a bare sign, decimals, exponents and inner spaces all give nullopt.
  const std::vector<Case> cases = {
      {u"0", 0},
      {u" -17 ", -17},
      {u"+5", 5},
      {u"2147483647", 2147483647},
      {u"-2147483648", -2147483647 - 1},
      {u"2147483648", std::nullopt},
      {u"", std::nullopt},
      {u"-", std::nullopt},
      {u"1.0", std::nullopt},
      {u"1e3", std::nullopt},
      {u"1 2", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInteger(c.text), c.number) << ToUtf8(c.text);
}

TEST_F(SessionRecordsTest, CashBoxEventsHaveTheirAbbreviations) {
  struct Case {
    const char16_t* value;
    const char16_t* abbreviation;
  };
  // Known codes map to abbreviations, 1 and 2 both to CRS; unknown numbers, non-numbers and the
  // empty text come back unchanged.
  const std::vector<Case> cases = {{u"X", u"X"},   {u"-1", u"-1"},  {u"3", u"CDO"}, {u"0", u"CIS"}, {u"1", u"CRS"},
                                   {u"2", u"CRS"}, {u"10", u"CRC"}, {u"11", u"11"}, {u"", u""}};
  for (const Case& c : cases) EXPECT_EQ(TCashBoxFX::GetCashBoxEventAbb(c.value), c.abbreviation) << ToUtf8(c.value);

  const String list = TCashBoxFX::GetCashBoxEventListAbbTextCR_FMT();
  std::vector<String> lines;
  std::size_t start = 0;
  // Splits on CRLF; start only reaches the end of the list when the last line also ends with CRLF.
  for (std::size_t end; (end = list.find(u"\r\n", start)) != String::npos; start = end + 2)
    lines.push_back(list.substr(start, end - start));
  EXPECT_EQ(start, list.size()) << "every line ends with a line break";
  // The list holds eleven events; the first, eighth and last lines are checked by text.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], u"CIS - Cash Incomplete Sales");
  EXPECT_EQ(lines[7], u"ZRP - Z-Report Print");
  EXPECT_EQ(lines[10], u"CRC - Cash Receipt Copy");
}

TEST_F(SessionRecordsTest, AConnectingTerminalIsPreparedButNotWritten) {
  // An unknown terminal: an insert is prepared.
  state.connection.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"Name", u"TerminateOnce", u"NightAuditRunning"}, {});
  };
  TTerminalFX terminal(nullptr, &state);
  terminal.Connect(u"DESK-1");
  // Connect sends only the search; the prepared write waits for ExecSQL.
  ASSERT_EQ(state.connection.executed.size(), 1u) << "only the search was sent";
  EXPECT_EQ(Sent(), Lines({u"/*TTerminalFX.CreateSQL*/ SELECT * FROM dbo.Terminals" + String(H),
                           u"WHERE dbo.Terminals.Name=:Name"}));
  EXPECT_EQ(terminal.ExecSQLMode(), TExecSQLMode::esqlInsert);
  // The scripted answer is cleared before the write is run.
  state.connection.answer = nullptr;
  terminal.ExecSQL(false, true);
  EXPECT_EQ(Sent(),
            u"/*TTerminalFX.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.Terminals WITH (ROWLOCK) "
            u"(NightAuditRunning,Name) VALUES (:NightAuditRunning,:Name)");
  // The insert binds NightAuditRunning as False and the name, but not TerminateOnce.
  EXPECT_EQ(Bound(), (std::vector<String>{u"NightAuditRunning=False", u"Name=DESK-1"}));

  // A terminal told to end once: an update that clears the flag.
  state.connection.answer = [](StringView, const std::vector<db::Param>&) {
    // A row with TerminateOnce true makes Connect prepare an update.
    return ScriptedConnection::Rows({u"Name", u"TerminateOnce", u"NightAuditRunning"},
                                    {{Value::Text(u"DESK-1"), Value::Boolean(true), Value::Boolean(false)}});
  };
  TTerminalFX once(nullptr, &state);
  once.Connect(u"DESK-1");
  EXPECT_EQ(once.ExecSQLMode(), TExecSQLMode::esqlUpdate);
  state.connection.answer = nullptr;
  once.ExecSQL(false, true);
  EXPECT_EQ(Sent(), Lines({u"/*TTerminalFX.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.Terminals SET "
                           u"TerminateOnce=:TerminateOnce",
                           u"WHERE dbo.Terminals.Name=:Name"}));
  // The update writes TerminateOnce back as False, keyed by the terminal's name.
  EXPECT_EQ(Bound(), (std::vector<String>{u"TerminateOnce=False", u"Name=DESK-1"}));

  // A known terminal: the query stays open on its row.
  state.connection.answer = [](StringView, const std::vector<db::Param>&) {
    // TerminateOnce false with NightAuditRunning true needs no write, so the mode stays esqlNone.
    return ScriptedConnection::Rows({u"Name", u"TerminateOnce", u"NightAuditRunning"},
                                    {{Value::Text(u"DESK-1"), Value::Boolean(false), Value::Boolean(true)}});
  };
  TTerminalFX known(nullptr, &state);
  known.Connect(u"DESK-1");
  // The query stays open on the found row, and its properties read the row's values.
  EXPECT_TRUE(known.Active());
  EXPECT_TRUE(known.Properties->NightAuditRunning());
  EXPECT_EQ(known.ExecSQLMode(), TExecSQLMode::esqlNone);
}

}  // namespace
}  // namespace rt::framework
