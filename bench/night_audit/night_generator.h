#pragma once
// The night to measure: a hotel database and a day file of a given size,
// the same every time.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace night_audit {

constexpr const char* kBusinessDate = "2014-11-28";  // not a month's end: no merge

struct Sizes {
  int postings = 100'000;
  int invoices = 5'000;
  int rows = 20;
};

// One posting as the day file holds it; texts in UTF-8, an empty department
// and a zero project code are left out of the file.
struct NightPosting {
  std::string exportAccountNumber;
  std::string exportDepartmentNumber;
  std::int32_t exportProjectCode = 0;
  std::string accountText;
  std::int64_t amount = 0;  // ten-thousandths
};

// One invoice as the day file holds it; its item rows are in the database
// under billNumber. A zero skip key is left out of the file.
struct NightInvoice {
  std::int32_t billNumber = 0;
  std::int32_t headerNumber = 0;
  std::int32_t bookingNumber = 0;
  std::int32_t paymentDays = 0;
  std::int32_t skipKey = 0;
  std::int32_t codeSelector = 0;
  std::string invoiceDate;  // YYYY-MM-DD
  std::string namePart1, namePart2, addressLine, postalCode, city;
  std::string customerText, customerNumberText, identityNumber;
};

// The day: what the day file says, for a host that keeps it in memory.
struct Night {
  std::string businessDate;  // YYYY-MM-DD
  std::int32_t departmentMode = 0;
  std::string exportFolder;       // as the day file names it
  std::int64_t controlTotal = 0;  // ten-thousandths, whole hundredths
  std::vector<NightPosting> postings;
  std::vector<NightInvoice> invoices;
};

// The day of the given size, the same every time: the one WriteDayFile writes.
Night GenerateNight(const Sizes& sizes);

// The hotel database: the embedded schema, a chart of accounts and the
// invoices' item rows, with rows that are not exported among them.
void WriteDatabase(const std::filesystem::path& file, const Sizes& sizes);

// The day file: postings with up to four decimals, so that the rounded
// records leave a difference for the balancing line, and the invoices.
void WriteDayFile(const std::filesystem::path& file, const Sizes& sizes);

}  // namespace night_audit
