#pragma once
// Unit TerminalFX: the record class of the table Terminals, one row per
// workstation keyed by its name, with the flags that tell workstations to
// end (TerminateAll, TerminateOnce) and the one the night audit raises while
// it runs (NightAuditRunning).
//
// The unit also holds the reconnect check: a database state that has
// reconnected (message 40 on the broadcaster) may stand unless the night
// audit runs on some terminal.

#include <memory>

#include "framework/data/records/base_terminals_fx.h"
#include "framework/util/broadcaster.h"

namespace rt::framework {

class TDbState;

class TTerminalFX : public TBaseTerminalsFX {
 public:
  explicit TTerminalFX(TComponent* AOwner);
  TTerminalFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TTerminalFX"; }

  // On the open client: moves to the terminal of that name (any letter
  // case); false when there is none or the client is closed.
  bool FindName(StringView ATerminalName);
  // On the open client: moves to the first terminal told to end; whether
  // there is one.
  bool GotoTerminateAll();
  // Opens the terminal's row. An unknown terminal leaves an insert of it
  // prepared, and one told to end once an update that clears that flag;
  // neither is written until the caller runs ExecSQL.
  void Connect(StringView ATerminalName);

  // --- Class operations ---
  // Every terminal, opened once on the default state and kept until the unit
  // ends (see shared_record_list.h); the caller must not free it.
  static TTerminalFX& Shared();
  // Whether some terminal is told to end, on AState (the default state when
  // none). Failures go to the caller.
  static bool GetTerminateAll(TXState* AState);
  // Running: raises the terminal's flag on XState (adding the terminal when
  // it is unknown); false when the change could not be written. Not
  // running: clears the flags of every terminal, whatever ATerminal names;
  // whether any row changed. Failures of the latter go to the caller.
  static bool SetNightAuditRunning(TXState& XState, StringView ATerminal, bool Running);
  // Whether some terminal has NightAuditRunning set, on AState (the default
  // state when none). Any failure counts as not running.
  static bool IsNightAuditRunning(TXState* AState);
  // The reconnect check: the state's reconnect stands unless the night audit
  // is running. Nothing for none.
  static void DoStateReconnectAllowedCheck(TDbState* Sender);
};

// The unit's listener: on message 40 it runs the reconnect check.
class TTerminalStateObserver : public TMorvaneObserver {
 public:
  void Update(int msg, void* data) override;
};

class TTerminalFXUnitController {
 public:
  // No shared list yet; the reconnect check starts listening.
  static void Initialization();
  // Frees the shared list, then the listener.
  static void Finalization();
};

}  // namespace rt::framework
