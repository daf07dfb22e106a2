/*
 * Checks the CREATE TABLE statements that EmbeddedSchemaStatements builds from SchemaTables. One
 * test compares whole statements for sample tables, then fragments of the Transactions and
 * Customer statements. The other walks SchemaTables in order and expects one statement for each
 * table with a column attribute, in the same order, and none for the others. StatementFor finds a
 * statement by its fixed opening.
 */
#include "schema/embedded_schema.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "schema/schema_tables.h"

namespace rt::schema {
namespace {

// The opening includes the closing quote and " (", so a name that is the start of a longer table
// name cannot match that table's statement. Returns null if no statement opens this way.
const String* StatementFor(const std::vector<String>& statements, StringView table) {
  const String head = u"CREATE TABLE IF NOT EXISTS \"" + String(table) + u"\" (";
  for (const String& statement : statements) {
    if (statement.starts_with(head)) return &statement;
  }
  return nullptr;
}

// A single autoincrement key is written inline. Other keys come in a closing PRIMARY KEY clause,
// with NOT NULL on each key column, as in Accounts and the three-column ProductPrice. Text columns
// get COLLATE NOCASE, and a table without a key, like MailAddresses, has no key clause.
TEST(EmbeddedSchemaTest, WritesTheColumnsWithTheirTypesKeysAndNullRules) {
  const std::vector<String> statements = EmbeddedSchemaStatements();
  const std::vector<std::pair<StringView, StringView>> cases = {
      {u"Accounts",
       u"CREATE TABLE IF NOT EXISTS \"Accounts\" (\"AccountArt\" INTEGER, \"AccountGroupNumber\" INTEGER, "
       u"\"AccountNumber\" INTEGER NOT NULL, \"AccountText\" VARCHAR(50) COLLATE NOCASE, \"AccountType\" INTEGER, "
       u"\"Balance\" INTEGER, \"Code\" VARCHAR(10) COLLATE NOCASE, \"DFRB\" BIT, "
       u"\"ExportAccountNumber\" VARCHAR(20) COLLATE NOCASE, \"ExportAccountSummarized\" BIT, "
       u"\"ExportDepartmentNumber\" INTEGER, \"ExportProjectCodeNumber\" INTEGER, \"FkAccountVatGroup\" INTEGER, "
       u"\"MarkAsDeleted\" VARCHAR(10) COLLATE NOCASE, \"TurnOverGroupNumber\" INTEGER, \"VAT\" INTEGER, "
       u"\"VatAccountNumber\" INTEGER, \"VATValueNumber\" INTEGER, PRIMARY KEY (\"AccountNumber\"))"},
      {u"HotelSetupValue",
       u"CREATE TABLE IF NOT EXISTS \"HotelSetupValue\" (\"KeyValue\" VARCHAR(2000) COLLATE NOCASE, "
       u"\"PK_ValueNumber\" INTEGER PRIMARY KEY AUTOINCREMENT)"},
      {u"MailAddresses",
       u"CREATE TABLE IF NOT EXISTS \"MailAddresses\" (\"CustomerNumber\" INTEGER, "
       u"\"MailAddress\" VARCHAR(100) COLLATE NOCASE, \"MailAddressType\" INTEGER)"},
      {u"CurrencyRate",
       u"CREATE TABLE IF NOT EXISTS \"CurrencyRate\" (\"DateStamp\" DATETIME, \"FK_Currency\" INTEGER, "
       u"\"FK_Log\" INTEGER, \"Product\" DECIMAL(19,4))"},
      {u"LogMorvane",
       u"CREATE TABLE IF NOT EXISTS \"LogMorvane\" (\"DateStamp\" DATETIME, "
       u"\"LogNumber\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Text\" TEXT COLLATE NOCASE, \"UserIdNumber\" INTEGER)"},
      {u"ProductPrice",
       u"CREATE TABLE IF NOT EXISTS \"ProductPrice\" (\"DateStamp\" DATETIME NOT NULL, "
       u"\"ProductNumber\" INTEGER NOT NULL, \"RoomTypeNumber\" INTEGER NOT NULL, "
       u"PRIMARY KEY (\"DateStamp\", \"ProductNumber\", \"RoomTypeNumber\"))"},
  };
  for (const auto& [table, expected] : cases) {
    const String* statement = StatementFor(statements, table);
    ASSERT_NE(statement, nullptr) << ToUtf8(table);
    EXPECT_EQ(*statement, expected);
  }
  // Relations and lookups are no columns; a column's own name is.
  const String& transactions = *StatementFor(statements, u"Transactions");
  EXPECT_EQ(transactions.find(u"\"CUSTOMER\""), String::npos);
  EXPECT_EQ(transactions.find(u"\"WARERELATION\""), String::npos);
  EXPECT_NE(transactions.find(u"\"TransactionNumber\" INTEGER PRIMARY KEY AUTOINCREMENT"), String::npos);
  EXPECT_NE(transactions.find(u"\"PriceOverwrite\" FLOAT NOT NULL"), String::npos);
  // The comma after the VATValue type shows another column follows it.
  EXPECT_NE(transactions.find(u"\"VATValue\" DECIMAL(19,4),"), String::npos);
  EXPECT_NE(transactions.find(u"\"Payment\" INTEGER NOT NULL"), String::npos);
  // The column, not the lookup merged into its definition.
  EXPECT_NE(StatementFor(statements, u"Customer")->find(u"\"YieldNumber\" INTEGER,"), String::npos);
}

TEST(EmbeddedSchemaTest, OneStatementPerTableWithColumnsInSchemaOrder) {
  const std::vector<String> statements = EmbeddedSchemaStatements();
  std::size_t next = 0;
  std::size_t withColumns = 0;
  for (const TSchemaTable& table : SchemaTables()) {
    bool hasColumn = false;
    // The attribute list ends at the entry whose name is null.
    for (const TSchemaAttribute* a = table.attributes; a->name != nullptr; ++a) {
      hasColumn = hasColumn || a->kind == TSchemaKind::skColumn;
    }
    // A table with only relations or lookups gets no statement at all.
    if (!hasColumn) {
      EXPECT_EQ(StatementFor(statements, table.name), nullptr) << ToUtf8(table.name);
      continue;
    }
    ++withColumns;
    ASSERT_LT(next, statements.size());
    // Statements are matched by position, so a table out of order fails here, and an extra
    // statement fails the size check after the loop.
    EXPECT_TRUE(statements[next].starts_with(u"CREATE TABLE IF NOT EXISTS \"" + String(table.name) + u"\" ("))
        << ToUtf8(table.name);
    ++next;
  }
  EXPECT_EQ(statements.size(), withColumns);
  // The tables the export module and the framework read are all there.
  for (const StringView table : {u"Accounts", u"Transactions", u"Terminals", u"PersonnelLogInfo", u"Customer",
                                 u"HotelSetup", u"IdentityFields", u"System"}) {
    EXPECT_NE(StatementFor(statements, table), nullptr) << ToUtf8(table);
  }
}

}  // namespace
}  // namespace rt::schema
