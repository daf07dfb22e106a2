#pragma once
// The posting records of a bookkeeping file, read back: how many and the sum
// of their amounts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rt::host {

// The posting records ("21...", 75 characters) of a daily file and the sum of
// their amounts in hundredths; nothing when the sum leaves int64.
struct PostingRecordSum {
  std::size_t records = 0;
  std::optional<std::int64_t> hundredths = 0;
};
PostingRecordSum SumPostingRecords(std::string_view fileBytes);

}  // namespace rt::host
