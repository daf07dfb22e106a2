#include "db/connection.h"

#include "db/ascii_text.h"
#include "db/error.h"

#if defined(RT_DB_WITH_SQLITE)
#include "db/sqlite/sqlite_connection.h"
#endif
#if defined(RT_DB_WITH_ODBC)
#include "db/odbc/odbc_connection.h"
#endif

namespace rt::db {

void ConnectionParams::Set(StringView name, StringView value) {
  for (auto& [n, v] : items_) {
    if (SameText(n, name)) {
      v = String(value);
      return;
    }
  }
  items_.emplace_back(String(name), String(value));
}

std::optional<String> ConnectionParams::Get(StringView name) const {
  for (const auto& [n, v] : items_)
    if (SameText(n, name)) return v;
  return std::nullopt;
}

namespace {

ConnectionDecorator& Decorator() {
  static ConnectionDecorator decorator;
  return decorator;
}

std::unique_ptr<Connection> CreateDriverConnection(StringView driver) {
#if defined(RT_DB_WITH_SQLITE)
  if (SameText(driver, u"sqlite")) return CreateSqliteConnection();
#endif
#if defined(RT_DB_WITH_ODBC)
  if (SameText(driver, u"odbc")) return CreateOdbcConnection();
#endif
  throw DbError("Database driver '" + ToUtf8(driver) + "': driver not built");
}

}  // namespace

std::unique_ptr<Connection> CreateConnection(StringView driver) {
  std::unique_ptr<Connection> connection = CreateDriverConnection(driver);
  if (const ConnectionDecorator& decorate = Decorator()) return decorate(std::move(connection));
  return connection;
}

void SetConnectionDecorator(ConnectionDecorator decorator) { Decorator() = std::move(decorator); }

}  // namespace rt::db
