/*
 * Makes connections for the drivers compiled into this build, choosing one by name without regard
 * to case and passing it through the test decorator when one is installed. It also forwards the
 * SQL Server driver choice to the ODBC driver when that driver is built, and forces the sessions'
 * registry into existence early.
 */
#include "db/drivers.h"

#include "db/dialect/session.h"
#include "db/error.h"
#include "platform/env.h"
#include "tools/ascii_case.h"

#if defined(RT_DB_WITH_SQLITE)
#include "db/sqlite/sqlite_connection.h"
#endif
#if defined(RT_DB_WITH_ODBC)
#include "db/odbc/odbc_connection.h"
#endif

namespace rt::db {
namespace {

ConnectionDecorator& Decorator() {
  static ConnectionDecorator decorator;
  return decorator;
}

std::unique_ptr<Connection> CreateDriverConnection(StringView driver) {
#if defined(RT_DB_WITH_SQLITE)
  if (tools::SameText(driver, u"sqlite")) return CreateSqliteConnection();
#endif
#if defined(RT_DB_WITH_ODBC)
  if (tools::SameText(driver, u"odbc")) return CreateOdbcConnection();
#endif
  // Reached both for an unknown name and for a driver this build left out.
  throw DbError("Database driver '" + ToUtf8(driver) + "': driver not built");
}

}  // namespace

std::unique_ptr<Connection> CreateConnection(StringView driver) {
  std::unique_ptr<Connection> connection = CreateDriverConnection(driver);
  // An empty std::function tests false, so the driver's connection is returned unwrapped.
  if (const ConnectionDecorator& decorate = Decorator()) return decorate(std::move(connection));
  return connection;
}

void SetConnectionDecorator(ConnectionDecorator decorator) { Decorator() = std::move(decorator); }

void PrepareDatabaseLayer() noexcept {
  try {
    // Any call that touches the registry constructs it now, so it is destroyed after objects made
    // later.
    dialect::Session::LastStatementOf(0);
  } catch (...) {
    // Made on first use instead; only the order of the unload is at stake.
  }
}

void ChooseSqlServerDriver() {
#if defined(RT_DB_WITH_ODBC)
  odbc::ChooseSqlServerDriver(platform::CurrentEnv());
#endif
}

void ForgetSqlServerDriver() noexcept {
#if defined(RT_DB_WITH_ODBC)
  odbc::ForgetSqlServerDriver();
#endif
}

}  // namespace rt::db
