/*
 * Converts the generated night into the form a host holds before the export. Each text goes
 * through Ansi and each YYYY-MM-DD date through ParseDate into a day count, so the timed code only
 * copies bytes. RecordDate and Stamp later turn those day counts into the record's date and into
 * the files' stamp.
 */
#include "bench/night_speed/ansi_night.h"

#include <stdexcept>

#include "bench/night_audit/civil_dates.h"
#include "bench/night_audit/fixed_width.h"

namespace night_speed {

namespace {

// 1899-12-30 is day -25569 of the Unix epoch.
constexpr std::int64_t kRecordDateEpoch = 25'569;

}  // namespace

AnsiNight ToAnsi(const night_audit::Night& night) {
  using night_audit::Ansi;
  AnsiNight out;
  out.businessDay = night_audit::ParseDate(night.businessDate);
  // The mode goes into a single byte, so any value outside 0..255 is refused instead of cut down.
  // For example, 256 would otherwise become 0.
  if (night.departmentMode < 0 || night.departmentMode > 255) throw std::runtime_error("department mode beyond a byte");
  out.departmentMode = static_cast<std::uint8_t>(night.departmentMode);
  out.controlTotal = night.controlTotal;
  out.postings.reserve(night.postings.size());
  for (const night_audit::NightPosting& p : night.postings) {
    // The braces fill AnsiPosting in its field order: the three texts, then the project code, then
    // the amount. Reordering the struct's fields would silently change this.
    out.postings.push_back({Ansi(p.exportAccountNumber), Ansi(p.exportDepartmentNumber), Ansi(p.accountText),
                            p.exportProjectCode, p.amount});
  }
  out.invoices.reserve(night.invoices.size());
  for (const night_audit::NightInvoice& v : night.invoices) {
    AnsiInvoice invoice;
    invoice.billNumber = v.billNumber;
    invoice.headerNumber = v.headerNumber;
    invoice.bookingNumber = v.bookingNumber;
    invoice.paymentDays = v.paymentDays;
    invoice.skipKey = v.skipKey;
    invoice.codeSelector = v.codeSelector;
    invoice.invoiceDay = night_audit::ParseDate(v.invoiceDate);
    invoice.namePart1 = Ansi(v.namePart1);
    invoice.namePart2 = Ansi(v.namePart2);
    invoice.addressLine = Ansi(v.addressLine);
    invoice.postalCode = Ansi(v.postalCode);
    invoice.city = Ansi(v.city);
    invoice.customerText = Ansi(v.customerText);
    invoice.customerNumberText = Ansi(v.customerNumberText);
    invoice.identityNumber = Ansi(v.identityNumber);
    out.invoices.push_back(std::move(invoice));
  }
  return out;
}

// Moves the day count to the 1899-12-30 origin. For example, 1970-01-01 (day 0) gives 25569.0, and
// 2014-11-28 (day 16402) gives 41971.0.
double RecordDate(std::int64_t daysSince1970) { return static_cast<double>(daysSince1970 + kRecordDateEpoch); }

std::string Stamp(std::int64_t daysSince1970) { return night_audit::CivilFromDays(daysSince1970); }

}  // namespace night_speed
