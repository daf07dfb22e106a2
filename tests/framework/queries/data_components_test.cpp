/*
 * Checks that the unit controller's Initialization and Finalization keep COM on the current thread
 * balanced. The fake environment counts COM starts and can report COM as unavailable. A matching
 * Finalization on the same thread undoes the start, unless LeaveComToTheThread was called in
 * between. Finalization run on another thread leaves the count alone, and a Finalization after one
 * that already ran changes nothing.
 */
#include "framework/queries/data_components.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/env.h"
#include "platform/testing/fake_env.h"

namespace rt::framework {
namespace {

class DataComponentsUnitTest : public ::testing::Test {
 protected:
  // The scoped environment is declared after env_, so the fake exists before it is installed and
  // is uninstalled before it goes away.
  platform::testing::FakeEnv env_;
  platform::ScopedEnv scoped_{env_};
};

TEST_F(DataComponentsUnitTest, TheStopUndoesTheStartsCom) {
  TDataComponentsUnitController::Initialization();
  EXPECT_EQ(env_.comStarts, 1);
  TDataComponentsUnitController::Finalization();
  EXPECT_EQ(env_.comStarts, 0);
}

TEST_F(DataComponentsUnitTest, AThreadWithoutComHasNothingToUndo) {
  env_.comAvailable = false;
  TDataComponentsUnitController::Initialization();
  TDataComponentsUnitController::Finalization();
  EXPECT_EQ(env_.comStarts, 0);
}

TEST_F(DataComponentsUnitTest, InsideTheLoaderOrOnAnotherThreadTheThreadKeepsItsCom) {
  TDataComponentsUnitController::Initialization();
  TDataComponentsUnitController::LeaveComToTheThread();
  TDataComponentsUnitController::Finalization();
  EXPECT_EQ(env_.comStarts, 1);

  env_.comStarts = 0;
  TDataComponentsUnitController::Initialization();
  // Finalization on another thread leaves the count at 1, so COM started on this thread is not
  // undone.
  std::thread([] { TDataComponentsUnitController::Finalization(); }).join();
  EXPECT_EQ(env_.comStarts, 1);
  // Once stopped, a second stop touches nothing.
  TDataComponentsUnitController::Finalization();
  EXPECT_EQ(env_.comStarts, 1);
}

}  // namespace
}  // namespace rt::framework
