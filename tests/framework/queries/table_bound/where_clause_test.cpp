// The text pieces of the table-bound query's statements.

#include "framework/queries/table_bound/where_clause.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "framework/util/morvane_exception.h"

namespace rt::framework::table_bound {
namespace {

using H = TSQLTableHint;
using O = TOperatorInWhere;

// NoLock, None, ReadPast or no hint all give NOLOCK. RowLock wins over NoLock. ReadCommitted alone
// stays plain, but with NoLock or ReadPast it gains READPAST in front. RowLock adds
// UPDLOCK,ROWLOCK at the end. The blanks on both sides let the clause sit between a table name and
// the next word.
TEST(HintClauseTest, EachHintSetGivesItsClauseWithABlankOnEitherSide) {
  struct Case {
    TSQLTableHintSet hints;
    const char16_t* clause;
  };
  const Case cases[] = {
      {{}, u" WITH (NOLOCK) "},
      {{H::sthNoLock}, u" WITH (NOLOCK) "},
      {{H::sthNone}, u" WITH (NOLOCK) "},
      {{H::sthReadPast}, u" WITH (NOLOCK) "},
      {{H::sthRowLock}, u" WITH (UPDLOCK,ROWLOCK) "},
      {{H::sthRowLock, H::sthNoLock}, u" WITH (UPDLOCK,ROWLOCK) "},
      {{H::sthReadCommitted}, u" WITH (READCOMMITTED) "},
      {{H::sthReadCommitted, H::sthNoLock}, u" WITH (READPAST,READCOMMITTED) "},
      {{H::sthReadCommitted, H::sthReadPast}, u" WITH (READPAST,READCOMMITTED) "},
      {{H::sthReadCommitted, H::sthRowLock}, u" WITH (READCOMMITTED,UPDLOCK,ROWLOCK) "},
      {{H::sthReadCommitted, H::sthReadPast, H::sthRowLock}, u" WITH (READPAST,READCOMMITTED,UPDLOCK,ROWLOCK) "},
  };
  for (const Case& c : cases) EXPECT_EQ(HintClause(c.hints), c.clause) << ToUtf8(c.clause);
}

// The operators follow an order of precedence: <> wins over LIKE, and LIKE wins over IN. "=" joins
// ">" or "<" to give ">=" or "<=". ">" wins over "<". An empty set gives the operand alone. "=",
// ">" and "<" are written with no blanks, while <>, LIKE, IN and NOT IN get a leading blank.
TEST(ComparisonTest, TheOperatorSetGivesTheComparisonWithTheOperand) {
  struct Case {
    TOperatorInWhereSet op;
    const char16_t* text;
  };
  const Case cases[] = {
      {{O::oiwEquals}, u"=:Id"},
      {{O::oiwNotEquals}, u" <> :Id"},
      {{O::oiwNotEquals, O::oiwLIKE}, u" <> :Id"},
      {{O::oiwLIKE}, u" LIKE :Id"},
      {{O::oiwLIKE, O::oiwIN}, u" LIKE :Id"},
      {{O::oiwIN}, u" IN (:Id)"},
      {{O::oiwNotIN}, u" NOT IN (:Id)"},
      {{O::oiwGreaterThan}, u">:Id"},
      {{O::oiwGreaterThan, O::oiwEquals}, u">=:Id"},
      {{O::oiwLessThan, O::oiwEquals}, u"<=:Id"},
      {{O::oiwGreaterThan, O::oiwLessThan}, u">:Id"},
      {{}, u":Id"},
  };
  for (const Case& c : cases) EXPECT_EQ(Comparison(c.op, u":Id"), c.text) << ToUtf8(c.text);
}

// Table T has an integer Id, a string Name and a relation Ware whose type is unknown. Id is marked
// not original, and that mark is why it is written without the table in the tests below.
class ConditionTest : public ::testing::Test {
 protected:
  ConditionTest() : def(u"T") {
    def.Add(u"Id", TFieldType::ftInteger, 4, true, false, true, 0, 0, u"", u"", u"", u"");
    def.Add(u"Name", TFieldType::ftString, 50, false, true, false, 0, 0, u"", u"", u"", u"");
    def.Add(u"Ware", TFieldType::ftUnknown, 0, false, false, false, 0, 0, u"Id", u"FkId", u"Ware", u"");
    def.Items(0).Original = false;
  }
  // Both helpers return references into `def`, so changes made through them show in later calls.
  TAttribute& Id() { return def.GetItem(u"Id"); }
  TAttribute& Name() { return def.GetItem(u"Name"); }
  TTableDef def;
};

// An original attribute with no prefix is written as dbo.<table>.<name>, and one that is not
// original stays bare. A prefix replaces either form. The ORDER BY name ignores the prefix and
// falls back to the same two forms.
TEST_F(ConditionTest, NamesTakeThePrefixOrTheTableOrStayBare) {
  EXPECT_EQ(WhereName(Id(), u"T"), u"Id");
  EXPECT_EQ(WhereName(Name(), u"T"), u"dbo.T.Name");
  Name().FieldNamePrefix = u"t";
  Id().FieldNamePrefix = u"x";
  EXPECT_EQ(WhereName(Name(), u"T"), u"t.Name");
  EXPECT_EQ(WhereName(Id(), u"T"), u"x.Id");
  // ORDER BY knows no prefix.
  EXPECT_EQ(OrderName(Name(), u"T"), u"dbo.T.Name");
  EXPECT_EQ(OrderName(Id(), u"T"), u"Id");
}

// An attribute takes part when it has a non-empty value, a null rule or a non-empty value list.
TEST_F(ConditionTest, AnAttributeTakesPartWithAValueANullRuleOrAValueList) {
  EXPECT_FALSE(TakesPart(Id()));
  Id().FieldValue = Variant(5);
  EXPECT_TRUE(TakesPart(Id()));
  // Both Variant() and Variant::Null count as no value.
  Id().FieldValue = Variant();  // nothing is no value either
  EXPECT_FALSE(TakesPart(Id()));
  Name().FieldNull = TNullInWhere::niwOR;
  EXPECT_TRUE(TakesPart(Name()));
  // A relation has no type: its value does not count, its value list does.
  TAttribute& ware = def.GetItem(u"Ware");
  ware.FieldValue = Variant(3);
  EXPECT_FALSE(TakesPart(ware));
  ware.EnsureFieldValues();
  EXPECT_FALSE(TakesPart(ware));
  ware.EnsureFieldValues().push_back(u"3");
  EXPECT_TRUE(TakesPart(ware));
}

// The first condition starts with WHERE and later ones with AND. Null-only lines instead go on
// with " OR " or " AND ". For example, value 5 with niwOR gives "IsNull(Id, :Id) = :Id", and
// niwNOR gives <>. niwNAND with a value writes a plain "=" even for LIKE. niwAND with a value
// gives no line. Without a value, only OR, NAND and AND give lines. The value is bound only when
// its parameter appears in a line.
TEST_F(ConditionTest, EveryValueAndNullRuleGivesItsLineFirstAndLater) {
  struct Case {
    std::optional<int> value;
    TNullInWhere rule;
    TOperatorInWhereSet op;
    std::optional<String> first;  // none: no line
    std::optional<String> later;
    bool bind;
  };
  const TOperatorInWhereSet eq{O::oiwEquals};
  const Case cases[] = {
      {5, TNullInWhere::niwNone, eq, u"WHERE Id=:Id", u"AND Id=:Id", true},
      {5, TNullInWhere::niwNone, {O::oiwNotEquals}, u"WHERE Id <> :Id", u"AND Id <> :Id", true},
      {5, TNullInWhere::niwNone, {O::oiwGreaterThan, O::oiwEquals}, u"WHERE Id>=:Id", u"AND Id>=:Id", true},
      {5, TNullInWhere::niwOR, eq, u"WHERE IsNull(Id, :Id) = :Id", u"AND IsNull(Id, :Id) = :Id", true},
      {5, TNullInWhere::niwNOR, eq, u"WHERE IsNull(Id, :Id) <> :Id", u"AND IsNull(Id, :Id) <> :Id", true},
      {5, TNullInWhere::niwNAND, {O::oiwLIKE}, u"WHERE Id=:Id", u"AND Id=:Id", true},
      {5, TNullInWhere::niwAND, eq, std::nullopt, std::nullopt, false},
      {std::nullopt, TNullInWhere::niwOR, eq, u"WHERE Id IS NULL", u" OR Id IS NULL", false},
      {std::nullopt, TNullInWhere::niwNAND, eq, u"WHERE  NOT Id IS NULL", u" AND NOT Id IS NULL", false},
      {std::nullopt, TNullInWhere::niwAND, eq, u"WHERE  Id IS NULL", u" AND Id IS NULL", false},
      {std::nullopt, TNullInWhere::niwNOR, eq, std::nullopt, std::nullopt, false},
      {std::nullopt, TNullInWhere::niwNone, eq, std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // A missing value is set as Variant::Null rather than as an empty Variant.
    Id().FieldValue = c.value ? Variant(*c.value) : Variant::Null();
    Id().FieldNull = c.rule;
    Id().FieldOperator = c.op;
    const Condition first = ConditionFor(Id(), def, true, u"SELECT * FROM dbo.T", u"TExtQuery");
    const Condition later = ConditionFor(Id(), def, false, u"SELECT * FROM dbo.T", u"TExtQuery");
    // The label carries the rule's number so a failing row can be found.
    const std::string label = (c.value ? "value " : "no value ") + std::to_string(static_cast<int>(c.rule));
    EXPECT_EQ(first.line, c.first) << label;
    EXPECT_EQ(later.line, c.later) << label;
    EXPECT_EQ(first.bindValue, c.bind) << label;
    EXPECT_TRUE(first.itemParams.empty()) << label;
  }
}

// If the statement text already holds ":Id", the value adds no line and binds nothing, but a null
// rule still adds its line. Only the whole name counts: ":Id" followed by ")" or a line break
// matches, while ":IdOther", ":Id_2" or "Id" without the colon do not.
TEST_F(ConditionTest, AValueWhoseParameterIsInTheTextAlreadyTakesTheNullRulesOnly) {
  Id().FieldValue = Variant(5);
  const Condition plain = ConditionFor(Id(), def, true, u"SELECT * FROM T WHERE Id = :Id", u"TExtQuery");
  EXPECT_EQ(plain.line, std::nullopt);
  EXPECT_FALSE(plain.bindValue);
  Id().FieldNull = TNullInWhere::niwOR;
  EXPECT_EQ(ConditionFor(Id(), def, false, u"x = :Id\r\n", u"TExtQuery").line, u" OR Id IS NULL");
  // Only the whole name counts: ":IdOther" is another parameter.
  Id().FieldNull = TNullInWhere::niwNone;
  EXPECT_EQ(ConditionFor(Id(), def, false, u"WHERE X=:IdOther", u"TExtQuery").line, u"AND Id=:Id");
  EXPECT_TRUE(HasParam(u"a=:Id)", u"Id"));
  EXPECT_FALSE(HasParam(u"a=:Id_2", u"Id"));
  EXPECT_FALSE(HasParam(u"a=Id", u"Id"));
}

// With IN, a list of integers is written into the text just as given, blanks and signs included,
// with no parameters and no binding. The keyword is written as lowercase "in".
TEST_F(ConditionTest, AnIntegerListStaysAsWrittenWithoutParameters) {
  const char16_t* lists[] = {u"1,2,3", u"1, 2 ,3", u" -4", u"7", u"0,-0,10"};
  Id().FieldOperator = {O::oiwIN};
  for (const char16_t* list : lists) {
    Id().FieldValue = Variant(list);
    const Condition condition = ConditionFor(Id(), def, false, u"", u"TExtQuery");
    EXPECT_EQ(condition.line, u"AND Id in (" + String(list) + u")") << ToUtf8(list);
    EXPECT_TRUE(condition.itemParams.empty()) << ToUtf8(list);
    EXPECT_FALSE(condition.bindValue);
  }
  // The integer as a value, with the IN operator.
  Id().FieldValue = Variant(42);
  EXPECT_EQ(ConditionFor(Id(), def, true, u"", u"TExtQuery").line, u"WHERE Id in (42)");
}

// Any list that is not all integers becomes parameters Id_IN1, Id_IN2 and so on, one per item, and
// only their names reach the text. Commas split items except inside quotes. Quotes and an N prefix
// are removed, and doubled quotes are undone. Integers and decimals are typed. An empty item binds
// an empty text, and "+1" stays text.
TEST_F(ConditionTest, AnyOtherListIsBoundItemByItemAndNeverReachesTheText) {
  struct Case {
    const char16_t* list;
    std::vector<db::Value> items;
  };
  const Case cases[] = {
      {u"1) OR (1=1", {db::Value::Text(u"1) OR (1=1")}},
      {u"'O''Brien'", {db::Value::Text(u"O'Brien")}},
      {u"O'Brien", {db::Value::Text(u"O'Brien")}},
      {u"1 -- everything", {db::Value::Text(u"1 -- everything")}},
      {u"1 /* c */, 2", {db::Value::Text(u"1 /* c */"), db::Value::Integer(2)}},
      {u"1; DROP TABLE T", {db::Value::Text(u"1; DROP TABLE T")}},
      {u"SELECT Id FROM Personel", {db::Value::Text(u"SELECT Id FROM Personel")}},
      {u"'a,b', N'c', 3, 2.5",
       {db::Value::Text(u"a,b"), db::Value::Text(u"c"), db::Value::Integer(3), db::Value::Float(2.5)}},
      {u"1,,2", {db::Value::Integer(1), db::Value::Text(u""), db::Value::Integer(2)}},
      {u"+1", {db::Value::Text(u"+1")}},
      {u"1\r\n,2", {db::Value::Text(u"1\r\n"), db::Value::Integer(2)}},
  };
  Id().FieldOperator = {O::oiwIN};
  for (const Case& c : cases) {
    Id().FieldValue = Variant(c.list);
    const Condition condition = ConditionFor(Id(), def, true, u"SELECT * FROM dbo.T", u"TExtQuery");
    String expected = u"WHERE Id in (";
    // For two items the expected text is ":Id_IN1,:Id_IN2", numbered from 1.
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      if (i > 0) expected += u',';
      expected += u":Id_IN" + FromAscii(std::to_string(i + 1));
    }
    expected += u")";
    EXPECT_EQ(condition.line, expected) << ToUtf8(c.list);
    ASSERT_EQ(condition.itemParams.size(), c.items.size()) << ToUtf8(c.list);
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(condition.itemParams[i].name, u"Id_IN" + FromAscii(std::to_string(i + 1))) << ToUtf8(c.list);
      EXPECT_EQ(condition.itemParams[i].value, c.items[i]) << ToUtf8(c.list) << " item " << i;
    }
    EXPECT_FALSE(condition.bindValue);
  }
}

// If an item name would clash with a column or with a parameter already in the statement, an
// underscore is added before IN for every item. Each further clash adds another, so Name goes to
// Name__IN1 and then to Name___IN1. The statement's parameters are matched regardless of letter
// case, as ":name_in1" shows.
TEST_F(ConditionTest, ItemParametersAvoidTheNamesOfColumnsAndOfTheStatementsParameters) {
  def.Add(u"Id_IN2", TFieldType::ftInteger, 4, false, true, false, 0, 0, u"", u"", u"", u"");
  const InList byColumn = InListOfText(u"'a','b'", u"Id", def, u"", u"TExtQuery");
  EXPECT_EQ(byColumn.text, u":Id__IN1,:Id__IN2");
  const InList byParameter = InListOfText(u"'a'", u"Name", def, u"WHERE X = :name_in1 AND Y = :Name__IN1", u"T");
  EXPECT_EQ(byParameter.text, u":Name___IN1");
  // A value list of integers stays as it is; others are bound as they are.
  EXPECT_EQ(InListOfItems({u"1", u"2"}, u"Id", def, u"", u"T").text, u"1,2");
  const InList texts = InListOfItems({u"'x'", u"y"}, u"Name", def, u"", u"T");
  EXPECT_EQ(texts.text, u":Name_IN1,:Name_IN2");
  ASSERT_EQ(texts.params.size(), 2u);
  EXPECT_EQ(texts.params[0].value, db::Value::Text(u"'x'"));
}

// Empty or blank text throws, naming the column after the class name's ".CreateSQL: ". An empty
// item list throws as well.
TEST_F(ConditionTest, AnEmptyListIsRefusedNamingTheColumn) {
  const char16_t* empties[] = {u"", u"  "};
  for (const char16_t* text : empties) {
    try {
      InListOfText(text, u"Id", def, u"", u"TExtQuery");
      FAIL() << "an empty list must be refused";
    } catch (const EMorvaneException& e) {
      EXPECT_EQ(e.Message(), u"TExtQuery.CreateSQL: The IN list of column 'Id' has no values");
    }
  }
  EXPECT_THROW(InListOfItems({}, u"Id", def, u"", u"TExtQuery"), EMorvaneException);
}

// A value list takes the place of the value. Here {4, 5} is all integers, so it is written as "in
// (4,5)" and the value "x" is not bound.
TEST_F(ConditionTest, AValueListGivesTheListAndBeatsTheValue) {
  Name().FieldValue = Variant(u"x");
  Name().EnsureFieldValues() = {u"4", u"5"};
  const Condition condition = ConditionFor(Name(), def, false, u"", u"TExtQuery");
  EXPECT_EQ(condition.line, u"AND dbo.T.Name in (4,5)");
  EXPECT_FALSE(condition.bindValue);
}

// ORDER BY uses the first of the two numbers: C at -1 comes first with DESC, then B and D, tied at
// 2, in definition order, while A at 0 is left out. GROUP BY sorts all four by the absolute value
// of the second number (A 0, D 0, C -1, B 3) and writes bare names without DESC.
TEST(OrderAndGroupByTest, SortedAttributesByTheirAbsoluteNumberDescendingWhenNegative) {
  TTableDef def(u"T");
  def.Add(u"A", TFieldType::ftInteger, 4, false, true, false, 0, 0, u"", u"", u"", u"");
  def.Add(u"B", TFieldType::ftInteger, 4, false, true, false, 2, 3, u"", u"", u"", u"");
  def.Add(u"C", TFieldType::ftInteger, 4, false, true, false, -1, -1, u"", u"", u"", u"");
  def.Add(u"D", TFieldType::ftInteger, 4, false, true, false, 2, 0, u"", u"", u"", u"");
  // D is marked not original, so ORDER BY writes it bare while B and C get dbo.T.
  def.Items(3).Original = false;
  EXPECT_EQ(OrderByText(def), u"ORDER BY dbo.T.C DESC,dbo.T.B,D");
  EXPECT_EQ(GroupByText(def), u"GROUP BY A, D, C, B");
  TTableDef unsorted(u"T");
  unsorted.Add(u"A", TFieldType::ftInteger, 4, false, true, false, 0, 0, u"", u"", u"", u"");
  EXPECT_EQ(OrderByText(unsorted), u"");
  EXPECT_EQ(GroupByText(TTableDef(u"T")), u"");
}

// A line that already starts with WHERE, in any letter case, is kept with its leading blanks. A
// leading AND is replaced by WHERE, keeping the blanks before it. Any other line gets "WHERE " in
// front, and "Brand" is not taken for AND.
TEST(FirstWhereLineTest, TheFirstWhereLineIsMadeToStartTheClause) {
  struct Case {
    const char16_t* line;
    const char16_t* result;
  };
  const Case cases[] = {
      {u"WHERE A = 1", u"WHERE A = 1"},
      {u"  where A = 1", u"  where A = 1"},
      {u"A = 1", u"WHERE A = 1"},
      {u"AND A = 1", u"WHERE A = 1"},
      {u" AND A = 1 AND B = 2", u" WHERE A = 1 AND B = 2"},
      {u"Brand = 1", u"WHERE Brand = 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstWhereLine(c.line), c.result) << ToUtf8(c.line);
}

// A line is written as "AND <field> = :<param>", and a dotted, qualified field is allowed. "?" as
// the field gives "AND -1 <> :Key". A field with blanks, operators, a semicolon, an empty part or
// no text is refused, as is a parameter name with a bracket, a dot or no text. Both refusals put
// the class name and ".CreateParams: " in front.
TEST(CreateParamsLineTest, PlainNamesMakeLinesAndAnythingElseIsRefused) {
  EXPECT_EQ(CreateParamsLine(u"CustomerNumber", u"Key", u"T"), u"AND CustomerNumber = :Key");
  EXPECT_EQ(CreateParamsLine(u"c.CustomerNumber", u"Key_1", u"T"), u"AND c.CustomerNumber = :Key_1");
  EXPECT_EQ(CreateParamsLine(u"?", u"Key", u"T"), u"AND -1 <> :Key");
  struct Case {
    const char16_t* field;
    const char16_t* param;
    const char16_t* message;
  };
  const Case refused[] = {
      {u"Id = 1 OR 1", u"P", u"TExtQuery.CreateParams: 'Id = 1 OR 1' is no column name"},
      {u"Id;--", u"P", u"TExtQuery.CreateParams: 'Id;--' is no column name"},
      {u"a..b", u"P", u"TExtQuery.CreateParams: 'a..b' is no column name"},
      {u"", u"P", u"TExtQuery.CreateParams: '' is no column name"},
      {u"Id", u"P)", u"TExtQuery.CreateParams: 'P)' is no parameter name"},
      {u"Id", u"", u"TExtQuery.CreateParams: '' is no parameter name"},
      {u"Id", u"a.b", u"TExtQuery.CreateParams: 'a.b' is no parameter name"},
  };
  for (const Case& c : refused) {
    try {
      CreateParamsLine(c.field, c.param, u"TExtQuery");
      ADD_FAILURE() << ToUtf8(c.field) << " / " << ToUtf8(c.param) << " must be refused";
    } catch (const EMorvaneException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

}  // namespace
}  // namespace rt::framework::table_bound
