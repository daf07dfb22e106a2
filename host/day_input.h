#pragma once
// The night audit's input for one business day: a JSON file (see README.md),
// read and checked in full before anything is loaded or written.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ansi_codec.h"

namespace rt::host {

// One bookkeeping posting. Texts hold ANSI bytes, ready for a short string.
struct DayPosting {
  std::string exportAccountNumber;
  std::string exportDepartmentNumber;
  std::int32_t exportProjectCode = 0;
  std::string accountText;
  std::int64_t amount = 0;  // ten-thousandths
};

// One invoice as the invoice record carries it; its item rows are in the
// hotel database under billNumber. Texts hold ANSI bytes.
struct DayInvoice {
  std::int32_t billNumber = 0;
  std::int32_t headerNumber = 0;
  std::int32_t bookingNumber = 0;
  std::int32_t skipKey = 0;
  std::int32_t paymentDays = 0;
  double invoiceDate = 0;  // days since 1899-12-30
  std::string namePart1, namePart2, addressLine, postalCode, city;
  std::string customerText, customerNumberText, identityNumber;
  std::int32_t codeSelector = 0;
};

// The skip key that keeps an invoice out of the file.
inline constexpr std::int32_t kSkipInvoiceKey = 1665600;

struct DayInput {
  int year = 0, month = 0, day = 0;
  double businessDate = 0;        // days since 1899-12-30
  std::int64_t controlTotal = 0;  // ten-thousandths
  std::uint8_t departmentMode = 0;
  std::filesystem::path exportFolder;  // absolute, no trailing separator
  std::string exportFolderAnsi;        // the same, as the library receives it
  std::vector<DayPosting> postings;
  // Present only when the day file has an "invoices" list (it may be empty):
  // a day without one runs no invoice export.
  std::optional<std::vector<DayInvoice>> invoices;
};

// Every problem found in a day file, one line each, each naming the file and
// the field ("day.json: postings[3].amount: ...").
class DayInputError : public std::runtime_error {
 public:
  explicit DayInputError(std::vector<std::string> problems);
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  std::vector<std::string> problems_;
};

// Parses the text of a day file. `sourceName` is how messages name the file;
// a relative exportFolder is taken relative to `baseFolder`. Throws
// DayInputError.
DayInput ParseDayInput(std::string_view json, const std::string& sourceName, const std::filesystem::path& baseFolder,
                       const rt::platform::AnsiCodec& codec);

// Reads and parses a day file; its folder is the base of a relative
// exportFolder. Throws DayInputError, also when the file cannot be read.
DayInput LoadDayInput(const std::filesystem::path& file, const rt::platform::AnsiCodec& codec);

// An exact decimal ("-12.5", four decimals at most) as ten-thousandths, or
// nothing with `problem` set to why not.
std::optional<std::int64_t> ParseDecimalAmount(std::string_view text, std::string* problem);
// A JSON number as ten-thousandths, when it lies within 1e-9 of a value with
// four decimals at most and in range; otherwise nothing and `problem`.
std::optional<std::int64_t> AmountFromNumber(double value, std::string* problem);
// Ten-thousandths as the shortest decimal of at least two decimals
// ("1234.50", "1.055", "-0.0001"); ParseDecimalAmount reads it back exactly.
std::string FormatAmount(std::int64_t tenThousandths);

// Days since 1899-12-30 of a calendar date.
double DaysSince1899(int year, int month, int day);

}  // namespace rt::host
