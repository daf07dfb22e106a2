// TBasicClient over a scripted connection: what it sends and when, the texts
// it fails with, the events it announces, and the fields a table-bound
// query gives it.

#include "framework/queries/client/basic_client.h"

#include <gtest/gtest.h>

#include <optional>

#include "framework/queries/client/data_set_provider.h"
#include "framework/queries/ext_query.h"
#include "framework/sessions/session_exceptions.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using db::Value;
using testing::ScriptedConnection;
using testing::ScriptedState;

// GuestId is the table's key column and Name a plain text column; the write-back tests show
// statements keyed by GuestId alone.
void DefineGuests(TTableDef& def) {
  def.SetTableName(u"Guests");
  def.Add(u"GuestId", TFieldType::ftInteger, 4, true, false, true, 1, 0, u"", u"", u"", u"");
  def.Add(u"Name", TFieldType::ftString, 30, false, true, false, 0, 0, u"", u"", u"", u"");
}

// The three rows every SELECT returns, in this order: 1 Berg, 2 Lund, 3 Ek.
db::StatementResult GuestRows() {
  return ScriptedConnection::Rows({u"GuestId", u"Name"}, {{Value::Integer(1), Value::Text(u"Berg")},
                                                          {Value::Integer(2), Value::Text(u"Lund")},
                                                          {Value::Integer(3), Value::Text(u"Ek")}});
}

// Any statement containing SELECT gets the guest rows. Every other statement reports one affected
// row, so writes succeed unless a test queues a failure.
void AnswerGuests(ScriptedConnection& connection) {
  connection.answer = [](StringView sql, const std::vector<db::Param>&) {
    if (sql.find(u"SELECT") != StringView::npos) return GuestRows();
    return ScriptedConnection::Affected(1);
  };
}

class BasicClientTest : public ::testing::Test {
 protected:
  // The state is made writeable; a ScriptedState left as constructed makes the provider read-only,
  // as the provider test below shows.
  void SetUp() override {
    DefineGuests(guests);
    state.SetWriteable(true);
    AnswerGuests(state.connection);
  }

  TTableDef guests;
  ScriptedState state;
};

// Opening itself sends a SELECT, so the count is taken after Open. With no change pending, neither
// apply call sends anything and both report zero failures.
TEST_F(BasicClientTest, NothingPendingSendsNothing) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&guests);
  TBasicClient& client = query.Client();
  client.Open();
  const std::size_t sent = state.connection.executed.size();
  EXPECT_EQ(client.ApplyUpdates(0), 0);
  int failed = -1;
  EXPECT_TRUE(client.ExtApplyUpdates(failed));
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(client.UpdatesPending());
  EXPECT_EQ(state.connection.executed.size(), sent);
}

// The cursor walk goes as follows: Next moves to Lund (row 2), which is renamed; Next again lands
// on Ek, which is deleted; then a new row 4 'Al' is appended. The apply sends the update, the
// delete and the insert in that order. Each WHERE names only GuestId, and the UPDATE's SET lists
// only Name.
TEST_F(BasicClientTest, TheChangesGoOutKeyedByTheKeyColumnsOnly) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&guests);
  TBasicClient& client = query.Client();
  client.Open();
  client.Next();
  client.Edit();
  client.SetFieldValue(u"Name", Value::Text(u"Lunde"));
  client.Post();
  client.Next();
  client.Delete();
  client.Append();
  client.SetFieldValue(u"GuestId", Value::Integer(4));
  client.SetFieldValue(u"Name", Value::Text(u"Al"));
  client.Post();
  const std::size_t before = state.connection.executed.size();
  EXPECT_EQ(client.ApplyUpdates(0), 0);
  const std::vector<String> sent(state.connection.executed.begin() + static_cast<std::ptrdiff_t>(before),
                                 state.connection.executed.end());
  EXPECT_EQ(sent,
            (std::vector<String>{
                u"/*TDataSetProvider.ApplyUpdates*/ UPDATE dbo.Guests SET Name=:Name WHERE GuestId=:OLD_GuestId",
                u"/*TDataSetProvider.ApplyUpdates*/ DELETE FROM dbo.Guests WHERE GuestId=:OLD_GuestId",
                u"/*TDataSetProvider.ApplyUpdates*/ INSERT INTO dbo.Guests (GuestId,Name) VALUES (:GuestId,:Name)",
            }));
  EXPECT_FALSE(state.inTransaction) << "the apply's transaction is committed";
}

// The read-only state refuses the apply before anything else. No statement goes out, and the edit
// left open by SetFieldValue is never posted, so the client stays in dsEdit.
TEST_F(BasicClientTest, OnTheReadOnlyStateAnApplyFailsBeforeSendingAnything) {
  testing::ReadOnlyScriptedState readOnly;
  AnswerGuests(readOnly.connection);
  TExtQuery query(nullptr, &readOnly);
  query.SetTableDef(&guests);
  TBasicClient& client = query.Client();
  client.Open();
  client.Edit();
  client.SetFieldValue(u"Name", Value::Text(u"Changed"));
  const std::size_t sent = readOnly.connection.executed.size();
  try {
    client.ApplyUpdates(0);
    FAIL() << "the apply must be refused";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(), u"TExtQuery(TBasicClient).ApplyUpdates on ReadOnly state not permited!");
  }
  EXPECT_EQ(readOnly.connection.executed.size(), sent);
  EXPECT_EQ(client.DataSetState(), TDataSetState::dsEdit) << "not even the pending edit was posted";
}

// GuestId set to 2 on the query becomes part of the assigned field values in the message. The
// queued failure hits the first statement the apply sends, the update of Berg's row.
TEST_F(BasicClientTest, AFailingRowsMessageCarriesTheQuerysValuesAndStatements) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&guests);
  query.SetAsInteger(u"GuestId", 2);
  TBasicClient& client = query.Client();
  client.Open();
  client.Edit();
  client.SetFieldValue(u"Name", Value::Text(u"Changed"));
  client.Post();
  state.connection.failures.emplace_back("Violation of UNIQUE KEY constraint");
  try {
    client.ApplyUpdates(0);
    FAIL() << "the apply must fail";
  } catch (const EGeneralError& e) {
    // The message joins the driver's text, the assigned values, a "Last SQL" part and the query's
    // SQL text, separated by carriage returns.
    const String expected = u"TBasicClient.ApplyUpdates: Violation of UNIQUE KEY constraint\r" +
                            query.TableDef()->GetAssignedFieldValues() +
                            u"\rLast SQL: \rTExtQuery.SQL (may be incorrect SQL): " + query.SQLText();
    EXPECT_EQ(e.Message(), expected);
  }
  // After the failure the client keeps the driver's text, drops the change and shows the row as it
  // was read.
  EXPECT_EQ(client.ReconciledError(), u"Violation of UNIQUE KEY constraint");
  EXPECT_EQ(client.ChangeCount(), 0) << "the failed row was taken back";
  EXPECT_EQ(client.FieldValue(u"Name").AsString(), u"Berg");
}

// With re-raising off, the failure is counted instead of thrown. The DELETE reports zero affected
// rows, which the apply treats as a row not found or changed by another user. The deleted row
// returns, bringing the count back to 3.
TEST_F(BasicClientTest, WithoutReRaiseTheFailedRowsAreCounted) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&guests);
  TBasicClient& client = query.Client();
  client.SetReRaiseReconcileError(false);
  client.Open();
  client.Delete();
  // Replaced after Open so the SELECT still returned rows; only the delete is answered with zero
  // rows.
  state.connection.answer = [](StringView sql, const std::vector<db::Param>&) {
    if (sql.find(u"DELETE") != StringView::npos) return ScriptedConnection::Affected(0);
    return GuestRows();
  };
  int failed = 0;
  EXPECT_FALSE(client.ExtApplyUpdates(failed));
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(client.ReconciledError(), u"Record not found or changed by another user");
  EXPECT_EQ(client.RecordCount(), 3) << "the row the database no longer has is back in the client";
}

// Two pending changes on a state whose connection broke: the first row fails,
// the state is reconnected and the apply runs once more.
class ApplyAfterReconnectTest : public BasicClientTest {
 protected:
  // Changes row 1 to 'One' and row 2 to 'Two', then marks the connection dead, so the apply meets
  // a broken state and must reconnect.
  static void EditTwoRows(TBasicClient& client, ScriptedState& on) {
    client.Open();
    client.Edit();
    client.SetFieldValue(u"Name", Value::Text(u"One"));
    client.Post();
    client.Next();
    client.Edit();
    client.SetFieldValue(u"Name", Value::Text(u"Two"));
    client.Post();
    on.alive = false;
  }
};

// The queued network error fails row 1; the state reconnects once and the second row's update
// succeeds on the retry. The first row's change is still taken back, so the apply throws. Its
// message has no Last SQL part, unlike the plain failure above.
TEST_F(ApplyAfterReconnectTest, ARowTakenBackBeforeTheReconnectIsNotReportedAsWritten) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&guests);
  TBasicClient& client = query.Client();
  EditTwoRows(client, state);
  state.connection.failures.emplace_back("General network error");
  try {
    client.ApplyUpdates(0);
    FAIL() << "the first row's change was taken back, not written";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(),
              u"TBasicClient.ApplyUpdates: General network error\r" + query.TableDef()->GetAssignedFieldValues());
  }
  EXPECT_EQ(state.reconnects, 1);
  EXPECT_EQ(client.ChangeCount(), 0) << "the second row was written by the retry";
  client.First();
  EXPECT_EQ(client.FieldValue(u"Name").AsString(), u"Berg") << "the failed row is back as the database has it";
}

// The texts hold % signs to show that the second failure's text is kept literally, with no format
// expansion. Each round builds a fresh state, so queued failures and reconnects do not carry over.
// The first failure comes before the reconnect and the second after it; the message puts the later
// text first, with the original in parentheses.
TEST_F(ApplyAfterReconnectTest, ARowFailingAgainAfterTheReconnectKeepsItsMessageAsItIs) {
  const std::vector<const char*> messages = {"Conversion failed for '%s'", "100% of the log is used", "%d%%"};
  for (const char* text : messages) {
    SCOPED_TRACE(text);
    ScriptedState dead;
    dead.SetWriteable(true);
    AnswerGuests(dead.connection);
    TExtQuery query(nullptr, &dead);
    query.SetTableDef(&guests);
    TBasicClient& client = query.Client();
    EditTwoRows(client, dead);
    dead.connection.failures.emplace_back("General network error");
    dead.connection.failures.emplace_back(text);
    try {
      client.ApplyUpdates(0);
      FAIL() << "the second row fails after the reconnect";
    } catch (const EGeneralError& e) {
      const String original =
          u"TBasicClient.ApplyUpdates: General network error\r" + query.TableDef()->GetAssignedFieldValues();
      EXPECT_EQ(e.Message(), FromUtf8(text) + u" (...After reconnect - Original Error: " + original + u")");
    }
  }
}

// Record 3 is found and becomes current (Ek). With a filter on, asking for record 7 throws; the
// message names the caller, the record count of 3, the filter state and the filter text.
TEST_F(BasicClientTest, LocateByRecNoNamesTheCallerWhenTheRowIsNotThere) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&guests);
  TBasicClient& client = query.Client();
  client.Open();
  EXPECT_TRUE(client.LocateByRecNo(3, u"Caller"));
  EXPECT_EQ(client.FieldValue(u"Name").AsString(), u"Ek");
  client.SetFilter(u"Name='x'");
  client.SetFiltered(true);
  try {
    client.LocateByRecNo(7, u"Caller");
    FAIL() << "row 7 does not exist";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(),
              u"TBasicClient.LocateByRecNo: Caller: Unable to find 7 RecId in TExtQuery dataset with 3 records.\r"
              u"(Filtered: 1 Filter= \"Name='x'\")\r\rRecord not found");
  }
}

// GetValuesAsCSV joins one column over all rows in row order, and gives empty text while the
// client is closed.
TEST_F(BasicClientTest, RowHelpers) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&guests);
  TBasicClient& client = query.Client();
  EXPECT_EQ(client.GetValuesAsCSV(u"Name"), u"") << "closed";
  client.Open();
  EXPECT_EQ(client.GetValuesAsCSV(u"Name"), u"Berg,Lund,Ek");
  EXPECT_EQ(client.GetValuesAsCSV(u"GuestId"), u"1,2,3");

  // Assign copies the rows and both field definitions without moving the source off row 2.
  TBasicClient copy;
  client.SetRecNo(2);
  copy.Assign(client);
  EXPECT_EQ(client.RecNo(), 2) << "the source keeps its row";
  EXPECT_EQ(copy.GetValuesAsCSV(u"Name"), u"Berg,Lund,Ek");
  EXPECT_EQ(copy.FieldDefs().size(), 2u);

  // Deleting all three rows leaves three pending changes, one per row.
  client.DeleteAll();
  EXPECT_TRUE(client.IsEmpty());
  EXPECT_EQ(client.ChangeCount(), 3);
}

// The observer records each message number and checks that the data pointer is the client itself.
// Open, Next, Edit, Cancel and Close produce exactly the listed sequence, and building field
// definitions alone produces only kClientFieldsCreated.
TEST_F(BasicClientTest, ObserversHearTheEventsByNumber) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&guests);
  TBasicClient& client = query.Client();
  std::vector<int> heard;
  const auto observer = client.EventSubject().CreateAttached([&](TakObserver&, int msg, void* data) {
    EXPECT_EQ(data, &client);
    heard.push_back(msg);
  });
  client.Open();
  client.Next();
  client.Edit();
  client.Cancel();
  client.Close();
  EXPECT_EQ(heard, (std::vector<int>{15, 6, 9, 18, 9, 13, 4, 10, 1, 9, 11, 2}));
  heard.clear();
  client.CreateFieldDefs(false);
  EXPECT_EQ(heard, (std::vector<int>{kClientFieldsCreated}));
  EXPECT_EQ(client.FieldNames(), (std::vector<String>{u"GuestId", u"Name"}));
}

// GuestId here is an identity column. The after-created callback runs once, when Client first
// makes the client, and a second Client call returns the same object. The provider writes back
// keyed on key columns only. An appended row shows -1 in the identity column. Typed reads such as
// GetAsString go to the client's current row.
TEST_F(BasicClientTest, ActivityAndNewRowsFollowTheQuery) {
  TTableDef withIdentity;
  withIdentity.SetTableName(u"Guests");
  withIdentity.Add(u"GuestId", TFieldType::ftAutoInc, 4, false, false, true, 0, 0, u"", u"", u"", u"");
  withIdentity.Add(u"Name", TFieldType::ftString, 30, false, true, false, 0, 0, u"", u"", u"", u"");
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&withIdentity);
  int created = 0;
  query.SetAfterClientCreated([&](TClientDataSet&) { ++created; });
  TBasicClient& client = query.Client();
  EXPECT_EQ(&query.Client(), &client);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(query.Provider()->UpdateMode(), TUpdateMode::upWhereKeyOnly);
  // rfind with start 0 can only match at position 0, so this is a prefix test.
  EXPECT_EQ(query.Provider()->Name().rfind(u"Provider", 0), 0u);
  client.Open();
  EXPECT_TRUE(query.ActiveExt());
  EXPECT_EQ(&query.ActiveDataset(), static_cast<TDataSet*>(&client));
  client.Append();
  EXPECT_EQ(client.FieldValue(u"GuestId").AsInteger(), -1);
  client.SetFieldValue(u"Name", Value::Text(u"Ny"));
  client.Post();
  EXPECT_EQ(query.GetAsString(u"Name"), u"Ny") << "typed reads go to the client's row";
  client.Close();
  EXPECT_FALSE(query.ActiveExt());
}

// The provider's read-only option follows the state. It is set when a ScriptedState never made
// writeable is assigned, and cleared when the writeable one returns. On the read-only state,
// applying a delete throws.
TEST_F(BasicClientTest, TheProviderIsReadOnlyWhileTheStateIsNotWriteable) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&guests);
  query.Client();
  EXPECT_FALSE(query.Provider()->Options().Contains(TProviderOption::poReadOnly));
  ScriptedState readOnly;
  AnswerGuests(readOnly.connection);
  query.SetState(&readOnly);
  EXPECT_TRUE(query.Provider()->Options().Contains(TProviderOption::poReadOnly));
  TBasicClient& client = query.Client();
  client.Open();
  client.Delete();
  EXPECT_THROW(client.ApplyUpdates(0), EGeneralError);
  query.SetState(&state);
  EXPECT_FALSE(query.Provider()->Options().Contains(TProviderOption::poReadOnly));
}

// Each case builds a definition with one column Extra and a relation REL of unknown type. Strings
// keep their size while other fields report 0, and a relation never gets a field. A column type
// the client cannot make fails Open with the given text. Making the fields announces
// kClientFieldsCreated.
TEST_F(BasicClientTest, TableBoundFieldsAreMadeOnTheClient) {
  struct Case {
    const char* name;
    TFieldType type;
    std::int32_t size;
    const char16_t* failure;  // nullptr: the field is made
  };
  const Case cases[] = {
      {"a string keeps its size", TFieldType::ftString, 40, nullptr},
      {"an integer has no size", TFieldType::ftInteger, 4, nullptr},
      {"a type without a field class", TFieldType::ftCursor, 0, u"DataComponents.CreateField: Unknown DataType (22!"},
      {"an identity of an odd size", TFieldType::ftAutoInc, 8,
       u"DataComponents.CreateField: ftAutoInc. Unknown size (8!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTableDef def;
    def.SetTableName(u"Guests");
    def.Add(u"Extra", c.type, c.size, false, true, false, 0, 0, u"", u"", u"", u"");
    def.Add(u"REL", TFieldType::ftUnknown, 0, false, false, false, 0, 0, u"Extra", u"Other", u"Others", u"");
    TExtQuery query(nullptr, &state);
    query.SetTableDef(&def);
    query.SetSelectMode(TSelectModeSet{TSelectMode::smParam, TSelectMode::smAuto});
    TBasicClient& client = query.Client();
    std::vector<int> heard;
    const auto observer =
        client.EventSubject().CreateAttached([&](TakObserver&, int msg, void*) { heard.push_back(msg); });
    if (c.failure != nullptr) {
      try {
        client.Open();
        FAIL() << "the field cannot be made";
      } catch (const EGeneralError& e) {
        EXPECT_EQ(e.Message(), c.failure);
      }
      continue;
    }
    client.Open();
    const TField* field = client.FindField(u"Extra");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->DataType, c.type);
    EXPECT_EQ(field->Size, c.type == TFieldType::ftString ? 40 : 0);
    EXPECT_EQ(client.FindField(u"REL"), nullptr) << "a relation gets no field";
    EXPECT_NE(std::find(heard.begin(), heard.end(), kClientFieldsCreated), heard.end());
  }
}

// Without a table definition, Relation returns null and reports one message through the
// environment; a lookup likewise finds nothing.
TEST_F(BasicClientTest, RelationsNeedATableDefinition) {
  platform::testing::FakeEnv env;
  platform::ScopedEnv scoped{env};
  TExtQuery bare(nullptr, &state);
  EXPECT_EQ(bare.Relation(u"Anything"), nullptr);
  EXPECT_EQ(env.messages, (std::vector<String>{u"Relation: TableDef not assigned!"}));
  EXPECT_EQ(bare.Relation(u"Anything", nullptr), nullptr);
  EXPECT_EQ(bare.GetLookupDataset(u"Guests"), nullptr);
}

// The relation REL links the master's Extra to GuestId in Guests, but the scripted rows have no
// Extra column. With smAllRelated, opening collects the related keys over all master rows, which
// fails and names the missing field; AutoSync must still be on afterwards.
TEST_F(BasicClientTest, AFailedCollectionOfAllRelatedKeysLeavesAutoSyncOn) {
  TTableDef master;
  DefineGuests(master);
  // A relation keyed by a column the master's rows do not have.
  master.Add(u"Extra", TFieldType::ftInteger, 4, false, false, false, 0, 0, u"", u"", u"", u"");
  master.Add(u"REL", TFieldType::ftUnknown, 0, false, false, false, 0, 0, u"Extra", u"GuestId", u"Guests", u"");
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&master);
  query.SetSelectMode(TSelectModeSet{TSelectMode::smParam, TSelectMode::smAllRelated});
  auto* detail = new TExtQuery(&query, &state);
  detail->SetTableDef(&guests);
  ASSERT_EQ(query.Relation(u"REL", detail), detail);
  TBasicClient& client = query.Client();
  ASSERT_TRUE(query.AutoSync());
  try {
    client.Open();
    FAIL() << "the master's rows have no column Extra";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(), u"TExtQuery.Syncronize: Field definition not defined correctly!\r\rField 'Extra' not found");
  }
  EXPECT_TRUE(query.AutoSync()) << "the relations still follow the master's row";
}

// The first Open fails on the master's client, which has no dataset field. Once the detail query's
// name is cleared, the name error is reported instead, so the name is checked before the master's
// dataset field.
TEST_F(BasicClientTest, ADetailClientNeedsItsMastersDataSetField) {
  TExtQuery master(nullptr, &state);
  master.SetTableDef(&guests);
  TExtQuery detail(nullptr, &state);
  detail.SetTableDef(&guests);
  TBasicClient& client = detail.Client();
  client.SetMasterFX(&master);
  try {
    client.Open();
    FAIL() << "the master client has no dataset field";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(), u"TDataSetFieldClient..SetActive: Master Client doesn't have a TDataSetField.");
  }
  detail.SetName(u"");
  try {
    client.Open();
    FAIL() << "the detail query has no name";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(), u"TDataSetFieldClient..SetActive: Client.Query doesn't have a component name.");
  }
}

}  // namespace
}  // namespace rt::framework

namespace rt::framework {
namespace {

// FlagsFor maps a column's attribute to its write-back flags. A plain column is only updated, and
// a key column is also in the WHERE and the key. An identity key is in the WHERE and the key but
// never updated, and a non-key identity gets nothing. The column named addresstypenumber counts as
// a key without its key flag. A non-original column and a nested dataset get no flags, and a
// missing attribute gives the empty set.
TEST(DataSetProviderFlagsTest, AColumnsPartInWritingBackFollowsItsAttribute) {
  using F = TProviderFlag;
  struct Case {
    const char16_t* name;
    TFieldType type;
    bool key;
    bool original;
    TProviderFlags flags;
  };
  const Case cases[] = {
      {u"Code", TFieldType::ftString, false, true, {F::pfInUpdate}},
      {u"Id", TFieldType::ftInteger, true, true, {F::pfInUpdate, F::pfInWhere, F::pfInKey}},
      {u"Id", TFieldType::ftAutoInc, true, true, {F::pfInWhere, F::pfInKey}},
      {u"Counter", TFieldType::ftAutoInc, false, true, {}},
      {u"addresstypenumber", TFieldType::ftInteger, false, true, {F::pfInUpdate, F::pfInWhere, F::pfInKey}},
      {u"Joined", TFieldType::ftString, false, false, {}},
      {u"Nested", TFieldType::ftDataSet, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    TAttribute attribute;
    attribute.FieldName = c.name;
    attribute.DataType = c.type;
    attribute.KeyField = c.key;
    attribute.Original = c.original;
    EXPECT_EQ(TDataSetProvider::FlagsFor(&attribute), c.flags);
  }
  EXPECT_EQ(TDataSetProvider::FlagsFor(nullptr), TProviderFlags()) << "a column the definition lacks";
}

}  // namespace
}  // namespace rt::framework
