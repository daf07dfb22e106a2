#include "framework/data/records/terminal_fx.h"

#include <utility>

#include "framework/data/records/shared_record_list.h"
#include "framework/queries/client/basic_client.h"
#include "framework/sessions/db_state.h"
#include "framework/util/file_log.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework {

namespace {

// Plain pointers: a library's unload may destroy its statics before the
// unit list stops, and the unit's end still reaches these.
TSharedRecord<TTerminalFX>* g_shared = nullptr;
bool g_closed = false;
TTerminalStateObserver* g_observer = nullptr;

TSharedRecord<TTerminalFX>& SharedTerminals() {
  if (g_closed)
    throw EMorvaneException(u"TTerminalFX", u"Shared", u"The unit has ended; there is no shared list any more");
  if (g_shared == nullptr) g_shared = new TSharedRecord<TTerminalFX>(u"TTerminalFX.Shared");
  return *g_shared;
}

}  // namespace

TTerminalFX::TTerminalFX(TComponent* AOwner) : TTerminalFX(AOwner, nullptr) {}

TTerminalFX::TTerminalFX(TComponent* AOwner, TXState* AState) : TBaseTerminalsFX(AOwner, AState, u"TTerminalFX") {}

bool TTerminalFX::FindName(StringView ATerminalName) {
  if (!HasClient() || !Client().Active()) return false;
  return Client().Locate(TTerminalsDef::Name, {db::Value::Text(String(ATerminalName))});
}

bool TTerminalFX::GotoTerminateAll() {
  TDataSet& rows = ActiveDataset();
  if (!rows.Active()) return false;
  for (rows.First(); !rows.Eof(); rows.Next())
    if (rows.FieldValue(TTerminalsDef::TerminateAll).AsBoolean()) return true;
  return false;
}

void TTerminalFX::Connect(StringView ATerminalName) {
  Close();
  Properties->SetName(ATerminalName);
  Open();
  if (IsEmpty()) {
    Close();
    // The name stays set as the value to insert.
    ClearSQL(false);
    Insert();
    Properties->SetName(ATerminalName);
    Properties->SetNightAuditRunning(false);
    return;
  }
  if (Properties->TerminateOnce()) {
    Close();
    // The update's WHERE part is made from the name still set.
    ClearSQL(false);
    Edit();
    Properties->SetTerminateOnce(false);
  }
}

TTerminalFX& TTerminalFX::Shared() { return SharedTerminals().Get(); }

bool TTerminalFX::GetTerminateAll(TXState* AState) {
  TExtSQLQuery count(nullptr, AState);
  count.SQL().Add(u"/*" + count.ClassName() +
                  u".GetTerminateAll*/SELECT COUNT (*) FROM Terminals  WITH (NOLOCK) WHERE TerminateAll>0");
  count.Open();
  return count.Fields(0).AsInteger() > 0;
}

bool TTerminalFX::SetNightAuditRunning(TXState& XState, StringView ATerminal, bool Running) {
  TTerminalFX terminals(nullptr, &XState);
  if (Running) {
    terminals.Properties->SetName(ATerminal);
    TBasicClient& client = terminals.Client();
    client.Open();
    if (client.IsEmpty()) {
      client.Insert();
      terminals.Properties->SetName(ATerminal);
    } else {
      client.Edit();
    }
    terminals.Properties->SetTerminateOnce(false);
    terminals.Properties->SetNightAuditRunning(true);
    try {
      return client.ExtApplyUpdates();
    } catch (const std::exception&) {
      return false;
    }
  }
  // Every terminal's flags: the night audit has ended for all of them.
  terminals.Edit();
  terminals.Properties->SetTerminateOnce(false);
  terminals.Properties->SetNightAuditRunning(false);
  return terminals.ExecSQL(false, true) > 0;
}

bool TTerminalFX::IsNightAuditRunning(TXState* AState) {
  try {
    TBaseQuery count(nullptr, AState);
    count.SQL().Add(
        u"/*TTerminalFX.GetNightAuditRunning*/ SELECT COUNT(*) FROM Terminals  WITH (NOLOCK) WHERE NightAuditRunning>0");
    count.Open();
    return count.Fields(0).AsInteger() > 0;
  } catch (...) {
    // A check that cannot be made keeps no session from its reconnect.
    return false;
  }
}

void TTerminalFX::DoStateReconnectAllowedCheck(TDbState* Sender) {
  if (Sender == nullptr) return;
  Sender->SetReconnectAllowed(true);
  // The check's own query may reconnect the default state; that reconnect
  // is not checked again inside this one (it would only ask the same).
  static bool checking = false;
  if (checking) return;
  checking = true;
  const bool running = IsNightAuditRunning(nullptr);
  checking = false;
  if (!running) return;
  Sender->SetReconnectAllowed(false);
  if (TFileLog* log = SharedFileLog())
    log->AddTextInMethod(TLogEntryType::letDebug, Sender->ClassName() + u".DoStateReconnectAllowedCheck",
                         u"SQLConnection not reconnected. NightAudit Is Running!");
}

void TTerminalStateObserver::Update(int msg, void* data) {
  TMorvaneObserver::Update(msg, data);
  // The message's data is the state that reconnected.
  if (msg == msgStateReconnected) TTerminalFX::DoStateReconnectAllowedCheck(static_cast<TDbState*>(data));
}

void TTerminalFXUnitController::Initialization() {
  g_closed = false;
  delete std::exchange(g_shared, nullptr);
  delete std::exchange(g_observer, new TTerminalStateObserver());
}

void TTerminalFXUnitController::Finalization() {
  g_closed = true;
  delete std::exchange(g_shared, nullptr);
  delete std::exchange(g_observer, nullptr);
}

}  // namespace rt::framework
