// Day files: what is accepted, what it becomes, and that every rejection
// names the file and the field.

#include "host/day_input.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/ansi_codec.h"
#include "platform/testing/fake_env.h"

namespace rt::host {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The limits of an amount count in ten-thousandths: kMax reads as 922337203685477.5807 and kMin as
// -922337203685477.5808.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

const rt::platform::AnsiCodec& Windows1252() {
  // Built once on first use and shared by every parse in this file.
  static const rt::platform::AnsiCodec codec = rt::platform::Windows1252Codec();
  return codec;
}

// An absolute folder as the system writes it: on Windows these paths lie on
// the current drive and take its separator.
std::string Native(const char* absolutePosixPath) {
  // absolute resolves against the current folder, and make_preferred turns '/' into '\' on
  // Windows, so the expected folder matches on both systems.
  return std::filesystem::absolute(absolutePosixPath).make_preferred().string();
}

// Every parse takes the file to be day.json under /hotel/audit, so messages start with "day.json:
// " and relative folders resolve below that base.
DayInput Parse(const std::string& text, const std::filesystem::path& base = "/hotel/audit") {
  return ParseDayInput(text, "day.json", base, Windows1252());
}

using nlohmann::json;

// A valid day with one posting; the patches add or replace members of the day
// and of its posting.
std::string Day(const json& dayPatch = json::object(), const json& postingPatch = json::object()) {
  // The two posting fields every posting needs; the amount equals the control total, so the day
  // balances.
  json posting = {{"exportAccountNumber", "3010"}, {"amount", "10.00"}};
  // update replaces members of the same name and adds new ones; a patch cannot remove a member,
  // which is why the tests for missing fields write the JSON out in full.
  posting.update(postingPatch);
  json day = {{"businessDate", "2014-11-30"},
              {"controlTotal", "10.00"},
              {"exportFolder", "out"},
              {"postings", json::array({posting})}};
  day.update(dayPatch);
  return day.dump();
}

std::string Posting(const json& postingPatch) { return Day(json::object(), postingPatch); }

// Returns the problems carried by a DayInputError, or an empty list when the text parses; any
// other exception passes through to the test.
std::vector<std::string> ProblemsOf(const std::string& text) {
  try {
    Parse(text);
  } catch (const DayInputError& e) {
    return e.Problems();
  }
  return {};
}

TEST(DecimalAmount, ExactDecimalsBecomeTenThousandths) {
  const struct {
    const char* text;
    std::int64_t count;
  } cases[] = {
      {"1234.5", 12'345'000},
      {"-0.0001", -1},
      {"0", 0},
      {"-0", 0},
      {"007.25", 72'500},
      {"1.055", 10'550},
      {"-12.3456", -123'456},
      {"922337203685477.5807", kMax},
      {"-922337203685477.5808", kMin},
  };
  // Counts are ten-thousandths: 1234.5 is 12,345,000. Leading zeros and "-0" are accepted, and the
  // extreme texts map exactly onto the int64 limits.
  for (const auto& c : cases) {
    std::string problem;
    // problem is filled only on failure; it is printed to explain an unexpected rejection.
    EXPECT_EQ(ParseDecimalAmount(c.text, &problem), c.count) << c.text << ": " << problem;
  }
}

TEST(DecimalAmount, RejectsWhatIsNotAnExactAmountAndSaysWhy) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"12.34567", "more than four decimals"},
      {"0.00000", "more than four decimals"},
      {"922337203685477.5808", "out of range"},
      {"-922337203685477.5809", "out of range"},
      {"99999999999999999999", "out of range"},
      {"", "not a decimal amount"},
      {"-", "not a decimal amount"},
      {"1.", "not a decimal amount"},
      {".5", "not a decimal amount"},
      {"+1", "not a decimal amount"},
      {"--1", "not a decimal amount"},
      {"1e3", "not a decimal amount"},
      {"1,5", "not a decimal amount"},
      {" 1", "not a decimal amount"},
      {"1 ", "not a decimal amount"},
  };
  // An amount is an optional leading minus, digits, and optionally a point followed by one to four
  // digits; no space, plus sign, exponent or comma is allowed. "0.00000" fails on its number of
  // decimals even though its value is zero, and the range is exactly that of int64.
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_EQ(ParseDecimalAmount(c.text, &problem), std::nullopt) << c.text;
    EXPECT_THAT(problem, HasSubstr(c.why)) << c.text;
  }
}

TEST(DecimalAmount, FormattedAmountsReadBackExactly) {
  for (std::int64_t count : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{10'550},
                             std::int64_t{12'345'000}, std::int64_t{-123'456}, std::int64_t{-10'000}, kMax, kMin}) {
    // Every count, the limits included, must read back to itself from its own formatted text.
    const std::string text = FormatAmount(count);
    EXPECT_EQ(ParseDecimalAmount(text, nullptr), count) << text;
    // Never fewer than two decimals: it reads as money.
    ASSERT_NE(text.find('.'), std::string::npos) << text;
    EXPECT_GE(text.size() - text.find('.') - 1, 2u) << text;
  }
  // Trailing zeros are trimmed down to two decimals but no further: 1234.5000 prints as "1234.50",
  // while -1 keeps all four decimals as "-0.0001".
  EXPECT_EQ(FormatAmount(12'345'000), "1234.50");
  EXPECT_EQ(FormatAmount(-1), "-0.0001");
}

TEST(NumberAmount, NumbersCloseToFourDecimalsAreTakenAtTheirNearestValue) {
  const struct {
    double value;
    std::int64_t count;
  } cases[] = {
      {0.1, 1'000}, {1234.5, 12'345'000}, {-0.0001, -1}, {1.055, 10'550}, {-2200.0, -22'000'000},
  };
  // Doubles that cannot hold the decimal exactly, such as 0.1 and 1.055, still become exactly
  // 1,000 and 10,550.
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_EQ(AmountFromNumber(c.value, &problem), c.count) << c.value << ": " << problem;
  }
}

TEST(NumberAmount, RejectsNumbersWithMoreDecimalsOrOutOfRange) {
  const struct {
    double value;
    const char* why;
  } cases[] = {
      {0.00001, "more than four decimals"},
      {12.34567, "more than four decimals"},
      {1e300, "out of range"},
      {-1e300, "out of range"},
      {9.3e14, "out of range"},
  };
  // 9.3e14 is above kMax's whole part of 922337203685477, so it is out of range although a double
  // holds it easily.
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_EQ(AmountFromNumber(c.value, &problem), std::nullopt) << c.value;
    EXPECT_THAT(problem, HasSubstr(c.why)) << c.value;
  }
}

TEST(DayInput, DatesCountDaysFromTheLastDayOf1899) {
  const struct {
    int year, month, day;
    double days;
  } cases[] = {
      {1899, 12, 30, 0}, {1900, 1, 1, 2}, {1900, 3, 1, 61}, {2000, 2, 29, 36585}, {2014, 11, 30, 41973},
  };
  // Day 0 is 1899-12-30, so 1900-01-01 is day 2. 1900 counts as a year without 29 February:
  // 1900-03-01 is 2 + 31 + 28 = 61.
  for (const auto& c : cases) {
    EXPECT_EQ(DaysSince1899(c.year, c.month, c.day), c.days) << c.year << "-" << c.month;
  }
}

TEST(DayInput, ReadsEveryFieldOfAGoodDay) {
  // Amounts come as strings, negative numbers and whole numbers alike, and the project code
  // accepts the int32 minimum.
  const DayInput day = Parse(R"({
    "businessDate": "2014-11-30", "controlTotal": "1234.50", "departmentMode": 3,
    "exportFolder": "out",
    "postings": [
      {"exportAccountNumber": "3010", "exportDepartmentNumber": "110",
       "exportProjectCode": 12345, "accountText": "Logi", "amount": "1234.5"},
      {"exportAccountNumber": "3990", "accountText": "Öresavrundning, återförd",
       "amount": -0.0001, "exportProjectCode": -2147483648},
      {"exportAccountNumber": "3020", "accountText": "Vad?", "amount": 12}
    ]})");
  EXPECT_EQ(day.year, 2014);
  EXPECT_EQ(day.month, 11);
  EXPECT_EQ(day.day, 30);
  // businessDate is the day count of the same date, 41973 for 2014-11-30.
  EXPECT_EQ(day.businessDate, DaysSince1899(2014, 11, 30));
  EXPECT_EQ(day.controlTotal, 12'345'000);
  EXPECT_EQ(day.departmentMode, 3);
  // The folder is resolved against the base and kept twice, as a path and as a code-page string,
  // and both must name the same place.
  EXPECT_EQ(day.exportFolder, std::filesystem::path(Native("/hotel/audit/out")));
  EXPECT_EQ(day.exportFolderAnsi, Native("/hotel/audit/out"));
  ASSERT_EQ(day.postings.size(), 3u);

  EXPECT_EQ(day.postings[0].exportAccountNumber, "3010");
  EXPECT_EQ(day.postings[0].exportDepartmentNumber, "110");
  EXPECT_EQ(day.postings[0].exportProjectCode, 12345);
  EXPECT_EQ(day.postings[0].accountText, "Logi");
  EXPECT_EQ(day.postings[0].amount, 12'345'000);

  // Optional fields default; texts arrive in the code page, one byte a letter.
  EXPECT_EQ(day.postings[1].exportDepartmentNumber, "");
  EXPECT_EQ(day.postings[1].exportProjectCode, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(day.postings[1].accountText, "\xD6resavrundning, \xE5terf\xF6rd");
  EXPECT_EQ(day.postings[1].amount, -1);
  // A '?' the operator typed is not a lost character.
  EXPECT_EQ(day.postings[2].accountText, "Vad?");
  // The whole number 12 is 120,000 ten-thousandths, and a posting without a project code gets 0.
  EXPECT_EQ(day.postings[2].amount, 120'000);
  EXPECT_EQ(day.postings[2].exportProjectCode, 0);
}

TEST(DayInput, DepartmentModeDefaultsToZeroAndPostingsMayBeEmpty) {
  const DayInput day =
      Parse(R"({"businessDate": "2014-11-29", "controlTotal": 0, "exportFolder": "x", "postings": []})");
  EXPECT_EQ(day.departmentMode, 0);
  EXPECT_EQ(day.controlTotal, 0);
  EXPECT_TRUE(day.postings.empty());
}

// Each folder is joined with the base, then "." parts, ".." parts, doubled separators and trailing
// separators are resolved away.
TEST(DayInput, ExportFolderBecomesAbsoluteAndTidy) {
  const struct {
    const char* folder;
    const char* expected;
  } cases[] = {
      {"out", "/hotel/audit/out"},
      {"./out/", "/hotel/audit/out"},
      {"../export/2014", "/hotel/export/2014"},
      {"/srv/raindance/", "/srv/raindance"},
      {"/srv//raindance/./in", "/srv/raindance/in"},
  };
  for (const auto& c : cases) {
    // Each folder is spliced into the JSON text as it is written, so the cases only hold names
    // without quotes or backslashes.
    const DayInput day = Parse(R"({"businessDate": "2014-11-30", "controlTotal": "0",
      "exportFolder": ")" + std::string(c.folder) +
                               R"(", "postings": []})");
    EXPECT_EQ(day.exportFolder.string(), Native(c.expected)) << c.folder;
    EXPECT_EQ(day.exportFolderAnsi, Native(c.expected)) << c.folder;
  }
}

TEST(DayInput, TextsUpTo255BytesInTheCodePageFit) {
  // 255 letters are 510 bytes of UTF-8 but 255 in Windows-1252.
  std::string letters;
  for (int i = 0; i < 255; ++i) letters += "\xC3\xA5";  // å
  const DayInput day = Parse(Posting({{"accountText", letters}}));
  // Each two-byte UTF-8 letter becomes the single code-page byte 0xE5, so the 255-byte limit is
  // applied after conversion.
  EXPECT_EQ(day.postings[0].accountText, std::string(255, '\xE5'));
}

TEST(DayInput, EveryRejectionNamesTheFileAndTheField) {
  // One byte more than the 255 allowed for folders and texts.
  const std::string long256(256, 'x');
  const struct {
    std::string text;
    std::string field;  // the path the message must name
    std::string why;
  } cases[] = {
      {Day({{"controlTotal", "12.34567"}}), "controlTotal", "\"12.34567\" has more than four decimals"},
      {Day({{"departmentMode", 256}}), "departmentMode", "0 to 255"},
      {Day({{"departmentMode", -1}}), "departmentMode", "0 to 255"},
      {Day({{"departmentMode", 1.5}}), "departmentMode", "whole number"},
      {Day({{"departmentMode", "1"}}), "departmentMode", "whole number"},
      {Day({{"exportFolder", ""}}), "exportFolder", "not a folder"},
      {Day({{"exportFolder", 7}}), "exportFolder", "not a folder"},
      {Day({{"exportFolder", "ut\u03A9"}}), "exportFolder", "ANSI code page"},
      {Day({{"exportFolder", long256}}), "exportFolder", "at most 255"},
      {Day({{"businessDate", "2014-11-31"}}), "businessDate", "not a day of the calendar"},
      {Day({{"businessDate", "2015-02-29"}}), "businessDate", "not a day of the calendar"},
      {Day({{"businessDate", "30.11.2014"}}), "businessDate", "YYYY-MM-DD"},
      {Day({{"businessDate", "2014-11-30T00:00"}}), "businessDate", "YYYY-MM-DD"},
      {Day({{"businessDate", 41973}}), "businessDate", "YYYY-MM-DD"},
      {Day({{"businessDate", "1899-12-31"}}), "businessDate", "before 1900"},
      {Day({{"postings", json::object()}}), "postings", "not a list"},
      {Day({{"controlTotals", "1"}}), "controlTotals", "unknown field"},
      {R"({"controlTotal": "1", "exportFolder": "x", "postings": []})", "businessDate", "missing"},
      {R"({"businessDate": "2014-11-30", "exportFolder": "x", "postings": []})", "controlTotal", "missing"},
      {R"({"businessDate": "2014-11-30", "controlTotal": "1", "postings": []})", "exportFolder", "missing"},
      {R"({"businessDate": "2014-11-30", "controlTotal": "1", "exportFolder": "x"})", "postings", "missing"},
      {Posting({{"amout", "1"}}), "postings[0].amout", "unknown field"},
      {Posting({{"amount", "12.34567"}}), "postings[0].amount", "\"12.34567\" has more than four decimals"},
      {Posting({{"amount", 12.34567}}), "postings[0].amount", "more than four decimals"},
      {Posting({{"amount", "1e3"}}), "postings[0].amount", "not a decimal amount"},
      {Posting({{"amount", true}}), "postings[0].amount", "not an amount"},
      {Posting({{"amount", 1e20}}), "postings[0].amount", "out of range"},
      {Posting({{"amount", std::int64_t{922337203685478}}}), "postings[0].amount", "out of range"},
      {Posting({{"exportAccountNumber", 3010}}), "postings[0].exportAccountNumber", "not a text"},
      {Posting({{"exportDepartmentNumber", nullptr}}), "postings[0].exportDepartmentNumber", "not a text"},
      {Posting({{"exportProjectCode", std::int64_t{2147483648}}}), "postings[0].exportProjectCode",
       "-2147483648 to 2147483647"},
      {Posting({{"exportProjectCode", "12345"}}), "postings[0].exportProjectCode", "whole number"},
      {Posting({{"accountText", "Ωmega"}}), "postings[0].accountText", "cannot be written in the ANSI code page"},
      {Posting({{"accountText", "\xF0\x9F\x98\x80"}}), "postings[0].accountText",
       "cannot be written in the ANSI code page"},
      {Posting({{"accountText", "Logi\r\n21"}}), "postings[0].accountText", "control character"},
      {Posting({{"accountText", long256}}), "postings[0].accountText", "256 bytes"},
      {R"({"businessDate": "2014-11-30", "controlTotal": "1", "exportFolder": "x",
           "postings": [{"exportAccountNumber": "1", "amount": "1"}, 7]})",
       "postings[1]", "not an object"},
      {R"({"businessDate": "2014-11-30", "controlTotal": "1", "exportFolder": "x",
           "postings": [{"amount": "1"}]})",
       "postings[0].exportAccountNumber", "missing"},
      {R"({"businessDate": "2014-11-30", "controlTotal": "1", "exportFolder": "x",
           "postings": [{"exportAccountNumber": "1"}]})",
       "postings[0].amount", "missing"},
      {"[1, 2]", "top level", "not an object"},
  };
  // ASSERT stops the test at the first case that gives zero or several problems and prints the
  // whole list.
  for (const auto& c : cases) {
    const std::vector<std::string> problems = ProblemsOf(c.text);
    ASSERT_EQ(problems.size(), 1u) << c.text << "\n" << ::testing::PrintToString(problems);
    EXPECT_THAT(problems[0], StartsWith("day.json: " + c.field + ": ")) << c.text;
    EXPECT_THAT(problems[0], HasSubstr(c.why)) << c.text;
  }
}

// A valid day with one invoice of the required fields; the patch adds or
// replaces members of the invoice.
std::string Invoice(const json& invoicePatch) {
  // The five fields every invoice needs; the other fields are optional.
  json invoice = {{"billNumber", 5001},
                  {"headerNumber", 1001},
                  {"bookingNumber", 7001},
                  {"paymentDays", 30},
                  {"invoiceDate", "2014-11-30"}};
  invoice.update(invoicePatch);
  return Day({{"invoices", json::array({invoice})}});
}

TEST(DayInput, ReadsEveryFieldOfAnInvoice) {
  // The skipKey given here equals kSkipInvoiceKey; negative booking numbers and payment days are
  // accepted.
  const DayInput day = Parse(Invoice({{"skipKey", 1665600},
                                      {"namePart1", "Anna"},
                                      {"namePart2", "Lindstr\u00f6m"},
                                      {"addressLine", "Storgatan 1"},
                                      {"postalCode", "12345"},
                                      {"city", "Tarnholme"},
                                      {"customerText", "Privat"},
                                      {"customerNumberText", "10042"},
                                      {"identityNumber", "500101-1234"},
                                      {"codeSelector", 1},
                                      {"bookingNumber", -7},
                                      {"paymentDays", -1}}));
  ASSERT_TRUE(day.invoices.has_value());
  ASSERT_EQ(day.invoices->size(), 1u);
  const DayInvoice& invoice = day.invoices->front();
  EXPECT_EQ(invoice.billNumber, 5001);
  EXPECT_EQ(invoice.headerNumber, 1001);
  EXPECT_EQ(invoice.bookingNumber, -7);
  EXPECT_EQ(invoice.skipKey, kSkipInvoiceKey);
  EXPECT_EQ(invoice.paymentDays, -1);
  // The invoice date is a day count, like the business date: 41973 for 2014-11-30.
  EXPECT_EQ(invoice.invoiceDate, 41973.0);
  EXPECT_EQ(invoice.namePart1, "Anna");
  EXPECT_EQ(invoice.namePart2, "Lindstr\xF6m");  // Windows-1252
  EXPECT_EQ(invoice.addressLine, "Storgatan 1");
  EXPECT_EQ(invoice.postalCode, "12345");
  EXPECT_EQ(invoice.city, "Tarnholme");
  EXPECT_EQ(invoice.customerText, "Privat");
  EXPECT_EQ(invoice.customerNumberText, "10042");
  EXPECT_EQ(invoice.identityNumber, "500101-1234");
  EXPECT_EQ(invoice.codeSelector, 1);
}

TEST(DayInput, InvoiceDefaultsAndADayWithoutInvoices) {
  const DayInput day = Parse(Invoice(json::object()));
  ASSERT_TRUE(day.invoices.has_value());
  const DayInvoice& invoice = day.invoices->at(0);
  // A skipped skipKey or codeSelector reads as 0, and every optional text reads as empty.
  EXPECT_EQ(invoice.skipKey, 0);
  EXPECT_EQ(invoice.codeSelector, 0);
  for (const std::string* text :
       {&invoice.namePart1, &invoice.namePart2, &invoice.addressLine, &invoice.postalCode, &invoice.city,
        &invoice.customerText, &invoice.customerNumberText, &invoice.identityNumber}) {
    EXPECT_EQ(*text, "");
  }
  // No list: no invoice run at all; an empty list: a run of no invoices.
  EXPECT_FALSE(Parse(Day()).invoices.has_value());
  const DayInput empty = Parse(Day({{"invoices", json::array()}}));
  ASSERT_TRUE(empty.invoices.has_value());
  EXPECT_TRUE(empty.invoices->empty());
}

TEST(DayInput, EveryInvoiceRejectionNamesTheField) {
  const std::string long256(256, 'x');
  const json required = {
      {"billNumber", 1}, {"headerNumber", 1}, {"bookingNumber", 1}, {"paymentDays", 1}, {"invoiceDate", "2014-11-30"}};
  // Drops one required field from an otherwise valid invoice, so each missing-field case reports
  // only that field.
  const auto without = [&](const char* name) {
    json invoice = required;
    invoice.erase(name);
    return Day({{"invoices", json::array({invoice})}});
  };
  const struct {
    std::string text;
    std::string field;
    std::string why;
  } cases[] = {
      {Day({{"invoices", json::object()}}), "invoices", "not a list"},
      {Day({{"invoices", json::array({7})}}), "invoices[0]", "not an object"},
      {without("billNumber"), "invoices[0].billNumber", "missing"},
      {without("headerNumber"), "invoices[0].headerNumber", "missing"},
      {without("bookingNumber"), "invoices[0].bookingNumber", "missing"},
      {without("paymentDays"), "invoices[0].paymentDays", "missing"},
      {without("invoiceDate"), "invoices[0].invoiceDate", "missing"},
      {Invoice({{"billNumber", std::int64_t{2147483648}}}), "invoices[0].billNumber", "-2147483648 to 2147483647"},
      {Invoice({{"headerNumber", "42"}}), "invoices[0].headerNumber", "whole number"},
      {Invoice({{"bookingNumber", 1.5}}), "invoices[0].bookingNumber", "whole number"},
      {Invoice({{"skipKey", nullptr}}), "invoices[0].skipKey", "whole number"},
      {Invoice({{"codeSelector", true}}), "invoices[0].codeSelector", "whole number"},
      {Invoice({{"paymentDays", std::int64_t{-2147483649}}}), "invoices[0].paymentDays", "-2147483648 to 2147483647"},
      {Invoice({{"paymentDays", 3000000}}), "invoices[0].paymentDays", "years 1900 to 9999"},
      {Invoice({{"invoiceDate", "2014-02-30"}}), "invoices[0].invoiceDate", "not a day of the calendar"},
      {Invoice({{"invoiceDate", "30/11/2014"}}), "invoices[0].invoiceDate", "YYYY-MM-DD"},
      {Invoice({{"invoiceDate", "1899-12-30"}}), "invoices[0].invoiceDate", "before 1900"},
      {Invoice({{"namePart1", 12}}), "invoices[0].namePart1", "not a text"},
      {Invoice({{"namePart2", "\u03A9"}}), "invoices[0].namePart2", "ANSI code page"},
      {Invoice({{"addressLine", long256}}), "invoices[0].addressLine", "256 bytes"},
      {Invoice({{"postalCode", "123\n45"}}), "invoices[0].postalCode", "control character"},
      {Invoice({{"city", nullptr}}), "invoices[0].city", "not a text"},
      {Invoice({{"customerText", json::array()}}), "invoices[0].customerText", "not a text"},
      {Invoice({{"customerNumberText", 10042}}), "invoices[0].customerNumberText", "not a text"},
      {Invoice({{"identityNumber", 5001011234}}), "invoices[0].identityNumber", "not a text"},
      {Invoice({{"billnumber", 1}}), "invoices[0].billnumber", "unknown field"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> problems = ProblemsOf(c.text);
    // ASSERT stops the test at the first case that gives zero or several problems and prints them.
    ASSERT_EQ(problems.size(), 1u) << c.text << "\n" << ::testing::PrintToString(problems);
    EXPECT_THAT(problems[0], StartsWith("day.json: " + c.field + ": ")) << c.text;
    EXPECT_THAT(problems[0], HasSubstr(c.why)) << c.text;
  }
}

TEST(DayInput, ReportsEveryProblemOfTheFileAtOnce) {
  // The parse continues past the first problem, so the bad date, the bad total, the unknown member
  // and two postings are all reported together. The € in posting 2 is accepted because the code
  // page has it.
  const std::vector<std::string> problems = ProblemsOf(R"({
    "businessDate": "2014-13-01", "controlTotal": "x", "exportFolder": "out", "extra": 1,
    "postings": [{"exportAccountNumber": "1", "amount": "1"},
                 {"exportAccountNumber": "2", "amount": "0.123456"},
                 {"exportAccountNumber": "3", "amount": "1", "accountText": "€ ok"},
                 {"exportAccountNumber": "Ω", "amount": "1"}]})");
  EXPECT_THAT(problems, ::testing::UnorderedElementsAre(
                            StartsWith("day.json: businessDate: "), StartsWith("day.json: controlTotal: "),
                            StartsWith("day.json: extra: "), StartsWith("day.json: postings[1].amount: "),
                            StartsWith("day.json: postings[3].exportAccountNumber: ")));
}

TEST(DayInput, BrokenJsonNamesTheFileAndWhere) {
  const std::vector<std::string> problems = ProblemsOf("{\"businessDate\": \"2014-11-30\",\n");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_THAT(problems[0], StartsWith("day.json: "));
  EXPECT_THAT(problems[0], HasSubstr("line 2"));
}

TEST(DayInput, ANumberBeyondADoubleNamesTheFile) {
  // The JSON reader itself refuses 1e400; its message quotes the literal and is prefixed with the
  // file's name.
  const std::vector<std::string> problems =
      ProblemsOf(R"({"businessDate": "2014-11-30", "controlTotal": 1e400, "exportFolder": "out", "postings": []})");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_THAT(problems[0], StartsWith("day.json: "));
  EXPECT_THAT(problems[0], HasSubstr("1e400"));
}

TEST(DayInput, ARelativeExportFolderBelongsToTheDayFilesFolder) {
  rt::platform::testing::TempFolder temp;
  // LoadDayInput resolves a relative folder against the day file's own folder, not the current
  // one, giving days/out.
  std::filesystem::create_directories(temp.Join("days"));
  const std::string file = temp.Join("days/2014-11-30.json");
  rt::platform::testing::WriteBytes(file, Day());

  const DayInput day = LoadDayInput(file, Windows1252());
  EXPECT_EQ(day.exportFolder, std::filesystem::path(temp.Join("days/out")));
}

TEST(DayInput, AFileThatCannotBeReadIsNamed) {
  rt::platform::testing::TempFolder temp;
  // A missing file and a folder both fail to read, and the problem starts with the path exactly as
  // it was given.
  for (const std::string& file : {temp.Join("missing.json"), temp.Path()}) {
    try {
      LoadDayInput(file, Windows1252());
      ADD_FAILURE() << file << " was accepted";
    } catch (const DayInputError& e) {
      ASSERT_EQ(e.Problems().size(), 1u);
      EXPECT_THAT(e.Problems()[0], StartsWith(file + ": "));
    }
  }
}

TEST(DayInput, AnExportFolderTooLongOnceAbsoluteIsRejected) {
  // 200 bytes fit as written but not below a 100-byte base folder.
  const std::string folder(200, 'f');
  const std::string text =
      R"({"businessDate": "2014-11-30", "controlTotal": "0", "exportFolder": ")" + folder + R"(", "postings": []})";
  // "/h" plus a separator plus 200 bytes is 203 bytes, within 255.
  EXPECT_NO_THROW(Parse(text, "/h"));
  try {
    // A 100-byte base ("/" and 99 b's) plus a separator plus 200 bytes is 301 bytes, over the 255
    // limit.
    Parse(text, "/" + std::string(99, 'b'));
    ADD_FAILURE() << "accepted";
  } catch (const DayInputError& e) {
    ASSERT_EQ(e.Problems().size(), 1u);
    EXPECT_THAT(e.Problems()[0], StartsWith("day.json: exportFolder: "));
    EXPECT_THAT(e.Problems()[0], HasSubstr("at most 255"));
  }
}

// Problems come in a fixed order whatever the order of the members in the
// file: the day's unknown fields (by name), its own fields, the postings (by
// index; in each its unknown fields, then its fields), then the invoices.
TEST(DayInput, ProblemsComeInTheDaysOrderNotTheFiles) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> problems;
  } cases[] = {
      {"every kind of field out of order",
       R"({"postings": [{"amount": "1.123456", "zeta": 1, "exportAccountNumber": 7, "alpha": 2},
                         7,
                         {"exportAccountNumber": "3010", "amount": "1"},
                         {"accountText": "a\tb", "exportProjectCode": "1"}],
           "invoices": {"a": 1}, "zz": 1, "exportFolder": "", "departmentMode": 300,
           "controlTotal": true, "businessDate": "2014-02-30", "aa": [1, 2]})",
       {"day.json: aa: unknown field", "day.json: zz: unknown field",
        "day.json: businessDate: \"2014-02-30\" is not a day of the calendar",
        "day.json: controlTotal: true is not an amount (a decimal string such as \"-12.50\" or a number)",
        "day.json: departmentMode: 300 must be a whole number from 0 to 255",
        "day.json: exportFolder: \"\" is not a folder name", "day.json: postings[0].alpha: unknown field",
        "day.json: postings[0].zeta: unknown field", "day.json: postings[0].exportAccountNumber: 7 is not a text",
        "day.json: postings[0].amount: \"1.123456\" has more than four decimals",
        "day.json: postings[1]: 7 is not an object", "day.json: postings[3].exportAccountNumber: missing",
        "day.json: postings[3].exportProjectCode: \"1\" must be a whole number from -2147483648 to 2147483647",
        "day.json: postings[3].accountText: \"a\\tb\" contains a control character",
        "day.json: postings[3].amount: missing", "day.json: invoices: {\"a\":1} is not a list"}},
      {"invoices before missing postings",
       R"({"invoices": [{"billNumber": "1", "invoiceDate": "2014-11-30", "skipKey": 1.5, "x": 0},
                        {"billNumber": 1, "headerNumber": 1, "bookingNumber": 1, "paymentDays": 1}],
           "exportFolder": "out", "controlTotal": "1", "businessDate": "2014-11-30"})",
       {"day.json: postings: missing", "day.json: invoices[0].x: unknown field",
        "day.json: invoices[0].billNumber: \"1\" must be a whole number from -2147483648 to 2147483647",
        "day.json: invoices[0].headerNumber: missing", "day.json: invoices[0].bookingNumber: missing",
        "day.json: invoices[0].skipKey: 1.5 must be a whole number from -2147483648 to 2147483647",
        "day.json: invoices[0].paymentDays: missing", "day.json: invoices[1].invoiceDate: missing"}},
      {"a list that is not one, after the postings' problems",
       R"({"invoices": "none", "postings": [{"exportAccountNumber": "1"}], "exportFolder": "out",
           "controlTotal": "1", "businessDate": "2014-11-30"})",
       {"day.json: postings[0].amount: missing", "day.json: invoices: \"none\" is not a list"}},
  };
  for (const auto& c : cases) {
    // The whole list is compared, so both the wording and the order of every problem are fixed.
    EXPECT_EQ(ProblemsOf(c.text), c.problems) << c.name;
  }
}

// A member named twice counts with its last value, as JSON readers commonly
// take it; the earlier value is neither read nor reported.
TEST(DayInput, AMemberNamedTwiceCountsWithItsLastValue) {
  // The two required members the duplicate cases leave alone.
  const std::string rest = R"("businessDate": "2014-11-30", "exportFolder": "out")";
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> problems;  // none: the day is read
    std::int64_t controlTotal;
    std::vector<std::int64_t> amounts;
    bool invoices;
  } cases[] = {
      {"a bad control total given again",
       "{" + rest + R"(, "controlTotal": "x", "postings": [], "controlTotal": "1.5"})",
       {},
       15'000,
       {},
       false},
      {"a good control total given again badly",
       "{" + rest + R"(, "controlTotal": "1.5", "postings": [], "controlTotal": "x"})",
       {"day.json: controlTotal: \"x\" is not a decimal amount (digits with an optional leading '-' and '.')"},
       0,
       {},
       false},
      {"bad postings given again",
       "{" + rest + R"(, "controlTotal": "0", "postings": [{"amount": "1.123456"}, 7],
           "postings": [{"exportAccountNumber": "1", "amount": "1"}, {"exportAccountNumber": "2", "amount": "-2"}]})",
       {},
       0,
       {10'000, -20'000},
       false},
      {"good postings given again as no list",
       "{" + rest + R"(, "controlTotal": "0", "postings": [{"exportAccountNumber": "1", "amount": "1"}],
           "postings": "none"})",
       {"day.json: postings: \"none\" is not a list"},
       0,
       {},
       false},
      {"no list given again as postings",
       "{" + rest + R"(, "controlTotal": "0", "postings": {"a": [1]},
           "postings": [{"exportAccountNumber": "1", "amount": "3"}]})",
       {},
       0,
       {30'000},
       false},
      {"a posting's fields given twice",
       "{" + rest + R"(, "controlTotal": "0", "postings": [{"exportAccountNumber": 1, "amount": "x",
           "exportAccountNumber": "1", "amount": "4"}]})",
       {},
       0,
       {40'000},
       false},
      {"invoices given again as no list",
       "{" + rest + R"(, "controlTotal": "0", "postings": [], "invoices": [], "invoices": {}})",
       {"day.json: invoices: {} is not a list"},
       0,
       {},
       false},
      {"bad invoices given again as an empty list",
       "{" + rest + R"(, "controlTotal": "0", "postings": [], "invoices": [7], "invoices": []})",
       {},
       0,
       {},
       true},
      {"an unknown field given twice",
       "{" + rest + R"(, "controlTotal": "0", "postings": [], "extra": 1, "extra": 2})",
       {"day.json: extra: unknown field"},
       0,
       {},
       false},
  };
  // The problems are compared first; only a day read without problems is parsed again, to check
  // the values the last members gave.
  for (const auto& c : cases) {
    EXPECT_EQ(ProblemsOf(c.text), c.problems) << c.name;
    if (!c.problems.empty()) continue;
    const DayInput day = Parse(c.text);
    EXPECT_EQ(day.controlTotal, c.controlTotal) << c.name;
    std::vector<std::int64_t> amounts;
    for (const DayPosting& posting : day.postings) amounts.push_back(posting.amount);
    EXPECT_EQ(amounts, c.amounts) << c.name;
    EXPECT_EQ(day.invoices.has_value(), c.invoices) << c.name;
  }
}

// A value of the wrong kind is shown as JSON, objects with their members by
// name, and cut after 60 characters.
TEST(DayInput, AWrongValueIsShownAsJson) {
  const struct {
    std::string text;
    // The duplicate "b" keeps [1,-2], and members print sorted, so "a" comes first. The folder
    // list is cut after 60 characters: "[" plus four quoted elements with their commas (4 × 13 =
    // 52) plus "\"012345" (7) makes 60, then "...".
    std::string problem;
  } cases[] = {
      {R"({"businessDate": "2014-11-30", "controlTotal": "0", "exportFolder": "out", "postings": [
           {"exportAccountNumber": "1", "amount": "1", "accountText": {"b": [1, 2.5], "a": null, "b": [1, -2]}}]})",
       R"(day.json: postings[0].accountText: {"a":null,"b":[1,-2]} is not a text)"},
      {Posting({{"amount", json::array({json::object(), json::array()})}}),
       R"(day.json: postings[0].amount: [{},[]] is not an amount (a decimal string such as "-12.50" or a number))"},
      {Day({{"exportFolder", json::array({"0123456789", "0123456789", "0123456789", "0123456789", "0123456789"})}}),
       R"(day.json: exportFolder: ["0123456789","0123456789","0123456789","0123456789","012345... is not a folder name)"},
      {Day({{"departmentMode", 1e300}}), "day.json: departmentMode: 1e+300 must be a whole number from 0 to 255"},
      {Day({{"departmentMode", std::uint64_t{18446744073709551615u}}}),
       "day.json: departmentMode: 18446744073709551615 must be a whole number from 0 to 255"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProblemsOf(c.text), std::vector<std::string>{c.problem}) << c.text;
  }
}

// What the JSON reader itself refuses is its message alone, with the file's
// name, even where the part read so far has problems of its own.
TEST(DayInput, BrokenJsonIsTheReadersMessageAlone) {
  // Texts the reader refuses: empty or blank input, unfinished objects and lists, missing commas,
  // a trailing comma, an out-of-range number, a byte that is not valid UTF-8, and content after a
  // complete value.
  const std::string broken[] = {
      "",
      "   \n ",
      R"({"businessDate": "2014-11-30",)",
      "[1, 2",
      R"("x" 1)",
      R"({"controlTotal": "x", "postings": [7, {"amount": "1.123456"}], "extra": 1,})",
      R"({"postings": [{"exportAccountNumber": "1", "amount": "1"}] "x": 1})",
      R"({"controlTotal": 1e400})",
      "{\"accountText\": \"\xFF\"}",
      R"({"a": 1} {"b": 2})",
      R"({"businessDate": "2014-11-30", "controlTotal": "0", "exportFolder": "out", "postings": []} x)",
  };
  for (const std::string& text : broken) {
    std::string expected;
    try {
      // expected is left empty if the reader accepts the text; the assertion below then fails for
      // that text.
      [[maybe_unused]] const json accepted = json::parse(text);
    } catch (const json::exception& e) {
      const std::string what = e.what();
      // Cuts the reader's bracketed exception id, everything up to the first "] ", and keeps the
      // rest of its message after the file's name.
      expected = "day.json: " + what.substr(what.find("] ") + 2);
    }
    ASSERT_FALSE(expected.empty()) << text;
    EXPECT_EQ(ProblemsOf(text), std::vector<std::string>{expected}) << text;
  }
}

// The file is read as it streams in; it must read exactly as its bytes do.
TEST(DayInput, AFileReadsAsItsBytes) {
  rt::platform::testing::TempFolder temp;
  const std::string file = temp.Join("day.json");
  // The base is the file's own folder, so both routes resolve relative folders in the same way.
  const std::filesystem::path base = std::filesystem::path(file).parent_path();
  // Texts that read, texts with field problems and texts the reader refuses, so the two routes are
  // compared on success and on every kind of failure.
  const std::string texts[] = {
      Day(),
      Invoice({{"namePart1", "Bj\u00f6rn"}, {"codeSelector", 1}}),
      "\xEF\xBB\xBF" + Day({{"departmentMode", 3}}),
      R"({"postings": [{"amount": "1.123456"}, 7], "extra": 1, "controlTotal": "x"})",
      "[1, 2]",
      "",
      R"({"businessDate": "2014-11-30",)",
      R"({"a": 1} x)",
  };
  for (const std::string& text : texts) {
    rt::platform::testing::WriteBytes(file, text);
    std::vector<std::string> fromBytes, fromFile;
    std::optional<DayInput> parsed, loaded;
    try {
      parsed = ParseDayInput(text, file, base, Windows1252());
    } catch (const DayInputError& e) {
      fromBytes = e.Problems();
    }
    try {
      loaded = LoadDayInput(file, Windows1252());
    } catch (const DayInputError& e) {
      fromFile = e.Problems();
    }
    // Both routes must give the same problems in the same order, and then the same values field by
    // field.
    EXPECT_EQ(fromFile, fromBytes) << text;
    ASSERT_EQ(loaded.has_value(), parsed.has_value()) << text;
    if (!loaded) continue;
    EXPECT_EQ(loaded->businessDate, parsed->businessDate) << text;
    EXPECT_EQ(loaded->departmentMode, parsed->departmentMode) << text;
    EXPECT_EQ(loaded->exportFolder, parsed->exportFolder) << text;
    ASSERT_EQ(loaded->postings.size(), parsed->postings.size()) << text;
    for (std::size_t i = 0; i < loaded->postings.size(); ++i) {
      EXPECT_EQ(loaded->postings[i].exportAccountNumber, parsed->postings[i].exportAccountNumber) << text;
      EXPECT_EQ(loaded->postings[i].amount, parsed->postings[i].amount) << text;
    }
    ASSERT_EQ(loaded->invoices.has_value(), parsed->invoices.has_value()) << text;
    if (!loaded->invoices) continue;
    ASSERT_EQ(loaded->invoices->size(), parsed->invoices->size()) << text;
    for (std::size_t i = 0; i < loaded->invoices->size(); ++i) {
      EXPECT_EQ((*loaded->invoices)[i].namePart1, (*parsed->invoices)[i].namePart1) << text;
      EXPECT_EQ((*loaded->invoices)[i].codeSelector, (*parsed->invoices)[i].codeSelector) << text;
    }
  }
}

TEST(DayInput, ALargeDayKeepsEveryPostingInOrder) {
  // 20,000 postings check that none is dropped or reordered. Account numbers cycle through 997
  // values, project codes run from -10,000 to 9,999, and amounts go through FormatAmount.
  constexpr int kPostings = 20'000;
  json postings = json::array();
  for (int i = 0; i < kPostings; ++i) {
    postings.push_back({{"exportAccountNumber", std::to_string(3000 + i % 997)},
                        {"exportProjectCode", i - kPostings / 2},
                        {"accountText", "Konto " + std::to_string(i)},
                        {"amount", FormatAmount(std::int64_t{i} * 37 - 5'000)}});
  }
  const DayInput day = Parse(Day({{"postings", postings}}));
  ASSERT_EQ(day.postings.size(), static_cast<std::size_t>(kPostings));
  for (int i = 0; i < kPostings; ++i) {
    const DayPosting& posting = day.postings[static_cast<std::size_t>(i)];
    ASSERT_EQ(posting.exportAccountNumber, std::to_string(3000 + i % 997)) << i;
    ASSERT_EQ(posting.exportProjectCode, i - kPostings / 2) << i;
    ASSERT_EQ(posting.accountText, "Konto " + std::to_string(i)) << i;
    ASSERT_EQ(posting.amount, std::int64_t{i} * 37 - 5'000) << i;
  }

  // A problem far down the list names its index.
  postings[12'345]["amount"] = "1.123456";
  EXPECT_EQ(ProblemsOf(Day({{"postings", postings}})),
            std::vector<std::string>{"day.json: postings[12345].amount: \"1.123456\" has more than four decimals"});
}

#ifdef __linux__
// A read the system fails part-way is the file's problem, with the system's
// reason, not a syntax error at wherever the reading stopped. The process's
// own memory is a file whose first read fails: nothing is mapped at 0.
TEST(DayInput, AReadTheSystemFailsIsNamed) {
  try {
    LoadDayInput("/proc/self/mem", Windows1252());
    ADD_FAILURE() << "accepted";
  } catch (const DayInputError& e) {
    EXPECT_EQ(e.Problems(),
              std::vector<std::string>{"/proc/self/mem: cannot be read: " + std::string(std::strerror(EIO))});
  }
}
#endif

}  // namespace
}  // namespace rt::host
