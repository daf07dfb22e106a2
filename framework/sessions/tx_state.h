#pragma once
// TXState, the session state as callers hold it: a TDbState that the pool
// makes and hands out by name. Access adapters derive from it, so every state
// the pool makes is one.

#include "framework/sessions/db_state.h"
#include "platform/text.h"

namespace rt::framework {

// The state as callers hold it.
class TXState : public TDbState {
 public:
  String ClassName() const override { return u"TXState"; }

  // Begins a transaction on this state, reconnecting first when it is not
  // alive. The name is not used.
  void StartTransaction(const String& AStateName);

  // --- Named access to the pooled states ---

  // A state by name from the state collection (reserved: one holder at a
  // time; otherwise any free state with the same connection parameters,
  // renamed), or AState itself when given (then the name and Reserved are
  // ignored). With AStartTransaction a new transaction is begun on it; one
  // found open already is logged and rolled back first. Never gives none:
  // failures of the collection are raised.
  static TXState& Get(const String& AStateName, TXState* AState = nullptr, bool AStartTransaction = false,
                      bool Reserved = false);
  // Ends the caller's use of a state: commits (ACommit) or rolls back its
  // transaction, then, unless AKeepConnection, hands it back to the pool.
  // Nothing for none or for the shared default state.
  static void Drop(TXState* AState, bool ACommit, bool AKeepConnection = false);
  // The shared read-only state "ReadOnlyState", connected on first use.
  // Throws EMorvaneException once the pool has shut down.
  static TXState& GetDefaultState();
};

}  // namespace rt::framework
