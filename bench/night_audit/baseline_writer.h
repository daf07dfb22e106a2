#pragma once
// The baseline: the day file in, the two export files out, written the plain
// way with snprintf and the SQLite C API.

#include <cstdint>
#include <filesystem>

namespace night_audit {

// The skip key that keeps an invoice out of the invoice file.
constexpr std::int32_t kSkipKey = 1665600;

// Writes PICB<date>.TXT and PICI<date>.TXT of the day file's business date
// into `outFolder`, the invoices' item rows read from `database`.
int Baseline(const std::filesystem::path& dayFile, const std::filesystem::path& database,
             const std::filesystem::path& outFolder);

}  // namespace night_audit
