/*
 * Checks that starting the ColorCL unit reads the window frame metrics from the environment in
 * force, here a fake reporting 4, 5 and 23, and that stopping the unit resets them so the caption
 * height reads 0.
 */
#include <gtest/gtest.h>

#include "framework/util/color_cl.h"
#include "platform/env.h"
#include "platform/testing/fake_env.h"

namespace rt::framework {
namespace {

TEST(ColorCLUnit, TheStartReadsTheDesktopsFrameMetricsAndTheStopForgetsThem) {
  platform::testing::FakeEnv env;
  env.frameMetrics = {4, 5, 23};
  const platform::ScopedEnv scoped(env);
  TColorCLUnitController::Initialization();
  const platform::WindowFrameMetrics read = TColorCL::FrameMetrics();
  EXPECT_EQ(read.frameWidth, 4);
  EXPECT_EQ(read.frameHeight, 5);
  EXPECT_EQ(read.captionHeight, 23);
  TColorCLUnitController::Finalization();
  EXPECT_EQ(TColorCL::FrameMetrics().captionHeight, 0);
}

}  // namespace
}  // namespace rt::framework
