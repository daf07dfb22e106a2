// The ODBC driver's values in the forms it hands the driver and reads back:
// Currency from a driver's decimal text (by tools::ParseCurrencyText, its
// failures as ConversionError), and date-times as timestamp structures.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db/error.h"
#include "db/odbc/odbc_values.h"
#include "tools/date_helpers.h"

namespace rt::db::odbc {
namespace {

TEST(OdbcValues, DecimalTextReadsAsCurrency) {
  struct Case {
    std::string text;
    std::int64_t count;
  };
  const std::vector<Case> cases = {
      {"1234.5000", 12345000},
      {"-1234.5", -12345000},
      {" 12 ", 120000},
      {".5", 5000},
      {"100.12345", 1001234},    // more than four decimals: a tie goes to even (before: away from zero, 1001235)
      {"-100.12345", -1001234},  // (before: -1001235)
      {"100.12355", 1001236},
      {"100.123451", 1001235},
      {"1.5E+2", 1500000},
      {"922337203685477.5807", INT64_MAX},
      {"-922337203685477.5808", INT64_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(DecimalToCurrency(c.text).Count(), c.count) << c.text;
}

TEST(OdbcValues, TextThatIsNoDecimalFailsAsAConversion) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", "'' is not a valid decimal"},
      {"-", "'-' is not a valid decimal"},
      {"12abc", "'12abc' is not a valid decimal"},  // before: 12
      {"0x1A", "'0x1A' is not a valid decimal"},    // before: 26
      {"1,5", "'1,5' is not a valid decimal"},      // before: 1
      {"nan", "'nan' is not a valid decimal"},
      {"922337203685477.5808", "'922337203685477.5808' is out of the Currency range"},
      {"1e400", "'1e400' is out of the Currency range"},
  };
  for (const auto& c : cases) {
    try {
      DecimalToCurrency(c.text);
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(OdbcValues, DateTimesGoAsTimestampsToTheMillisecond) {
  platform::LocalTime t;
  t.year = 2024;
  t.month = 2;
  t.day = 29;
  t.hour = 23;
  t.minute = 59;
  t.second = 58;
  t.millisecond = 123;
  const TDateTime value = tools::ToDateTime(t);
  const SQL_TIMESTAMP_STRUCT ts = ToTimestamp(value);
  EXPECT_EQ(ts.year, 2024);
  EXPECT_EQ(ts.month, 2);
  EXPECT_EQ(ts.day, 29);
  EXPECT_EQ(ts.hour, 23);
  EXPECT_EQ(ts.minute, 59);
  EXPECT_EQ(ts.second, 58);
  EXPECT_EQ(ts.fraction, 123'000'000u);
  EXPECT_DOUBLE_EQ(FromTimestamp(ts), value);

  SQL_TIMESTAMP_STRUCT invalid{};
  invalid.year = 2023;
  invalid.month = 2;
  invalid.day = 30;
  EXPECT_THROW(FromTimestamp(invalid), ConversionError);
}

}  // namespace
}  // namespace rt::db::odbc
