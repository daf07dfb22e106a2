/*
 * Drives the export library as a host would. LibraryNight keeps one zeroed record buffer per file
 * kind, writes fields at the offsets the RT_BK_ and RT_INV_ constants give, and passes that buffer
 * to each export call in turn. The constructor rejects any text too long for a short string, so
 * the per-line loops need no length checks. Postings and Invoices each run a whole open, header,
 * lines, footer, close sequence and throw CallRefused at the first call that does not return 1.
 */
#include "bench/night_speed/library_night.h"

#include <bit>
#include <cstring>
#include <string_view>

namespace night_speed {

namespace {

// The records are little-endian and native values are copied as they are.
static_assert(std::endian::native == std::endian::little);

// A short string: its length byte and its bytes; the library reads no further.
void PutShortString(std::uint8_t* record, std::size_t offset, std::string_view bytes) {
  // The length byte comes first. The constructor's checks keep every size at 255 or less, so the
  // cast loses nothing. Bytes left past the new length from a longer earlier string stay in the
  // buffer but are never read.
  record[offset] = static_cast<std::uint8_t>(bytes.size());
  std::memcpy(record + offset + 1, bytes.data(), bytes.size());
}

template <typename T>
void Put(std::uint8_t* record, std::size_t offset, T value) {
  // memcpy writes the value byte for byte at any offset, without alignment concerns, in the native
  // little-endian order asserted above.
  std::memcpy(record + offset, &value, sizeof value);
}

void Check(RtBoolean result, const char* call) {
  // Only 1 counts as True; every other value is taken as a refusal.
  if (result != 1) throw CallRefused(std::string(call) + " returned False");
}

void CheckAt(RtBoolean result, const char* call, const char* list, std::size_t index) {
  if (result != 1) {
    // The index names which entry was refused, for example "WriteInvoiceLine (invoices[42])
    // returned False".
    throw CallRefused(std::string(call) + " (" + list + "[" + std::to_string(index) + "]) returned False");
  }
}

}  // namespace

LibraryNight::LibraryNight(const rt::host::ExportTable& exports, const AnsiNight& night,
                           const std::filesystem::path& folder)
    : exports_(exports),
      night_(night),
      folder_(folder.string()),
      bookkeeping_(RT_BK_RECORD_SIZE, 0),
      invoice_(RT_INV_RECORD_SIZE, 0) {
  // The export folder is written as a short string too, so it shares the 255-byte limit.
  if (folder_.size() > 255) throw std::runtime_error("the export folder " + folder_ + " is longer than 255 bytes");
  // longest keeps the greatest length seen, folded over every text the loops will write. A single
  // check after the loops then covers them all.
  auto longest = [](std::size_t n, const std::string& s) { return s.size() > n ? s.size() : n; };
  std::size_t n = 0;
  for (const AnsiPosting& p : night.postings) {
    n = longest(longest(longest(n, p.exportAccountNumber), p.exportDepartmentNumber), p.accountText);
  }
  for (const AnsiInvoice& v : night.invoices) {
    for (const std::string* s : {&v.namePart1, &v.namePart2, &v.addressLine, &v.postalCode, &v.city, &v.customerText,
                                 &v.customerNumberText, &v.identityNumber}) {
      n = longest(n, *s);
    }
  }
  if (n > 255) throw std::runtime_error("a text of the night is longer than a short string holds");
}

void LibraryNight::Postings() {
  std::uint8_t* record = bookkeeping_.data();
  void* recordRef = record;
  // SetBookKeepingVars gets the record's address by pointer and initialises the record, including
  // its separator field. The day's fields are therefore written after it.
  Check(exports_.SetBookKeepingVars(&recordRef, 0), "SetBookKeepingVars");
  Put(record, RT_BK_BUSINESS_DATE, RecordDate(night_.businessDay));
  Put(record, RT_BK_CONTROL_TOTAL, night_.controlTotal);
  Put(record, RT_BK_DEPARTMENT_MODE, night_.departmentMode);
  PutShortString(record, RT_BK_EXPORT_FOLDER, folder_);
  Check(exports_.OpenBookKeepingFile(record), "OpenBookKeepingFile");
  Check(exports_.WriteBookKeepingHeader(record), "WriteBookKeepingHeader");
  // Every line reuses the one record. Each posting field is rewritten on every pass, so nothing
  // from the previous posting leaks into the next.
  for (std::size_t i = 0; i < night_.postings.size(); ++i) {
    const AnsiPosting& p = night_.postings[i];
    PutShortString(record, RT_BK_EXPORT_ACCOUNT_NUMBER, p.exportAccountNumber);
    PutShortString(record, RT_BK_EXPORT_DEPARTMENT_NUMBER, p.exportDepartmentNumber);
    Put(record, RT_BK_EXPORT_PROJECT_CODE, p.exportProjectCode);
    PutShortString(record, RT_BK_ACCOUNT_TEXT, p.accountText);
    Put(record, RT_BK_AMOUNT, p.amount);
    CheckAt(exports_.WriteBookKeepingLine(record), "WriteBookKeepingLine", "postings", i);
  }
  // The footer, like SetBookKeepingVars, takes the record's address rather than the record itself.
  Check(exports_.WriteBookKeepingFooter(&recordRef), "WriteBookKeepingFooter");
  Check(exports_.CloseBookKeepingFile(record), "CloseBookKeepingFile");
}

void LibraryNight::Invoices() {
  std::uint32_t session = 0;
  Check(exports_.OpenHostSession(&session), "OpenHostSession");
  try {
    std::uint8_t* record = invoice_.data();
    void* recordRef = record;
    Check(exports_.SetInvoiceVars(&recordRef, 0), "SetInvoiceVars");
    PutShortString(record, RT_INV_EXPORT_FOLDER, folder_);
    Put(record, RT_INV_BUSINESS_DATE, RecordDate(night_.businessDay));
    // The session opened above goes into the record, so the invoice calls can read the item rows
    // through it.
    Put(record, RT_INV_SESSION_STATE, session);
    Check(exports_.OpenInvoiceFile(record), "OpenInvoiceFile");
    Check(exports_.WriteInvoiceHeader(0), "WriteInvoiceHeader");
    for (std::size_t i = 0; i < night_.invoices.size(); ++i) {
      const AnsiInvoice& v = night_.invoices[i];
      Put(record, RT_INV_BILL_NUMBER, v.billNumber);
      Put(record, RT_INV_HEADER_NUMBER, v.headerNumber);
      Put(record, RT_INV_BOOKING_NUMBER, v.bookingNumber);
      Put(record, RT_INV_SKIP_KEY, v.skipKey);
      Put(record, RT_INV_PAYMENT_DAYS, v.paymentDays);
      Put(record, RT_INV_INVOICE_DATE, RecordDate(v.invoiceDay));
      PutShortString(record, RT_INV_NAME_PART1, v.namePart1);
      PutShortString(record, RT_INV_NAME_PART2, v.namePart2);
      PutShortString(record, RT_INV_ADDRESS_LINE, v.addressLine);
      PutShortString(record, RT_INV_POSTAL_CODE, v.postalCode);
      PutShortString(record, RT_INV_CITY, v.city);
      PutShortString(record, RT_INV_CUSTOMER_TEXT, v.customerText);
      PutShortString(record, RT_INV_CUSTOMER_NUMBER_TEXT, v.customerNumberText);
      Put(record, RT_INV_CODE_SELECTOR, v.codeSelector);
      PutShortString(record, RT_INV_IDENTITY_NUMBER, v.identityNumber);
      CheckAt(exports_.WriteInvoiceLine(record), "WriteInvoiceLine", "invoices", i);
    }
    Check(exports_.WriteInvoiceFooter(0), "WriteInvoiceFooter");
    Check(exports_.CloseInvoiceFile(record), "CloseInvoiceFile");
  } catch (...) {
    exports_.CloseHostSession(session);
    throw;
  }
  Check(exports_.CloseHostSession(session), "CloseHostSession");
}

}  // namespace night_speed
