/*
 * Implements HostRecord, a fixed-size zero-filled byte block, and the helpers that create and fill
 * the bookkeeping and invoice records the library reads. Every typed Put and Get goes through one
 * bounds-checked memcpy at a byte offset from export/RaindanceTarnholme.h, so values land in
 * native little-endian order exactly there. The Make functions size a record; the day's Fill
 * function sets the fields kept for the whole run, and the posting or invoice Fill function
 * overwrites its own fields before each line.
 */
#include "host/host_record.h"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "export/RaindanceTarnholme.h"

namespace rt::host {

// The record is little-endian; copying native values byte for byte is only
// right on a little-endian host, which every supported one is.
static_assert(std::endian::native == std::endian::little);
// The typed accessors copy 8 bytes for dates and currency and 4 for int32; these sizes must match
// the C++ types for that to be right.
static_assert(sizeof(double) == 8 && sizeof(std::int64_t) == 8 && sizeof(std::int32_t) == 4);

// The trailing () value-initializes the array, so a new record is all zero bytes.
HostRecord::HostRecord(std::size_t size) : size_(size), bytes_(new std::byte[size]()) {}

void HostRecord::Put(std::size_t offset, const void* from, std::size_t count) {
  // Arranged so offset + count never overflows: with size 100, offset 98 and count 4, 4 > 2
  // throws, and an offset past the end throws before the subtraction is reached.
  if (offset > size_ || count > size_ - offset) throw std::out_of_range("field beyond the record");
  std::memcpy(bytes_.get() + offset, from, count);
}

void HostRecord::Get(std::size_t offset, void* to, std::size_t count) const {
  if (offset > size_ || count > size_ - offset) throw std::out_of_range("field beyond the record");
  std::memcpy(to, bytes_.get() + offset, count);
}

void HostRecord::PutShortString(std::size_t offset, std::string_view bytes) {
  // The length is stored in a single byte, so 255 is the most it can state.
  if (bytes.size() > 255) throw std::length_error("a short string holds at most 255 bytes");
  const auto length = static_cast<std::uint8_t>(bytes.size());
  // The whole 256 bytes, so no tail of a longer earlier value stays behind.
  unsigned char field[RT_SHORT_STRING_SIZE] = {};
  field[0] = length;
  std::memcpy(field + 1, bytes.data(), bytes.size());
  // A field placed too near the end still throws std::out_of_range from Put, after the length
  // check has passed.
  Put(offset, field, sizeof field);
}

void HostRecord::PutInt32(std::size_t offset, std::int32_t value) { Put(offset, &value, 4); }
void HostRecord::PutByte(std::size_t offset, std::uint8_t value) { Put(offset, &value, 1); }
void HostRecord::PutDate(std::size_t offset, double days) { Put(offset, &days, 8); }
void HostRecord::PutCurrency(std::size_t offset, std::int64_t count) { Put(offset, &count, 8); }

// Reads the length byte, then that many bytes after it; a stored length reaching past the record
// throws from Get.
std::string HostRecord::GetShortString(std::size_t offset) const {
  std::uint8_t length = 0;
  Get(offset, &length, 1);
  std::string bytes(length, '\0');
  Get(offset + 1, bytes.data(), length);
  return bytes;
}

std::int32_t HostRecord::GetInt32(std::size_t offset) const {
  std::int32_t value = 0;
  Get(offset, &value, 4);
  return value;
}

std::uint8_t HostRecord::GetByte(std::size_t offset) const {
  std::uint8_t value = 0;
  Get(offset, &value, 1);
  return value;
}

double HostRecord::GetDate(std::size_t offset) const {
  double value = 0;
  Get(offset, &value, 8);
  return value;
}

std::int64_t HostRecord::GetCurrency(std::size_t offset) const {
  std::int64_t value = 0;
  Get(offset, &value, 8);
  return value;
}

HostRecord MakeBookKeepingRecord() { return HostRecord(RT_BK_RECORD_SIZE); }

void FillBookKeepingDay(HostRecord& record, const DayInput& day) {
  record.PutDate(RT_BK_BUSINESS_DATE, day.businessDate);
  record.PutCurrency(RT_BK_CONTROL_TOTAL, day.controlTotal);
  record.PutByte(RT_BK_DEPARTMENT_MODE, day.departmentMode);
  record.PutShortString(RT_BK_EXPORT_FOLDER, day.exportFolderAnsi);
}

void FillBookKeepingPosting(HostRecord& record, const DayPosting& posting) {
  record.PutShortString(RT_BK_EXPORT_ACCOUNT_NUMBER, posting.exportAccountNumber);
  record.PutShortString(RT_BK_EXPORT_DEPARTMENT_NUMBER, posting.exportDepartmentNumber);
  record.PutInt32(RT_BK_EXPORT_PROJECT_CODE, posting.exportProjectCode);
  record.PutShortString(RT_BK_ACCOUNT_TEXT, posting.accountText);
  record.PutCurrency(RT_BK_AMOUNT, posting.amount);
}

HostRecord MakeInvoiceRecord() { return HostRecord(RT_INV_RECORD_SIZE); }

void FillInvoiceDay(HostRecord& record, const DayInput& day, std::uint32_t session) {
  record.PutShortString(RT_INV_EXPORT_FOLDER, day.exportFolderAnsi);
  record.PutDate(RT_INV_BUSINESS_DATE, day.businessDate);
  // A Reference: the 32 bits the library handed out, as they are.
  record.PutInt32(RT_INV_SESSION_STATE, static_cast<std::int32_t>(session));
}

void FillInvoice(HostRecord& record, const DayInvoice& invoice) {
  record.PutInt32(RT_INV_BILL_NUMBER, invoice.billNumber);
  record.PutInt32(RT_INV_HEADER_NUMBER, invoice.headerNumber);
  record.PutInt32(RT_INV_BOOKING_NUMBER, invoice.bookingNumber);
  record.PutInt32(RT_INV_SKIP_KEY, invoice.skipKey);
  record.PutInt32(RT_INV_PAYMENT_DAYS, invoice.paymentDays);
  record.PutDate(RT_INV_INVOICE_DATE, invoice.invoiceDate);
  record.PutShortString(RT_INV_NAME_PART1, invoice.namePart1);
  record.PutShortString(RT_INV_NAME_PART2, invoice.namePart2);
  record.PutShortString(RT_INV_ADDRESS_LINE, invoice.addressLine);
  record.PutShortString(RT_INV_POSTAL_CODE, invoice.postalCode);
  record.PutShortString(RT_INV_CITY, invoice.city);
  record.PutShortString(RT_INV_CUSTOMER_TEXT, invoice.customerText);
  record.PutShortString(RT_INV_CUSTOMER_NUMBER_TEXT, invoice.customerNumberText);
  record.PutInt32(RT_INV_CODE_SELECTOR, invoice.codeSelector);
  record.PutShortString(RT_INV_IDENTITY_NUMBER, invoice.identityNumber);
}

}  // namespace rt::host
