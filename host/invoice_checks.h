#pragma once
// nightaudit verify's checks of an invoice file: blocks of START, KP, HP, RU,
// RP..., SLUT.

#include <vector>

#include "host/record_checks.h"
#include "host/verify.h"

namespace rt::host::verify {

// Checks the records and the order of each block; the blocks and item rows
// are counted in `report`.
void CheckInvoiceRecords(const std::vector<Record>& records, const RecordChecks& checks, VerifyReport& report);

}  // namespace rt::host::verify
