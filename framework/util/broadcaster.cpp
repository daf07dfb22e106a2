#include "framework/util/broadcaster.h"

#include <memory>
#include <utility>

namespace rt::framework {
namespace {

std::unique_ptr<TMorvaneBroadcaster> g_broadcaster;
bool g_closed = false;

}  // namespace

TMorvaneBroadcaster* Broadcaster() {
  if (g_closed) return nullptr;
  if (!g_broadcaster) g_broadcaster = std::make_unique<TMorvaneBroadcaster>();
  return g_broadcaster.get();
}

bool BroadcasterAvailable() { return !g_closed; }

TMorvaneObserver::TMorvaneObserver() { SetSubject(Broadcaster()); }

void TMorvaneBroadcasterUnitController::Initialization() { g_closed = false; }

void TMorvaneBroadcasterUnitController::Finalization() {
  // Out of the reference and closed before it goes, so nothing reached from
  // its destruction can bring it back.
  std::unique_ptr<TMorvaneBroadcaster> broadcaster = std::move(g_broadcaster);
  g_closed = true;
  broadcaster.reset();
}

}  // namespace rt::framework
