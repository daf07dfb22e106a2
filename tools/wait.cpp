/*
 * Waits by polling the clock between 10 ms sleeps, pumping messages before each check.
 */
#include "tools/wait.h"

#include "platform/env.h"

namespace rt::tools {

void WaitProcessing(int ms) {
  platform::Env& env = platform::CurrentEnv();
  const int start = env.Now().MillisecondsSinceMidnight();
  for (int pass = 0; pass < ms / 10; ++pass) {
    env.ProcessMessages();
    // Returns once the elapsed time reaches ms.
    if (env.Now().MillisecondsSinceMidnight() - start >= ms) return;
    env.SleepMilliseconds(10);
  }
}

}  // namespace rt::tools
