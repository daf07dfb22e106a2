#pragma once
// Amounts, exactly as the export files round them: in 80-bit extended
// precision, to nearest with ties to even on the binary product. An amount is
// a Currency count, in ten-thousandths.

#include <cstdint>

namespace night_audit {

constexpr std::int64_t kScale = 10'000;

std::int64_t CountFromExtended(long double value);

// A Currency count rounded to whole hundredths.
std::int64_t RoundToHundredths(std::int64_t count);

int VatCode(long long percent);

// The net amount of a gross price: the VAT share is taken to four decimals
// of a percent, the VAT to a ten-thousandth, the net to a hundredth. A rate
// without a VAT code counts as no VAT.
std::int64_t NetAmount(std::int64_t price, long long percent);

std::uint64_t Magnitude(std::int64_t count);

}  // namespace night_audit
