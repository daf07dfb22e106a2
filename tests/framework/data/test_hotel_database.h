#pragma once
// The hotel database the framework's database tests run on: every table of
// the embedded schema in a new file of the backend, and the test
// installation's connection file naming it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/error.h"
#include "platform/testing/fake_env.h"
#include "schema/embedded_schema.h"
#include "tests/framework/sessions/adapter_test_support.h"

namespace rt::framework::testing {

// Call from SetUp; none when the database cannot be made: the test is then
// skipped (no ODBC driver under Wine) or failed, and its body does not run.
inline std::unique_ptr<db::Connection> MakeTestHotelDatabase(const Backend& backend, const std::string& file,
                                                             const std::string& connectionFile) {
  platform::testing::WriteBytes(connectionFile, ConnectionFileText(backend, file));
  try {
    std::unique_ptr<db::Connection> db = OpenDatabase(backend, file);
    for (const String& statement : schema::EmbeddedSchemaStatements()) db->Execute(statement);
    return db;
  } catch (const db::DbError& e) {
#if defined(_WIN32)
    [&] { GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what(); }();
#else
    [&] { FAIL() << "Cannot make the test database: " << e.what(); }();
#endif
  }
  return nullptr;
}

}  // namespace rt::framework::testing
