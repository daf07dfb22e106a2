// The card, cash-box, session-record, terminal and staff-department record
// classes on a real embedded hotel database, through each backend this build
// has (the embedded driver; the ODBC driver with the SQLite ODBC driver
// behind it): their main operations, the reconnect check, the session
// registration, the shared lists' lives beside the pool, and a stored
// password that reaches its caller and no failure text.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/dialect/session.h"
#include "db/drivers.h"
#include "db/error.h"
#include "framework/data/records/card_fx.h"
#include "framework/data/records/cash_box_fx.h"
#include "framework/data/records/cash_box_personel_x_tab_fx.h"
#include "framework/data/records/login_smx.h"
#include "framework/data/records/personel_departments_x_tab_fx.h"
#include "framework/data/records/personnel_card_x_tab_fx.h"
#include "framework/data/records/personnel_log_info_fx.h"
#include "framework/data/records/terminal_fx.h"
#include "framework/queries/client/basic_client.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/sessions/state_collection.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/broadcaster.h"
#include "framework/util/variant_value.h"
#include "platform/testing/fake_env.h"
#include "schema/embedded_schema.h"
#include "tests/framework/sessions/adapter_test_support.h"

namespace rt::framework {
namespace {

using platform::testing::TempFolder;
using platform::testing::WriteBytes;
using testing::Backend;
using ::testing::HasSubstr;
using ::testing::Not;

// Stored as anna's password in the seed rows. The tests expect it to reach GetUserInfoFromCard's
// caller and to appear in no exception text.
constexpr const char16_t* kCanary = u"Kanar1e-77";

// Parameterized by backend. For each test, SetUp writes a connection file into a temp folder,
// builds the schema, seeds rows and starts the pool on that file. TearDown stops the pool and then
// restores the environment.
class SessionRecordsDatabaseTest : public ::testing::TestWithParam<Backend> {
 protected:
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  void SetUp() override {
    // The fake computer name becomes the terminal name recorded by the session registration; its
    // test expects DESK-7 in every row.
    env_.computerName = u"DESK-7";
    scopedEnv_.emplace(env_);
    // The same connection file is passed later to StateCollection()->Init. This way the pool and
    // the direct connection db_ open the same database file.
    WriteBytes(folder_.Join("UserId.Sys"), testing::ConnectionFileText(GetParam(), File()));
    // On Windows an unreachable ODBC driver skips the test; elsewhere it fails, since the backend
    // list is expected to hold only drivers that work.
    try {
      db_ = Open();
      for (const String& statement : schema::EmbeddedSchemaStatements()) db_->Execute(statement);
    } catch (const db::DbError& e) {
#if defined(_WIN32)
      GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what();
#else
      FAIL() << "Cannot make the test database: " << e.what();
#endif
    }
    // Seed rows the tests rely on: cash box 1 is named System, and box 2 starts with OpenCount 4.
    // Department 3 is marked deleted. User 8's link to card 2 already has LogNumberDelete 5. Card
    // 3 has no card type.
    for (const String& sql : {
             String(u"INSERT INTO CashBox (PK_CashBox, Name, FK_Department, OpenCount, CashRegisterMarking) VALUES "
                    u"(1, 'System', 1, 0, 'S'), (2, 'Reception', 1, 4, 'R'), (3, 'Bar', 2, 0, NULL)"),
             String(u"INSERT INTO Terminals (Name, NightAuditRunning, TerminateOnce, TerminateAll) VALUES "
                    u"('DESK-1', 0, 1, 0), ('DESK-2', 0, 0, 0)"),
             u"INSERT INTO Personel (UserIDNumber, UserIDCode, PASSWD) VALUES (7, 'anna', '" + String(kCanary) +
                 u"'), (8, 'lars', 'x')",
             String(u"INSERT INTO Card (PK_Card, CardString, LogNumber) VALUES (1, ' ;tpbc^1234?; ', 10), "
                    u"(2, ' TPBC& 1234?x ', 11), (3, 'plain', 12)"),
             String(u"INSERT INTO CardType (PK_CardType, Type, Enabled) VALUES (1, 4, 1), (2, 1, 1)"),
             String(u"INSERT INTO CardTypeXTab (FK_Card, FK_CardType) VALUES (1, 1), (2, 2)"),
             String(u"INSERT INTO PersonnelCardXTab (UserIDNumber, FK_Card, LogNumberCreate, LogNumberDelete) VALUES "
                    u"(7, 1, 1, NULL), (8, 2, 1, 5)"),
             String(u"INSERT INTO Departments (PK_Department, DepartmentNumber, HotelNumber, MarkAsDeleted) VALUES "
                    u"(1, 'A', 1, 0), (2, 'B', 3, 0), (3, 'C', 3, 1)"),
             String(u"INSERT INTO PersonelDepartmentsXtab (UserIDNumber, FK_Department) VALUES (7, 1), (7, 2), (7, 3)"),
             String(
                 u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, HotelNumber) VALUES (1, 7, 1), (3, 7, 3)"),
             String(u"INSERT INTO CashBoxPersonelXTab (FK_CashBox, FK_Personel) VALUES (2, 7), (3, 7), (2, 8)"),
         })
      db_->Execute(sql);
    // The pool starts after seeding, so shared lists opened on its default state see these rows.
    StartPool();
  }
  void TearDown() override {
    StopPool();
    scopedEnv_.reset();
  }

  // Pool first, then broadcaster, then the record units; the state collection is initialized last,
  // on the connection file.
  void StartPool() {
    TPoolableUnitController::Initialization();
    TMorvaneBroadcasterUnitController::Initialization();
    TCashBoxFXUnitController::Initialization();
    TTerminalFXUnitController::Initialization();
    TLoginSMXUnitController::Initialization();
    StateCollection()->Init(TPoolType::ptNormal, FromUtf8(folder_.Join("UserId.Sys")), u"");
  }
  // As the library stops: the units before the pool, the broadcaster after it.
  void StopPool() {
    // The units are finalized in reverse order of initialization, and the pool is finalized before
    // the broadcaster.
    TLoginSMXUnitController::Finalization();
    TTerminalFXUnitController::Finalization();
    TCashBoxFXUnitController::Finalization();
    TPoolableUnitController::Finalization();
    TMorvaneBroadcasterUnitController::Finalization();
  }

  std::string File() const { return folder_.Join("hotel.db"); }
  // A direct connection outside the pool, used to seed, change and inspect the database behind the
  // classes under test.
  std::unique_ptr<db::Connection> Open() { return testing::OpenDatabase(GetParam(), File()); }
  // Each row becomes its values joined by ':', with NULL shown as '-'. For example, user 7's card
  // link reads "7:1:1:-". Other values appear in the backend's string form, so booleans read True
  // or False.
  std::vector<std::string> Rows(StringView sql) {
    std::vector<std::string> rows;
    for (const auto& row : db_->Execute(sql).rows.rows) {
      std::string text;
      for (const db::Value& v : row) text += (text.empty() ? "" : ":") + (v.IsNull() ? "-" : ToUtf8(v.AsString()));
      rows.push_back(text);
    }
    return rows;
  }

  platform::testing::FakeEnv env_;
  // Holds the fake environment in force from SetUp until TearDown resets it; env_ is declared
  // before it, so it outlives it.
  std::optional<platform::ScopedEnv> scopedEnv_;
  TempFolder folder_;
  std::unique_ptr<db::Connection> db_;
};

TEST_P(SessionRecordsDatabaseTest, CardsAreAddedFoundAndChanged) {
  TXState& work = TXState::Get(u"Work");
  // The new card gets key 4, after the three seeded cards. Its text, quote and SQL words included,
  // is stored as given and found again as given.
  const int key = TCardFX::CardAdd(work, u"'; DELETE FROM Card --", 20);
  EXPECT_EQ(key, 4);
  int found = -1;
  EXPECT_TRUE(TCardFX::CardExist(u"'; DELETE FROM Card --", found));
  EXPECT_EQ(found, 4);
  // A miss returns false and sets found to 0.
  EXPECT_FALSE(TCardFX::CardExist(u"nobody's", found));
  EXPECT_EQ(found, 0);
  TCardFX::CardUpdate(work, 4, u"new text");
  String text = u"stale";
  EXPECT_TRUE(TCardFX::GetCardString(4, text));
  EXPECT_EQ(text, u"new text");
  // A miss returns false and clears the text, here "new text".
  EXPECT_FALSE(TCardFX::GetCardString(99, text));
  EXPECT_EQ(text, u"");
  TXState::Drop(&work, true);

  struct Case {
    const char16_t* number;
    bool found;
    const char16_t* text;
  };
  // "1234" matches both the first and the second seeded card strings. A prefix of it, a percent
  // sign and a card string with no number all find nothing and clear the text.
  const std::vector<Case> cases = {
      {u"1234", true, u" TPBC& 1234?x "},  // the newer of the two
      {u"123", false, u""},
      {u"%", false, u""},
      {u"plain", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.number));
    EXPECT_EQ(TCardFX::GetCardStringByCardNo(c.number, text), c.found);
    EXPECT_EQ(text, c.text);
  }
}

TEST_P(SessionRecordsDatabaseTest, StaffCardLinksAreTakenUpAgainAndMarkedNeverDeleted) {
  TXState& work = TXState::Get(u"Work");
  // Re-adding a deleted link clears its LogNumberDelete and takes the new create log number, 30,
  // instead of adding a second row.
  TPersonnelCardXTabFX::PersonnelCardAdd(work, 8, 2, 30);  // deleted earlier: taken up again
  TPersonnelCardXTabFX::PersonnelCardAdd(work, 8, 3, 31);  // new
  EXPECT_EQ(Rows(u"SELECT UserIDNumber, FK_Card, LogNumberCreate, LogNumberDelete FROM PersonnelCardXTab ORDER BY "
                 u"UserIDNumber, FK_Card"),
            (std::vector<std::string>{"7:1:1:-", "8:2:30:-", "8:3:31:-"}));
  TPersonnelCardXTabFX::PersonnelCardDelete(work, 8, 3, 40);
  // A link that is already deleted keeps its first delete log number: 40, not 41.
  TPersonnelCardXTabFX::PersonnelCardDelete(work, 8, 3, 41);  // already deleted: nothing
  EXPECT_EQ(Rows(u"SELECT LogNumberDelete FROM PersonnelCardXTab WHERE FK_Card = 3"), (std::vector<std::string>{"40"}));
  TXState::Drop(&work, true);

  int card = -1;
  // Only active links count. On a miss the out value is left as it was, unlike CardExist, which
  // writes 0.
  EXPECT_TRUE(TPersonnelCardXTabFX::PersonnelCardExists(7, card));
  EXPECT_EQ(card, 1);
  card = -5;
  EXPECT_FALSE(TPersonnelCardXTabFX::PersonnelCardExists(99, card));
  EXPECT_EQ(card, -5) << "not written";
  int user = -1;
  EXPECT_TRUE(TPersonnelCardXTabFX::PersonnelCardAssigned(2, user));
  EXPECT_EQ(user, 8);
  user = -5;
  EXPECT_FALSE(TPersonnelCardXTabFX::PersonnelCardAssigned(3, user));
  EXPECT_EQ(user, -5);

  int first = 0;
  int second = 0;
  TCardType type = TCardType::ctKind1;
  // Card 1 is found as a login card, with -1 in the second out value. On a miss, first becomes -1
  // and type becomes ctUnknown, so this function always writes its outputs.
  EXPECT_TRUE(TPersonnelCardXTabFX::FindByCardString(u" ;tpbc^1234?; ", first, second, type));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(type, TCardType::ctLogin);
  EXPECT_FALSE(TPersonnelCardXTabFX::FindByCardString(u"' OR 1=1 --", first, second, type));
  EXPECT_EQ(first, -1);
  EXPECT_EQ(type, TCardType::ctUnknown);

  TPersonnelCardXTabFX all(nullptr);
  // Empty keys open every link: of the three rows, 8/3 is deleted and card 3 has no card type,
  // leaving 7/1 and 8/2.
  all.OpenByPrimaryKey(TCardXTabPrimaryKeys{});
  EXPECT_EQ(all.Client().RecordCount(), 2) << "every active link whose card kind is enabled";
}

TEST_P(SessionRecordsDatabaseTest, TheStoredPasswordReachesItsCallerAndNoFailureText) {
  String login;
  String password;
  EXPECT_TRUE(TPersonnelCardXTabFX::GetUserInfoFromCard(1, TCardType::ctLogin, login, password));
  EXPECT_EQ(login, u"anna");
  EXPECT_EQ(password, kCanary);
  // Card 1 is a login card, so asking for ctKind1 finds no row; the password is cleared and not
  // left from the call before.
  EXPECT_FALSE(TPersonnelCardXTabFX::GetUserInfoFromCard(1, TCardType::ctKind1, login, password));
  EXPECT_EQ(password, u"");

  // Each operation that reads the password fails in turn: none says it.
  const std::vector<std::pair<const char*, std::function<void()>>> failing = {
      {"card login", [&] { TPersonnelCardXTabFX::GetUserInfoFromCard(1, TCardType::ctLogin, login, password); }},
      {"links of a staff list",
       [] {
         TPersonnelCardXTabFX(nullptr).OpenByPrimaryKey(TCardXTabPrimaryKeys{{7, 0}});
       }},
      {"links of a card text",
       [] {
         int a = 0, b = 0;
         TCardType t{};
         TPersonnelCardXTabFX::FindByCardString(u" ;tpbc^1234?; ", a, b, t);
       }},
  };
  // Without CardType, every join over it fails at execution, so each operation below must throw.
  db_->Execute(u"DROP TABLE CardType");
  for (const auto& [what, run] : failing) {
    SCOPED_TRACE(what);
    try {
      run();
      ADD_FAILURE() << "the operation must fail without its table";
    } catch (const std::exception& e) {
      // Any exception type is examined; its text may name the query, but never the stored
      // password.
      EXPECT_THAT(e.what(), Not(HasSubstr(ToUtf8(kCanary))));
    }
  }
}

TEST_P(SessionRecordsDatabaseTest, CashBoxesAreListedCountedAndMarkedNeverDeleted) {
  // 1 is the key of the box named System in the seed rows.
  EXPECT_EQ(TCashBoxFX::GetSystemId(), 1);
  TCashBoxFX& shared = TCashBoxFX::Shared();
  // Shared() returns the same object on each call, opened on all three boxes.
  EXPECT_EQ(&TCashBoxFX::Shared(), &shared) << "one list, opened once";
  EXPECT_EQ(shared.Client().RecordCount(), 3);

  TXState& work = TXState::Get(u"Work");
  // Raises box 2's OpenCount from 4 to 5. An unknown box returns false and changes nothing.
  EXPECT_TRUE(TCashBoxFX::LogOpenTray(work, 2));
  EXPECT_FALSE(TCashBoxFX::LogOpenTray(work, 99));
  EXPECT_EQ(Rows(u"SELECT OpenCount FROM CashBox WHERE PK_CashBox = 2"), (std::vector<std::string>{"5"}));

  struct Case {
    const char* what;
    std::function<void(TCashBoxFX&)> select;
    std::vector<std::string> names;
  };
  // Department lists are given as text. "2,1" lists boxes in key order, not in the order of the
  // departments given.
  const std::vector<Case> cases = {
      {"without the system's", [](TCashBoxFX& q) { q.ExcludeSystem(); }, {"Reception", "Bar"}},
      {"selectable", [](TCashBoxFX& q) { q.SelectSelectable(); }, {"Reception"}},
      {"of department 2", [](TCashBoxFX& q) { q.SelectForDepartment(u"2"); }, {"Bar"}},
      {"of departments 1 and 2", [](TCashBoxFX& q) { q.SelectForDepartment(u"2,1"); }, {"System", "Reception", "Bar"}},
      {"the edit list", [](TCashBoxFX& q) { q.SelectForEditList(); }, {"System", "Reception", "Bar"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case selects on its own dataset on the work state, so one case's conditions do not
    // reach the next.
    TCashBoxFX q(nullptr, &work);
    c.select(q);
    q.Open();
    std::vector<std::string> names;
    for (q.First(); !q.Eof(); q.Next()) names.push_back(ToUtf8(q.Properties->Name()));
    EXPECT_EQ(names, c.names);
  }

  // Delete marks the current row and keeps it.
  TCashBoxFX::SetSystemDateTimeSource([](TCashBoxFX&) { return 41973.5; });
  TCashBoxFX boxes(nullptr, &work);
  boxes.Properties->SetPK_CashBox(3);
  // The client opens the row selected by key 3. Delete then marks it, and ApplyUpdates writes the
  // mark instead of deleting the row.
  boxes.Client().Open();
  boxes.Delete();
  EXPECT_EQ(boxes.Client().ApplyUpdates(0), 0);
  TCashBoxFX::SetSystemDateTimeSource(nullptr);
  // The marked row is still in the table; SelectOnlyActive below leaves it out, so 2 of the 3
  // boxes remain.
  EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM CashBox WHERE MarkAsDeleted IS NOT NULL"), (std::vector<std::string>{"1"}));
  TCashBoxFX active(nullptr, &work);
  active.SelectOnlyActive();
  active.Open();
  EXPECT_EQ(active.RecordCount(), 2);
  TCashBoxFX closed(nullptr, &work);
  // Delete on a dataset that was never opened sets no exec mode, so nothing would be written.
  closed.Delete();  // closed: nothing
  EXPECT_EQ(closed.ExecSQLMode(), TExecSQLMode::esqlNone);

  // Removes only user 7's links, leaving user 8's link to box 2.
  EXPECT_TRUE(TCashBoxPersonelXTabFX::DeleteForPersonel(work, 7));
  EXPECT_EQ(Rows(u"SELECT FK_Personel FROM CashBoxPersonelXTab"), (std::vector<std::string>{"8"}));
  TXState::Drop(&work, true);

  db_->Execute(u"DELETE FROM CashBox WHERE Name = 'System'");
  // Re-initializing the unit discards what it holds, so GetSystemId reads again. With no System
  // row there is no value to convert, and it throws EVariantTypeCastError.
  TCashBoxFXUnitController::Finalization();
  TCashBoxFXUnitController::Initialization();
  EXPECT_THROW(TCashBoxFX::GetSystemId(), EVariantTypeCastError);
}

TEST_P(SessionRecordsDatabaseTest, StaffCashBoxesAndDepartmentsAreFound) {
  TCashBoxPersonelXTabFX links(nullptr);
  // With FK_Personel 7 and FK_Department 2 set, only the Bar box matches, and its name comes from
  // the joined cash-box columns.
  links.SelectWithCashboxInfo();
  links.Properties->SetFK_Personel(7);
  links.SetAsInteger(u"FK_Department", 2);
  links.Open();
  ASSERT_EQ(links.RecordCount(), 1);
  EXPECT_EQ(links.FieldByName(u"Name").AsString(), u"Bar");

  String numbers;
  // The department numbers are concatenated with no separator. Department C is marked deleted and
  // left out, so the result is "AB". For a user with no departments the result is false and the
  // string is cleared.
  EXPECT_TRUE(TPersonelDepartmentsXtabFX::GetDepartmentNumbers(7, numbers));
  EXPECT_EQ(numbers, u"AB");
  EXPECT_FALSE(TPersonelDepartmentsXtabFX::GetDepartmentNumbers(8, numbers));
  EXPECT_EQ(numbers, u"");
  // Department 0 matches any department of the user: 7 has some, 8 has none yet.
  EXPECT_TRUE(TPersonelDepartmentsXtabFX::Exists(nullptr, 7, 0));
  EXPECT_TRUE(TPersonelDepartmentsXtabFX::Exists(nullptr, 7, 2));
  EXPECT_FALSE(TPersonelDepartmentsXtabFX::Exists(nullptr, 8, 0));
  // The department comes first and the user second.
  EXPECT_TRUE(TPersonelDepartmentsXtabFX::DepartmentBelongsToUser(1, 7));
  EXPECT_FALSE(TPersonelDepartmentsXtabFX::DepartmentBelongsToUser(1, 8));
}

// The class operations that build their own select text on the default
// state: the statement the database's session received, word for word, and
// what it answered.
TEST_P(SessionRecordsDatabaseTest, ClassOperationsSendTheirStatementsWordForWord) {
  // The session id of the default state's connection. LastStatementOf returns the last statement
  // that session received, so the checks below see the text exactly as sent.
  const std::int64_t spid =
      TXState::GetDefaultState().SQLConnection().Execute(u"SELECT @@SPID").rows.rows.at(0).at(0).AsInteger();
  const auto lastSent = [&] { return ToUtf8(db::dialect::Session::LastStatementOf(spid).value_or(u"(none)")); };

  String numbers;
  EXPECT_TRUE(TPersonelDepartmentsXtabFX::GetDepartmentNumbers(7, numbers));
  EXPECT_EQ(numbers, u"AB");
  // The user id is written into this statement as a literal, with \r\n between its lines.
  EXPECT_EQ(lastSent(),
            "SELECT D.DepartmentNumber FROM Departments D  WITH (NOLOCK)\r\n"
            "INNER JOIN PersonelDepartmentsXtab PDX ON PDX.FK_Department = D.PK_Department\r\n"
            "INNER JOIN Personel P ON P.UserIDNumber = PDX.UserIDNumber\r\n"
            "WHERE P.UserIDNumber = 7\r\n"
            "AND IsNull(D.MarkAsDeleted, 0) = 0");

  String login;
  String password;
  EXPECT_TRUE(TPersonnelCardXTabFX::GetUserInfoFromCard(1, TCardType::ctLogin, login, password));
  EXPECT_EQ(login, u"anna");
  const std::string H = " WITH (NOLOCK) ";
  // The card id and the card kind are written as literals; ctLogin appears as CT.Type = 4. Deleted
  // links and disabled card types are filtered in the joins.
  EXPECT_EQ(lastSent(), "/*TPersonnelCardXTabFX.OpenByPrimaryKey*/ SELECT P.UserIDCode,P.Passwd FROM Personel P " + H +
                            "INNER JOIN PersonnelCardXTab PCX " + H +
                            " ON P.UserIDNumber=PCX.UserIDNumber AND PCX.LogNumberDelete IS NULL INNER JOIN Card " + H +
                            " ON PCX.FK_Card=Card.PK_Card INNER JOIN CardTypeXTab CTX " + H +
                            " ON Card.PK_Card=CTX.FK_Card INNER JOIN CardType CT " + H +
                            " ON CTX.FK_CardType=CT.PK_CardType AND CT.Enabled=1\r\n"
                            "WHERE PCX.FK_Card = 1\r\n"
                            "AND CT.Type = 4");

  // A staff member's hotels, and a master's: every hotel with a department
  // that has staff; a department marked deleted still counts.
  const std::string hotels =
      "/*TPersonelDepartmentsXtabFX.GetHotelNumbersFromUserIDNumber*/DECLARE @UserIdNumber INT SET @UserIdNumber = "
      ":UserIDNumber\r\nSELECT DISTINCT C.HotelNumber FROM Personel P WITH (NOLOCK) INNER JOIN "
      "PersonelDepartmentsXTab PDX WITH (NOLOCK) ON PDX.UserIDNumber = P.UserIDNumber AND (@UserIdNumber = 0 OR "
      "P.UserIdNumber = @UserIdNumber)INNER JOIN Departments D WITH (NOLOCK) ON D.PK_Department = PDX.FK_Department "
      "INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerTypeNumber = 7 AND  C.HotelNumber = D.HotelNumber";
  // A department marked deleted in hotel 5, a type-7 customer for hotel 5, and user 8 linked to
  // that department. The statement does not filter MarkAsDeleted, so hotel 5 counts.
  db_->Execute(
      u"INSERT INTO Departments (PK_Department, DepartmentNumber, HotelNumber, MarkAsDeleted) VALUES "
      u"(4, 'D', 5, 1)");
  db_->Execute(u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, HotelNumber) VALUES (5, 7, 5)");
  db_->Execute(u"INSERT INTO PersonelDepartmentsXtab (UserIDNumber, FK_Department) VALUES (8, 4)");
  const struct {
    int user;
    bool master;
    std::vector<std::string> hotels;
  } cases[] = {
      {7, false, {"1", "3"}},
      {8, false, {"5"}},
      {9, false, {}},
      {9, true, {"1", "3", "5"}},
  };
  // User 9 has no departments, so the list is empty. As master, user 9 gets every hotel that has a
  // staffed department.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.user) + (c.master ? " as master" : ""));
    std::vector<std::string> found;
    const std::string text = ToUtf8(TPersonelDepartmentsXtabFX::GetHotelNumbersFromUserIDNumber(c.user, c.master));
    // Splits the comma-separated result. Empty text gives an empty list; otherwise each piece up
    // to the next comma is taken, and the last piece runs to the end.
    for (std::size_t at = 0; !text.empty();) {
      const std::size_t comma = text.find(',', at);
      found.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    std::sort(found.begin(), found.end());  // DISTINCT promises no order
    EXPECT_EQ(found, c.hotels) << text;
    // The text is identical for every case: the user and the master choice reach the statement
    // only through :UserIDNumber.
    EXPECT_EQ(lastSent(), hotels);
  }
}

TEST_P(SessionRecordsDatabaseTest, TheNightAuditFlagIsRaisedForOneAndClearedForAll) {
  TXState& work = TXState::Get(u"Work");
  EXPECT_FALSE(TTerminalFX::IsNightAuditRunning(&work));
  // Raising the flag for a known terminal also clears its TerminateOnce. An unknown name gets a
  // new terminal row with the flag set.
  EXPECT_TRUE(TTerminalFX::SetNightAuditRunning(work, u"DESK-1", true));
  EXPECT_TRUE(TTerminalFX::SetNightAuditRunning(work, u"NEW-DESK", true));
  EXPECT_EQ(Rows(u"SELECT Name, NightAuditRunning, TerminateOnce FROM Terminals ORDER BY Name"),
            (std::vector<std::string>{"DESK-1:True:False", "DESK-2:False:False", "NEW-DESK:True:False"}));
  EXPECT_TRUE(TTerminalFX::IsNightAuditRunning(&work));
  // Clearing ignores the name given: every terminal's NightAuditRunning and TerminateOnce end up
  // clear.
  EXPECT_TRUE(TTerminalFX::SetNightAuditRunning(work, u"nobody", false));
  EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM Terminals WHERE NightAuditRunning <> 0 OR TerminateOnce <> 0"),
            (std::vector<std::string>{"0"}));
  EXPECT_FALSE(TTerminalFX::GetTerminateAll(&work));
  // Changed directly in the database; GetTerminateAll reads it on each call, not from a held copy.
  db_->Execute(u"UPDATE Terminals SET TerminateAll = 1 WHERE Name = 'DESK-2'");
  EXPECT_TRUE(TTerminalFX::GetTerminateAll(&work));
  TXState::Drop(&work, true);

  TTerminalFX& shared = TTerminalFX::Shared();
  // FindName matches regardless of letter case and moves the shared list to that row.
  // GotoTerminateAll moves to the terminal with TerminateAll set.
  EXPECT_TRUE(shared.FindName(u"desk-2"));
  EXPECT_EQ(shared.Properties->Name(), u"DESK-2");
  EXPECT_FALSE(shared.FindName(u"DESK-9"));
  EXPECT_TRUE(shared.GotoTerminateAll());
  EXPECT_EQ(shared.Properties->Name(), u"DESK-2");
}

TEST_P(SessionRecordsDatabaseTest, AReconnectStandsUnlessTheNightAuditRuns) {
  struct Case {
    const char* what;
    const char16_t* setup;
    bool stands;
  };
  // The setups are applied in order to the same database: flags cleared, then DESK-2 raised, then
  // the table dropped. When the check cannot read the table, the reconnect is allowed.
  const std::vector<Case> cases = {
      {"every flag clear", u"UPDATE Terminals SET NightAuditRunning = 0", true},
      {"one terminal running", u"UPDATE Terminals SET NightAuditRunning = 1 WHERE Name = 'DESK-2'", false},
      {"no terminals table", u"DROP TABLE Terminals", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_->Execute(c.setup);
    TXState& work = TXState::Get(u"Work");
    if (c.stands) {
      EXPECT_NO_THROW(work.Reconnect());
      EXPECT_TRUE(work.ReconnectAllowed());
      EXPECT_TRUE(work.IsAlive());
    } else {
      try {
        work.Reconnect();
        ADD_FAILURE() << "the reconnect must be refused";
      } catch (const EBrokenConnectionException& e) {
        // The refusal comes as EBrokenConnectionException, and the state then reports that a
        // reconnect is not allowed.
        EXPECT_THAT(ToUtf8(e.Message()), HasSubstr("Reconnect not allowed while NightAudit"));
      }
      EXPECT_FALSE(work.ReconnectAllowed());
    }
    TXState::Drop(&work, false);
  }
}

TEST_P(SessionRecordsDatabaseTest, SessionsOfAnOrdinaryUserAreRegisteredUntilThePoolCloses) {
  // spid > 0 is read as 1. Each expected row is that, the process id, user 7, cash box 2, program
  // part 12 and the fake computer name.
  const String rows =
      u"SELECT spid > 0, pid, FK_UserIdNumber, FK_CashBox, ProgramPart, TerminalName FROM "
      u"PersonnelLogInfo ORDER BY Id";
  const std::string pid = std::to_string(platform::CurrentEnv().ProcessId());
  const std::string row = "1:" + pid + ":7:2:12:DESK-7";
  TLoginSMX& login = *LoginSMX();
  EXPECT_EQ(login.LoginState(), TLoginState::lsNotLoggedIn);
  // Before any login, both the user id and Free throw.
  EXPECT_THROW(login.UserIDNumber(), EGeneralError);
  EXPECT_THROW(login.Free(), EMorvaneException);

  // Reserved names: each a new session of its own.
  const auto connect = [](const char16_t* name) { TXState::Drop(&TXState::Get(name, nullptr, false, true), false); };
  connect(u"Nobody");
  login.SetLoginInfo(7, TUserType::utSystem, 2);
  connect(u"SystemUser");
  // Sessions opened while nobody is logged in, or for a system user, add no row.
  EXPECT_EQ(Rows(rows), std::vector<std::string>{}) << "nobody, and a system user, register nothing";

  login.SetLoginInfo(7, TUserType::utOrdinary, 2);
  connect(u"Ordinary");
  connect(u"Ordinary2");
  connect(u"Ordinary");  // not new: not registered again
  // Two rows: Ordinary and Ordinary2. The third connect reuses Ordinary, and the connection the
  // registration writes through adds no row of its own.
  EXPECT_EQ(Rows(rows), (std::vector<std::string>{row, row}))
      << "two new sessions; the registration's own is not registered";
  const int ownPid = static_cast<int>(platform::CurrentEnv().ProcessId());
  // Moves this process's rows on this terminal from user 7 to user 9.
  EXPECT_TRUE(login.ChangePersonnelLogInfo(7, 9, ownPid, u"DESK-7"));
  EXPECT_EQ(Rows(u"SELECT DISTINCT FK_UserIdNumber FROM PersonnelLogInfo"), (std::vector<std::string>{"9"}));
  // Rows of the same process on another terminal, and of another process on this terminal; both
  // must survive the cleanup below.
  db_->Execute(u"INSERT INTO PersonnelLogInfo (pid, TerminalName) VALUES (" + FromUtf8(pid) +
               u", 'OTHER'), (1, 'DESK-7')");

  // The login unit is restarted and logged in again as an ordinary user before the pool is
  // finalized; finalizing the pool then deletes only the rows with this process id and DESK-7.
  TLoginSMXUnitController::Finalization();  // the registration keeps listening until its unit ends
  TLoginSMXUnitController::Initialization();
  LoginSMX()->SetLoginInfo(7, TUserType::utOrdinary, 2);
  TPoolableUnitController::Finalization();
  EXPECT_EQ(Rows(u"SELECT pid, TerminalName FROM PersonnelLogInfo ORDER BY pid"),
            (std::vector<std::string>{"1:DESK-7", pid + ":OTHER"}))
      << "the process's rows on this computer went with the pool";
  // The pool is made again so that TearDown's StopPool has a pool to stop.
  TPoolableUnitController::Initialization();
  StateCollection()->Init(TPoolType::ptNormal, FromUtf8(folder_.Join("UserId.Sys")), u"");
}

TEST_P(SessionRecordsDatabaseTest, SharedListsNeverOutliveTheirSession) {
  TCashBoxFX* cashBoxes = &TCashBoxFX::Shared();
  TTerminalFX* terminals = &TTerminalFX::Shared();
  ASSERT_EQ(cashBoxes->Client().RecordCount(), 3);
  ASSERT_EQ(terminals->Client().RecordCount(), 2);

  // The default state freed under the lists: they are built anew on a live one.
  TStateCollection& states = *StateCollection();
  // Deletes the state named kReadOnlyStateName, the one the shared lists were built on. The next
  // Shared() calls rebuild them on the current default state and read the database again, so the
  // new terminal shows.
  for (int i = 0; i < states.Count(); ++i)
    if (states.Item(i).PoolMeta().InstanceName() == kReadOnlyStateName) {
      states.Delete(i);
      break;
    }
  db_->Execute(u"INSERT INTO Terminals (Name) VALUES ('DESK-3')");
  EXPECT_EQ(TTerminalFX::Shared().Client().RecordCount(), 3);
  EXPECT_EQ(TTerminalFX::Shared().State(), &TXState::GetDefaultState());
  EXPECT_EQ(TCashBoxFX::GetSystemId(), 1);
  EXPECT_EQ(TCashBoxFX::Shared().State(), &TXState::GetDefaultState());

  // The pool closed and made anew: the lists went with their states.
  TPoolableUnitController::Finalization();
  TPoolableUnitController::Initialization();
  StateCollection()->Init(TPoolType::ptNormal, FromUtf8(folder_.Join("UserId.Sys")), u"");
  db_->Execute(u"INSERT INTO Terminals (Name) VALUES ('DESK-4')");
  EXPECT_EQ(TTerminalFX::Shared().Client().RecordCount(), 4);
  EXPECT_TRUE(TTerminalFX::Shared().FindName(u"DESK-4"));
  EXPECT_EQ(TCashBoxFX::Shared().Client().RecordCount(), 3);

  // After the unit's end no list is made again.
  TCashBoxFXUnitController::Finalization();
  EXPECT_THROW(TCashBoxFX::Shared(), EMorvaneException);
  TCashBoxFXUnitController::Initialization();
}

// One instantiation per backend from testing::Backends(), with each test named after its backend.
INSTANTIATE_TEST_SUITE_P(Drivers, SessionRecordsDatabaseTest, ::testing::ValuesIn(testing::Backends()),
                         [](const ::testing::TestParamInfo<Backend>& param) { return std::string(param.param.name); });
// Allows a build whose backend list is empty.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SessionRecordsDatabaseTest);

}  // namespace
}  // namespace rt::framework
