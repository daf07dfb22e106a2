#pragma once
// The one rounding rule of every exported amount, in 80-bit extended precision.

#include "tools/currency.h"

namespace rt::tools {

// value * 10^decimals rounded to the nearest integer (ties to even) and scaled
// back by the extended-precision factor 10^-decimals. The tie rule acts on the
// binary product, so 1.055 rounds to 1.05 and 1.065 to 1.07.
long double RoundToDecimals(long double value, int decimals);
// The Currency count divided by 10 000 in extended precision, rounded as above
// and brought back to the nearest Currency value.
Currency RoundToDecimals(Currency value, int decimals);

// The VAT part, in percent of a gross amount, of a rate:
// percent / (percent / 100 + 1), rounded to `decimals`.
double VatShare(int percent, int decimals);

}  // namespace rt::tools
