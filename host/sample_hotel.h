#pragma once
// The sample hotel database of the demo: the hotel schema of the library's
// table definitions with a small chart of accounts and the item rows of the
// sample invoices, in one embedded database file.

#include <cstdint>
#include <filesystem>

namespace rt::host {

// The sample invoices' bill numbers, under which their item rows are kept.
inline constexpr std::int32_t kSampleBillRoomGuest = 5001;   // every kind of row
inline constexpr std::int32_t kSampleBillConference = 5002;  // a company, code 620
inline constexpr std::int32_t kSampleBillSkipped = 5003;     // rows, but the invoice is skipped
inline constexpr std::int32_t kSampleBillPaidAtDesk = 5004;  // only payments and hidden rows

// The account for decimal differences (AccountType 7) of the sample chart.
inline constexpr std::int32_t kSampleDifferenceAccount = 3740;

// Writes the sample database as `file`, replacing any earlier sample there
// (with its -wal and -shm companions). Throws rt::db::DbError or
// std::runtime_error.
void WriteSampleHotelDatabase(const std::filesystem::path& file);

}  // namespace rt::host
