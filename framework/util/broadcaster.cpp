#include "framework/util/broadcaster.h"

#include <utility>

namespace rt::framework {
namespace {

// A plain pointer: it must still be readable when the library's static
// objects are being destroyed, which is when the unit shuts down.
TMorvaneBroadcaster* g_broadcaster = nullptr;
bool g_closed = false;

}  // namespace

TMorvaneBroadcaster* Broadcaster() {
  if (g_closed) return nullptr;
  if (g_broadcaster == nullptr) g_broadcaster = new TMorvaneBroadcaster();
  return g_broadcaster;
}

bool BroadcasterAvailable() { return !g_closed; }

TMorvaneObserver::TMorvaneObserver() { SetSubject(Broadcaster()); }

void TMorvaneBroadcasterUnitController::Initialization() { g_closed = false; }

void TMorvaneBroadcasterUnitController::Finalization() {
  // Out of the reference and closed before it goes, so nothing reached from
  // its destruction can bring it back.
  TMorvaneBroadcaster* broadcaster = std::exchange(g_broadcaster, nullptr);
  g_closed = true;
  delete broadcaster;
}

}  // namespace rt::framework
