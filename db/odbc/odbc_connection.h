#pragma once
// The ODBC driver of the database-access layer: SQL Server in production
// (FreeTDS through unixODBC on Linux, the system's driver manager on
// Windows), or the SQLite ODBC driver behind the same code when the
// parameters name the sqlite dialect.
//
// Connection parameters it reads besides the common ones ("HostName",
// "Database", "User_Name", "Password"):
//   "OdbcDriver"  the ODBC driver's name; without it the SQL Server client
//                 driver of this machine (Windows: found in the registry;
//                 Linux: "FreeTDS"), or "SQLite3" for the sqlite dialect;
//   "Dialect"     "sqlite" when the data source is the SQLite ODBC driver:
//                 statements then go through the dialect step first.

#include <memory>
#include <vector>

#include "db/connection.h"
#include "db/error.h"
#include "platform/env.h"

namespace rt::db {

std::unique_ptr<Connection> CreateOdbcConnection();

namespace odbc {

// The SQL Server client driver this machine has, by the registry: the
// first SQL Server Native Client from version 10 to 20 that is installed,
// otherwise "ODBC Driver 18 for SQL Server" or, when only that one is
// registered, "ODBC Driver 17 for SQL Server".
String SqlServerDriverFromRegistry(platform::Env& env);
// The driver used when the parameters name none and the dialect is SQL
// Server's: the registry's choice on Windows, "FreeTDS" elsewhere.
String DefaultSqlServerDriver(platform::Env& env);
// Remembers DefaultSqlServerDriver's answer, so that connections no longer
// read the registry; Forget makes them read it again.
void ChooseSqlServerDriver(platform::Env& env);
void ForgetSqlServerDriver();

// Whether the parameters select the SQLite ODBC driver and its dialect step.
bool UsesSqliteDialect(const ConnectionParams& params);

// One attribute value of a connection string: as it is when it is plain,
// otherwise in braces with every "}" doubled.
String ConnectionStringValue(StringView value);

// The connection string for the parameters. sqlServerDriver is the driver
// for SQL Server when "OdbcDriver" is absent. Absent parameters are left out.
String BuildConnectionString(const ConnectionParams& params, StringView sqlServerDriver);

// "{? = call name(?, ...)}" with one marker per argument.
String ProcedureCallText(StringView name, std::size_t argumentCount);

// A driver's message with "***" for the value of every password attribute
// it echoes ("PWD=", "Password=", "PassWord =", any key that
// platform::IsSecretKeyName names; plain or braced) and for the password in
// each of its forms (as it is, braced, with its "}" doubled).
String MaskSecrets(StringView message, StringView password);

// One diagnostic record of a failed ODBC call.
struct Diagnostic {
  String state;  // the SQLSTATE, five characters
  int native = 0;
  String text;
};

// The error a failed call raises: the records' texts, each with its
// SQLSTATE, secrets masked. The server's number goes with it (1222 keeps
// its own text, which classifies as a lock time-out); a lost or refused link
// (08S01, 08001, 08003) leads with kNetworkErrorMessage unless the text
// already holds it. For the SQLite ODBC driver (sqliteDialect) a busy or
// locked database (its native number SQLite's SQLITE_BUSY or SQLITE_LOCKED,
// primary or extended) is SQL Server's lock time-out, 1222, and SQLite's own
// numbers are dropped. Records are classified by SQLSTATE and number, never
// by their text (db/odbc/odbc_diagnostics.h).
DbError DiagnosticError(const std::vector<Diagnostic>& records, StringView password, bool sqliteDialect);

}  // namespace odbc
}  // namespace rt::db
