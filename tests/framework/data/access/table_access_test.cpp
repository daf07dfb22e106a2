// The table access classes on a closed query: every property of every class
// writes its value into the attribute of its own column in the query's copy
// of the table's definition, reads it back, and the value becomes that
// column's condition in the generated WHERE; unset properties read as 0,
// empty text or false. The card link access class's keys and names.

#include <gtest/gtest.h>

#include <string>

#include "framework/data/access/card_xtab_access.h"
#include "framework/data/access/customer_access.h"
#include "framework/util/morvane_exception.h"
#include "tests/framework/data/access/access_cases.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using testing::AccessClassCases;
using testing::Kind;
using testing::Sample;
using testing::SampleFor;
using testing::ScriptedState;

// Every test here runs on closed queries over a scripted state, which records each executed
// statement and its bound parameters instead of reaching a database.
class TableAccessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  ScriptedState state;
};

// The variant a closed write leaves in the attribute.
Variant Expected(const Sample& sample) {
  // A double sample stands for a date-time, so it becomes a DateTime variant; a currency becomes a
  // Currency variant; text, integers and booleans go in as they are.
  return std::visit(
      [](const auto& v) -> Variant {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, tools::Currency>)
          return Variant::Currency(v);
        else if constexpr (std::is_same_v<T, double>)
          return Variant::DateTime(v);
        else
          return Variant(v);
      },
      sample);
}

std::string Label(const testing::ClassCase& c, const testing::PropertyCase& p) {
  return ToUtf8(c.className) + "." + ToUtf8(p.name);
}

TEST_F(TableAccessTest, EveryPropertyWritesAndReadsItsOwnColumnsQueryByExampleValue) {
  for (const auto& c : AccessClassCases()) {
    int position = 0;
    for (const auto& p : c.properties) {
      SCOPED_TRACE(Label(c, p));
      // A new query for each property keeps earlier writes out of it, which the count of set
      // columns below relies on.
      TExtQuery query(nullptr, &state);
      query.SetTableDef(&c.definition());
      // Properties with no column here are skipped without taking a position, so the sample values
      // match the ones the database test gives.
      if (query.TableDef()->Exist(p.name) < 0) continue;  // read only from an open dataset (below)
      // For example, the third counted property gets 102 if it is an integer, or the count 143450
      // if it is a currency.
      const Sample sample = SampleFor(p.kind, position++, p.name);
      p.write(query, sample);
      EXPECT_EQ(p.read(query), sample);
      const Variant& value = query.TableDef()->GetItem(p.name).FieldValue;
      const Variant expected = Expected(sample);
      // Kind and text are compared separately, so a failure shows which of the two differs.
      EXPECT_EQ(value.GetKind(), expected.GetKind());
      EXPECT_EQ(value.ToText(), expected.ToText());
      // Exactly one column may hold a value, so a property that also set, or instead set, another
      // column fails here.
      int set = 0;
      for (int i = 0; i < query.TableDef()->Count(); ++i)
        if (!query.TableDef()->Items(i).FieldValue.IsNull()) ++set;
      EXPECT_EQ(set, 1) << "only the property's own column has a value";
    }
  }
}

TEST_F(TableAccessTest, AValueWrittenBecomesItsColumnsConditionWhenTheQueryOpens) {
  for (const auto& c : AccessClassCases()) {
    int position = 0;
    for (const auto& p : c.properties) {
      SCOPED_TRACE(Label(c, p));
      TExtQuery query(nullptr, &state);
      query.SetTableDef(&c.definition());
      if (query.TableDef()->Exist(p.name) < 0) continue;
      p.write(query, SampleFor(p.kind, position++, p.name));
      // Open must send exactly one statement, and it is the last one recorded.
      const std::size_t sent = state.connection.executed.size();
      query.Open();
      ASSERT_EQ(state.connection.executed.size(), sent + 1);
      const String& statement = state.connection.executed.back();
      // For CustomerNumber on Customer this is "WHERE
      // dbo.Customer.CustomerNumber=:CustomerNumber". With a single value set, the property's
      // condition must come right after WHERE.
      const String condition = u"WHERE dbo." + c.table + u"." + p.name + u"=:" + p.name;
      EXPECT_NE(statement.find(condition), String::npos) << ToUtf8(statement);
      bool bound = false;
      // The condition alone is not enough: a parameter with the property's name must also carry a
      // non-null value.
      for (const db::Param& param : state.connection.boundParams.back())
        if (param.name == p.name && !param.value.IsNull()) bound = true;
      EXPECT_TRUE(bound) << "the value is bound as the parameter " << ToUtf8(p.name);
    }
  }
}

TEST_F(TableAccessTest, UnsetPropertiesReadAsZeroEmptyOrFalse) {
  for (const auto& c : AccessClassCases()) {
    TExtQuery query(nullptr, &state);
    query.SetTableDef(&c.definition());
    for (const auto& p : c.properties) {
      SCOPED_TRACE(Label(c, p));
      // Date-times are skipped, so no unset value is checked for them.
      if (query.TableDef()->Exist(p.name) < 0 || p.kind == Kind::DateTime) continue;
      const Sample unset = p.read(query);
      switch (p.kind) {
        case Kind::String: EXPECT_EQ(unset, Sample(String())); break;
        case Kind::Integer: EXPECT_EQ(unset, Sample(0)); break;
        case Kind::Boolean: EXPECT_EQ(unset, Sample(false)); break;
        case Kind::Currency: EXPECT_EQ(unset, Sample(tools::Currency())); break;
        case Kind::DateTime: break;
      }
    }
  }
}

TEST_F(TableAccessTest, AStringWriteMakesTheColumnsOperatorEquality) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&MorvaneDef().Customer());
  // LIKE is set first, so the check shows that a string write puts equality in its place, not
  // merely that equality is the default.
  query.SetOperator(TCustomerDef::LASTNAME, TOperatorInWhereSet{TOperatorInWhere::oiwLIKE});
  TCustomerAccess(query).SetLASTNAME(u"Berg");
  EXPECT_EQ(query.GetOperator(TCustomerDef::LASTNAME), TOperatorInWhereSet{TOperatorInWhere::oiwEquals});
}

TEST_F(TableAccessTest, CustomerNumberWrittenOnAClosedQuerySelectsThatCustomer) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&MorvaneDef().Customer());
  TCustomerAccess customer(query);
  customer.SetCustomerNumber(4711);
  // Before Open, the read returns the value in the definition's attribute, that is, the value just
  // written.
  EXPECT_EQ(customer.CustomerNumber(), 4711) << "read before opening: the value just written";
  query.Open();
  EXPECT_NE(state.connection.executed.back().find(u"WHERE dbo.Customer.CustomerNumber=:CustomerNumber"), String::npos);
  // Only the customer number is set, so it is the only parameter bound.
  ASSERT_EQ(state.connection.boundParams.back().size(), 1u);
  EXPECT_EQ(state.connection.boundParams.back()[0].value.AsInteger(), 4711);
}

// The definition has no CustomerGroupID column, so a closed write has no attribute to hold the
// value. It must throw, and its message must name the property and say it doesn't exist.
TEST_F(TableAccessTest, CustomerGroupIdHasNoAttributeSoAClosedWriteFails) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&MorvaneDef().Customer());
  TCustomerAccess customer(query);
  try {
    customer.SetCustomerGroupID(3);
    FAIL() << "a closed write of CustomerGroupID must fail";
  } catch (const std::exception& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("CustomerGroupID"), std::string::npos) << text;
    EXPECT_NE(text.find("doesn't exist"), std::string::npos) << text;
  }
}

// --- The card link access class ---

TEST_F(TableAccessTest, CardLinkKeysAreTheFirstTwoKeyColumnsOfTheOwnersDefinition) {
  // The expected names of the first and second key columns of each link table; an empty second
  // name marks a table with one key column.
  struct Case {
    const char* table;
    String first;
    String second;
  };
  const Case cases[] = {
      {"PersonnelCardXTab", u"FK_Card", u"UserIDNumber"},
      {"CustomerCardXTab", u"CustomerNumber", u"FK_Card"},
      {"FolioCardXTab", u"FK_Card", u"FolioNumber"},
      {"ReservationCardXTab", u"FK_Card", u""},  // a single key column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    TExtQuery query(nullptr, &state);
    query.SetTableDef(MorvaneDef().GetTableByName(FromAscii(c.table)));
    TCardXTabAccess access(query);
    EXPECT_EQ(access.GetPrimaryKeyName(TPrimaryKey::pkFirst), c.first);
    EXPECT_EQ(access.GetPrimaryKeyName(TPrimaryKey::pkSecond), c.second);
  }
}

TEST_F(TableAccessTest, CardLinkPropertiesAndKeysReachTheirColumns) {
  TExtQuery query(nullptr, &state);
  query.SetTableDef(&MorvaneDef().PersonnelCardXTab());
  TCardXTabAccess access(query);
  access.SetFK_Card(7);
  access.SetLogNumberCreate(11);
  access.SetLogNumberDelete(12);
  // On this table the second key slot is UserIDNumber, so the key written here shows up under that
  // column.
  access.SetPrimaryKey(TPrimaryKey::pkSecond, 42);
  const TTableDef& def = *query.TableDef();
  EXPECT_EQ(def.GetItem(u"FK_Card").FieldValue.ToText(), u"7");
  EXPECT_EQ(def.GetItem(u"LogNumberCreate").FieldValue.ToText(), u"11");
  EXPECT_EQ(def.GetItem(u"LogNumberDelete").FieldValue.ToText(), u"12");
  EXPECT_EQ(def.GetItem(u"UserIDNumber").FieldValue.ToText(), u"42");
  EXPECT_EQ(access.GetPrimaryKey(TPrimaryKey::pkFirst), 7);
  EXPECT_EQ(access.GetPrimaryKey(TPrimaryKey::pkSecond), 42);
  EXPECT_EQ(access.FK_Card(), 7);
  EXPECT_EQ(access.LogNumberCreate(), 11);
  EXPECT_EQ(access.LogNumberDelete(), 12);

  // After the rename, the key slots point at the log number columns: the first reads the 11
  // written above, and writing the second changes LogNumberDelete.
  access.ChangePrimaryKeyNames(u"LogNumberCreate", u"LogNumberDelete");
  EXPECT_EQ(access.GetPrimaryKeyName(TPrimaryKey::pkFirst), u"LogNumberCreate");
  EXPECT_EQ(access.GetPrimaryKeyName(TPrimaryKey::pkSecond), u"LogNumberDelete");
  EXPECT_EQ(access.GetPrimaryKey(TPrimaryKey::pkFirst), 11);
  access.SetPrimaryKey(TPrimaryKey::pkSecond, 13);
  EXPECT_EQ(access.LogNumberDelete(), 13);
}

// With no definition set, neither key slot has a name, and both read back empty.
TEST_F(TableAccessTest, CardLinkWithoutADefinitionHasNoKeyNames) {
  TExtQuery query(nullptr, &state);
  TCardXTabAccess access(query);
  EXPECT_EQ(access.GetPrimaryKeyName(TPrimaryKey::pkFirst), u"");
  EXPECT_EQ(access.GetPrimaryKeyName(TPrimaryKey::pkSecond), u"");
}

// These pin the ordinals of the card kinds; with ctKind12 at 12 and counting from 0, there are
// thirteen kinds.
TEST_F(TableAccessTest, CardTypeOrdinalsOfTheKnownKinds) {
  EXPECT_EQ(static_cast<int>(TCardType::ctUnknown), 0);
  EXPECT_EQ(static_cast<int>(TCardType::ctLogin), 4);
  EXPECT_EQ(static_cast<int>(TCardType::ctKind12), 12) << "13 kinds";
}

}  // namespace
}  // namespace rt::framework
