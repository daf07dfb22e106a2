// The in-memory client dataset: cursor, edit states, the change log with
// its original values, and how an apply hands the changes to a resolver.

#include "framework/queries/client/client_data_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "db/error.h"

namespace rt::framework {
namespace {

using db::Value;

// Records what an apply asks of it; fails the row whose Name is failOn.
class RecordingResolver : public TResolver {
 public:
  // Holds begin, one entry per row, then commit or rollback, in call order.
  std::vector<std::string> log;
  String failOn;

  void Begin() override { log.push_back("begin"); }
  void Row(const TUpdateRow& row) override {
    const std::vector<db::Value>& values = row.NewValues != nullptr ? *row.NewValues : *row.OldValues;
    std::string kind = row.UpdateKind == TUpdateKind::ukInsert   ? "insert "
                       : row.UpdateKind == TUpdateKind::ukModify ? "modify "
                                                                 : "delete ";
    const String name = values[1].AsString();
    std::string text = kind + ToUtf8(name);
    // Modify entries also show the original Name from the old values.
    if (row.UpdateKind == TUpdateKind::ukModify) text += " was " + ToUtf8((*row.OldValues)[1].AsString());
    log.push_back(text);
    // A non-empty failOn makes the matching row throw. That stops the apply and leads to a
    // rollback.
    if (!failOn.empty() && name == failOn) throw db::DbError("row " + ToUtf8(name) + " refused");
    // The new Id is 100 plus the log length after this row. In the apply test the log then holds
    // begin, delete, modify and insert, so the insert gets 104.
    if (row.Refresh) row.Refresh(u"Id", Value::Integer(100 + static_cast<int>(log.size())));
  }
  void End(bool ok) override { log.push_back(ok ? "commit" : "rollback"); }
};

class ClientDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data.FieldDefs() = {{u"Id", TFieldType::ftInteger, 0, false}, {u"Name", TFieldType::ftString, 20, true}};
    data.CreateDataSet();
    for (const char16_t* name : {u"Anna", u"Bertil", u"Cesar"}) {
      data.Append();
      // RecordCount does not yet count the row being appended, so Anna, Bertil and Cesar get ids
      // 1, 2 and 3.
      data.SetFieldValue(u"Id", Value::Integer(static_cast<int>(data.RecordCount()) + 1));
      data.SetFieldValue(u"Name", Value::Text(name));
      data.Post();
    }
    // Merging clears the change log, so each test starts from three unchanged base rows.
    data.MergeChangeLog();
    data.First();
  }

  std::vector<String> Names() {
    std::vector<String> names;
    for (int row = 0; row < data.RecordCount(); ++row) names.push_back(data.RowValue(row, u"Name").AsString());
    return names;
  }

  TClientDataSet data;
};

TEST_F(ClientDataSetTest, TheCursorWalksTheRowsAndLocatesByValues) {
  EXPECT_EQ(data.RecNo(), 1);
  data.Next();
  // Field names match without regard to case, and so does the text "cesar" in the later Locate.
  EXPECT_EQ(data.FieldValue(u"name").AsString(), u"Bertil");
  data.Next();
  data.Next();
  EXPECT_TRUE(data.Eof());
  EXPECT_TRUE(data.FieldValue(u"Name").IsNull()) << "no current row past the last";
  EXPECT_TRUE(data.Locate(u"Name", {Value::Text(u"cesar")}));
  EXPECT_EQ(data.RecNo(), 3);
  // Several fields are joined with ";", with one value per field in the same order.
  EXPECT_TRUE(data.Locate(u"Id;Name", {Value::Integer(2), Value::Text(u"Bertil")}));
  EXPECT_EQ(data.RecNo(), 2);
  EXPECT_FALSE(data.Locate(u"Name", {Value::Text(u"David")}));
  EXPECT_EQ(data.RecNo(), 2) << "a failed locate keeps the row";
  EXPECT_THROW(data.Locate(u"Nope", {Value::Integer(1)}), db::DbError);
  EXPECT_THROW(data.SetRecNo(4), db::DbError);
  EXPECT_EQ(data.Lookup(u"Id", {Value::Integer(3)}, u"Name").AsString(), u"Cesar");
  EXPECT_EQ(data.RecNo(), 2) << "a lookup does not move the cursor";
}

TEST_F(ClientDataSetTest, TheChangeLogKeepsInsertsEditsAndDeletesWithTheirOriginals) {
  data.SetRecNo(2);
  data.Edit();
  data.SetFieldValue(u"Name", Value::Text(u"Berit"));
  data.Post();
  data.Edit();
  data.SetFieldValue(u"Name", Value::Text(u"Britt"));
  data.Post();
  // After two posts to the same row, the old value is still the one from before the first edit.
  EXPECT_EQ(data.OldValue(u"Name").AsString(), u"Bertil") << "the original is the value before the first change";
  data.SetRecNo(1);
  data.Delete();
  data.Append();
  data.SetFieldValue(u"Id", Value::Integer(9));
  data.SetFieldValue(u"Name", Value::Text(u"David"));
  data.Post();
  data.Append();
  data.SetFieldValue(u"Name", Value::Text(u"Erik"));
  data.Post();
  data.Delete();  // an inserted row that is deleted leaves no trace
  // The three changes are the modify of Bertil, the delete of Anna and the insert of David. Erik
  // was inserted and deleted, so he leaves nothing.
  EXPECT_EQ(data.ChangeCount(), 3);
  EXPECT_EQ(Names(), (std::vector<String>{u"Britt", u"Cesar", u"David"}));

  data.CancelUpdates();
  EXPECT_EQ(data.ChangeCount(), 0);
  // Cancelling restores the rows but their order is not checked, so the names are sorted first.
  std::vector<String> names = Names();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<String>{u"Anna", u"Bertil", u"Cesar"}));
}

TEST_F(ClientDataSetTest, EditStatesGuardTheRow) {
  EXPECT_THROW(data.SetFieldValue(u"Name", Value::Text(u"x")), std::exception) << "browse state";
  data.Edit();
  data.SetFieldValue(u"Name", Value::Text(u"Changed"));
  data.Cancel();
  EXPECT_EQ(data.FieldValue(u"Name").AsString(), u"Anna");
  EXPECT_EQ(data.ChangeCount(), 0);
  data.Append();
  data.SetFieldValue(u"Id", Value::Integer(4));
  // Id 4 is set but the required Name is empty, so Post throws and the row stays in insert state.
  EXPECT_THROW(data.Post(), std::exception) << "Name is required";
  EXPECT_EQ(data.DataSetState(), TDataSetState::dsInsert);
  data.Cancel();
  EXPECT_EQ(data.RecordCount(), 3);
  data.Insert();
  data.SetFieldValue(u"Name", Value::Text(u"Before Anna"));
  // Moving the cursor posts a pending row, so the change count becomes 1 without an explicit Post.
  data.First();  // moving posts the pending row
  EXPECT_EQ(data.FieldValue(u"Name").AsString(), u"Before Anna");
  EXPECT_EQ(data.ChangeCount(), 1);
}

TEST_F(ClientDataSetTest, AnApplyHandsTheChangesOverInTheOrderTheyWereMade) {
  data.SetRecNo(3);
  data.Delete();
  data.First();
  data.Edit();
  data.SetFieldValue(u"Name", Value::Text(u"Annie"));
  data.Post();
  data.Append();
  data.SetFieldValue(u"Name", Value::Text(u"David"));
  data.Post();
  RecordingResolver resolver;
  EXPECT_EQ(data.Apply(resolver), 0);
  // Expected order: delete, modify, insert, i.e. the order the changes were made, not row order.
  EXPECT_EQ(resolver.log,
            (std::vector<std::string>{"begin", "delete Cesar", "modify Annie was Anna", "insert David", "commit"}));
  EXPECT_EQ(data.ChangeCount(), 0);
  data.Last();
  EXPECT_EQ(data.FieldValue(u"Id").AsInteger(), 104) << "the value the database chose for the inserted row";
  RecordingResolver idle;
  // With no pending changes, Apply calls neither Begin nor End.
  EXPECT_EQ(data.Apply(idle), 0);
  EXPECT_TRUE(idle.log.empty()) << "nothing pending, nothing sent";
}

TEST_F(ClientDataSetTest, AFailingRowStopsTheApplyAndTheReconcileActionDecidesItsFate) {
  struct Case {
    const char* name;
    TReconcileAction action;
    std::vector<String> rowsAfter;
    int changesAfter;
  };
  const Case cases[] = {
      {"skip keeps every change", TReconcileAction::raSkip, {u"Annie", u"Bertil", u"Cesar", u"David"}, 2},
      {"cancel takes the failed row back", TReconcileAction::raCancel, {u"Annie", u"Bertil", u"Cesar"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs again so each case starts from the three merged rows.
    SetUp();
    data.Edit();
    data.SetFieldValue(u"Name", Value::Text(u"Annie"));
    data.Post();
    data.Append();
    data.SetFieldValue(u"Name", Value::Text(u"David"));
    data.Post();
    std::string seen;
    // The handler is called with the failing row's exception and kind, and its return decides what
    // happens to that row.
    data.SetOnReconcileError([&](TClientDataSet&, const std::exception& e, TUpdateKind kind) {
      seen = e.what();
      EXPECT_EQ(kind, TUpdateKind::ukInsert);
      return c.action;
    });
    RecordingResolver resolver;
    resolver.failOn = u"David";
    // The return value is the number of failed rows. The modify before the failure is handed over
    // but then rolled back.
    EXPECT_EQ(data.Apply(resolver), 1);
    EXPECT_EQ(resolver.log, (std::vector<std::string>{"begin", "modify Annie was Anna", "insert David", "rollback"}));
    EXPECT_EQ(seen, "row David refused");
    EXPECT_EQ(Names(), c.rowsAfter);
    // Skip keeps both changes (2). Cancel drops the failed insert and keeps the modify (1).
    EXPECT_EQ(data.ChangeCount(), c.changesAfter) << "the rows written before the failure are still pending";
    data.SetOnReconcileError(nullptr);
  }
}

TEST_F(ClientDataSetTest, EventsComeInTheirOrder) {
  std::vector<TDataSetEvent> events;
  data.SetOnEvent([&](TClientDataSet&, TDataSetEvent e) { events.push_back(e); });
  data.Edit();
  data.SetFieldValue(u"Name", Value::Text(u"x"));
  data.Post();
  data.Next();
  data.Delete();
  using E = TDataSetEvent;
  // A Delete also announces a scroll afterwards, because the cursor lands on another row.
  EXPECT_EQ(events, (std::vector<E>{E::deBeforeEdit, E::deAfterEdit, E::deBeforePost, E::deAfterPost, E::deBeforeScroll,
                                    E::deAfterScroll, E::deBeforeDelete, E::deAfterDelete, E::deAfterScroll}));
  events.clear();
  // While controls are disabled, First raises no events, and the test expects none even after
  // EnableControls.
  data.DisableControls();
  data.First();
  data.EnableControls();
  EXPECT_TRUE(events.empty()) << "no scrolling is announced while controls are disabled";
}

TEST_F(ClientDataSetTest, ALookupFieldReadsTheLookupRowsByKey) {
  TClientDataSet towns;
  towns.FieldDefs() = {{u"TownId", TFieldType::ftInteger, 0, false}, {u"Town", TFieldType::ftString, 20, false}};
  towns.CreateDataSet();
  for (int id : {1, 2}) {
    towns.Append();
    towns.SetFieldValue(u"TownId", Value::Integer(id));
    towns.SetFieldValue(u"Town", Value::Text(id == 1 ? u"Lund" : u"Umeå"));
    towns.Post();
  }
  TClientDataSet people;
  people.FieldDefs() = {{u"Name", TFieldType::ftString, 20, false}, {u"Home", TFieldType::ftInteger, 0, false}};
  TField lookup;
  lookup.FieldName = u"HomeTown";
  lookup.FieldKind = TFieldKind::fkLookup;
  lookup.KeyFields = u"Home";
  lookup.LookupDataSet = &towns;
  lookup.LookupKeyFields = u"TownId";
  lookup.LookupResultField = u"Town";
  // The lookup field maps Home to TownId in towns and shows Town.
  people.AddField(lookup);
  people.CreateDataSet();
  people.Append();
  people.SetFieldValue(u"Name", Value::Text(u"Anna"));
  people.SetFieldValue(u"Home", Value::Integer(2));
  EXPECT_EQ(people.FieldValue(u"HomeTown").AsString(), u"Umeå") << "also while the row is being edited";
  people.Post();
  EXPECT_EQ(people.FieldValue(u"HomeTown").AsString(), u"Umeå");
  people.Edit();
  // Key 7 has no town, so the lookup gives NULL. The lookup field itself cannot be written.
  people.SetFieldValue(u"Home", Value::Integer(7));
  EXPECT_TRUE(people.FieldValue(u"HomeTown").IsNull());
  EXPECT_THROW(people.SetFieldValue(u"HomeTown", Value::Text(u"x")), std::exception);
  // The lookup field added with AddField comes before the defined fields in FieldNames.
  EXPECT_EQ(people.FieldNames(), (std::vector<String>{u"HomeTown", u"Name", u"Home"}));
}

}  // namespace
}  // namespace rt::framework
