/*
 * Tests Value, the typed field value: a null reads as every type's empty value, and each type has
 * a fixed text form. Numbers, currency, booleans and date-times parse from text, numbers round
 * between types, and text that does not read as the asked type raises ConversionError. Currency is
 * checked through Count, a count of ten-thousandths: FromCount(892857) reads as 89.2857.
 * Date-times are days from EncodeDate plus a fraction of a day, and ParseSqlDateTime and
 * FormatSqlDateTime turn them to and from SQL date texts.
 */
#include "db/value.h"

#include <gtest/gtest.h>

#include "db/error.h"
#include "tools/date_helpers.h"

namespace rt::db {
namespace {

using tools::Currency;

// A default Value is null and has type kUnknown. Every accessor gives that type's empty value
// instead of throwing.
TEST(ValueTest, NullReadsAsTheEmptyValueOfEveryType) {
  const Value null;
  EXPECT_TRUE(null.IsNull());
  EXPECT_EQ(null.AsString(), u"");
  EXPECT_EQ(null.AsInteger(), 0);
  EXPECT_EQ(null.AsFloat(), 0.0);
  EXPECT_EQ(null.AsCurrency().Count(), 0);
  EXPECT_EQ(null.AsDateTime(), 0.0);
  EXPECT_FALSE(null.AsBoolean());
  EXPECT_EQ(null.Type(), FieldType::kUnknown);
}

struct TextCase {
  Value value;
  String text;
};

// Floats print up to 15 significant digits, as 1/3 gives 0.333333333333333. Currency drops
// trailing zeros: a count of 1000000 prints 100. A date-time shows milliseconds only when it has
// some. Booleans print True and False.
TEST(ValueTest, TextOfEachType) {
  const TextCase cases[] = {
      {Value::Integer(-42), u"-42"},
      {Value::Float(0.1), u"0.1"},
      {Value::Float(1.0 / 3.0), u"0.333333333333333"},
      {Value::Currency(Currency::FromCount(892857)), u"89.2857"},
      {Value::Currency(Currency::FromCount(1000000)), u"100"},
      {Value::Text(u"Kassa"), u"Kassa"},
      {Value::DateTime(tools::EncodeDate(2014, 11, 30) + 0.5), u"2014-11-30 12:00:00"},
      {Value::DateTime(tools::EncodeDate(2014, 11, 30) + 0.5 + 0.123 / 86400.0), u"2014-11-30 12:00:00.123"},
      {Value::Boolean(true), u"True"},
      {Value::Boolean(false), u"False"},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(c.value.AsString()), ToUtf8(c.text));
}

TEST(ValueTest, NumbersFromText) {
  EXPECT_EQ(Value::Text(u" 7 ").AsInteger(), 7);
  EXPECT_EQ(Value::Text(u"-12").AsInteger(), -12);
  EXPECT_DOUBLE_EQ(Value::Text(u"2.5").AsFloat(), 2.5);
  EXPECT_EQ(Value::Text(u"89.2857").AsCurrency().Count(), 892857);
  EXPECT_EQ(Value::Text(u"-0.00005").AsCurrency().Count(), 0);  // half to even
  EXPECT_EQ(Value::Text(u"0.00015").AsCurrency().Count(), 2);   // half to even
  EXPECT_EQ(Value::Text(u"0.000051").AsCurrency().Count(), 1);
  EXPECT_EQ(Value::Text(u"1e2").AsCurrency().Count(), 1000000);
}

// Currency text is read by tools::ParseCurrencyText, exactly in decimal
// also in exponent form (before, exponent forms went through a double), and
// a text beyond Currency's range is no currency (before, the largest ones
// wrapped round to negative values).
TEST(ValueTest, CurrencyFromTextIsExactAndRangeChecked) {
  struct Case {
    const char16_t* text;
    std::int64_t count;
  };
  // Worked tie: 1.23445 is 12344.5 ten-thousandths, and the even neighbour is 12344. The extremes
  // are exactly INT64_MAX and INT64_MIN ten-thousandths.
  const Case cases[] = {
      {u"5e-5", 0},                           // a tie, to even (through a double: 1)
      {u"1.5e-4", 2},                         // a tie, to even (through a double: 1)
      {u"1.23445e0", 12344},                  // a tie, to even (through a double: 12345)
      {u"1.5E+2", 1500000},                   // an exponent
      {u"\t-7.25\r\n", -72500},               // blanks around
      {u"922337203685477.5807", INT64_MAX},   // the largest
      {u"-922337203685477.5808", INT64_MIN},  // the smallest
      {u"+-5", -50000},                       // as AsFloat reads it
  };
  for (const auto& c : cases) EXPECT_EQ(Value::Text(c.text).AsCurrency().Count(), c.count) << ToUtf8(c.text);
  // One ten-thousandth past the largest count throws, as does 922337203685479, which lies above
  // the range. Infinity and hexadecimal text are not currency.
  EXPECT_THROW(Value::Text(u"922337203685477.5808").AsCurrency(), ConversionError);
  EXPECT_THROW(Value::Text(u"922337203685479").AsCurrency(), ConversionError);
  EXPECT_THROW(Value::Text(u"inf").AsCurrency(), ConversionError);
  EXPECT_THROW(Value::Text(u"0x1A").AsCurrency(), ConversionError);
}

// Float to integer rounds halves to even: 2.5 gives 2, 3.5 gives 4, and -1.6 goes to the nearest,
// -2. Currency counts follow the same rule: 25000 is 2.5 and gives 2, and -35000 is -3.5 and gives
// -4. An integer 7 is a count of 70000.
TEST(ValueTest, RoundingBetweenNumberTypes) {
  EXPECT_EQ(Value::Float(2.5).AsInteger(), 2);
  EXPECT_EQ(Value::Float(3.5).AsInteger(), 4);
  EXPECT_EQ(Value::Float(-1.6).AsInteger(), -2);
  EXPECT_EQ(Value::Currency(Currency::FromCount(25000)).AsInteger(), 2);
  EXPECT_EQ(Value::Currency(Currency::FromCount(-35000)).AsInteger(), -4);
  EXPECT_EQ(Value::Float(89.2857).AsCurrency().Count(), 892857);
  EXPECT_EQ(Value::Integer(7).AsCurrency().Count(), 70000);
  EXPECT_DOUBLE_EQ(Value::Currency(Currency::FromCount(15)).AsFloat(), 0.0015);
}

// Text reads as a boolean in either case ("TRUE", "false"), and "1" reads true while empty text
// reads false. Any non-zero integer is true, and true reads back as the integer 1.
TEST(ValueTest, Booleans) {
  EXPECT_TRUE(Value::Text(u"TRUE").AsBoolean());
  EXPECT_TRUE(Value::Text(u"1").AsBoolean());
  EXPECT_FALSE(Value::Text(u"false").AsBoolean());
  EXPECT_FALSE(Value::Text(u"").AsBoolean());
  EXPECT_TRUE(Value::Integer(2).AsBoolean());
  EXPECT_FALSE(Value::Float(0.0).AsBoolean());
  EXPECT_EQ(Value::Boolean(true).AsInteger(), 1);
}

// A date that does not exist, 30 February, fails as badly formed text does. A float beyond the
// int64 range fails as an integer. The message quotes the offending text.
TEST(ValueTest, TextThatDoesNotReadAsTheTypeFails) {
  EXPECT_THROW(Value::Text(u"12a").AsInteger(), ConversionError);
  EXPECT_THROW(Value::Text(u"1.5").AsInteger(), ConversionError);
  EXPECT_THROW(Value::Text(u"x").AsFloat(), ConversionError);
  EXPECT_THROW(Value::Text(u"1,5").AsCurrency(), ConversionError);
  EXPECT_THROW(Value::Text(u"yes").AsBoolean(), ConversionError);
  EXPECT_THROW(Value::Text(u"2014-02-30").AsDateTime(), ConversionError);
  EXPECT_THROW(Value::Float(1e300).AsInteger(), ConversionError);
  try {
    Value::Text(u"abc").AsInteger();
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
  }
}

// Times are fractions of a day: 06:00 is 0.25 and half a second is 0.5/86400. A space or a T may
// separate date and time. The compact form with a colon before the milliseconds, 20141130
// 23:59:59:997, is also read.
TEST(ValueTest, DateTexts) {
  const double day = tools::EncodeDate(2014, 11, 30);
  struct Case {
    String text;
    double expected;
  };
  const Case cases[] = {
      {u"2014-11-30", day},
      {u"2014-11-30 06:00", day + 0.25},
      {u"2014-11-30T18:00:00", day + 0.75},
      {u"2014-11-30 00:00:00.500", day + 0.5 / 86400.0},
      {u"20141130 23:59:59:997", day + (86399.997 / 86400.0)},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseSqlDateTime(c.text);
    ASSERT_TRUE(parsed.has_value()) << ToUtf8(c.text);
    EXPECT_NEAR(*parsed, c.expected, 1e-9) << ToUtf8(c.text);
  }
  // Rejected: day-first order, hour 25, month 13 and trailing characters after a valid date.
  for (StringView bad : {StringView(u"30.11.2014"), StringView(u"2014-11-30 25:00"), StringView(u"2014-13-01"),
                         StringView(u"2014-11-30x")})
    EXPECT_FALSE(ParseSqlDateTime(bad).has_value()) << ToUtf8(bad);
  // With true, FormatSqlDateTime always writes three millisecond digits, and that text parses back
  // to the same value.
  EXPECT_EQ(FormatSqlDateTime(day + 0.75, true), u"2014-11-30 18:00:00.000");
  EXPECT_NEAR(Value::Text(u"2014-11-30 18:00:00.000").AsDateTime(), day + 0.75, 1e-9);
}

}  // namespace
}  // namespace rt::db
