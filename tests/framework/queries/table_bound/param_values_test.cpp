// Parameters set from table definition values by the attribute's data type.

#include "framework/queries/table_bound/param_values.h"

#include <gtest/gtest.h>

#include "framework/queries/field_values.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework::table_bound {
namespace {

using tools::Currency;

// The attribute's data type together with the value's own type decides both the bound parameter
// type and the bound value.
TEST(ParamValuesTest, TheDataTypeDecidesHowAValueIsBound) {
  // The time stamp carries 13:45:10.250. The date case expects the same day cut to midnight.
  const double day = SQLTimeStampToDateTime({2014, 11, 30, 13, 45, 10, 250});
  struct Case {
    const char* label;
    TFieldType type;
    Variant value;
    db::FieldType boundType;
    db::Value bound;
  };
  // A text value is always bound as text. Integers and Booleans going to string or memo become
  // text, such as "12" and "True". 2.6 to an integer rounds to 3. Currency counts are in
  // ten-thousandths: 1.23456 as a float binds as 12346, 3 as an amount as 30000, and 0.5 as BCD as
  // 5000. FMT-BCD keeps a float as a float and an amount as currency.
  const Case cases[] = {
      {"text to a string", TFieldType::ftString, Variant(u"Ann"), db::FieldType::kText, db::Value::Text(u"Ann")},
      // A text is a text whatever the column.
      {"text to an integer", TFieldType::ftInteger, Variant(u"12"), db::FieldType::kText, db::Value::Text(u"12")},
      {"text to a blob", TFieldType::ftBlob, Variant(u"x"), db::FieldType::kText, db::Value::Text(u"x")},
      {"integer to a string", TFieldType::ftString, Variant(12), db::FieldType::kText, db::Value::Text(u"12")},
      {"integer to a memo", TFieldType::ftMemo, Variant(true), db::FieldType::kText, db::Value::Text(u"True")},
      {"integer", TFieldType::ftInteger, Variant(7), db::FieldType::kInteger, db::Value::Integer(7)},
      {"small integer", TFieldType::ftSmallint, Variant(-3), db::FieldType::kInteger, db::Value::Integer(-3)},
      {"identity", TFieldType::ftAutoInc, Variant(9), db::FieldType::kInteger, db::Value::Integer(9)},
      {"byte", TFieldType::ftByte, Variant(2), db::FieldType::kInteger, db::Value::Integer(2)},
      {"large integer", TFieldType::ftLargeint, Variant(std::int64_t{1} << 40), db::FieldType::kInteger,
       db::Value::Integer(std::int64_t{1} << 40)},
      {"float to an integer", TFieldType::ftInteger, Variant(2.6), db::FieldType::kInteger, db::Value::Integer(3)},
      {"Boolean", TFieldType::ftBoolean, Variant(true), db::FieldType::kBoolean, db::Value::Boolean(true)},
      {"float to four decimals", TFieldType::ftFloat, Variant(1.23456), db::FieldType::kCurrency,
       db::Value::Currency(Currency::FromCount(12346))},
      {"amount", TFieldType::ftCurrency, Variant::Currency(Currency::FromCount(-15000)), db::FieldType::kCurrency,
       db::Value::Currency(Currency::FromCount(-15000))},
      {"integer to an amount", TFieldType::ftCurrency, Variant(3), db::FieldType::kCurrency,
       db::Value::Currency(Currency::FromCount(30000))},
      {"BCD", TFieldType::ftBCD, Variant(0.5), db::FieldType::kCurrency,
       db::Value::Currency(Currency::FromCount(5000))},
      {"FMT-BCD keeps its digits", TFieldType::ftFMTBcd, Variant(0.123456), db::FieldType::kFloat,
       db::Value::Float(0.123456)},
      {"FMT-BCD amount", TFieldType::ftFMTBcd, Variant::Currency(Currency::FromCount(250000)), db::FieldType::kCurrency,
       db::Value::Currency(Currency::FromCount(250000))},
      {"time stamp", TFieldType::ftTimeStamp, Variant::DateTime(day), db::FieldType::kDateTime,
       db::Value::DateTime(day)},
      {"date-time", TFieldType::ftDateTime, Variant::DateTime(day), db::FieldType::kDateTime, db::Value::DateTime(day)},
      {"date", TFieldType::ftDate, Variant::DateTime(day), db::FieldType::kDateTime,
       db::Value::DateTime(SQLTimeStampToDateTime({2014, 11, 30, 0, 0, 0, 0}))},
      {"blob bytes", TFieldType::ftBlob, Variant::Blob(std::string("\0\xff", 2)), db::FieldType::kBlob,
       db::Value::Blob(std::string("\0\xff", 2))},
  };
  for (const Case& c : cases) {
    db::Param param;
    param.name = u"P";
    // The parameter is named beforehand. The last argument is the class name that any failure text
    // starts with.
    SetParamValue(param, u"P", c.type, c.value, u"TExtQuery");
    EXPECT_EQ(param.type, c.boundType) << c.label;
    EXPECT_EQ(param.value, c.bound) << c.label;
  }
}

// A Null variant and an empty Variant() both leave the earlier value and type in place, whatever
// the attribute type.
TEST(ParamValuesTest, NullLeavesTheParameterAsItWas) {
  db::Param param;
  param.value = db::Value::Integer(4);
  param.type = db::FieldType::kInteger;
  SetParamValue(param, u"P", TFieldType::ftInteger, Variant::Null(), u"TExtQuery");
  SetParamValue(param, u"P", TFieldType::ftBlob, Variant(), u"TExtQuery");
  EXPECT_EQ(param.value, db::Value::Integer(4));
}

// A value type the attribute type does not accept throws EMorvaneException. Its text is built from
// the class name, the field name, the value's type and the field's data type. Nothing is bound.
TEST(ParamValuesTest, AnotherTypeFailsNamingFieldValueAndType) {
  struct Case {
    TFieldType type;
    Variant value;
    const char16_t* message;
  };
  // The cases are an integer for a blob, a double for an unknown type and a date for a GUID.
  const Case cases[] = {
      {TFieldType::ftBlob, Variant(5),
       u"TExtQuery.CreateParamSQL: : Variant Field \"Data\" Value of type \"Integer\" does not match the original "
       u"Field DataType \"ftBlob\""},
      {TFieldType::ftUnknown, Variant(1.5),
       u"TExtQuery.CreateParamSQL: : Variant Field \"Data\" Value of type \"Double\" does not match the original "
       u"Field DataType \"ftUnknown\""},
      {TFieldType::ftGuid, Variant::DateTime(1.0),
       u"TExtQuery.CreateParamSQL: : Variant Field \"Data\" Value of type \"Date\" does not match the original "
       u"Field DataType \"ftGuid\""},
  };
  for (const Case& c : cases) {
    db::Param param;
    try {
      SetParamValue(param, u"Data", c.type, c.value, u"TExtQuery");
      // Reaching here means no exception, which the test records as a failure.
      ADD_FAILURE() << ToUtf8(c.message);
    } catch (const EMorvaneException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // The parameter stays Null after the throw, so nothing was assigned before the failure.
    EXPECT_TRUE(param.value.IsNull());
  }
}

// An array sent to an integer attribute fails in the variant conversion with
// EVariantTypeCastError, not with EMorvaneException, and nothing is bound.
TEST(ParamValuesTest, AnArrayHasNoValueOfAType) {
  db::Param param;
  try {
    SetParamValue(param, u"P", TFieldType::ftInteger, Variant::Array({Variant(1)}), u"T");
    FAIL() << "an array is no integer";
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(), u"Could not convert variant of type (Array) into type (Integer)");
  }
  EXPECT_TRUE(param.value.IsNull());
}

}  // namespace
}  // namespace rt::framework::table_bound
