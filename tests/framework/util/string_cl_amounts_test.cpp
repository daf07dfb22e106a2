// TString's amounts, under a fake locale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_locale.h"
#include "framework/util/string_cl.h"

namespace rt::framework {
namespace {

using testing::FakeLocale;
using tools::Currency;

std::string U8(StringView text) { return ToUtf8(text); }

Currency Amount(std::int64_t tenThousandths) { return Currency::FromCount(tenThousandths); }

struct AmountCase {
  const char16_t* text;
  std::int64_t count;  // in ten-thousandths
};

TEST(StringCLAmountsTest, ToCurrDefKeepsDigitsSignsAndTheDecimalSeparator) {
  FakeLocale locale;  // decimal comma
  const Currency fallback = Amount(5 * Currency::kScale);
  const std::vector<AmountCase> cases = {
      {u"", 50000},  // the default
      {u"   ", 50000},
      {u"12", 120000},
      {u"12,5", 125000},
      {u"-12,5", -125000},
      {u"1\u00A0234,50 kr", 12345000},
      {u"1 234,50", 12345000},
      {u"SEK 1.234,50", 12345000},  // "." goes with the letters
      {u"12.5", 1250000},           // so a decimal point is lost
      {u"0,00015", 2},              // rounded to four decimals, halves to even
      {u",5", 5000},
      {u"abc", 50000},
      {u"-", 50000},
      {u"1,2,3", 50000},
      {u"12-", 50000},
      {u"--1", 50000},
      {u"99999999999999999999", 50000},  // beyond the Currency range
  };
  for (const auto& c : cases) EXPECT_EQ(TString::ToCurrDef(c.text, fallback).Count(), c.count) << U8(c.text);
}

TEST(StringCLAmountsTest, ToCurrDefFollowsTheLocalesDecimalSeparator) {
  FakeLocale locale;
  locale.Use(testing::kUsDates, testing::kUsNumbers);  // decimal point
  const std::vector<AmountCase> cases = {
      {u"$1,234.56", 12345600},
      {u"12,50", 12500000},  // the comma goes
      {u"-0.5", -5000},
      {u"1.2.3", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(TString::ToCurrDef(c.text, Amount(-1)).Count(), c.count) << U8(c.text);
}

TEST(StringCLAmountsTest, ToCurrIsZeroWhenNothingCanBeRead) {
  FakeLocale locale;
  EXPECT_EQ(TString::ToCurr(u"7,25").Count(), 72500);
  EXPECT_EQ(TString::ToCurr(u"abc").Count(), 0);
  EXPECT_EQ(TString::ToCurr(u"").Count(), 0);
}

TEST(StringCLAmountsTest, ExtractCurrencyNumberAndCurrencyCode) {
  FakeLocale locale;  // decimal comma
  struct Case {
    const char16_t* text;
    std::int64_t count;
    const char* code;
  };
  const std::vector<Case> cases = {
      {u"1234,50 SEK", 12345000, "SEK"},
      {u"  1\u00A0234,50SEK  ", 12345000, "SEK"},  // no-break spaces left out of the amount
      {u"100 S E K", 1000000, "SEK"},              // blanks removed from the code
      {u"-7,5 EUR", -75000, "EUR"},
      {u"12.5 NOK", 1250000, "NOK"},          // the amount read by ToCurr: "." is no decimal separator here
      {u"1 234,50 DKK", 10000, "234,50DKK"},  // a plain blank ends the amount
      {u"EUR", 0, "EUR"},
      {u"EUR 100", 0, "EUR100"},
      {u"100", 1000000, ""},
      {u"--", 0, ""},
  };
  for (const auto& c : cases) {
    Currency value = Amount(99);
    String code = u"XXX";
    TString::ExtractCurrencyNumberAndCurrencyCode(c.text, value, code);
    EXPECT_EQ(value.Count(), c.count) << U8(c.text);
    EXPECT_EQ(U8(code), c.code) << U8(c.text);
  }
  // An empty text changes neither.
  for (const char16_t* empty : {u"", u"  \t"}) {
    Currency value = Amount(99);
    String code = u"XXX";
    TString::ExtractCurrencyNumberAndCurrencyCode(empty, value, code);
    EXPECT_EQ(value.Count(), 99);
    EXPECT_EQ(U8(code), "XXX");
  }
}

}  // namespace
}  // namespace rt::framework
