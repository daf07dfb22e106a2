#pragma once
// The generated night as a host holds it before the export: texts as
// Windows-1252 bytes (the library's default code page), dates as day
// numbers. Both sides of the bench read the night from here, so neither
// pays for converting it while it is timed.

#include <cstdint>
#include <string>
#include <vector>

#include "bench/night_audit/night_generator.h"

namespace night_speed {

struct AnsiPosting {
  std::string exportAccountNumber, exportDepartmentNumber, accountText;
  std::int32_t exportProjectCode = 0;
  std::int64_t amount = 0;  // ten-thousandths
};

struct AnsiInvoice {
  std::int32_t billNumber = 0, headerNumber = 0, bookingNumber = 0, paymentDays = 0, skipKey = 0, codeSelector = 0;
  std::int64_t invoiceDay = 0;  // days since 1970-01-01
  std::string namePart1, namePart2, addressLine, postalCode, city;
  std::string customerText, customerNumberText, identityNumber;
};

struct AnsiNight {
  std::int64_t businessDay = 0;  // days since 1970-01-01
  std::uint8_t departmentMode = 0;
  std::int64_t controlTotal = 0;  // ten-thousandths
  std::vector<AnsiPosting> postings;
  std::vector<AnsiInvoice> invoices;
};

AnsiNight ToAnsi(const night_audit::Night& night);

// The host record's Date: days since 1899-12-30.
double RecordDate(std::int64_t daysSince1970);

// "YYYYMMDD", as the export files' names and dates have it.
std::string Stamp(std::int64_t daysSince1970);

}  // namespace night_speed
