#pragma once
// nightaudit verify's checks of a bookkeeping file: daily, or a month's daily
// files one after another.

#include <cstdint>
#include <vector>

#include "host/record_checks.h"
#include "host/verify.h"

namespace rt::host::verify {

// Checks the headers and posting records, and that every day's postings sum
// to the control total; the days go into `report`.
void CheckBookkeepingRecords(const std::vector<Record>& records, const RecordChecks& checks, std::int64_t controlTotal,
                             VerifyReport& report);

}  // namespace rt::host::verify
