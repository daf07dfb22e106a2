#pragma once
// The running sum of the bookkeeping run: module-wide for the life of the
// loaded library, zero at load.

#include "tools/currency.h"

namespace rt::exporting {

tools::Currency RunningSum();
void SetRunningSum(tools::Currency value);

}  // namespace rt::exporting
