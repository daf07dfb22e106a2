/*
 * Builds two sample business days as JSON files and, through WriteDemo, a sample hotel database
 * and connection file beside them. DemoDay turns a table of DemoPosting rows into a day object,
 * parsing each amount with Count and adding its rounded value from ExportedAmount to the control
 * total, so a day balances to its rounded postings unless the caller overrides that total.
 * InvoiceJson builds each invoice object, and WriteJson writes every object indented by two.
 * WriteDemo calls WriteDemoDays before creating the database and connection file.
 */
#include "host/demo.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "host/day_input.h"
#include "host/hotel_database.h"
#include "host/sample_hotel.h"

namespace rt::host {

namespace {

using nlohmann::ordered_json;

// One row of a demo day; the amount is decimal text that Count turns into ten-thousandths.
struct DemoPosting {
  const char* account;
  const char* department;
  std::int32_t projectCode;
  const char* text;  // UTF-8
  const char* amount;
  bool asNumber;  // shows that a JSON number is accepted too
};

// The amounts are fixed demo data, so a parse failure is a programming error and is thrown as
// std::logic_error naming the amount and the parser's reason.
std::int64_t Count(const char* amount) {
  std::string problem;
  const auto count = ParseDecimalAmount(amount, &problem);
  if (!count) throw std::logic_error(std::string("demo amount ") + amount + " " + problem);
  return *count;
}

struct DemoInvoice {
  std::int32_t bill, header, booking, skipKey, paymentDays;
  const char* invoiceDate;
  const char *name1, *name2, *address, *postalCode, *city, *customerText, *customerNumber,
      *identityNumber;  // UTF-8
  std::int32_t codeSelector;
};

// Keys keep insertion order, as ordered_json preserves it; a zero skipKey or codeSelector leaves
// that key out entirely.
ordered_json InvoiceJson(const DemoInvoice& i) {
  ordered_json invoice;
  invoice["billNumber"] = i.bill;
  invoice["headerNumber"] = i.header;
  invoice["bookingNumber"] = i.booking;
  if (i.skipKey != 0) invoice["skipKey"] = i.skipKey;
  invoice["paymentDays"] = i.paymentDays;
  invoice["invoiceDate"] = i.invoiceDate;
  invoice["namePart1"] = i.name1;
  invoice["namePart2"] = i.name2;
  invoice["addressLine"] = i.address;
  invoice["postalCode"] = i.postalCode;
  invoice["city"] = i.city;
  invoice["customerText"] = i.customerText;
  invoice["customerNumberText"] = i.customerNumber;
  invoice["identityNumber"] = i.identityNumber;
  if (i.codeSelector != 0) invoice["codeSelector"] = i.codeSelector;
  return invoice;
}

ordered_json DemoDay(const char* date, const std::vector<DemoPosting>& postings) {
  ordered_json list = ordered_json::array();
  std::int64_t controlTotal = 0;
  for (const DemoPosting& p : postings) {
    ordered_json posting;
    posting["exportAccountNumber"] = p.account;
    posting["exportDepartmentNumber"] = p.department;
    if (p.projectCode != 0) posting["exportProjectCode"] = p.projectCode;
    posting["accountText"] = p.text;
    if (p.asNumber) {
      // The JSON number is the count over 10,000, so "249.5" parses to 2,495,000 and is written as
      // 249.5.
      posting["amount"] = static_cast<double>(Count(p.amount)) / 10'000.0;
    } else {
      posting["amount"] = p.amount;
    }
    list.push_back(std::move(posting));
    // The control total sums rounded amounts, not exact ones: a count of 12,345 (1.2345) adds
    // 12,300.
    controlTotal += ExportedAmount(Count(p.amount));
  }
  ordered_json day;
  day["businessDate"] = date;
  day["controlTotal"] = FormatAmount(controlTotal);
  day["departmentMode"] = 0;
  day["exportFolder"] = "export";
  day["postings"] = std::move(list);
  return day;
}

void WriteJson(const std::filesystem::path& file, const ordered_json& value) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << value.dump(2) << "\n";
  out.close();
  // Checked after close, so an error while flushing the buffered text throws as well.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

std::int64_t ExportedAmount(std::int64_t tenThousandths) {
  // The library rounds the binary value, not the decimal one, so 1.055
  // becomes 1.05; only the same arithmetic makes the day balance to the öre.
  const long double value = static_cast<long double>(tenThousandths) / 10'000.0L;
  // In the default rounding mode ties go to even; -333,333 ten-thousandths gives -3,333.33
  // hundredths, rounded to -3,333 and returned as -333,300.
  const long double cents = std::nearbyint(value * 100.0L);
  return static_cast<std::int64_t>(cents) * 100;
}

std::vector<std::filesystem::path> WriteDemoDays(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);

  // Revenue by account and department; corrections and refunds are negative.
  const ordered_json day29 = DemoDay("2014-11-29", {
                                                       {"3010", "110", 0, "Logi", "48250.00", false},
                                                       {"3010", "110", 0, "Logi, återbetalning", "-1450.00", false},
                                                       {"3020", "210", 0, "Restaurang", "18735.50", false},
                                                       {"3021", "210", 0, "Restaurang, rabatt", "-612.25", false},
                                                       {"3030", "220", 0, "Bar & café", "6120.75", false},
                                                       {"3040", "310", 12345, "Konferens Höstmöte", "22400.00", false},
                                                       {"3050", "120", 0, "Minibar", "249.5", true},
                                                       {"3990", "110", 0, "Öresavrundning", "1.055", false},
                                                   });
  // The 30th: revenue against the day's takings. The brunch was split three
  // ways and paid in one sum, so the day balances to the ten-thousandth while
  // its rounded postings come to 0.01: the footer posts the difference.
  ordered_json day30 =
      DemoDay("2014-11-30", {
                                {"3010", "110", 0, "Logi", "-51380.00", false},
                                {"3020", "210", 0, "Restaurang", "-21460.25", false},
                                {"3030", "220", 0, "Bar & café", "-7315.40", false},
                                {"3040", "310", 12345, "Konferens Höstmöte, avslut", "-15800.00", false},
                                {"3040", "310", 12345, "Konferens, ändrad bokning", "2200.00", false},
                                {"1930", "", 0, "Bank, dagskassa", "93755.65", false},
                                {"3020", "210", 0, "Söndagsbrunch, delad 1/3", "-33.3333", false},
                                {"3020", "210", 0, "Söndagsbrunch, delad 2/3", "-33.3333", false},
                                {"3020", "210", 0, "Söndagsbrunch, delad 3/3", "-33.3334", false},
                                {"1910", "", 0, "Kassa, söndagsbrunch", "100", true},
                            });
  // DemoDay set the sum of rounded postings, 0.01: the three brunch shares round to -33.33 each,
  // -99.99 against the 100 paid, while their exact counts total -100 and the other rows cancel
  // exactly. Overriding with 0.00 leaves that 0.01 as the difference the footer balances.
  day30["controlTotal"] = "0.00";
  // The difference account has no export department: mode 2 posts it on 110.
  day30["departmentMode"] = 2;
  // The third invoice carries kSkipInvoiceKey and the second a code selector of 1; the others
  // leave both at zero, so InvoiceJson writes neither key for them.
  const DemoInvoice invoices[] = {
      {kSampleBillRoomGuest, 1001, 7001, 0, 30, "2014-11-30", "Anna", "Lindström", "Storgatan 1", "123 45", "Tarnholme",
       "Privat", "10042", "5001011234", 0},
      {kSampleBillConference, 1002, 7002, 0, 20, "2014-11-30", "Tarnholme Konsult AB", "", "Box 17", "12345",
       "Tarnholme", "Höstmöte", "20017", "556677-8899", 1},
      {kSampleBillSkipped, 1003, 7003, kSkipInvoiceKey, 30, "2014-11-30", "Per", "Berg", "Ågatan 3", "123 46",
       "Tarnholme", "Privat", "10043", "19700202-5678", 0},
      {kSampleBillPaidAtDesk, 1004, 7004, 0, 10, "2014-11-29", "Eva", "Ek", "Parkvägen 9", "12347", "Tarnholme",
       "Privat", "10044", "(721224) 1234", 0},
  };
  ordered_json list = ordered_json::array();
  for (const DemoInvoice& invoice : invoices) list.push_back(InvoiceJson(invoice));
  day30["invoices"] = std::move(list);

  // Returned in business-date order, as WriteDemoDays promises; each name is its day's
  // businessDate.
  const std::vector<std::filesystem::path> files = {folder / "2014-11-29.json", folder / "2014-11-30.json"};
  WriteJson(files[0], day29);
  WriteJson(files[1], day30);
  return files;
}

DemoFiles WriteDemo(const std::filesystem::path& folder) {
  DemoFiles files;
  files.days = WriteDemoDays(folder);
  files.database = folder / "hotel.db";
  WriteSampleHotelDatabase(files.database);
  // Relative, so the demo folder can be moved as a whole.
  files.connectionFile = WriteConnectionFile(folder, "hotel.db");
  return files;
}

}  // namespace rt::host
