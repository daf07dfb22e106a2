#include "tools/wait.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_env.h"

namespace rt::tools {
namespace {

TEST(WaitProcessing, PassesOf10MillisecondsWithMessagesFlowing) {
  struct Case {
    int ms;
    int passes;  // message rounds
  };
  // The clock moves only by the sleeps, so the wait is bound by its pass count.
  const Case cases[] = {{125, 12}, {9, 0}, {0, 0}, {10, 1}, {35, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    platform::testing::FakeEnv env;
    platform::ScopedEnv scoped(env);
    WaitProcessing(c.ms);
    EXPECT_EQ(env.processMessagesCalls, c.passes);
    EXPECT_EQ(env.sleepCalls, c.passes);
  }
}

TEST(WaitProcessing, StopsAsSoonAsTheTimeHasPassed) {
  platform::testing::FakeEnv env;
  platform::ScopedEnv scoped(env);
  struct SlowClock : platform::EnvWrapper {
    using EnvWrapper::EnvWrapper;
    void SleepMilliseconds(int ms) override { Target().SleepMilliseconds(ms * 5); }
  } slow(env);
  platform::ScopedEnv slowScope(slow);
  WaitProcessing(125);  // each pass takes 50 ms: done after the third
  EXPECT_EQ(env.processMessagesCalls, 4);
  EXPECT_EQ(env.sleepCalls, 3);
}

TEST(WaitProcessing, EndsAcrossMidnight) {
  platform::testing::FakeEnv env;
  env.now = platform::LocalTime{2014, 11, 30, 23, 59, 59, 990};
  platform::ScopedEnv scoped(env);
  WaitProcessing(125);  // elapsed time reads negative after midnight
  EXPECT_EQ(env.processMessagesCalls, 12);
  EXPECT_EQ(env.now.hour, 0);
}

}  // namespace
}  // namespace rt::tools
