#include "export/running_sum.h"

namespace rt::exporting {
namespace {
// One run at a time, from the host's one calling thread: no lock.
tools::Currency g_runningSum;
}  // namespace

tools::Currency RunningSum() { return g_runningSum; }
void SetRunningSum(tools::Currency value) { g_runningSum = value; }

}  // namespace rt::exporting
