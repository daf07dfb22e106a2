#pragma once
// The framework-wide broadcaster: one subject on which the session layer
// announces the life of its database states. Created on first use; after the
// unit's shut-down it is gone for good and senders stay silent.

#include "framework/util/observer.h"

namespace rt::framework {

// Data: the state concerned.
inline constexpr int msgStateReconnected = 40;
inline constexpr int msgStateConnected = 41;
// Data: the state collection.
inline constexpr int msgStatesClosing = 42;

class TMorvaneBroadcaster : public TakSubject {
 public:
  String ClassName() const override { return u"TMorvaneBroadcaster"; }
};

// The broadcaster, created on first use; none once the unit has shut down.
TMorvaneBroadcaster* Broadcaster();
// True until the unit has shut down. Senders check it before notifying.
bool BroadcasterAvailable();

// An observer that joins the broadcaster when it is created (no subject when
// the broadcaster is gone).
class TMorvaneObserver : public TakObserver {
 public:
  TMorvaneObserver();
};

class TMorvaneBroadcasterUnitController {
 public:
  // Opens the unit (closed flag off); the broadcaster comes with first use.
  static void Initialization();
  // Closes the unit and frees the broadcaster; its observers keep no subject.
  static void Finalization();
};

}  // namespace rt::framework
