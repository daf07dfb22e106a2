#pragma once
// The diagnostics of a failed ODBC call and the DbError they make: read from
// the handle, classified by their SQLSTATE and native number (never by their
// text), with the connection's password masked.
// odbc::Diagnostic and odbc::DiagnosticError are declared in the public
// header, db/odbc/odbc_connection.h.

#include <utility>
#include <vector>

#include "db/odbc/odbc_connection.h"
#include "db/odbc/odbc_handle.h"

namespace rt::db::odbc {

// The diagnostic records of the handle, in their order; none for no handle.
std::vector<Diagnostic> ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle);

// Whether a record's SQLSTATE says the link to the server is lost or was
// refused: 08S01 (communication link failure), 08001 (unable to connect),
// 08003 (connection not open).
bool IsLostLink(const Diagnostic& record);

// Whether the SQLite ODBC driver's native number (SQLite's result code,
// primary or extended) says the database is busy or locked: SQLITE_BUSY,
// SQLITE_LOCKED and their extended codes.
bool IsSqliteBusy(int native);

// How a failed call of one connection becomes its DbError: the connection's
// password masked in the text; for the SQLite ODBC driver (sqliteDialect), a
// busy database as SQL Server's lock time-out (see DiagnosticError).
class CallChecker {
 public:
  CallChecker() = default;
  CallChecker(String password, bool sqliteDialect) : password_(std::move(password)), sqliteDialect_(sqliteDialect) {}

  // Nothing when rc is a success; otherwise throws the handle's diagnostics
  // as a DbError.
  void Check(SQLRETURN rc, const Handle& handle) const;
  // Throws the records as a DbError; `what` names the call when there is none.
  [[noreturn]] void Raise(const std::vector<Diagnostic>& records, const char* what) const;

  const String& Password() const { return password_; }
  bool SqliteDialect() const { return sqliteDialect_; }

 private:
  String password_;  // kept only to mask it in messages
  bool sqliteDialect_ = false;
};

}  // namespace rt::db::odbc
