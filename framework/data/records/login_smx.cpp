/*
 * Keeps the process's single login object and, through an observer on the broadcaster, records
 * each new database session of a logged-in ordinary user in PersonnelLogInfo and removes the
 * process's rows when the pool closes. The login fields are guarded by a mutex, while the login
 * state is atomic so that it can be checked without the lock. Registration statements run on a
 * session of their own, taken either from TXState or from the collection that is closing, each in
 * its own transaction. The unit controller must initialise before use; after finalisation Create
 * hands out nothing.
 */
#include "framework/data/records/login_smx.h"

#include <atomic>

#include <utility>
#include <vector>

#include "framework/data/records/personnel_log_info_fx.h"
#include "framework/queries/base_query.h"
#include "framework/sessions/db_state.h"
#include "framework/sessions/poolable.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/sessions/state_collection.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/single_instance_exception.h"
#include "framework/util/system_types.h"
#include "framework/util/win32_cl.h"
#include "platform/env.h"
#include "tools/date_helpers.h"

namespace rt::framework {

namespace {

// Set once any login object of this process has registered a session.
std::atomic<bool>& ProcessRegistered() {
  // A function-local static rather than a member, so the flag outlives the instance and keeps its
  // value when the unit frees the login object.
  static std::atomic<bool> registered{false};
  return registered;
}

TLoginSMX* g_instance = nullptr;
// Set by Finalization, so that a late Create returns nullptr instead of making a new instance
// nobody would free.
bool g_closed = false;

// A plain pointer, as the instance's: the unit's end still reaches it.
TLoginStateObserver* g_observer = nullptr;

int ProcessId() { return static_cast<int>(platform::CurrentEnv().ProcessId()); }

}  // namespace

TLoginSMX::TLoginSMX() { ResetLoginInfo(); }

TLoginSMX* TLoginSMX::Create() {
  if (g_closed) return nullptr;
  // The instance is made lazily on the first call and reused after that; it is only deleted in
  // Finalization.
  if (g_instance == nullptr) g_instance = new TLoginSMX();
  return g_instance;
}

// Callers must not free the shared instance, so this always throws.
void TLoginSMX::Free() { throw ESingleInstanceFree(u"TLoginSMX"); }

void TLoginSMX::ResetLoginInfo() {
  std::lock_guard<std::mutex> guard(lock_);
  loginState_ = TLoginState::lsNotLoggedIn;
  userIDNumber_ = -1;
  cashDesk_ = -1;
  userType_ = TUserType::utNotDefined;
  // The terminal name is looked up once and kept across logouts, so Terminal() stays valid while
  // nobody is logged in.
  if (terminal_.empty()) terminal_ = TWin32CL::GetTerminal(String());
}

TUserType TLoginSMX::UserType() const {
  std::lock_guard<std::mutex> guard(lock_);
  if (loginState_ != TLoginState::lsLoggedIn) throw EGeneralError(u"Trying to read user type while not logged in.");
  return userType_;
}

int TLoginSMX::UserIDNumber() const {
  std::lock_guard<std::mutex> guard(lock_);
  if (loginState_ != TLoginState::lsLoggedIn)
    throw EGeneralError(u"TLoginSMX.GetUserIDNumber: Trying to read UserID number while not logged in.");
  return userIDNumber_;
}

int TLoginSMX::CashDesk() const {
  std::lock_guard<std::mutex> guard(lock_);
  if (loginState_ != TLoginState::lsLoggedIn)
    throw EGeneralError(u"TLoginSMX.GetCashDesk: Trying to read CashDesk number while not logged in.");
  return cashDesk_;
}

String TLoginSMX::Terminal() const {
  std::lock_guard<std::mutex> guard(lock_);
  return terminal_;
}

void TLoginSMX::SetLoginInfo(int AUserIDNumber, TUserType AUserType, int ACashDesk) {
  std::lock_guard<std::mutex> guard(lock_);
  userIDNumber_ = AUserIDNumber;
  userType_ = AUserType;
  cashDesk_ = ACashDesk;
  // The state is set last, after the fields it guards.
  loginState_ = TLoginState::lsLoggedIn;
}

void TLoginSMX::Logout() { ResetLoginInfo(); }

bool TLoginSMX::CreatePersonnelLogInfo(int apid, int Aspid, StringView AComputerName) {
  // The state is checked first, so UserType() is not reached while nobody is logged in, where it
  // would throw.
  if (LoginState() != TLoginState::lsLoggedIn || UserType() != TUserType::utOrdinary) return false;
  const int user = UserIDNumber();
  const int cashDesk = CashDesk();
  // The row is made on the registration's session straight away, so the
  // shared default state is not touched from inside an announcement.
  TXState& state = TXState::Get(kPersonnelLogInfoStateName, nullptr, true, true);
  try {
    TPersonnelLogInfoFX row(nullptr, &state);
    row.Insert();
    row.Properties->Setspid(Aspid);
    row.Properties->Setpid(apid);
    row.Properties->SetFK_UserIdNumber(user);
    row.Properties->SetFK_CashBox(cashDesk);
    row.Properties->SetProgramPart(static_cast<int>(TProgramPart::ppNightAudit));
    row.Properties->SetTerminalName(AComputerName);
    row.Properties->SetCreateDate(tools::ToDateTime(platform::CurrentEnv().Now()));
    row.ExecSQL(false, true);
  } catch (...) {
    // The insert's failure is the one the caller hears of.
    try {
      // Errors while dropping the session are swallowed so that the insert's exception is the one
      // rethrown.
      TXState::Drop(&state, false, false);
    } catch (...) {}
    throw;
  }
  // Reached only after a successful ExecSQL; the failure path passes false here instead.
  TXState::Drop(&state, true, false);
  // Set only after a row has been written, so a process that never registered sends no delete at
  // close.
  ProcessRegistered().store(true);
  return true;
}

bool TLoginSMX::Registered() { return ProcessRegistered().load(); }

void TLoginSMX::RunOnRegistrationState(const String& ASQL, const std::vector<std::pair<String, int>>& AIntegers,
                                       StringView AComputerName, TStateCollection* AClosing) {
  // While the pool closes, its collection is no longer handed out: the
  // session comes from the closing collection itself and goes back to it.
  TXState& state = AClosing != nullptr ? AClosing->Get(kPersonnelLogInfoStateName, true, TDbAccessProviderType::daptDbx)
                                       : TXState::Get(kPersonnelLogInfoStateName, nullptr, true, true);
  // Ends the statement's session the same way whether it came from TXState or from the closing
  // collection; in the second case the session is always returned to that collection, committed or
  // rolled back.
  const auto end = [&state, AClosing](bool ACommit) {
    if (AClosing == nullptr) {
      TXState::Drop(&state, ACommit, false);
      return;
    }
    if (ACommit) {
      state.Commit();
    } else if (state.IsAlive()) {
      // A dead connection is not rolled back; the session is still returned to the collection
      // below.
      state.RollBack();
    }
    AClosing->Return(state);
  };
  try {
    if (AClosing != nullptr) {
      // A transaction left open on the borrowed session is rolled back first, so the statement
      // commits or fails alone.
      if (state.InTransaction()) state.RollBack();
      state.BeginTrans();
    }
    TExtSQLQuery statement(nullptr, &state);
    statement.SQL().Add(ASQL);
    for (const auto& [name, value] : AIntegers) {
      // Values are bound as typed parameters, never spliced into the statement text.
      db::Param& param = statement.ParamByName(name);
      param.type = db::FieldType::kInteger;
      param.value = db::Value::Integer(value);
    }
    db::Param& computer = statement.ParamByName(u"TerminalName");
    computer.type = db::FieldType::kText;
    computer.value = db::Value::Text(String(AComputerName));
    statement.ExecSQL();
  } catch (...) {
    try {
      // As in CreatePersonnelLogInfo, a failure while ending the session must not replace the
      // statement's own exception.
      end(false);
    } catch (...) {}
    throw;
  }
  end(true);
}

bool TLoginSMX::DeletePersonnelLogInfo(int apid, StringView AComputerName, TStateCollection* AClosing) {
  RunOnRegistrationState(
      u"/*TLoginSMX.DeletePersonnelLogInfo*/ DELETE FROM PersonnelLogInfo WHERE pid = :pid AND TerminalName = "
      u":TerminalName",
      {{u"pid", apid}}, AComputerName, AClosing);
  // A failing delete throws instead of returning false.
  return true;
}

bool TLoginSMX::ChangePersonnelLogInfo(int AOldUserIdNumber, int ANewUserIdNumber, int apid, StringView AComputerName) {
  // Returns true without touching the database when nobody or a non-ordinary user is logged in.
  if (LoginState() != TLoginState::lsLoggedIn || UserType() != TUserType::utOrdinary) return true;
  RunOnRegistrationState(
      u"/*TLoginSMX.ChangePersonnelLogInfo*/ UPDATE PersonnelLogInfo SET FK_UserIdNumber = :NewUserIdNumber WHERE "
      u"pid = :pid AND TerminalName = :TerminalName AND FK_UserIdNumber = :OldUserIdNumber",
      {{u"NewUserIdNumber", ANewUserIdNumber}, {u"pid", apid}, {u"OldUserIdNumber", AOldUserIdNumber}}, AComputerName,
      nullptr);
  return true;
}

TLoginSMX* LoginSMX() { return TLoginSMX::Create(); }

void TLoginStateObserver::Update(int msg, void* data) {
  // The base observer handles the message first, for every message.
  TMorvaneObserver::Update(msg, data);
  if (msg == msgStateConnected) {
    auto* state = static_cast<TDbState*>(data);
    if (state == nullptr) return;
    // The registration's own session is not registered.
    const TPoolableItem* item = state->PoolStateItem();
    // Sessions outside the pool, with no pool item, are registered like any other.
    if (item != nullptr && item->PoolMeta().InstanceName() == kPersonnelLogInfoStateName) return;
    TLoginSMX* login = LoginSMX();
    // Nobody logged in (the night audit): nothing is registered, and the new
    // session is not even asked for its process id, which costs a statement
    // that may fail and would fail the connect.
    if (login == nullptr || login->LoginState() != TLoginState::lsLoggedIn) return;
    // The return value is ignored; an insert that fails throws out of Update.
    login->CreatePersonnelLogInfo(ProcessId(), state->SPID(), TWin32CL::GetCompName());
  } else if (msg == msgStatesClosing) {
    TLoginSMX* login = LoginSMX();
    // Only a process that registered sessions has rows to remove: a pool
    // closing in a night audit sends no statement.
    if (login != nullptr && TLoginSMX::Registered())
      login->DeletePersonnelLogInfo(ProcessId(), TWin32CL::GetCompName(), static_cast<TStateCollection*>(data));
  }
}

void TLoginSMXUnitController::Initialization() {
  g_closed = false;
  // Deletes any observer left from an earlier Initialization, so calling it twice keeps one
  // listener.
  delete std::exchange(g_observer, new TLoginStateObserver());
}

void TLoginSMXUnitController::Finalization() {
  // Listening stops first, so no announcement reaches the login object while it is being freed.
  delete std::exchange(g_observer, nullptr);
  // Closed before the delete, so anything calling Create from now on gets nullptr rather than a
  // new instance. ProcessRegistered is not reset.
  g_closed = true;
  delete std::exchange(g_instance, nullptr);
}

}  // namespace rt::framework
