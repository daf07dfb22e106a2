#pragma once

namespace rt::tools {

// Waits up to ms milliseconds in passes of 10 ms while the calling thread's
// window messages keep flowing; at most ms / 10 passes, so a clock that jumps
// back (midnight) cannot stretch the wait. Less than 10 ms does nothing.
void WaitProcessing(int ms);

}  // namespace rt::tools
