#pragma once
// The export files' record layouts, read independently of the library and of
// nightaudit verify, for the fuzz targets' checks: whole CR LF records of
// their kind's width, and the posting amounts of each day.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::fuzz {

// Sums of amounts beyond 64 bits, so that an overflow cannot hide a wrong
// total (__extension__: GCC's pedantic mode knows the type as an extension).
__extension__ typedef __int128 Int128;

enum class ExportKind { kBookkeeping, kInvoice };

// The width of a record of that kind, by its first characters; nothing for a
// record no layout has.
inline std::optional<std::size_t> RecordWidth(ExportKind kind, std::string_view record) {
  if (kind == ExportKind::kBookkeeping) return record.starts_with("A") ? 9 : 75;
  struct Layout {
    std::string_view prefix;
    std::size_t width;
  };
  static constexpr Layout kLayouts[] = {{"START", 5}, {"SLUT", 4}, {"KP", 201}, {"HP", 119}, {"RU", 52}, {"RP", 107}};
  for (const Layout& layout : kLayouts)
    if (record.starts_with(layout.prefix)) return layout.width;
  return std::nullopt;
}

// The records of a file of whole records, each without its CR LF; on the
// first thing that is not a whole record of the kind, nothing and why. With
// controlCharacters, bytes below 32 other than CR and LF may stand inside.
inline std::optional<std::vector<std::string_view>> WholeRecords(std::string_view bytes, ExportKind kind,
                                                                 std::string* why, bool controlCharacters = false) {
  std::vector<std::string_view> records;
  std::size_t line = 0;
  while (!bytes.empty()) {
    ++line;
    const std::size_t end = bytes.find("\r\n");
    const std::string_view record = bytes.substr(0, end);
    const auto fail = [&](const std::string& what) -> std::optional<std::vector<std::string_view>> {
      *why = "line " + std::to_string(line) + ": " + what;
      return std::nullopt;
    };
    if (end == std::string_view::npos) return fail("no CR LF at the end");
    for (std::size_t i = 0; i < record.size(); ++i) {
      const auto c = static_cast<unsigned char>(record[i]);
      if (c < 32 && (!controlCharacters || c == '\r' || c == '\n')) {
        return fail("byte " + std::to_string(c) + " at " + std::to_string(i + 1));
      }
    }
    const std::optional<std::size_t> width = RecordWidth(kind, record);
    if (!width) return fail("no record of the file's kind starts this way");
    if (record.size() != *width) {
      return fail(std::to_string(record.size()) + " characters, expected " + std::to_string(*width));
    }
    records.push_back(record);
    bytes.remove_prefix(end + 2);
  }
  return records;
}

// One day of a bookkeeping file: its header's date and its postings' signed
// sum in hundredths (wide enough for any file).
struct BookkeepingDay {
  std::string date;
  std::size_t postings = 0;
  Int128 hundredths = 0;
  bool readable = true;  // every amount field digits and every sign + or -
};

// The days of a bookkeeping file's whole records (WholeRecords), in order;
// postings before the first header form a day without a date.
inline std::vector<BookkeepingDay> BookkeepingDays(const std::vector<std::string_view>& records) {
  std::vector<BookkeepingDay> days;
  for (std::string_view record : records) {
    if (record.starts_with("A")) {
      days.push_back(BookkeepingDay{std::string(record.substr(1)), 0, 0, true});
      continue;
    }
    if (days.empty()) days.emplace_back();
    BookkeepingDay& day = days.back();
    ++day.postings;
    // Amount: 15 digits at 58, then the sign at 73 (counted from 1).
    const std::string_view digits = record.substr(57, 15);
    const char sign = record[72];
    std::int64_t amount = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') {
        day.readable = false;
        continue;
      }
      amount = amount * 10 + (c - '0');
    }
    if (sign != '+' && sign != '-') day.readable = false;
    day.hundredths += sign == '-' ? -amount : amount;
  }
  return days;
}

}  // namespace rt::fuzz
