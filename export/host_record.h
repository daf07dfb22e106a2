#pragma once
// Views over the host's binary records. Every field is read and written at its
// byte offset with memcpy of little-endian bytes; no C++ struct layout is ever
// laid over the host's memory. Short strings are converted between the ANSI
// code page and library text here.

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "export/RaindanceTarnholme.h"
#include "platform/text.h"
#include "tools/currency.h"
#include "tools/date_helpers.h"

namespace rt::exporting {

class HostRecordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HostRecord {
 public:
  // Throws HostRecordError for a null address.
  explicit HostRecord(void* base);

  std::uint8_t* At(std::size_t offset) const { return base_ + offset; }

  // Short string: length byte, then that many ANSI bytes (bytes past the
  // length are the host's and are neither read nor written).
  String ShortString(std::size_t offset) const;
  std::string ShortStringBytes(std::size_t offset) const;
  // Stores the text cut to 255 ANSI bytes.
  void SetShortString(std::size_t offset, StringView text);

  std::int32_t Int32(std::size_t offset) const;
  void SetInt32(std::size_t offset, std::int32_t value);
  std::uint8_t Byte(std::size_t offset) const { return base_[offset]; }
  void SetByte(std::size_t offset, std::uint8_t value) { base_[offset] = value; }
  tools::TDateTime Date(std::size_t offset) const;
  tools::Currency Currency(std::size_t offset) const;
  void SetCurrency(std::size_t offset, tools::Currency value);
  void Clear(std::size_t offset, std::size_t size);

 private:
  std::uint8_t* base_;
};

// Quotation mark, comma, quotation mark: the separator both set calls store.
inline constexpr char16_t kSeparator[] = u"\",\"";

class BookKeepingRecord : public HostRecord {
 public:
  using HostRecord::HostRecord;
  // The record a "record pointer by reference" argument leads to.
  static BookKeepingRecord FromReference(void** reference);

  void SetSeparator() { SetShortString(RT_BK_SEPARATOR, kSeparator); }
  std::uint8_t DepartmentMode() const { return Byte(RT_BK_DEPARTMENT_MODE); }
  String ExportFolder() const { return ShortString(RT_BK_EXPORT_FOLDER); }
  tools::TDateTime BusinessDate() const { return Date(RT_BK_BUSINESS_DATE); }
  tools::Currency ControlTotal() const { return Currency(RT_BK_CONTROL_TOTAL); }
  std::int32_t ExportProjectCode() const { return Int32(RT_BK_EXPORT_PROJECT_CODE); }
  String ExportAccountNumber() const { return ShortString(RT_BK_EXPORT_ACCOUNT_NUMBER); }
  String AccountText() const { return ShortString(RT_BK_ACCOUNT_TEXT); }
  String ExportDepartmentNumber() const { return ShortString(RT_BK_EXPORT_DEPARTMENT_NUMBER); }
  tools::Currency Amount() const { return Currency(RT_BK_AMOUNT); }
  std::uint8_t* ExportFileArea() const { return At(RT_BK_EXPORT_FILE); }

  // The posting fields the balancing line fills.
  void ClearAuxValue() { Clear(RT_BK_AUX_VALUE, 8); }
  void SetAmount(tools::Currency value) { SetCurrency(RT_BK_AMOUNT, value); }
  void SetAccountNumber(StringView value) { SetShortString(RT_BK_ACCOUNT_NUMBER, value); }
  void SetAccountText(StringView value) { SetShortString(RT_BK_ACCOUNT_TEXT, value); }
  String Code() const { return ShortString(RT_BK_CODE); }
  void SetCode(StringView value) { SetShortString(RT_BK_CODE, value); }
  void SetExportAccountNumber(StringView value) { SetShortString(RT_BK_EXPORT_ACCOUNT_NUMBER, value); }
  void SetExportProjectCode(std::int32_t value) { SetInt32(RT_BK_EXPORT_PROJECT_CODE, value); }
  void SetDepartmentNumber(StringView value) { SetShortString(RT_BK_DEPARTMENT_NUMBER, value); }
  void SetExportDepartmentNumber(StringView value) { SetShortString(RT_BK_EXPORT_DEPARTMENT_NUMBER, value); }
};

class InvoiceRecord : public HostRecord {
 public:
  using HostRecord::HostRecord;
  static InvoiceRecord FromReference(void** reference);

  void SetSeparator() { SetShortString(RT_INV_SEPARATOR, kSeparator); }
  void SetInvoiceFlag(std::uint8_t value) { SetByte(RT_INV_INVOICE_FLAG, value); }

  String ExportFolder() const { return ShortString(RT_INV_EXPORT_FOLDER); }
  tools::TDateTime BusinessDate() const { return Date(RT_INV_BUSINESS_DATE); }
  std::uint32_t SessionState() const { return static_cast<std::uint32_t>(Int32(RT_INV_SESSION_STATE)); }
  std::int32_t BillNumber() const { return Int32(RT_INV_BILL_NUMBER); }
  std::int32_t HeaderNumber() const { return Int32(RT_INV_HEADER_NUMBER); }
  std::int32_t BookingNumber() const { return Int32(RT_INV_BOOKING_NUMBER); }
  std::int32_t SkipKey() const { return Int32(RT_INV_SKIP_KEY); }
  std::int32_t PaymentDays() const { return Int32(RT_INV_PAYMENT_DAYS); }
  tools::TDateTime InvoiceDate() const { return Date(RT_INV_INVOICE_DATE); }
  String NamePart1() const { return ShortString(RT_INV_NAME_PART1); }
  String NamePart2() const { return ShortString(RT_INV_NAME_PART2); }
  String AddressLine() const { return ShortString(RT_INV_ADDRESS_LINE); }
  String PostalCode() const { return ShortString(RT_INV_POSTAL_CODE); }
  String City() const { return ShortString(RT_INV_CITY); }
  String CustomerText() const { return ShortString(RT_INV_CUSTOMER_TEXT); }
  String CustomerNumberText() const { return ShortString(RT_INV_CUSTOMER_NUMBER_TEXT); }
  std::int32_t CodeSelector() const { return Int32(RT_INV_CODE_SELECTOR); }
  String IdentityNumber() const { return ShortString(RT_INV_IDENTITY_NUMBER); }
  std::uint8_t* ExportFileArea() const { return At(RT_INV_EXPORT_FILE); }
};

}  // namespace rt::exporting
