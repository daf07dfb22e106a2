#pragma once
// Amounts in hundredths, the unit of the export files' amounts, as text.

#include <cstdint>
#include <string>

namespace rt::host {

// Hundredths as "-12.30".
std::string FormatHundredths(std::int64_t hundredths);

}  // namespace rt::host
