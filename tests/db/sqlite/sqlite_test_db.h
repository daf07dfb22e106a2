#pragma once
// A database in a temporary folder for the embedded driver's own tests.

#include <memory>

#include "db/sqlite/sqlite_connection.h"
#include "platform/testing/fake_env.h"

namespace rt::db::testing {

inline ConnectionParams DatabaseParams(const platform::testing::TempFolder& folder) {
  ConnectionParams params;
  params.Set(u"HostName", u"localhost");
  params.Set(u"Database", FromUtf8(folder.Join("hotel.db")));
  params.Set(u"User_Name", u"night");
  params.Set(u"Password", u"secret");
  return params;
}

// The folder's database, created empty by the first connection.
inline std::unique_ptr<SqliteConnection> OpenDatabase(const platform::testing::TempFolder& folder) {
  auto connection = std::make_unique<SqliteConnection>();
  connection->CreateOrOpen(DatabaseParams(folder));
  return connection;
}

}  // namespace rt::db::testing
