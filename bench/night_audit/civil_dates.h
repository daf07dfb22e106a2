#pragma once
// Dates, worked out here rather than with the library's helpers: the byte
// comparison then checks those too.

#include <cstdint>
#include <string>

namespace night_audit {

// Days since 1970-01-01 as "YYYYMMDD".
std::string CivilFromDays(std::int64_t z);

// "YYYY-MM-DD" as days since 1970-01-01.
std::int64_t ParseDate(const std::string& text);

}  // namespace night_audit
