#pragma once
// The export on a hotel database of the build's driver (the embedded SQLite
// database on Linux, the ODBC driver on Windows): the installation every test
// of a program shares, the test's own session on it, and a fixture that
// starts the framework on it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/framework_units.h"
#include "framework/sessions/tx_state.h"
#include "schema/embedded_schema.h"
#include "tests/export/export_fixture.h"
#include "tests/framework/sessions/adapter_test_support.h"

namespace rt::testing {

inline constexpr double k30November2014 = 41973.0;

inline framework::testing::Backend BuildBackend() {
#if defined(_WIN32)
  return {"Odbc", u"odbc"};
#else
  return {"Embedded", u"sqlite"};
#endif
}

// The hotel installation every test of this program shares: the pool reads
// its connection file once per process.
inline platform::testing::TempFolder& Installation() {
  static auto* folder = new platform::testing::TempFolder();
  return *folder;
}
inline std::string DatabaseFile() { return Installation().Join("hotel.db"); }

// The test's own session on the hotel database, beside the library's.
class Database {
 public:
  Database() : state_(&framework::TXState::Get(u"ExportTestSetup")) {}
  ~Database() {
    try {
      framework::TXState::Drop(state_, false);
    } catch (...) {}
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void Run(const String& sql) { state_->Execute(sql); }
  // The two tables the export reads, anew.
  void Recreate(const String& accounts, const String& transactions) {
    Run(u"DROP TABLE IF EXISTS \"Accounts\"");
    Run(u"DROP TABLE IF EXISTS \"Transactions\"");
    Run(accounts);
    Run(transactions);
  }

 private:
  framework::TXState* state_;
};

inline String SchemaOf(StringView table) {
  const String head = u"CREATE TABLE IF NOT EXISTS \"" + String(table) + u"\" (";
  for (const String& statement : schema::EmbeddedSchemaStatements()) {
    if (statement.rfind(head, 0) == 0) return statement;
  }
  ADD_FAILURE() << "no table " << ToUtf8(table);
  return {};
}

// Right-aligned in `width` with `fill`, as the fixed-width fields are.
inline std::string Right(const std::string& value, std::size_t width, char fill) {
  return value.size() >= width ? value.substr(value.size() - width) : std::string(width - value.size(), fill) + value;
}
inline std::string Left(const std::string& value, std::size_t width) {
  return value.size() >= width ? value.substr(0, width) : value + std::string(width - value.size(), ' ');
}

class ExportDatabaseTest : public ExportTest {
 protected:
  void SetUp() override {
    env.mainModulePath = Installation().PathText() + platform::kPathDelimiter + u"NightAudit.exe";
    platform::testing::WriteBytes(Installation().Join("UserId.Sys"),
                                  framework::testing::ConnectionFileText(BuildBackend(), DatabaseFile()));
    try {
      framework::testing::CreateDatabase(BuildBackend(), DatabaseFile());
      framework::FrameworkUnits().Start();
      database_ = std::make_unique<Database>();
      database_->Recreate(SchemaOf(u"Accounts"), SchemaOf(u"Transactions"));
    } catch (const std::exception& e) {
#if defined(_WIN32)
      GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what();
#else
      FAIL() << "Cannot open the test database: " << e.what();
#endif
    }
  }

  Database& Db() { return *database_; }

 private:
  std::unique_ptr<Database> database_;
};

}  // namespace rt::testing
