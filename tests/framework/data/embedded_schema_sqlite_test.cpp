// The schema's statements run on a real SQLite database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "framework/data/morvane_fx.h"
#include "schema/embedded_schema.h"

namespace rt::framework {
namespace {

using schema::EmbeddedSchemaStatements;

// Each test opens its own in-memory database in `SetUp` and closes it in `TearDown`, so no test
// sees tables or rows from another.
class EmbeddedDatabase : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
  void TearDown() override { sqlite3_close(db_); }

  // SQLITE_OK, or the error code with the database's message recorded.
  int Exec(const std::string& sql) {
    // SQLite allocates the message only on failure; copying it before freeing gives an empty
    // `lastError_` after a successful statement.
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    lastError_ = error != nullptr ? error : "";
    sqlite3_free(error);
    return rc;
  }

  // Because `ASSERT_EQ` here can only return from this helper, a failed statement is reported
  // together with its SQL, but the calling test carries on.
  void CreateSchema() {
    for (const String& statement : EmbeddedSchemaStatements()) {
      ASSERT_EQ(Exec(ToUtf8(statement)), SQLITE_OK) << lastError_ << "\n" << ToUtf8(statement);
    }
  }

  // Every column is read as text and a SQL NULL becomes `<NULL>`. If prepare fails, the statement
  // stays null, the loop is skipped and an empty result is returned.
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const unsigned char* text = sqlite3_column_text(statement, i);
        row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "<NULL>");
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
  }

  sqlite3* db_ = nullptr;
  std::string lastError_;
};

TEST_F(EmbeddedDatabase, EveryStatementRunsAndCreatesItsTable) {
  CreateSchema();
  // `sqlite_sequence` is left out because SQLite adds it for AUTOINCREMENT tables, so the count
  // should equal one table per schema statement.
  const auto tables = Rows("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'");
  EXPECT_EQ(tables.at(0).at(0), std::to_string(EmbeddedSchemaStatements().size()));
  // A second run leaves the existing tables as they are.
  CreateSchema();
}

// Definition attributes that name a foreign table are relations or lookups with no column. The
// rest must match `table_info` rows one for one, in order, by name, by the not-null flag and by
// whether the column is in the primary key.
TEST_F(EmbeddedDatabase, TheTablesColumnsAreTheDefinitionsColumns) {
  CreateSchema();
  const TMorvaneDef def;
  for (const TTableDef* table :
       {static_cast<const TTableDef*>(&def.Accounts()), static_cast<const TTableDef*>(&def.Transactions()),
        static_cast<const TTableDef*>(&def.Invoices())}) {
    SCOPED_TRACE(ToUtf8(table->TableName()));
    const auto columns = Rows("PRAGMA table_info(\"" + ToUtf8(table->TableName()) + "\")");
    std::size_t c = 0;
    for (int i = 0; i < table->Count(); ++i) {
      const TAttribute& a = table->Items(i);
      if (!a.FTableName.empty()) continue;  // relations and lookups
      ASSERT_LT(c, columns.size());
      const auto& column = columns[c++];  // cid, name, type, notnull, dflt_value, pk
      EXPECT_EQ(column[1], ToUtf8(a.FieldName));
      EXPECT_EQ(column[3], a.Required ? "1" : "0") << column[1];
      // `pk` is the column's position in the primary key, and 0 when the column is not part of it,
      // so any non-zero value means a key column.
      EXPECT_EQ(column[5] != "0", a.KeyField) << column[1];
    }
    EXPECT_EQ(c, columns.size());
  }
}

TEST_F(EmbeddedDatabase, IdentityKeysAndNullRulesHold) {
  CreateSchema();
  const std::string row =
      "INSERT INTO Transactions (AccountNumber, ChargedWithCard, CurrencyNumber, DateStamp, Debit, "
      "FK_DepartmentNumber, FolioNumber, GlobalTransactionNumber, HotelCustomerNumber, InvoiceBillNumber, "
      "MovedDeleted, OriginalGlobalTransactionNumber, Payment, Pieces, PriceOverwrite, RealDateTimeforTransaction, "
      "ShowOnBillFlag, TextOverwrite, UserIDNumber, VATValue, WareNumber) VALUES "
      "(3000, 0, 1, '2014-11-30', 1, 1, 7, 11, 1, 42, 0, 11, 0, 2, 125.0, '2014-11-30 10:00', 1, 'Room', 1, 25, 9)";
  // The same row is inserted twice and both inserts succeed, because `TransactionNumber` is not
  // supplied; the database numbers the rows itself, 1 and then 2.
  ASSERT_EQ(Exec(row), SQLITE_OK) << lastError_;
  ASSERT_EQ(Exec(row), SQLITE_OK) << lastError_;
  EXPECT_EQ(Rows("SELECT TransactionNumber FROM Transactions ORDER BY 1"),
            (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
  // The item-row selection of the invoice export runs on it.
  EXPECT_EQ(Rows("SELECT TextOverwrite, VATValue, PriceOverwrite, Pieces FROM Transactions WHERE "
                 "( InvoiceBillNumber = 42 AND ( ShowOnBillFlag = 1 ) AND ( MovedDeleted = 0 ) AND "
                 "( Payment NOT IN (1, 2))) AND TransactionNumber = 1"),
            (std::vector<std::vector<std::string>>{{"Room", "25", "125.0", "2"}}));
  // A required column left out is refused.
  EXPECT_EQ(Exec("INSERT INTO Transactions (AccountNumber) VALUES (1)"), SQLITE_CONSTRAINT);

  // Composite keys: the same bill may exist once per department.
  ASSERT_EQ(Exec("INSERT INTO Invoices (BillNumber, FkDepartment, HotelCustomerNumber) VALUES (1, 1, 1)"), SQLITE_OK);
  // The key spans `BillNumber` and `FkDepartment`, so bill 1 may exist in department 2 as well,
  // but repeating department 1 breaks the key.
  EXPECT_EQ(Exec("INSERT INTO Invoices (BillNumber, FkDepartment, HotelCustomerNumber) VALUES (1, 2, 1)"), SQLITE_OK);
  EXPECT_EQ(Exec("INSERT INTO Invoices (BillNumber, FkDepartment, HotelCustomerNumber) VALUES (1, 1, 1)"),
            SQLITE_CONSTRAINT);
}

// Both the duplicate-key refusal for `DESK1` and the single match for `desk1` depend on the key
// text comparing without regard to case.
TEST_F(EmbeddedDatabase, TextComparesWithoutRegardToCase) {
  CreateSchema();
  ASSERT_EQ(Exec("INSERT INTO Terminals (Name, NightAuditRunning) VALUES ('Desk1', 0)"), SQLITE_OK) << lastError_;
  // The terminal's name is its key, and names differing in case are the same name.
  EXPECT_EQ(Exec("INSERT INTO Terminals (Name) VALUES ('DESK1')"), SQLITE_CONSTRAINT);
  EXPECT_EQ(Rows("SELECT count(*) FROM Terminals WHERE Name = 'desk1'").at(0).at(0), "1");
  // The balancing-line account of the bookkeeping export.
  ASSERT_EQ(Exec("INSERT INTO Accounts (AccountNumber, AccountType, MarkAsDeleted, Code) VALUES (8999, 7, '0', 'X')"),
            SQLITE_OK);
  // `ExportAccountNumber` is left out of the insert and reads back as NULL, not as an empty string
  // or zero.
  EXPECT_EQ(Rows("SELECT AccountNumber, ExportAccountNumber FROM Accounts WHERE AccountType = 7 "
                 "AND MarkAsDeleted = '0'"),
            (std::vector<std::vector<std::string>>{{"8999", "<NULL>"}}));
}

}  // namespace
}  // namespace rt::framework
