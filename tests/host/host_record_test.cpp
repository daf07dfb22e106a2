// The host record: each field lands at its byte offset in its own encoding,
// and no other byte changes.

#include "host/host_record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "export/RaindanceTarnholme.h"

namespace rt::host {
namespace {

// Copies the record's whole buffer, Size() bytes starting at Data(), so the tests can compare the
// bytes after filling.
std::vector<unsigned char> BytesOf(HostRecord& record) {
  const auto* data = static_cast<const unsigned char*>(record.Data());
  return {data, data + record.Size()};
}

// Returns count bytes starting at offset; nothing here checks bounds, so callers keep offset +
// count within the vector.
std::vector<unsigned char> Slice(const std::vector<unsigned char>& bytes, std::size_t offset, std::size_t count) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
          bytes.begin() + static_cast<std::ptrdiff_t>(offset + count)};
}

// Each byte of the control total is different, so the order of its eight bytes in the record shows
// the byte order; the date is stored as an 8-byte double.
DayInput SampleDay() {
  DayInput day;
  day.businessDate = 41973;  // 2014-11-30
  day.controlTotal = 0x0102030405060708;
  day.departmentMode = 2;
  day.exportFolderAnsi = "/hotel/export";
  return day;
}

// The project code 0x01020304 also has four distinct bytes, and the amount -1 is all ones in two's
// complement, so it fills all eight of its bytes with 0xFF.
DayPosting SamplePosting() { return {"3010", "110", 0x01020304, "\xD6resavrundning", -1}; }

// A fresh bookkeeping record is exactly RT_BK_RECORD_SIZE bytes, all zero; the untouched-bytes
// test below relies on that.
TEST(Record, StartsAsZerosOfTheSizeTheLibraryNeeds) {
  HostRecord record = MakeBookKeepingRecord();
  ASSERT_EQ(record.Size(), static_cast<std::size_t>(RT_BK_RECORD_SIZE));
  const std::vector<unsigned char> bytes = BytesOf(record);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), static_cast<std::ptrdiff_t>(bytes.size()));
}

TEST(Record, FieldsAreLittleEndianAtTheirOffsets) {
  HostRecord record = MakeBookKeepingRecord();
  FillBookKeepingDay(record, SampleDay());
  FillBookKeepingPosting(record, SamplePosting());
  const std::vector<unsigned char> bytes = BytesOf(record);

  // Little-endian: 0x01020304 is written lowest byte first, as 04 03 02 01.
  EXPECT_EQ(Slice(bytes, RT_BK_EXPORT_PROJECT_CODE, 4), (std::vector<unsigned char>{0x04, 0x03, 0x02, 0x01}));
  EXPECT_EQ(Slice(bytes, RT_BK_AMOUNT, 8), std::vector<unsigned char>(8, 0xFF));  // -1
  EXPECT_EQ(Slice(bytes, RT_BK_CONTROL_TOTAL, 8), (std::vector<unsigned char>{8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(bytes[RT_BK_DEPARTMENT_MODE], 2);
  // memcpy reads the double from the byte vector without an unaligned or type-punned access.
  double date = 0;
  std::memcpy(&date, &bytes[RT_BK_BUSINESS_DATE], 8);
  EXPECT_EQ(date, 41973.0);

  // Short strings: the length, then the code page's bytes.
  const struct {
    std::size_t offset;
    std::string text;
  } strings[] = {
      {RT_BK_EXPORT_FOLDER, "/hotel/export"},
      {RT_BK_EXPORT_ACCOUNT_NUMBER, "3010"},
      {RT_BK_EXPORT_DEPARTMENT_NUMBER, "110"},
      {RT_BK_ACCOUNT_TEXT, "\xD6resavrundning"},
  };
  // A short string is one length byte followed by the text's bytes, so "3010" puts 4 at the offset
  // and its characters in the next four bytes; GetShortString must read back the same text.
  for (const auto& s : strings) {
    EXPECT_EQ(bytes[s.offset], s.text.size()) << s.offset;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[s.offset + 1]), s.text.size()), s.text) << s.offset;
    EXPECT_EQ(record.GetShortString(s.offset), s.text);
  }
}

// Marks every byte of every filled field, counting RT_SHORT_STRING_SIZE bytes for each short
// string, and requires every other byte of the record to still be zero.
TEST(Record, NothingOutsideTheFilledFieldsIsTouched) {
  HostRecord record = MakeBookKeepingRecord();
  FillBookKeepingDay(record, SampleDay());
  FillBookKeepingPosting(record, SamplePosting());
  const std::vector<unsigned char> bytes = BytesOf(record);

  const struct {
    std::size_t offset, size;
  } fields[] = {
      {RT_BK_DEPARTMENT_MODE, 1},
      {RT_BK_EXPORT_FOLDER, RT_SHORT_STRING_SIZE},
      {RT_BK_BUSINESS_DATE, 8},
      {RT_BK_CONTROL_TOTAL, 8},
      {RT_BK_EXPORT_PROJECT_CODE, 4},
      {RT_BK_EXPORT_ACCOUNT_NUMBER, RT_SHORT_STRING_SIZE},
      {RT_BK_ACCOUNT_TEXT, RT_SHORT_STRING_SIZE},
      {RT_BK_EXPORT_DEPARTMENT_NUMBER, RT_SHORT_STRING_SIZE},
      {RT_BK_AMOUNT, 8},
  };
  std::set<std::size_t> inFields;
  for (const auto& f : fields) {
    for (std::size_t i = 0; i < f.size; ++i) inFields.insert(f.offset + i);
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!inFields.contains(i)) {
      ASSERT_EQ(bytes[i], 0) << "byte " << i;
    }
  }
}

// Writing "Restaurang" (10 bytes) and then "Bar" (3 bytes) must clear the old text: the 252 bytes
// after the length byte and "Bar" must all be zero, not the rest of the longer string.
TEST(Record, AShorterStringLeavesNoTailOfTheLongerOne) {
  HostRecord record = MakeBookKeepingRecord();
  record.PutShortString(RT_BK_ACCOUNT_TEXT, "Restaurang");
  record.PutShortString(RT_BK_ACCOUNT_TEXT, "Bar");
  const std::vector<unsigned char> bytes = BytesOf(record);
  EXPECT_EQ(record.GetShortString(RT_BK_ACCOUNT_TEXT), "Bar");
  const std::vector<unsigned char> tail = Slice(bytes, RT_BK_ACCOUNT_TEXT + 4, 252);
  EXPECT_EQ(tail, std::vector<unsigned char>(252, 0));
}

// A plain 64-byte record with extreme values: a large negative int32, byte 255, a negative
// fractional date and INT64_MIN as currency, each read back unchanged.
TEST(Record, ValuesReadBackAsWritten) {
  HostRecord record(64);
  record.PutInt32(0, -2'000'000'000);
  record.PutByte(4, 255);
  record.PutDate(8, -0.5);
  record.PutCurrency(16, INT64_MIN);
  EXPECT_EQ(record.GetInt32(0), -2'000'000'000);
  EXPECT_EQ(record.GetByte(4), 255);
  EXPECT_EQ(record.GetDate(8), -0.5);
  EXPECT_EQ(record.GetCurrency(16), INT64_MIN);
}

// One length byte can count at most 255, so 255 characters fit and 256 throw length_error. A
// currency at RT_BK_RECORD_SIZE - 7 would need one byte past the end, the short string at
// RT_BK_RECORD_SIZE - 255 also runs past it, and GetInt32 at the size starts past the end: all
// throw out_of_range.
TEST(Record, RefusesTextsLongerThanAShortStringAndFieldsBeyondTheEnd) {
  HostRecord record = MakeBookKeepingRecord();
  EXPECT_NO_THROW(record.PutShortString(RT_BK_ACCOUNT_TEXT, std::string(255, 'x')));
  EXPECT_THROW(record.PutShortString(RT_BK_ACCOUNT_TEXT, std::string(256, 'x')), std::length_error);
  EXPECT_THROW(record.PutCurrency(RT_BK_RECORD_SIZE - 7, 1), std::out_of_range);
  EXPECT_THROW(record.PutShortString(RT_BK_RECORD_SIZE - 255, "x"), std::out_of_range);
  EXPECT_THROW(record.GetInt32(RT_BK_RECORD_SIZE), std::out_of_range);
}

}  // namespace
}  // namespace rt::host
