/*
 * Checks the in-memory schema model: single column descriptions (`TAttribute`), tables that own an
 * ordered list of them (`TTableDef`), a database that holds tables (`TDatabaseDef`), and the name
 * and list helpers they rely on. Most tests build a table through `Add` overloads and then read it
 * back by position or by a case-insensitive name. They pin down which fields each kind of `Add`,
 * `Assign` or `Clear` keeps, resets or merges when the name is already present. They also check
 * the error messages the lookups throw and the text report of the assigned query values.
 */
#include "framework/data/data_classes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/util/morvane_exception.h"

namespace rt::framework {
namespace {

using enum TFieldType;

// The operator set that `Assign`, `Clear` and every new attribute fall back to, so the tests
// compare against it rather than against an empty set.
const TOperatorInWhereSet kEquals{TOperatorInWhere::oiwEquals};

// A column the way the definitions add one.
int AddColumn(TTableDef& table, StringView name, TFieldType type, std::int32_t size, bool required, bool visible,
              bool key, std::int32_t sortNumber = 0) {
  // Group number 0 and four empty strings mean the column has no relation: no key names, no
  // foreign key names, no foreign table and no result field.
  return table.Add(name, type, size, required, visible, key, sortNumber, 0, u"", u"", u"", u"");
}

// Stands in for a lookup source. It knows a single field, `Name`, as a 40-character string, and
// throws for any other name, so `AddLookup` can be tested on both its success and failure paths.
class FakeLookupDataSet : public TLookupDataSet {
 public:
  FieldInfo LookupFieldInfo(StringView fieldName) const override {
    if (fieldName == u"Name") return {ftString, 40};
    throw EMorvaneException(u"FakeLookupDataSet", u"FieldByName", u"Field not found");
  }
};

// A default attribute has an empty operator set and precision -1, while attributes added through
// `TTableDef::Add` start with the equals operator and precision 0.
TEST(TAttributeTest, CreateLeavesEverythingEmptyButPrecisionMinusOne) {
  const TAttribute attribute;
  EXPECT_FALSE(attribute.Original);
  EXPECT_TRUE(attribute.FieldName.empty());
  EXPECT_EQ(attribute.DataType, ftUnknown);
  EXPECT_EQ(attribute.FieldSize, 0);
  EXPECT_FALSE(attribute.Required || attribute.Visible || attribute.KeyField);
  EXPECT_TRUE(attribute.FieldValue.IsNull());
  EXPECT_FALSE(attribute.HasFieldValues());
  EXPECT_EQ(attribute.FieldNull, TNullInWhere::niwNone);
  EXPECT_TRUE(attribute.FieldOperator.Empty());
  EXPECT_EQ(attribute.BasicTab, nullptr);
  EXPECT_FALSE(attribute.IsSpecial);
  EXPECT_FALSE(attribute.IsCurrency);
  EXPECT_EQ(attribute.Precision, -1);
  EXPECT_FALSE(attribute.Syncronized);
}

// Every field of the source is set to a non-default value, so each expectation below shows whether
// `Assign` copies, resets or skips that field.
TEST(TAttributeTest, AssignCopiesTheDescriptionAndDropsTheValue) {
  FakeLookupDataSet dataSet;
  TAttribute source;
  source.Original = true;
  source.FieldName = u"Amount";
  source.DataType = ftCurrency;
  source.FieldSize = 4;
  source.Required = true;
  source.Visible = true;
  source.KeyField = true;
  source.SortNumber = -2;
  source.GroupNumber = 1;
  source.FieldValue = Variant(12);
  // `EnsureFieldValues` creates the value list on demand and returns it for filling, which is why
  // `HasFieldValues` is false until it is called.
  source.EnsureFieldValues() = {u"1", u"2"};
  source.FieldNull = TNullInWhere::niwAND;
  source.FieldOperator = TOperatorInWhereSet{TOperatorInWhere::oiwLIKE};
  source.FieldNamePrefix = u"CB";
  source.KeyNames = u"A;B";
  source.FKeyNames = u"C;D";
  source.FTableName = u"Other";
  source.ResultField = u"Name";
  source.BasicTab = &dataSet;
  source.IsSpecial = true;
  source.IsCurrency = true;
  source.Precision = 10;
  source.Syncronized = true;

  TAttribute copy;
  copy.FieldNamePrefix = u"KEEP";
  copy.FieldValue = Variant(u"old");
  copy.Assign(source);

  EXPECT_TRUE(copy.Original);
  EXPECT_EQ(copy.FieldName, u"Amount");
  EXPECT_EQ(copy.DataType, ftCurrency);
  EXPECT_EQ(copy.FieldSize, 4);
  EXPECT_TRUE(copy.Required && copy.Visible && copy.KeyField);
  EXPECT_EQ(copy.SortNumber, -2);
  EXPECT_EQ(copy.GroupNumber, 1);
  EXPECT_EQ(copy.KeyNames, u"A;B");
  EXPECT_EQ(copy.FKeyNames, u"C;D");
  EXPECT_EQ(copy.FTableName, u"Other");
  EXPECT_EQ(copy.ResultField, u"Name");
  EXPECT_TRUE(copy.IsSpecial && copy.IsCurrency);
  EXPECT_EQ(copy.Precision, 10);
  // The value, its test and its comparison start afresh; no dataset follows.
  EXPECT_TRUE(copy.FieldValue.IsNull());
  EXPECT_EQ(copy.FieldNull, TNullInWhere::niwNone);
  // The source had LIKE, yet the copy gets the equals set, not the empty set of a default
  // attribute.
  EXPECT_EQ(copy.FieldOperator, kEquals);
  EXPECT_EQ(copy.BasicTab, nullptr);
  // Not copied at all.
  EXPECT_FALSE(copy.HasFieldValues());
  EXPECT_EQ(copy.FieldNamePrefix, u"KEEP");
  EXPECT_FALSE(copy.Syncronized);
}

// The same attribute is reused for both passes and refilled each time, so the second pass cannot
// pass on leftovers from the first.
TEST(TAttributeTest, ClearResetsTheConditionAndOnlyAFullClearTheSortNumber) {
  TAttribute attribute;
  for (const bool full : {false, true}) {
    attribute.SortNumber = 3;
    attribute.FieldValue = Variant(7);
    attribute.FieldNull = TNullInWhere::niwOR;
    attribute.FieldOperator = TOperatorInWhereSet{TOperatorInWhere::oiwIN};
    attribute.Clear(full);
    EXPECT_TRUE(attribute.FieldValue.IsNull());
    EXPECT_EQ(attribute.FieldNull, TNullInWhere::niwNone);
    EXPECT_EQ(attribute.FieldOperator, kEquals);
    EXPECT_EQ(attribute.SortNumber, full ? 0 : 3) << "full clear " << full;
  }
}

// `Add` returns the index of the appended attribute, so two new names give 0 and then 1.
TEST(TTableDefTest, AddStoresEveryArgumentOfANewAttribute) {
  TTableDef table(u"Folios");
  EXPECT_EQ(AddColumn(table, u"FolioNumber", ftInteger, 4, true, false, true, 2), 0);
  // A relation entry uses `ftUnknown` with size 0 and carries only its local key names, the
  // foreign key names and the foreign table.
  EXPECT_EQ(table.Add(u"RESERVATIONS", ftUnknown, 0, false, false, false, 0, 0, u"ReferenceNumber;GuestNumber",
                      u"ReferenceNumber;GuestNumber", u"Reservations", u""),
            1);
  const TAttribute& column = table.Items(0);
  EXPECT_TRUE(column.Original);
  EXPECT_EQ(column.FieldName, u"FolioNumber");
  EXPECT_EQ(column.DataType, ftInteger);
  EXPECT_EQ(column.FieldSize, 4);
  EXPECT_TRUE(column.Required);
  EXPECT_FALSE(column.Visible);
  EXPECT_TRUE(column.KeyField);
  EXPECT_EQ(column.SortNumber, 2);
  EXPECT_TRUE(column.FieldValue.IsNull());
  EXPECT_EQ(column.FieldOperator, kEquals);
  EXPECT_EQ(column.Precision, 0);
  EXPECT_FALSE(column.IsSpecial);
  EXPECT_FALSE(column.Syncronized);
  const TAttribute& relation = table.Items(1);
  EXPECT_EQ(relation.KeyNames, u"ReferenceNumber;GuestNumber");
  EXPECT_EQ(relation.FKeyNames, u"ReferenceNumber;GuestNumber");
  EXPECT_EQ(relation.FTableName, u"Reservations");
  EXPECT_TRUE(relation.ResultField.empty());
}

// The second call differs from the first only in letter case, so no new attribute is appended and
// the existing one is updated in place.
TEST(TTableDefTest, ASecondAddDifferingInCaseKeepsOneAttributeWithNewTypeAndKeysOldSizeAndFlags) {
  TTableDef table(u"Customer");
  table.Add(u"YieldNumber", ftInteger, 4, true, true, false, 3, 1, u"", u"", u"", u"");
  // Nearly every argument differs from the first call, so the expectations show exactly which
  // fields a repeated `Add` overwrites.
  const int index = table.Add(u"YIELDNUMBER", ftString, 50, false, false, true, 0, 0, u"YieldNumber", u"YieldNumber",
                              u"Yield", u"Name");
  ASSERT_EQ(index, 0);
  ASSERT_EQ(table.Count(), 1);
  const TAttribute& attribute = table.Items(0);
  // The first spelling of the name is kept. Only the data type and the two key-name strings are
  // taken from the repeated call; size, flags, sort and group numbers and the relation target stay
  // as first added.
  EXPECT_EQ(attribute.FieldName, u"YieldNumber");
  EXPECT_EQ(attribute.DataType, ftString);
  EXPECT_EQ(attribute.KeyNames, u"YieldNumber");
  EXPECT_EQ(attribute.FKeyNames, u"YieldNumber");
  EXPECT_EQ(attribute.FieldSize, 4);
  EXPECT_TRUE(attribute.Required);
  EXPECT_TRUE(attribute.Visible);
  EXPECT_FALSE(attribute.KeyField);
  EXPECT_EQ(attribute.SortNumber, 3);
  EXPECT_EQ(attribute.GroupNumber, 1);
  EXPECT_TRUE(attribute.FTableName.empty());
  EXPECT_TRUE(attribute.ResultField.empty());
}

TEST(TTableDefTest, CurrencyAddMarksTheAttributeNewOrExisting) {
  TTableDef table(u"CashBox");
  // This overload takes a currency flag and a precision before the type. A new attribute added
  // with it is marked special, gets that currency flag and gets that precision.
  const int added = table.Add(u"Amount", true, 10, ftCurrency, 4, false, true, false, 0, 0, u"", u"", u"", u"");
  EXPECT_TRUE(table.Items(added).IsSpecial);
  EXPECT_TRUE(table.Items(added).IsCurrency);
  EXPECT_EQ(table.Items(added).Precision, 10);

  AddColumn(table, u"Rate", ftFloat, 8, false, true, false);
  // On an existing name (found regardless of case), the currency overload sets type, special mark,
  // currency flag and precision, but keeps the field size of 8 from the first add.
  const int existing = table.Add(u"rate", false, 4, ftFMTBcd, 4, false, true, false, 0, 0, u"", u"", u"", u"");
  EXPECT_EQ(existing, 1);
  EXPECT_EQ(table.Items(1).DataType, ftFMTBcd);
  EXPECT_TRUE(table.Items(1).IsSpecial);
  EXPECT_FALSE(table.Items(1).IsCurrency);
  EXPECT_EQ(table.Items(1).Precision, 4);
  EXPECT_EQ(table.Items(1).FieldSize, 8);
}

// The value overload of `Add` makes an untyped attribute holding only a value. It is marked
// original and synchronised and has precision -1.
TEST(TTableDefTest, AValueAttributeHasPrecisionMinusOneAndNoType) {
  TTableDef table(u"Customer");
  AddColumn(table, u"CustomerNumber", ftInteger, 4, true, false, true);
  const int index = table.Add(u"Checked", Variant(true));
  ASSERT_EQ(index, 1);
  const TAttribute& value = table.Items(index);
  EXPECT_EQ(value.Precision, -1);
  EXPECT_EQ(value.DataType, ftUnknown);
  EXPECT_TRUE(value.Original);
  EXPECT_TRUE(value.Syncronized);
  EXPECT_EQ(value.FieldValue.ToText(), u"True");
  EXPECT_EQ(table.Items(0).Precision, 0);

  // A value for a name already there only sets that attribute's value.
  EXPECT_EQ(table.Add(u"customernumber", Variant(42)), 0);
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.GetValues(u"CustomerNumber").ToText(), u"42");
  EXPECT_FALSE(table.Items(0).Syncronized);
}

// The list overload appends an attribute that holds only a value list. A repeated name, in any
// case, replaces the whole list rather than appending to it.
TEST(TTableDefTest, AValueListIsCreatedOnDemandAndRefilled) {
  TTableDef table(u"Countries");
  AddColumn(table, u"CountryNumber", ftInteger, 4, true, false, true);
  EXPECT_EQ(table.Add(u"Codes", std::vector<String>{u"GB", u"D"}), 1);
  const TAttribute& list = table.Items(1);
  ASSERT_TRUE(list.HasFieldValues());
  EXPECT_EQ(*list.FieldValues, (std::vector<String>{u"GB", u"D"}));
  EXPECT_TRUE(list.Syncronized);
  EXPECT_TRUE(list.Original);
  EXPECT_EQ(list.Precision, -1);

  EXPECT_EQ(table.Add(u"CODES", std::vector<String>{u"I"}), 1);
  EXPECT_EQ(*table.Items(1).FieldValues, (std::vector<String>{u"I"}));

  // A column without a list gets one.
  EXPECT_FALSE(table.Items(0).HasFieldValues());
  // Adding a list under an existing column's name attaches a list to that column instead of
  // appending a new attribute, so the count stays 2.
  EXPECT_EQ(table.Add(u"CountryNumber", std::vector<String>{u"1", u"2"}), 0);
  ASSERT_TRUE(table.Items(0).HasFieldValues());
  EXPECT_EQ(table.Items(0).FieldValues->size(), 2u);
  EXPECT_EQ(table.Count(), 2);
}

// The source column is given a value, a prefix and the synchronised flag first, so the copies show
// that `Add(attribute)` drops all three.
TEST(TTableDefTest, CopyingAnotherTablesAttributeMakesItNotOriginal) {
  TTableDef cashBox(u"CashBoxPersonelXTab");
  AddColumn(cashBox, u"FK_CashBox", ftInteger, 4, true, false, true, 1);
  cashBox.SetValues(u"FK_CashBox", Variant(5));
  cashBox.Items(0).FieldNamePrefix = u"CPX";
  cashBox.Items(0).Syncronized = true;

  TTableDef query(u"CashBoxPersonelXTab");
  const int plain = query.Add(cashBox.Items(0));
  // The optional second argument renames the copy. Without it, the copy keeps the source's name.
  const int renamed = query.Add(cashBox.Items(0), u"FK_Department");
  ASSERT_EQ(plain, 0);
  ASSERT_EQ(renamed, 1);
  for (const int i : {plain, renamed}) {
    const TAttribute& copy = query.Items(i);
    // A copied attribute is never original, whichever table it came from.
    EXPECT_FALSE(copy.Original);
    EXPECT_EQ(copy.DataType, ftInteger);
    EXPECT_EQ(copy.SortNumber, 1);
    EXPECT_TRUE(copy.KeyField);
    EXPECT_TRUE(copy.FieldValue.IsNull());
    EXPECT_EQ(copy.FieldOperator, kEquals);
    EXPECT_TRUE(copy.FieldNamePrefix.empty());
    EXPECT_FALSE(copy.Syncronized);
  }
  EXPECT_EQ(query.Items(plain).FieldName, u"FK_CashBox");
  EXPECT_EQ(query.Items(renamed).FieldName, u"FK_Department");

  // Copying onto a name already there takes the type and key names only.
  TTableDef other(u"Other");
  other.Add(u"Link", true, 10, ftCurrency, 4, false, true, false, 0, 0, u"", u"", u"", u"");
  TAttribute source;
  source.FieldName = u"Elsewhere";
  source.DataType = ftString;
  source.FieldSize = 99;
  source.KeyNames = u"K";
  source.FKeyNames = u"F";
  source.IsSpecial = true;
  EXPECT_EQ(other.Add(source, u"LINK"), 0);
  const TAttribute& merged = other.Items(0);
  EXPECT_EQ(merged.FieldName, u"Link");
  EXPECT_EQ(merged.DataType, ftString);
  EXPECT_EQ(merged.KeyNames, u"K");
  EXPECT_EQ(merged.FKeyNames, u"F");
  EXPECT_FALSE(merged.IsSpecial);
  EXPECT_TRUE(merged.IsCurrency);
  EXPECT_EQ(merged.FieldSize, 4);
  EXPECT_TRUE(merged.Original);
}

// The lookup attribute is appended after the existing column (index 1). It is visible, not
// required, not a key and not original.
TEST(TTableDefTest, AddLookupTakesTheResultFieldsTypeAndTheDataSet) {
  FakeLookupDataSet dataSet;
  TTableDef table(u"Transactions");
  AddColumn(table, u"FK_DepartmentNumber", ftSmallint, 2, true, false, false);
  TAttribute& lookup = table.AddLookup(u"DepartmentName", dataSet, u"FK_DepartmentNumber", u"PK_Department", u"Name");
  EXPECT_EQ(&lookup, &table.Items(1));
  // Type and size come from asking the data set about the result field `Name`, which gives
  // `ftString` and 40.
  EXPECT_EQ(lookup.DataType, ftString);
  EXPECT_EQ(lookup.FieldSize, 40);
  EXPECT_FALSE(lookup.Required);
  EXPECT_TRUE(lookup.Visible);
  EXPECT_FALSE(lookup.KeyField);
  EXPECT_EQ(lookup.KeyNames, u"FK_DepartmentNumber");
  EXPECT_EQ(lookup.FKeyNames, u"PK_Department");
  // Lookups always get this fixed foreign-table name and keep a pointer to the data set they were
  // given.
  EXPECT_EQ(lookup.FTableName, u"virtuel");
  EXPECT_EQ(lookup.ResultField, u"Name");
  EXPECT_EQ(lookup.BasicTab, &dataSet);
  EXPECT_FALSE(lookup.Original);

  // When the result field is unknown, the data set's exception passes through and nothing is
  // appended, so the count stays 2.
  EXPECT_THROW(table.AddLookup(u"Other", dataSet, u"A", u"B", u"Missing"), EMorvaneException);
  EXPECT_EQ(table.Count(), 2);
}

TEST(TTableDefTest, ExistAndDeleteIgnoreLetterCaseAndNeverFail) {
  TTableDef table(u"Rooms");
  AddColumn(table, u"CustomerNumber", ftInteger, 4, false, true, false);
  AddColumn(table, u"RoomNumber", ftInteger, 4, true, false, true);
  AddColumn(table, u"Number", ftString, 10, false, true, false);
  // `Exist` gives the index of the first name equal regardless of case, and -1 for a prefix such
  // as `Room` or an empty name.
  EXPECT_EQ(table.Exist(u"ROOMNUMBER"), 1);
  EXPECT_EQ(table.Exist(u"roomnumber"), 1);
  EXPECT_EQ(table.Exist(u"Room"), -1);
  EXPECT_EQ(table.Exist(u""), -1);

  // Delete returns the removed index (1), and later attributes move down, so `Number` is now at 1.
  // Deleting a name that is gone returns -1 instead of throwing.
  EXPECT_EQ(table.DeleteAttribute(u"roomNUMBER"), 1);
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.Items(1).FieldName, u"Number");
  EXPECT_EQ(table.DeleteAttribute(u"RoomNumber"), -1);
  EXPECT_EQ(table.Count(), 2);
}

// Every name-based getter and setter reports a missing name with GetItem's message, naming the
// table and the field. The final count check shows that a setter never appends the unknown name.
TEST(TTableDefTest, EveryLookupByAMissingNameFailsWithTheGetItemMessage) {
  TTableDef table(u"Customer");
  AddColumn(table, u"CustomerNumber", ftInteger, 4, true, false, true);
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"GetItem", [&] { table.GetItem(u"CustomerGroupID"); }},
      {"GetValues", [&] { table.GetValues(u"CustomerGroupID"); }},
      {"SetValues", [&] { table.SetValues(u"CustomerGroupID", Variant(1)); }},
      {"GetNullExt", [&] { table.GetNullExt(u"CustomerGroupID"); }},
      {"SetNullExt", [&] { table.SetNullExt(u"CustomerGroupID", TNullInWhere::niwOR); }},
      {"GetOperatorExt", [&] { table.GetOperatorExt(u"CustomerGroupID"); }},
      {"SetOperatorExt", [&] { table.SetOperatorExt(u"CustomerGroupID", kEquals); }},
  };
  for (const auto& [name, operation] : operations) {
    try {
      operation();
      ADD_FAILURE() << name << " did not fail";
    } catch (const EMorvaneException& e) {
      EXPECT_EQ(e.Message(),
                u"TTableDef.GetItem: TableDef 'Customer' does not contain an item named 'CustomerGroupID'!")
          << name;
    }
  }
  EXPECT_EQ(table.Count(), 1);
}

// Values, null tests and operators are reached by a name in any letter case, and values also by
// position; the two kinds of access address the same attribute.
TEST(TTableDefTest, ValuesNullTestsAndOperatorsByNameAndPosition) {
  TTableDef table(u"Terminals");
  AddColumn(table, u"Name", ftString, 50, true, false, true);
  AddColumn(table, u"NightAuditRunning", ftBoolean, 1, false, true, false);

  table.SetValues(u"NAME", Variant(u"Desk 1"));
  EXPECT_EQ(table.GetValuesIdx(0).ToText(), u"Desk 1");
  table.SetValuesIdx(1, Variant(true));
  EXPECT_EQ(table.GetValues(u"nightauditrunning").ToText(), u"True");

  table.SetNullExt(u"Name", TNullInWhere::niwNOR);
  EXPECT_EQ(table.GetNullExt(u"name"), TNullInWhere::niwNOR);
  const TOperatorInWhereSet notIn{TOperatorInWhere::oiwNotIN, TOperatorInWhere::oiwLIKE};
  table.SetOperatorExt(u"Name", notIn);
  EXPECT_EQ(table.GetOperatorExt(u"NAME"), notIn);
}

// With one attribute, -1, 1 and 2 are all out of range. The setter's `EListError` message carries
// the index, for example `(-1)`, and the getter throws the same type.
TEST(TTableDefTest, PositionOutsideTheListFailsWithTheListIndexError) {
  TTableDef table(u"Terminals");
  AddColumn(table, u"Name", ftString, 50, true, false, true);
  for (const int index : {-1, 1, 2}) {
    try {
      table.SetValuesIdx(index, Variant(1));
      ADD_FAILURE() << "SetValuesIdx(" << index << ") did not fail";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), u"List index out of bounds (" + FromAscii(std::to_string(index)) + u")");
    }
    EXPECT_THROW(table.GetValuesIdx(index), EListError);
  }
}

// Key columns are joined with semicolons in list order. Deleting one drops it from the text, and a
// table without keys gives an empty string.
TEST(TTableDefTest, KeyFieldNamesInListOrder) {
  TTableDef table(u"Invoices");
  AddColumn(table, u"BillNumber", ftInteger, 4, true, false, true);
  AddColumn(table, u"CopyPrinted", ftBoolean, 1, false, true, false);
  AddColumn(table, u"FkDepartment", ftInteger, 4, true, false, true);
  AddColumn(table, u"HotelCustomerNumber", ftInteger, 4, true, false, true);
  EXPECT_EQ(table.GetKeyFieldNames(), u"BillNumber;FkDepartment;HotelCustomerNumber");
  table.DeleteAttribute(u"FkDepartment");
  EXPECT_EQ(table.GetKeyFieldNames(), u"BillNumber;HotelCustomerNumber");

  TTableDef noKey(u"MailAddresses");
  AddColumn(noKey, u"CustomerNumber", ftInteger, 4, false, true, false);
  EXPECT_EQ(noKey.GetKeyFieldNames(), u"");
}

// Each pass uses a fresh table. Both clears reset value, null test and operator. Only the full
// clear zeroes the sort numbers (1 and -2 here). Value lists are emptied but kept, so
// `HasFieldValues` stays true.
TEST(TTableDefTest, ClearValuesKeepsOrResetsSortNumbersAndEmptiesTheLists) {
  for (const bool full : {false, true}) {
    TTableDef table(u"Countries");
    AddColumn(table, u"SortNumber", ftInteger, 4, false, true, false, 1);
    AddColumn(table, u"CountryName", ftString, 50, false, true, false, -2);
    table.SetValues(u"SortNumber", Variant(3));
    table.SetNullExt(u"CountryName", TNullInWhere::niwAND);
    table.SetOperatorExt(u"CountryName", TOperatorInWhereSet{TOperatorInWhere::oiwLIKE});
    table.Add(u"CountryName", std::vector<String>{u"Sweden"});

    table.ClearValues(full);

    EXPECT_EQ(table.Items(0).SortNumber, full ? 0 : 1);
    EXPECT_EQ(table.Items(1).SortNumber, full ? 0 : -2);
    EXPECT_TRUE(table.GetValues(u"SortNumber").IsNull());
    EXPECT_EQ(table.GetNullExt(u"CountryName"), TNullInWhere::niwNone);
    EXPECT_EQ(table.GetOperatorExt(u"CountryName"), kEquals);
    ASSERT_TRUE(table.Items(1).HasFieldValues());
    EXPECT_TRUE(table.Items(1).FieldValues->empty());
  }
}

// The prefix is set on every attribute at once and cleared the same way. `Convert` changes the
// type and size of the attribute passed to it, here one found through `GetItem`.
TEST(TTableDefTest, PrefixesAndConvert) {
  TTableDef table(u"CashBoxPersonelXTab");
  AddColumn(table, u"FK_CashBox", ftInteger, 4, true, false, true);
  AddColumn(table, u"FK_Personel", ftInteger, 4, true, false, true);
  table.PrefixAllAttr(u"CPX");
  EXPECT_EQ(table.Items(0).FieldNamePrefix, u"CPX");
  EXPECT_EQ(table.Items(1).FieldNamePrefix, u"CPX");
  table.ClearPrefixes();
  EXPECT_TRUE(table.Items(0).FieldNamePrefix.empty());
  EXPECT_TRUE(table.Items(1).FieldNamePrefix.empty());

  table.Convert(table.GetItem(u"FK_Personel"), ftString, 12);
  EXPECT_EQ(table.Items(1).DataType, ftString);
  EXPECT_EQ(table.Items(1).FieldSize, 12);
}

// The report starts with the table name and `params: `, even with no attributes or no values set.
TEST(TTableDefTest, AssignedFieldValuesListValuesThenListsInAttributeOrder) {
  TTableDef table(u"Customer");
  EXPECT_EQ(table.GetAssignedFieldValues(), u"Customer params: ");
  AddColumn(table, u"CustomerNumber", ftInteger, 4, true, false, true);
  AddColumn(table, u"LASTNAME", ftString, 50, false, true, false);
  AddColumn(table, u"HotelNumber", ftInteger, 4, false, true, false);
  AddColumn(table, u"LocalHotel", ftBoolean, 1, false, true, false);
  EXPECT_EQ(table.GetAssignedFieldValues(), u"Customer params: ");

  table.SetValues(u"LASTNAME", Variant(u"Smith"));
  table.Add(u"HotelNumber", std::vector<String>{u"1", u"two words", u"say \"hi\"", u""});
  table.SetValues(u"CustomerNumber", Variant(17));
  // An attribute with a value shows the value, not its list.
  table.Add(u"CustomerNumber", std::vector<String>{u"9"});
  // An emptied list shows nothing.
  table.Add(u"LocalHotel", std::vector<String>{});

  // Each attribute with a value or a non-empty list adds `Name=...;` and CRLF in attribute order.
  // A value wins over a list, and lists use `CommaText`: `say "hi"` becomes `"say ""hi"""`, and
  // the trailing empty item leaves a bare trailing comma.
  EXPECT_EQ(table.GetAssignedFieldValues(),
            u"Customer params: CustomerNumber=17;\r\n"
            u"LASTNAME=Smith;\r\n"
            u"HotelNumber=1,\"two words\",\"say \"\"hi\"\"\",;\r\n");
}

// Both the password value and the old-password list appear as five asterisks instead of their
// contents, while the user name is shown as set.
TEST(TTableDefTest, AssignedFieldValuesShowNoPassword) {
  TTableDef table(u"Personnel");
  AddColumn(table, u"UserName", ftString, 20, false, true, false);
  AddColumn(table, u"UserPassword", ftString, 20, false, true, false);
  AddColumn(table, u"OldPwd", ftString, 20, false, true, false);
  table.SetValues(u"UserName", Variant(u"anna"));
  table.SetValues(u"UserPassword", Variant(u"s3cret"));
  table.Add(u"OldPwd", std::vector<String>{u"old1", u"old2"});
  EXPECT_EQ(table.GetAssignedFieldValues(),
            u"Personnel params: UserName=anna;\r\nUserPassword=*****;\r\nOldPwd=*****;\r\n");
}

// `AssignFrom` replaces the target's name and whole attribute list, so `Leftover` is gone. It
// copies sort numbers, precision and currency flag, but no values.
TEST(TTableDefTest, AssignFromCopiesTheNameAndAttributesWithoutValues) {
  TTableDef shared(u"Customer");
  AddColumn(shared, u"CustomerNumber", ftInteger, 4, true, false, true, 1);
  shared.Add(u"CREDITMAX", true, 10, ftCurrency, 4, false, true, false, 0, 0, u"", u"", u"", u"");
  shared.SetValues(u"CustomerNumber", Variant(3));

  TTableDef own;
  AddColumn(own, u"Leftover", ftString, 5, false, true, false);
  own.AssignFrom(shared);
  EXPECT_EQ(own.TableName(), u"Customer");
  ASSERT_EQ(own.Count(), 2);
  EXPECT_EQ(own.Items(0).FieldName, u"CustomerNumber");
  EXPECT_EQ(own.Items(0).SortNumber, 1);
  EXPECT_TRUE(own.Items(0).FieldValue.IsNull());
  EXPECT_EQ(own.Items(1).Precision, 10);
  EXPECT_TRUE(own.Items(1).IsCurrency);
  // The copy is the query's own: changing it leaves the shared one alone.
  own.SetValues(u"CREDITMAX", Variant(5));
  EXPECT_TRUE(shared.GetValues(u"CREDITMAX").IsNull());
  EXPECT_EQ(shared.GetValues(u"CustomerNumber").ToText(), u"3");
}

// `Add` takes ownership of the table and returns a reference to it. Lookup returns the first table
// whose name matches regardless of case, or null when none matches.
TEST(TDatabaseDefTest, GetTableByNameIgnoresCaseAndGivesTheFirstMatch) {
  TDatabaseDef database;
  EXPECT_TRUE(database.DatabaseName().empty());
  const TTableDef& customer = database.Add(std::make_unique<TTableDef>(u"Customer"));
  database.Add(std::make_unique<TTableDef>(u"CUSTOMER"));
  database.Add(std::make_unique<TTableDef>(u"Folios"));
  EXPECT_EQ(database.GetTableByName(u"CUSTOMER"), &customer);
  EXPECT_EQ(database.GetTableByName(u"customer"), &customer);
  EXPECT_EQ(database.GetTableByName(u"folios"), &database.Items(2));
  EXPECT_EQ(database.GetTableByName(u"CUSTOMERDISCOUNTS"), nullptr);
  EXPECT_EQ(database.GetTableByName(u""), nullptr);
  // Three tables are held, so index 3 is out of range and throws `EListError` instead of returning
  // null.
  EXPECT_THROW(database.Items(3), EListError);
}

// Only ASCII letters compare without regard to case. The accented pair differs in case only beyond
// ASCII and therefore does not match; two empty names match.
TEST(NamesTest, SameNameIgnoresOnlyAsciiLetterCase) {
  EXPECT_TRUE(SameName(u"PK_Department", u"pk_DEPARTMENT"));
  EXPECT_FALSE(SameName(u"PK_Department", u"PK_Departmen"));
  EXPECT_FALSE(SameName(u"\u00e5r", u"\u00c5R"));  // beyond ASCII the letters must match exactly
  EXPECT_TRUE(SameName(u"", u""));
}

// Items that contain a space, comma, quote or tab are quoted, with inner quotes doubled. A lone
// empty item becomes `""`, but an empty item after others stays bare (`a,`), and non-ASCII letters
// need no quotes.
TEST(NamesTest, CommaTextQuotesOnlyWhatNeedsIt) {
  struct Case {
    std::vector<String> items;
    String text;
  };
  const std::vector<Case> cases = {
      {{}, u""},
      {{u""}, u"\"\""},
      {{u"a", u""}, u"a,"},
      {{u"1", u"2", u"3"}, u"1,2,3"},
      {{u"a b"}, u"\"a b\""},
      {{u"a,b"}, u"\"a,b\""},
      {{u"x\"y"}, u"\"x\"\"y\""},
      {{u"tab\there"}, u"\"tab\there\""},
      {{u"\u00e5\u00e4\u00f6"}, u"\u00e5\u00e4\u00f6"},
  };
  // The expected text is also written into the failure message as UTF-8, so a failing case shows
  // what was expected.
  for (const Case& c : cases) EXPECT_EQ(CommaText(c.items), c.text) << ToUtf8(c.text);
}

}  // namespace
}  // namespace rt::framework
