#include "tools/currency_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace rt::tools {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(CurrencyText, ReadsNumbersExactlyAndRoundsTiesToEven) {
  const struct {
    const char* text;
    std::int64_t count;
  } cases[] = {
      // plain decimals
      {"1234.5", 12'345'000},
      {"-1234.5", -12'345'000},
      {"12.3456", 123'456},
      {"-0.0001", -1},
      {"007.25", 72'500},
      {"7.", 70'000},
      {".5", 5'000},
      {"-.5", -5'000},
      // signs and zero forms
      {"+12", 120'000},
      {"0", 0},
      {"-0", 0},
      {"+0", 0},
      {"0.0000", 0},
      {"-0.00000000", 0},
      {".0", 0},
      {"0.", 0},
      {"000", 0},
      {"0e0", 0},
      {"-0E-3", 0},
      {"0e999999999999999999999", 0},
      // ties at the fifth decimal go to the even ten-thousandth, either sign
      {"0.00005", 0},
      {"0.00015", 2},
      {"0.00025", 2},
      {"0.00035", 4},
      {"-0.00005", 0},
      {"-0.00015", -2},
      {"-0.00025", -2},
      {"1.23445", 12'344},
      {"1.23455", 12'346},
      {"-1.23445", -12'344},
      {"-1.23455", -12'346},
      {"1.2344500000000000000", 12'344},  // trailing zeros keep a tie a tie
      // below and above the tie
      {"0.00004", 0},
      {"0.000049999999", 0},
      {"0.00006", 1},
      {"-0.00006", -1},
      {"-0.00001", 0},
      {"0.0000500000000000000000001", 1},  // a digit far out breaks the tie
      {"0.00025000000001", 3},
      {"-0.00025000000001", -3},
      // many decimals
      {"3.14159265358979323846264338327950288", 31'416},
      {"-2.71828182845904523536028747135266249", -27'183},
      {"0.99999", 10'000},
      {"-9.99995", -100'000},  // a tie on an odd 9999 carries into the whole
      {"999.99994999", 9'999'999},
      // exponents both ways
      {"1e3", 10'000'000},
      {"1E3", 10'000'000},
      {"1.5E+2", 1'500'000},
      {"-1.5e+2", -1'500'000},
      {"-2e-5", 0},   // -0.00002
      {"-5e-5", 0},   // a tie, to the even 0
      {"1.5e-4", 2},  // a tie, to the even 2
      {"2.5e-4", 2},  // a tie, to the even 2
      {"2.5000001e-4", 3},
      {"12345e-4", 12'345},
      {"123456e-9", 1},  // 0.000123456
      {"0.0001e4", 10'000},
      {".5e1", 50'000},
      {"5.e1", 500'000},
      {"1e-400", 0},
      {"-1e-999999999999999999999999", 0},
      {"1e14", 1'000'000'000'000'000'000},
      {"9.223372036854775807e14", kMax},
      {"0.00000000000000000000000009223372036854775807e40", kMax},
      {"92233720368547758070000e-8", kMax},
      // blanks around
      {" 12.5", 125'000},
      {"12.5 ", 125'000},
      {" \t-12.5\r\n", -125'000},
      // the range limits exactly
      {"922337203685477.5807", kMax},
      {"-922337203685477.5808", kMin},
      {"+922337203685477.5807", kMax},
      {"0000922337203685477.58070000", kMax},
      {"922337203685477.58074999", kMax},   // rounds down to the limit
      {"-922337203685477.58084999", kMin},  // rounds down to the limit
      {"922337203685477.58065", kMax - 1},  // a tie on the even 5806 stays
      {"-922337203685477.58075", kMin},     // a tie on the odd 5807 goes up to the limit
      {"-922337203685477.58085", kMin},     // a tie on the even 5808 stays at the limit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<Currency> value;
    ASSERT_NO_THROW(value = ParseCurrencyText(c.text));
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->Count(), c.count);
  }
}

TEST(CurrencyText, OverflowsOutsideTheRange) {
  const char* cases[] = {
      "922337203685477.5808",              // one past the top
      "-922337203685477.5809",             // one past the bottom
      "922337203685477.58075",             // a tie on the odd 5807 goes up, past the top
      "-922337203685477.580850001",        // just above the tie at the bottom
      "92233720368547758075e-5",           // a tie on the odd 5807 goes up, past the top
      "922337203685478",                   // the next whole number
      "-922337203685478",                  //
      "99999999999999999999",              //
      "1e15",                              // 10^19 ten-thousandths
      "-1e15",                             //
      "9.223372036854775808e14",           //
      "1e400",                             //
      "-1e999999999999999999999999",       //
      "0.1e999999999999",                  //
      "00000000000000000000000000001e15",  //
  };
  for (const char* text : cases) {
    EXPECT_THROW(ParseCurrencyText(text), CurrencyOverflow) << text;
  }
}

TEST(CurrencyText, NothingForTextThatIsNoNumber) {
  const char* cases[] = {
      "",    " ",   "\t\r\n",   "-",     "+",      ".",      "-.",    "+-1",   "--1", "1-",   "1+",    "e3",  ".e3",
      "1e",  "1e+", "1e-",      "1e3.5", "1.2.3",  "1,5",    "1 000", "12abc", "abc", "0x10", "0x1p3", "inf", "-inf",
      "nan", "NaN", "infinity", "1e3e3", "1.5 E2", "1.5E 2", "- 1",   "1_000", "١٢",  "\v1",  "1\f",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    std::optional<Currency> value;
    ASSERT_NO_THROW(value = ParseCurrencyText(text));
    EXPECT_FALSE(value.has_value());
  }
  // A NUL inside the text is part of it, not its end.
  EXPECT_FALSE(ParseCurrencyText(std::string("12\0", 3)).has_value());
}

TEST(CurrencyText, WritesTheFormsTheCallersNeed) {
  const struct {
    std::int64_t count;
    const char* shortest;
    const char* money;
    const char* fixed;
  } cases[] = {
      {0, "0", "0.00", "0.0000"},
      {1, "0.0001", "0.0001", "0.0001"},
      {-1, "-0.0001", "-0.0001", "-0.0001"},
      {10'000, "1", "1.00", "1.0000"},
      {-12'345'000, "-1234.5", "-1234.50", "-1234.5000"},
      {10'550, "1.055", "1.055", "1.0550"},
      {123'456, "12.3456", "12.3456", "12.3456"},
      {-5'000, "-0.5", "-0.50", "-0.5000"},
      {kMax, "922337203685477.5807", "922337203685477.5807", "922337203685477.5807"},
      {kMin, "-922337203685477.5808", "-922337203685477.5808", "-922337203685477.5808"},
      {kMin + 2'808, "-922337203685477.3", "-922337203685477.30", "-922337203685477.3000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    const Currency value = Currency::FromCount(c.count);
    EXPECT_EQ(FormatCurrencyText(value), c.shortest);
    EXPECT_EQ(value.ToString(), c.shortest);
    EXPECT_EQ(FormatCurrencyText(value, 2), c.money);
    EXPECT_EQ(FormatCurrencyText(value, 4), c.fixed);
    for (int decimals = 0; decimals <= 4; ++decimals) {
      EXPECT_EQ(ParseCurrencyText(FormatCurrencyText(value, decimals)), value) << decimals;
    }
  }
  EXPECT_EQ(FormatCurrencyText(Currency::FromCount(12'345'000), 1), "1234.5");
  EXPECT_EQ(FormatCurrencyText(Currency::FromCount(12'345'000), 3), "1234.500");
  EXPECT_THROW(FormatCurrencyText(Currency(), -1), std::invalid_argument);
  EXPECT_THROW(FormatCurrencyText(Currency(), 5), std::invalid_argument);
}

}  // namespace
}  // namespace rt::tools
