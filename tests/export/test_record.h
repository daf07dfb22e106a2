#pragma once
// A host record as the night audit keeps it: raw bytes, filled at the byte
// offsets of the record layout. The offsets are written out as numbers here
// on purpose, so a wrong constant in the library cannot hide behind a shared one.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace rt::testing {

class TestRecord {
 public:
  explicit TestRecord(std::size_t size, std::uint8_t fill = 0) : bytes_(size, fill), address_(bytes_.data()) {}

  void* Data() { return bytes_.data(); }
  void** Reference() { return &address_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  // ANSI bytes as the host stores them.
  void PutShortString(std::size_t offset, const std::string& ansi) {
    bytes_.at(offset) = static_cast<std::uint8_t>(ansi.size());
    std::memcpy(&bytes_.at(offset + 1), ansi.data(), ansi.size());
  }
  std::string ShortString(std::size_t offset) const {
    return std::string(reinterpret_cast<const char*>(&bytes_.at(offset + 1)), bytes_.at(offset));
  }
  template <typename T>
  void Put(std::size_t offset, T value) {
    std::memcpy(&bytes_.at(offset), &value, sizeof value);
  }
  template <typename T>
  T Get(std::size_t offset) const {
    T value;
    std::memcpy(&value, &bytes_.at(offset), sizeof value);
    return value;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  void* address_;
};

// The bookkeeping record's fields.
struct BookKeepingOffsets {
  static constexpr std::size_t kSeparator = 14, kDepartmentMode = 270, kExportFolder = 3855, kBusinessDate = 4488,
                               kControlTotal = 4496, kExportProjectCode = 4792, kAccountNumber = 4796,
                               kExportAccountNumber = 5052, kAccountText = 5308, kDepartmentNumber = 5564,
                               kExportDepartmentNumber = 5820, kCode = 6080, kAmount = 6336, kAuxValue = 6344,
                               kExportFile = 6408, kSize = 6408 + 730;
};

struct InvoiceOffsets {
  static constexpr std::size_t kSeparator = 14, kExportFolder = 3855, kBusinessDate = 4488, kSessionState = 4788,
                               kInvoiceFlag = 4792, kBillNumber = 4816, kHeaderNumber = 4820, kBookingNumber = 6380,
                               kSkipKey = 6388, kPaymentDays = 6408, kInvoiceDate = 6432, kNamePart1 = 7464,
                               kNamePart2 = 7720, kAddressLine = 7976, kPostalCode = 8744, kCity = 9000,
                               kCustomerText = 9256, kCustomerNumberText = 9768, kCodeSelector = 12368,
                               kIdentityNumber = 12372, kExportFile = 14948, kSize = 14948 + 730;
};

}  // namespace rt::testing
