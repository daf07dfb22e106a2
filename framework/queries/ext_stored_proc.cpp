/*
 * Binds a stored-procedure call to a session state's connection, calls the procedure for its
 * return value or for its rows, and logs parameters and failures. SetState attaches the state's
 * connection and prepares again if the call was prepared. ExecProc and Open both go through
 * Execute, which logs inputs, times the call, retries once after a reconnect when the state is
 * dead and not in a transaction, and logs outputs. Every failure is logged and raised as
 * EGeneralError. FieldByName, Next and Eof read the rows Open kept. TraceProcessInfo reruns a
 * lock-timed-out call on a background thread while the trace query works from the default state.
 */
#include "framework/queries/ext_stored_proc.h"

#include <memory>
#include <thread>

#include "db/error.h"
#include "framework/sessions/name_value_list.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/file_log.h"
#include "framework/util/morvane_exception.h"
#include "platform/env.h"
#include "tools/ascii_case.h"

namespace rt::framework {

namespace {

constexpr int kLockTimeOutCode = 1222;

// A parameter's value as the log shows it.
TTaggedValue LogValue(const db::Value& value) {
  // NULL is logged as an empty variant, and date-times as floating numbers. Types not listed are
  // logged as their text.
  if (value.IsNull()) return TTaggedValue::FromVariant(std::monostate{});
  switch (value.Type()) {
    case db::FieldType::kInteger: return TTaggedValue::FromVariant(value.AsInteger());
    case db::FieldType::kBoolean: return TTaggedValue::FromVariant(value.AsBoolean());
    case db::FieldType::kFloat:
    case db::FieldType::kDateTime: return TTaggedValue::FromVariant(static_cast<long double>(value.AsFloat()));
    case db::FieldType::kCurrency: return TTaggedValue::Currency(value.AsCurrency());
    default: return TTaggedValue::FromVariant(value.AsString());
  }
}

tools::TDateTime Now() { return tools::ToDateTime(platform::CurrentEnv().Now()); }

}  // namespace

TExtStoredProc::TExtStoredProc(TComponent* AOwner) : TComponent(AOwner) { SetState(&TXState::GetDefaultState()); }

TExtStoredProc::TExtStoredProc(TComponent* AOwner, const String& AProcedureName, TXState* AState, bool Prepare)
    : TComponent(AOwner) {
  // A given state is bound without touching the shared default state.
  SetState(AState != nullptr ? AState : &TXState::GetDefaultState());
  SetStoredProcName(AProcedureName);
  if (Prepare) this->Prepare();
}

TExtStoredProc::~TExtStoredProc() = default;

void TExtStoredProc::Attach(TXState& state) { connection_ = &state.SQLConnection(); }

void TExtStoredProc::SetState(TXState* Value) {
  if (Value == nullptr) {
    FState = nullptr;
    connection_ = nullptr;
    return;
  }
  // The prepared flag is cleared and, if it had been set, restored by calling Prepare again, which
  // throws without a connection.
  const bool wasPrepared = prepared_;
  prepared_ = false;
  try {
    Attach(*Value);
  } catch (const std::exception&) {
    // A dead state gets one reconnect; otherwise the failure shows on the call.
    if (FReconnectEnabled && !Value->IsAlive()) {
      Value->Reconnect();
      Attach(*Value);
    }
  }
  FState = Value;
  // Metadata access follows whether the bound state is writeable.
  getMetadata_ = Value->Writeable();
  if (wasPrepared) Prepare();
}

void TExtStoredProc::SetStoredProcName(const String& Value) {
  // Setting the same name keeps the prepared flag; a new name clears it.
  if (Value == procedureName_) return;
  prepared_ = false;
  procedureName_ = Value;
}

db::Param& TExtStoredProc::ParamByName(StringView name) {
  for (auto& param : params_)
    if (tools::SameText(param.name, name)) return param;
  throw db::DbError("Parameter '" + ToUtf8(name) + "' not found");
}

void TExtStoredProc::Prepare() {
  // Prepare only checks for a connection and sets the flag; nothing is sent to the database.
  if (connection_ == nullptr) throw db::DbError("Missing SQLConnection property");
  prepared_ = true;
}

std::int64_t TExtStoredProc::Call(bool keepRows) {
  if (connection_ == nullptr) throw db::DbError("Missing SQLConnection property");
  // Without keepRows, the connection's result is returned. With keepRows, the rows are kept and 0
  // is returned.
  if (!keepRows) return connection_->CallProcedure(procedureName_, params_);
  db::StatementResult result = connection_->OpenProcedure(procedureName_, params_);
  if (!result.hasRows) {
    throw db::DbError("Stored procedure '" + ToUtf8(procedureName_) + "' answered with no result set");
  }
  rows_ = std::move(result.rows);
  row_ = 0;
  active_ = true;
  return 0;
}

void TExtStoredProc::Open() {
  // Closing first leaves the procedure closed if the call then fails.
  Close();
  Execute(true, true);
}

void TExtStoredProc::Close() {
  rows_ = db::ResultSet{};
  row_ = 0;
  active_ = false;
}

const db::Value& TExtStoredProc::FieldByName(StringView name) const {
  static const db::Value kNull;
  if (active_) {
    for (std::size_t column = 0; column < rows_.columns.size(); ++column) {
      if (!tools::SameText(rows_.columns[column], name)) continue;
      // Past the last row a static NULL value is returned. A closed procedure throws, as for an
      // unknown column.
      return row_ < rows_.RowCount() ? rows_.At(row_, column) : kNull;
    }
  }
  throw db::DbError("Field '" + ToUtf8(name) + "' not found");
}

void TExtStoredProc::LogParams(StringView text, bool output) {
  TFileLog* log = SharedFileLog();
  if (log == nullptr || !FTraceEnabled) return;
  const String method = ClassName() + u".ExecProc";
  for (const auto& param : params_) {
    const bool input = param.direction == db::ParamDirection::kInput;
    const bool inOut = param.direction == db::ParamDirection::kInputOutput;
    const bool out = param.direction == db::ParamDirection::kOutput;
    // Input logging covers input and in-out parameters; output logging covers output and in-out
    // parameters.
    if (output ? !(out || inOut) : !(input || inOut)) continue;
    // A secret (a login's password handed to a procedure) is logged masked.
    const TTaggedValue value =
        IsSecretParamName(param.name) ? TTaggedValue::UnicodeString(kMaskedSecret) : LogValue(param.value);
    log->AddInMethod(TLogEntryType::letDebug, method, TParamPrintStyle::ppsBasic,
                     {TTaggedValue::UnicodeString(param.name), value}, u"Parameter;Value", text);
  }
}

int TExtStoredProc::ExecProc() { return Execute(true); }

int TExtStoredProc::Execute(bool closeTrace, bool keepRows) {
  // A running trace query is closed first. The background call from TraceProcessInfo passes false,
  // so it leaves the trace query alone.
  if (closeTrace && FDbProcess != nullptr && FDbProcess->Active()) FDbProcess->Close();
  try {
    LogParams(u"Input param", false);
    FExecuteStart = Now();
    std::int64_t result = 0;
    try {
      result = Call(keepRows);
    } catch (const std::exception& e) {
      // A retry needs a bound state, reconnecting enabled and a dead state; any other failure goes
      // straight to the outer handler.
      if (FState == nullptr || !FReconnectEnabled || FState->IsAlive()) throw;
      if (FState->InTransaction()) {
        // The transaction's work is gone with the connection; the caller must know.
        FState->Reconnect();
        throw EBrokenConnectionException(ClassName(), keepRows ? u"Open" : u"ExecProc",
                                         u"Broken connection (Command failed)\r" + ExceptionText(e));
      }
      FState->Reconnect();
      // A single retry: a second failure reaches the outer handler.
      result = Call(keepRows);
    }
    FExecuteEnd = Now();
    LogParams(u"Output param", true);
    // The 64-bit result is narrowed to int.
    return static_cast<int>(result);
  } catch (const std::exception& e) {
    const String method = keepRows ? u".Open" : u".ExecProc";
    const String message = ExceptionText(e);
    if (TFileLog* log = SharedFileLog()) {
      // Without a state, the logged transaction count is -1.
      const int tranCount = FState != nullptr ? FState->TransactionCount() : -1;
      log->AddInMethod(TLogEntryType::letError, ClassName() + method, TParamPrintStyle::ppsBasic2,
                       {TTaggedValue::UnicodeString(procedureName_), TTaggedValue::Integer(tranCount),
                        TTaggedValue::UnicodeString(message)},
                       u"ProcName;TranCount;E", u"Error Calling SP");
    }
    throw EGeneralError(ClassName() + method + u" Exception: " + message + u"\rLast SQL:");
  }
}

int TExtStoredProc::TraceProcessInfo(TExtStoredProc& AExtStoredProc, bool LockRequestTimeOut) {
  // Returns 0 without tracing when tracing is off or a trace query is already active. The
  // TDbProcess is created once, with this procedure as its owner.
  if (!FTraceEnabled || (FDbProcess != nullptr && FDbProcess->Active())) return 0;
  if (FDbProcess == nullptr) FDbProcess = new TDbProcess(this, AExtStoredProc.State());
  int code = FDbProcess->GetErrorStatus(AExtStoredProc.State());
  if (LockRequestTimeOut) code = kLockTimeOutCode;
  // Any code other than the lock time-out is returned without starting a thread.
  if (code != kLockTimeOutCode) return code;

  TXState& defaultState = TXState::GetDefaultState();
  // Two threads must never share a connection: when the call itself runs on
  // the default state there is no second session to watch it from.
  if (AExtStoredProc.State() == &defaultState) return code;

  TExtStoredProc* call = &AExtStoredProc;
  // The thread holds a raw pointer, so AExtStoredProc must outlive it.
  FDbProcess->SetThread(std::make_unique<std::thread>([call] {
    try {
      // The trace query belongs to this thread's caller; the call leaves it alone.
      call->Execute(false);
    } catch (...) {
      // The call's failure is the caller's to see on its own call; the
      // trace only looks for the blocker.
    }
  }));
  // On every exit, the trace throwing included, the thread is handed back with SetThread(nullptr).
  struct JoinOnExit {
    TDbProcess& process;
    ~JoinOnExit() { process.SetThread(nullptr); }
  } joinOnExit{*FDbProcess};
  FDbProcess->Close();
  // The trace query moves to the default state before tracing the SPId it reports.
  FDbProcess->SetState(&defaultState);
  FDbProcess->TraceProcessInfo(FDbProcess->SPId());
  return code;
}

}  // namespace rt::framework
