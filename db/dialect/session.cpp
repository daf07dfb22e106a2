/*
 * Runs T-SQL on SQLite for one session. A statement is translated (translations are cached per
 * session) and is then either carried out as a command the session emulates or bound and run on
 * the runner, after filling any catalogue tables it names. A process-wide registry under one mutex
 * holds the open sessions with their last statements, the database names with their ids, and the
 * registered procedures, which are callbacks run with the session. The session keeps the server
 * state that translated text reads back through markers: transaction count, savepoints, identity,
 * row count, error, lock time-out and isolation level.
 */
#include "db/dialect/session.h"

#include <climits>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "db/dialect/catalogue.h"
#include "db/error.h"
#include "platform/env.h"
#include "tools/ascii_case.h"
#include "tools/date_helpers.h"

namespace rt::db::dialect {
namespace {

// Process ids below 51 belong to the server's own tasks.
constexpr std::int64_t kFirstSpid = 51;
// Translations kept per session; the framework sends few distinct texts.
constexpr std::size_t kTranslationCacheSize = 512;
// Database ids below 5 are the server's own databases.
constexpr std::int64_t kFirstDbid = 5;
// Procedure ids lie far above the rows of sqlite_master, which give the
// schema objects theirs.
constexpr std::int64_t kFirstProcedureId = 1'000'000'000;

// A registry entry for an open session: its last statement, read back by the input-buffer command,
// and its database's id.
struct Process {
  String lastStatement;
  std::int64_t dbid = 0;
};

struct RegisteredProcedure {
  String name;
  std::vector<ProcedureParameter> parameters;
  Session::Procedure procedure;
  std::int64_t id = 0;
};

// Shared by every session in the process and touched only with mutex held. Spids and procedure ids
// only grow, and a database name keeps its id after its last session closes.
struct Registry {
  std::mutex mutex;
  std::int64_t nextSpid = kFirstSpid;
  std::map<std::int64_t, Process> processes;  // the open sessions
  std::int64_t nextDbid = kFirstDbid;
  std::map<String, std::int64_t> databases;  // every name a session was opened on, with its id
  std::int64_t nextProcedureId = kFirstProcedureId;
  std::map<String, RegisteredProcedure> procedures;  // by upper-case name
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Wraps a name in double quotes, doubling any inside: a"b becomes "a""b".
String QuoteName(StringView name) {
  String out = u"\"";
  for (char16_t c : name) {
    out += c;
    if (c == u'"') out += u'"';
  }
  return out + u"\"";
}

// "dbo.GetNextNumber", "[dbo].[GetNextNumber]" and "GetNextNumber" name one procedure.
String PlainProcedureName(StringView name) {
  String plain;
  for (char16_t c : name)
    if (c != u'[' && c != u']') plain += c;
  if (plain.size() > 4 && tools::SameText(StringView(plain).substr(0, 4), u"DBO.")) plain.erase(0, 4);
  return plain;
}

String ProcedureKey(StringView name) { return tools::UpperAscii(PlainProcedureName(name)); }

// Coerces the value to the parameter's declared type; a null, or a type not listed, passes through
// unchanged.
Value Converted(const Param& param) {
  const Value& v = param.value;
  if (v.IsNull()) return v;
  switch (param.type) {
    case FieldType::kInteger: return Value::Integer(v.AsInteger());
    case FieldType::kFloat: return Value::Float(v.AsFloat());
    case FieldType::kCurrency: return Value::Currency(v.AsCurrency());
    case FieldType::kText: return v.Type() == FieldType::kText ? v : Value::Text(v.AsString());
    case FieldType::kDateTime: return Value::DateTime(v.AsDateTime());
    case FieldType::kBoolean: return Value::Boolean(v.AsBoolean());
    default: return v;
  }
}

}  // namespace

// Each session takes the next spid, never reused. try_emplace gives a new database name the next
// id and keeps a known name's id, so the first name gets 5, a second session on it shares 5, and
// the next new name gets 6.
Session::Session(SqliteRunner& runner, StringView databaseName) : runner_(runner) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  spid_ = registry.nextSpid++;
  const auto database = registry.databases.try_emplace(String(databaseName), registry.nextDbid);
  if (database.second) ++registry.nextDbid;
  registry.processes[spid_] = Process{String(), database.first->second};
}

// Only the process entry goes; the database name keeps its id.
Session::~Session() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.processes.erase(spid_);
}

// A negative time-out becomes the longest busy wait, INT_MAX ms, and is kept as -1: Start(-5)
// sends busy_timeout = 2147483647.
void Session::Start(int lockTimeoutMs) {
  const int ms = lockTimeoutMs < 0 ? INT_MAX : lockTimeoutMs;
  RunPlain(u"PRAGMA busy_timeout = " + FromAscii(std::to_string(ms)));
  lockTimeout_ = lockTimeoutMs < 0 ? -1 : lockTimeoutMs;
}

StatementResult Session::RunPlain(StringView sql) { return runner_.RunSqlite(sql, {}); }

// SQLite can end a transaction itself after some errors. When it reports none open while the count
// says one is, the count and savepoints are dropped; an unknown answer changes nothing.
void Session::SyncTransaction() {
  if (tranCount_ == 0) return;
  const std::optional<bool> open = runner_.SqliteInTransaction();
  if (open.has_value() && !*open) {
    tranCount_ = 0;
    savepoints_.clear();
  }
}

int Session::TranCount() {
  SyncTransaction();
  return tranCount_;
}

// Translations are cached by exact text, and the cache is emptied whole at 512 entries. The
// returned reference holds until a later call clears it.
const Translation& Session::Translated(StringView tsql) {
  // A function registered since makes the kept texts stale.
  const std::uint64_t functions = FunctionsVersion();
  if (functions != functionsVersion_) {
    translations_.clear();
    functionsVersion_ = functions;
  }
  auto found = translations_.find(tsql);
  if (found != translations_.end()) return found->second;
  Translation translation = Translate(tsql);
  if (translations_.size() >= kTranslationCacheSize) translations_.clear();
  return translations_.emplace(String(tsql), std::move(translation)).first->second;
}

StatementResult Session::Execute(StringView tsql, const std::vector<Param>& params) { return Run(tsql, params, false); }

StatementResult Session::Query(StringView tsql, const std::vector<Param>& params) { return Run(tsql, params, true); }

// Records the statement first, so the input-buffer command shows it even when it fails; @@ERROR
// and @@ROWCOUNT are then set for the next statement.
StatementResult Session::Run(StringView tsql, const std::vector<Param>& params, bool compactRows) {
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.processes[spid_].lastStatement.assign(tsql);
  }
  StatementResult result;
  try {
    const Translation& translation = Translated(tsql);
    if (translation.IsCommand()) {
      result = RunCommand(translation.command);
    } else {
      // Named views are filled before binding, so the statement reads them current.
      if (translation.catalogue != 0) FillCatalogue(translation.catalogue, tsql);
      const std::vector<Value> values = Bind(translation.markers, params);
      try {
        result =
            compactRows ? runner_.RunSqliteRows(translation.sql, values) : runner_.RunSqlite(translation.sql, values);
      } catch (const DbError& e) {
        // Conditions the framework classifies keep their text; anything
        // else is shown with the statement that caused it.
        if (e.NativeCode() != 0) throw;
        throw DbError(std::string(e.what()) + " - statement: " + ToUtf8(tsql));
      }
      // @@IDENTITY changes only after an inserting statement that added rows.
      if (translation.inserts && result.rowsAffected > 0) {
        const StatementResult id = RunPlain(u"SELECT last_insert_rowid()");
        if (!id.rows.rows.empty() && !id.rows.rows[0].empty()) identity_ = id.rows.rows[0][0];
      }
    }
  } catch (const DbError& e) {
    // An error without its own code reads as 50000; the count is re-synced because a failed
    // statement can have ended the transaction.
    error_ = e.NativeCode() != 0 ? e.NativeCode() : 50000;
    rowCount_ = 0;
    SyncTransaction();
    throw;
  }
  error_ = 0;
  // A result set counts its rows; otherwise rows affected, with -1 read as 0: an UPDATE of 3 rows
  // gives 3, a CREATE TABLE gives 0.
  rowCount_ = result.hasRows ? static_cast<std::int64_t>(result.rows.RowCount())
                             : (result.rowsAffected > 0 ? result.rowsAffected : 0);
  return result;
}

// Copies what the views need under the mutex and fills the tables after releasing it. Procedures
// are copied only for sysobjects or syscolumns, and a database is listed only while some open
// session uses it.
void Session::FillCatalogue(std::uint8_t views, StringView tsql) {
  CatalogueSnapshot snapshot;
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if ((views & (kCatalogueObjects | kCatalogueColumns)) != 0) {
      for (const auto& [key, registered] : registry.procedures) {
        CatalogueProcedure procedure{registered.name, registered.id, {}};
        for (const ProcedureParameter& parameter : registered.parameters)
          procedure.parameters.push_back({parameter.name, parameter.direction != ParamDirection::kInput});
        snapshot.procedures.push_back(std::move(procedure));
      }
    }
    std::map<std::int64_t, bool> connected;
    for (const auto& [spid, process] : registry.processes) {
      snapshot.processes.push_back({spid, process.dbid});
      connected[process.dbid] = true;
    }
    for (const auto& [name, dbid] : registry.databases)
      if (connected.count(dbid) != 0) snapshot.databases.push_back({name, dbid});
  }
  try {
    dialect::FillCatalogue(runner_, views, snapshot);
  } catch (const DbError& e) {
    if (e.NativeCode() != 0) throw;
    throw DbError(std::string(e.what()) + " - statement: " + ToUtf8(tsql));
  }
}

// One value per marker, in marker order, so a name used twice is bound twice. Names match ignoring
// ASCII case, the first match wins, and an unmatched marker throws.
std::vector<Value> Session::Bind(const std::vector<String>& markers, const std::vector<Param>& params) {
  std::vector<Value> values;
  values.reserve(markers.size());
  for (const String& marker : markers) {
    if (IsServerValue(marker)) {
      values.push_back(ServerValue(marker));
      continue;
    }
    const Param* found = nullptr;
    for (const Param& param : params) {
      if (tools::SameText(param.name, marker)) {
        found = &param;
        break;
      }
    }
    if (found == nullptr) throw DbError("No value for parameter '" + ToUtf8(marker) + "'");
    values.push_back(Converted(*found));
  }
  return values;
}

// Markers match exactly. @@TRANCOUNT syncs first, @@VERSION asks SQLite once and keeps the text,
// and an unknown marker throws.
Value Session::ServerValue(const String& marker) {
  if (marker == u"@@TRANCOUNT") return Value::Integer(TranCount());
  if (marker == u"@@SPID") return Value::Integer(spid_);
  if (marker == u"@@IDENTITY") return identity_;
  if (marker == u"@@ROWCOUNT") return Value::Integer(rowCount_);
  if (marker == u"@@ERROR") return Value::Integer(error_);
  if (marker == u"GETDATE()") return Value::DateTime(tools::ToDateTime(platform::CurrentEnv().Now()));
  if (marker == u"@@VERSION") {
    if (!version_) {
      const StatementResult r = RunPlain(u"SELECT sqlite_version()");
      version_ = u"Embedded SQLite " + (r.rows.rows.empty() ? String() : r.rows.rows[0][0].AsString());
    }
    return Value::Text(*version_);
  }
  throw DbError("Unknown server value " + ToUtf8(marker));
}

StatementResult Session::RunCommand(const Command& command) {
  StatementResult none;
  switch (command.kind) {
    case CommandKind::kSetLockTimeout: {
      // Negative means no limit (INT_MAX sent, -1 kept); larger values are clamped to INT_MAX, so
      // 5000 sends 5000.
      const std::int64_t ms = command.number < 0 ? INT_MAX : std::min<std::int64_t>(command.number, INT_MAX);
      RunPlain(u"PRAGMA busy_timeout = " + FromAscii(std::to_string(ms)));
      lockTimeout_ = command.number < 0 ? -1 : static_cast<int>(ms);
      return none;
    }
    case CommandKind::kSetIsolationLevel:
      // SQLite isolates every transaction fully; the level is kept for the asking.
      isolation_ = command.level;
      return none;
    case CommandKind::kSaveTransaction:
      // Outside a transaction, a command marked onlyInTransaction does nothing; otherwise the
      // server's error 628 is raised.
      if (TranCount() == 0) {
        if (command.onlyInTransaction) return none;
        throw DbError("Cannot issue SAVE TRANSACTION when there is no active transaction.", 628);
      }
      // The name is recorded so a later rollback to it can be found.
      RunPlain(u"SAVEPOINT " + QuoteName(command.name));
      savepoints_.push_back(command.name);
      return none;
    case CommandKind::kRollbackToSavepoint: {
      if (TranCount() == 0) {
        if (command.onlyInTransaction) return none;
        throw DbError("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.", 3903);
      }
      std::size_t index = savepoints_.size();
      // Searches newest first with case ignored, so a repeated name rolls back to its latest
      // savepoint: with A, B, C, rolling back to B leaves A, B.
      for (std::size_t i = savepoints_.size(); i-- > 0;) {
        if (tools::SameText(savepoints_[i], command.name)) {
          index = i;
          break;
        }
      }
      if (index == savepoints_.size())
        throw DbError(
            "Cannot roll back " + ToUtf8(command.name) + ". No transaction or savepoint of that name was found.", 6401);
      RunPlain(u"ROLLBACK TO SAVEPOINT " + QuoteName(command.name));
      // The savepoint itself stays, as on the server; later ones are gone.
      savepoints_.resize(index + 1);
      return none;
    }
    // Uses the level kept by the last isolation-level command or BeginTransaction.
    case CommandKind::kBeginTransaction: BeginTransaction(isolation_); return none;
    case CommandKind::kCommitTransaction: Commit(); return none;
    case CommandKind::kRollbackTransaction: Rollback(); return none;
    case CommandKind::kInputBuffer: {
      const std::optional<String> last = LastStatementOf(command.number);
      // A spid with no open session fails; otherwise one row in the server's three columns.
      if (!last) throw DbError("Invalid SPID " + std::to_string(command.number) + " specified.");
      StatementResult result;
      result.hasRows = true;
      result.rows.columns = {u"EventType", u"Parameters", u"EventInfo"};
      result.rows.types = {FieldType::kText, FieldType::kInteger, FieldType::kText};
      result.rows.rows.push_back({Value::Text(u"Language Event"), Value::Integer(0), Value::Text(*last)});
      return result;
    }
    case CommandKind::kNone: break;
  }
  return none;
}

// Only the outermost BEGIN reaches SQLite; nested ones just raise the count.
void Session::BeginTransaction(IsolationLevel level) {
  SyncTransaction();
  isolation_ = level;
  if (tranCount_ == 0) {
    // Deferred: a reading transaction never blocks another connection's writes.
    RunPlain(u"BEGIN");
    savepoints_.clear();
  }
  ++tranCount_;
}

void Session::Commit() {
  SyncTransaction();
  if (tranCount_ == 0) throw DbError("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.", 3902);
  // Only the commit from count 1 sends COMMIT: BEGIN, BEGIN, COMMIT sends nothing, and the next
  // COMMIT commits.
  if (tranCount_ == 1) {
    RunPlain(u"COMMIT");
    savepoints_.clear();
  }
  --tranCount_;
}

void Session::Rollback() {
  SyncTransaction();
  if (tranCount_ == 0) throw DbError("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.", 3903);
  // Rolls back every nesting level at once, whatever the count.
  RunPlain(u"ROLLBACK");
  tranCount_ = 0;
  savepoints_.clear();
}

// The callback is copied under the mutex and invoked after release, so a procedure can call or
// register others. A missing name gives error 2812.
Session::Procedure Session::FindProcedure(StringView name) const {
  Procedure procedure;
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto found = registry.procedures.find(ProcedureKey(name));
    if (found != registry.procedures.end()) procedure = found->second.procedure;
  }
  if (!procedure) throw DbError("Could not find stored procedure '" + ToUtf8(name) + "'.", 2812);
  return procedure;
}

std::int64_t Session::CallProcedure(StringView name, std::vector<Param>& params) {
  const Procedure procedure = FindProcedure(name);
  // A procedure called from inside an opened one sends its rows nowhere.
  std::optional<StatementResult>* const outer = std::exchange(procedureRows_, nullptr);
  // The outer target is restored whether the procedure returns or throws.
  try {
    const std::int64_t result = procedure(*this, params);
    procedureRows_ = outer;
    return result;
  } catch (...) {
    procedureRows_ = outer;
    throw;
  }
}

StatementResult Session::OpenProcedure(StringView name, std::vector<Param>& params) {
  const Procedure procedure = FindProcedure(name);
  std::optional<StatementResult> rows;
  // Points SendRows at a local slot for the call; the outer target returns on both exits.
  std::optional<StatementResult>* const outer = std::exchange(procedureRows_, &rows);
  std::int64_t returned = 0;
  try {
    returned = procedure(*this, params);
  } catch (...) {
    procedureRows_ = outer;
    throw;
  }
  procedureRows_ = outer;
  // Every result parameter gets the return value; with no rows sent, hasRows stays false.
  for (Param& param : params)
    if (param.direction == ParamDirection::kResult) param.value = Value::Integer(returned);
  return rows ? std::move(*rows) : StatementResult{};
}

void Session::SendRows(StatementResult rows) {
  // Only the first result set of an opened procedure is kept; others, and rows sent outside one,
  // are dropped.
  if (procedureRows_ == nullptr || procedureRows_->has_value()) return;
  rows.hasRows = true;
  *procedureRows_ = std::move(rows);
}

void Session::RegisterProcedure(StringView name, Procedure procedure) {
  RegisterProcedure(name, {}, std::move(procedure));
}

void Session::RegisterProcedure(StringView name, std::vector<ProcedureParameter> parameters, Procedure procedure) {
  for (ProcedureParameter& parameter : parameters)
    if (parameter.name.empty() || parameter.name.front() != u'@') parameter.name.insert(0, 1, u'@');
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // Registering a name again, in any case, replaces the entry with a fresh id.
  registry.procedures[ProcedureKey(name)] = RegisteredProcedure{PlainProcedureName(name), std::move(parameters),
                                                                std::move(procedure), registry.nextProcedureId++};
}

void Session::UnregisterProcedure(StringView name) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.procedures.erase(ProcedureKey(name));
}

std::optional<String> Session::LastStatementOf(std::int64_t spid) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto found = registry.processes.find(spid);
  // No value for a spid without an open session.
  if (found == registry.processes.end()) return std::nullopt;
  return found->second.lastStatement;
}

}  // namespace rt::db::dialect
