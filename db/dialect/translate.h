#pragma once
// The dialect step: a T-SQL statement as the framework writes it becomes
// either SQLite SQL or a session command that the connection answers itself
// (transactions, savepoints, lock time-out, the input buffer). The step is
// pure: it knows nothing of a connection, so its result can be cached and
// checked as text. A statement it cannot run faithfully is refused with a
// DbError that quotes it, never passed on half-translated.

#include <cstdint>
#include <vector>

#include "db/connection.h"
#include "platform/text.h"

namespace rt::db::dialect {

enum class CommandKind : std::uint8_t {
  kNone,                 // not a command: run the SQLite text
  kSetLockTimeout,       // SET LOCK_TIMEOUT n (number: milliseconds, -1 waits for ever)
  kSetIsolationLevel,    // SET TRANSACTION ISOLATION LEVEL ... (level)
  kSaveTransaction,      // SAVE TRAN[SACTION] name (name)
  kRollbackToSavepoint,  // ROLLBACK TRAN[SACTION] name (name)
  kBeginTransaction,     // BEGIN TRAN[SACTION] [name]
  kCommitTransaction,    // COMMIT [TRAN[SACTION] [name] | WORK]
  kRollbackTransaction,  // ROLLBACK [TRAN[SACTION] | WORK]
  kInputBuffer,          // DBCC INPUTBUFFER (n) (number: the process id)
};

struct Command {
  CommandKind kind = CommandKind::kNone;
  std::int64_t number = 0;
  IsolationLevel level = IsolationLevel::kReadCommitted;
  String name;
  // The command runs only while a transaction is open: the guard
  // "IF (SELECT @@trancount) >= 1" of the savepoint statements.
  bool onlyInTransaction = false;
};

struct Translation {
  Command command;
  // SQLite text when command.kind is kNone; its values are the markers ?1 ...
  String sql;
  // What each marker ?k (k = index + 1) stands for: a statement parameter's
  // name as written, or a server value (IsServerValue).
  std::vector<String> markers;
  // The statement inserts rows (the session then reads the new identity).
  bool inserts = false;
  // The server catalogue views the statement reads (CatalogueView bits,
  // db/dialect/catalogue.h); the session fills them before it runs.
  std::uint8_t catalogue = 0;

  bool IsCommand() const { return command.kind != CommandKind::kNone; }
};

// The server values a statement may ask for, bound per statement by the
// session: "@@TRANCOUNT", "@@SPID", "@@IDENTITY", "@@ROWCOUNT", "@@ERROR",
// "@@VERSION" and "GETDATE()" (CURRENT_TIMESTAMP is GETDATE()).
bool IsServerValue(StringView marker);

// Throws DbError quoting the statement when it cannot be run.
Translation Translate(StringView tsql);

// Scalar functions of the database that SQLite lacks, registered for the
// whole process by name (without regard to case). A call "[dbo.]Name(a, b)"
// becomes the function's body in parentheses: one T-SQL expression in which
// each parameter "@Name" stands for its argument, itself in parentheses; the
// result is translated with the rest of the statement, so a body may use
// whatever the step runs (ISNULL, CONVERT, a subquery, another function). A
// call with another number of arguments, or functions that call each other
// without end, are refused; a call of a name nobody registered goes on to
// SQLite, which refuses it by name. Registering a name again replaces its
// body. Throws DbError for a body that names a variable that is no
// parameter.
void RegisterFunction(StringView name, std::vector<String> parameters, StringView body);
void UnregisterFunction(StringView name);
// Changes with every registration: a translation kept from before is stale.
std::uint64_t FunctionsVersion();

// Only the parameters: each ":name" outside literals, quoted names and
// comments becomes "?", everything else stays as written (for a driver that
// sends T-SQL to the server as it is). names lists the markers in order.
struct PositionalText {
  String sql;
  std::vector<String> names;
};
PositionalText ToPositionalMarkers(StringView sql);

}  // namespace rt::db::dialect
