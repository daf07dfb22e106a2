#pragma once
// The host's side of a library record: a zero-filled block of bytes whose
// fields live at the byte offsets of export/RaindanceTarnholme.h. Fields are
// copied in and out byte by byte, never through a struct laid over the block,
// so the layout is exactly the one the header names and nothing the compiler
// chooses.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/day_input.h"

namespace rt::host {

class HostRecord {
 public:
  explicit HostRecord(std::size_t size);

  void* Data() { return bytes_.get(); }
  std::size_t Size() const { return size_; }

  // Short string: a length byte and up to 255 bytes; throws std::length_error
  // for longer text.
  void PutShortString(std::size_t offset, std::string_view bytes);
  void PutInt32(std::size_t offset, std::int32_t value);
  void PutByte(std::size_t offset, std::uint8_t value);
  void PutDate(std::size_t offset, double daysSince1899);
  void PutCurrency(std::size_t offset, std::int64_t tenThousandths);

  std::string GetShortString(std::size_t offset) const;
  std::int32_t GetInt32(std::size_t offset) const;
  std::uint8_t GetByte(std::size_t offset) const;
  double GetDate(std::size_t offset) const;
  std::int64_t GetCurrency(std::size_t offset) const;

 private:
  void Put(std::size_t offset, const void* from, std::size_t count);
  void Get(std::size_t offset, void* to, std::size_t count) const;

  std::size_t size_;
  std::unique_ptr<std::byte[]> bytes_;
};

// A bookkeeping record of RT_BK_RECORD_SIZE bytes, all zero.
HostRecord MakeBookKeepingRecord();

// The day's fields the library reads from Open to Close.
void FillBookKeepingDay(HostRecord& record, const DayInput& day);
// The fields of one posting, set before each WriteBookKeepingLine.
void FillBookKeepingPosting(HostRecord& record, const DayPosting& posting);

// An invoice record of RT_INV_RECORD_SIZE bytes, all zero.
HostRecord MakeInvoiceRecord();

// The day's fields and the host's session, read from Open to Close.
void FillInvoiceDay(HostRecord& record, const DayInput& day, std::uint32_t session);
// The fields of one invoice, set before each WriteInvoiceLine.
void FillInvoice(HostRecord& record, const DayInvoice& invoice);

}  // namespace rt::host
