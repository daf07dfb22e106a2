/*
 * Records whether starting COM succeeded and on which thread. Finalization undoes it only on that
 * thread, and only when LeaveComToTheThread was not called since; both flags reset for the next
 * start.
 */
#include "framework/queries/data_components.h"

#include <thread>

#include "platform/env.h"

namespace rt::framework {

namespace {

bool g_comStarted = false;
std::thread::id g_comThread;
bool g_leaveCom = false;

}  // namespace

void TDataComponentsUnitController::Initialization() {
  g_leaveCom = false;
  g_comStarted = platform::CurrentEnv().InitializeCom();
  g_comThread = std::this_thread::get_id();
}

void TDataComponentsUnitController::Finalization() {
  if (g_comStarted && !g_leaveCom && g_comThread == std::this_thread::get_id()) {
    platform::CurrentEnv().UninitializeCom();
  }
  g_comStarted = false;
  g_leaveCom = false;
}

void TDataComponentsUnitController::LeaveComToTheThread() { g_leaveCom = true; }

}  // namespace rt::framework
