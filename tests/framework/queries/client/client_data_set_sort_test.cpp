// Ordering a client dataset's rows by a field: the order of values of each
// kind, equal values keeping their order, and pending changes kept through
// the move, so that an apply after it writes what it would have before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/error.h"
#include "framework/queries/client/client_data_set.h"

namespace rt::framework {
namespace {

using db::Value;

// Records each row an apply hands over as its kind followed by the Page value (column 1). Deletes
// have no new values, so the old values are used for them.
class Collecting : public TResolver {
 public:
  std::vector<std::string> rows;
  void Begin() override {}
  void Row(const TUpdateRow& row) override {
    const std::vector<Value>& values = row.NewValues != nullptr ? *row.NewValues : *row.OldValues;
    const char* kind = row.UpdateKind == TUpdateKind::ukInsert   ? "insert "
                       : row.UpdateKind == TUpdateKind::ukModify ? "modify "
                                                                 : "delete ";
    rows.push_back(kind + ToUtf8(values[1].AsString()));
  }
  void End(bool) override {}
};

class ClientDataSetSortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Column 0 is Id and column 1 is Page; the resolver's values[1] relies on this order.
    data.FieldDefs() = {{u"Id", TFieldType::ftInteger, 0, false}, {u"Page", TFieldType::ftString, 20, false}};
    data.CreateDataSet();
  }
  void Add(const Value& id, const Value& page) {
    data.Append();
    data.SetFieldValue(u"Id", id);
    data.SetFieldValue(u"Page", page);
    data.Post();
  }
  // Reads by row index rather than by moving the cursor, so it shows the stored order. A NULL
  // prints as "-".
  std::vector<std::string> Column(StringView name) {
    std::vector<std::string> values;
    for (int row = 0; row < data.RecordCount(); ++row) {
      const Value v = data.RowValue(static_cast<std::size_t>(row), name);
      values.push_back(v.IsNull() ? "-" : ToUtf8(v.AsString()));
    }
    return values;
  }

  TClientDataSet data;
};

TEST_F(ClientDataSetSortTest, RowsTakeTheOrderOfTheFieldsValues) {
  struct Case {
    const char* what;
    std::vector<std::pair<Value, Value>> rows;  // Id, Page
    const char16_t* field;
    std::vector<std::string> ids;
  };
  // The first case sorts to Arrangement, Bill, misc, MISC, i.e. ids 4, 2, 1, 3. misc stays before
  // MISC because equal keys keep their order. In the last case, sorting as text would give -1, 10,
  // 9.
  const std::vector<Case> cases = {
      {"texts without regard to case, equal ones in their order",
       {{Value::Integer(1), Value::Text(u"misc")},
        {Value::Integer(2), Value::Text(u"Bill")},
        {Value::Integer(3), Value::Text(u"MISC")},
        {Value::Integer(4), Value::Text(u"Arrangement")}},
       u"Page",
       {"4", "2", "1", "3"}},
      {"NULL before every value",
       {{Value::Integer(1), Value::Text(u"b")}, {Value::Integer(2), Value()}, {Value::Integer(3), Value::Text(u"a")}},
       u"Page",
       {"2", "3", "1"}},
      {"numbers by value, not as texts",
       {{Value::Integer(10), Value()}, {Value::Integer(9), Value()}, {Value::Integer(-1), Value()}},
       u"Id",
       {"-1", "9", "10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Close and CreateDataSet start each case with no rows.
    data.Close();
    data.CreateDataSet();
    for (const auto& [id, page] : c.rows) Add(id, page);
    // Moving to the last row first makes the RecNo check after sorting meaningful.
    data.Last();
    data.SortBy(c.field);
    EXPECT_EQ(Column(u"Id"), c.ids);
    EXPECT_EQ(data.RecNo(), 1) << "back on the first row";
  }
  // An unknown field name is rejected with DbError.
  EXPECT_THROW(data.SortBy(u"Nope"), db::DbError);
}

TEST_F(ClientDataSetSortTest, PendingChangesStayAsTheyWere) {
  Add(Value::Integer(1), Value::Text(u"c"));
  Add(Value::Integer(2), Value::Text(u"a"));
  Add(Value::Integer(3), Value::Text(u"b"));
  // Merging makes the three rows base rows with an empty change log, so the checks below see only
  // later changes.
  data.MergeChangeLog();
  data.First();
  data.Edit();
  data.SetFieldValue(u"Page", Value::Text(u"d"));  // row 1 changed, not yet posted
  // The edit is still unposted when sorting starts, and the sort posts it first, so the sorted
  // order is a, b, d.
  data.SortBy(u"Page");
  EXPECT_EQ(Column(u"Page"), (std::vector<std::string>{"a", "b", "d"})) << "the pending edit posted first";
  // Id 2 is the row with Page a.
  data.Locate(u"Id", {Value::Integer(2)});
  data.Delete();
  EXPECT_EQ(data.ChangeCount(), 2);
  Collecting resolver;
  EXPECT_EQ(data.Apply(resolver), 0);
  // The apply sends the changes in the order they were made, modify before delete, whatever their
  // sorted positions.
  EXPECT_EQ(resolver.rows, (std::vector<std::string>{"modify d", "delete a"}));
}

}  // namespace
}  // namespace rt::framework
