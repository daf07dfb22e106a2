#pragma once
// A connection to the test's hotel database file through a driver
// configuration, the file made when it is not there yet.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/drivers.h"
#include "db/error.h"
#include "tests/db/driver_configurations.h"

namespace rt::db::testing {

// None when the database cannot be opened: the test is then skipped (no ODBC
// driver under Wine) or failed, and, called from SetUp, its body does not run.
inline std::unique_ptr<Connection> OpenHotelTestDatabase(DriverConfiguration configuration, const std::string& file) {
  std::unique_ptr<Connection> connection = CreateConnection(DriverOf(configuration));
  try {
    connection->CreateOrOpen(DriverParams(configuration, file));
    return connection;
  } catch (const DbError& e) {
#if defined(_WIN32)
    [&] { GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what(); }();
#else
    [&] { FAIL() << "The database cannot be opened (for ODBC: libsqliteodbc, scripts/install-deps): " << e.what(); }();
#endif
  }
  return nullptr;
}

}  // namespace rt::db::testing
