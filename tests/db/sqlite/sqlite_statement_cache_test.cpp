// Statements the embedded driver keeps prepared between runs: a kept
// statement must give what a freshly compiled one gives, whatever happened
// to the database in between, and must not hold on to a snapshot of it.

#include "db/sqlite/sqlite_statement_cache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "db/error.h"
#include "tests/db/sqlite/sqlite_test_db.h"

namespace rt::db {
namespace {

using platform::testing::TempFolder;

// Reads COUNT(*) of N through Execute; at(0) throws rather than reading past an empty result.
std::int64_t Count(Connection& c) { return c.Execute(u"SELECT COUNT(*) FROM N").rows.rows.at(0).at(0).AsInteger(); }

// Reader runs the same count text twice, so the second run may reuse a kept statement. It must
// still see the row the writer committed in between, and must not leave reader inside a
// transaction.
TEST(SqliteStatementCacheTest, AKeptStatementSeesWhatOthersCommittedSinceItsLastRun) {
  TempFolder folder;
  auto reader = testing::OpenDatabase(folder);
  auto writer = testing::OpenDatabase(folder);
  writer->ExecuteNative(u"CREATE TABLE N (x INTEGER); INSERT INTO N VALUES (1)");
  ASSERT_EQ(Count(*reader), 1);
  writer->Execute(u"INSERT INTO N VALUES (2)");
  EXPECT_EQ(Count(*reader), 2);
  EXPECT_FALSE(reader->InTransaction());
  // Nor does a kept statement keep the writer from checkpointing the whole log.
  const StatementResult checkpoint = writer->ExecuteNative(u"PRAGMA wal_checkpoint(TRUNCATE)");
  // wal_checkpoint(TRUNCATE) answers one row. Its first column is 0 when the checkpoint ran to the
  // end and 1 when it was blocked.
  EXPECT_EQ(checkpoint.rows.rows.at(0).at(0).AsInteger(), 0) << "the checkpoint was blocked by a reader";
}

// The table is dropped and recreated with other columns on the same connection. The reused SELECT
// * must then report only Name and the row Bertil. Once the table is gone, the same text must
// throw DbError rather than give old rows.
TEST(SqliteStatementCacheTest, AKeptStatementFollowsTheConnectionsOwnSchemaChanges) {
  TempFolder folder;
  auto connection = testing::OpenDatabase(folder);
  connection->ExecuteNative(u"CREATE TABLE G (Id INTEGER, Name VARCHAR(30)); INSERT INTO G VALUES (1, 'Anna')");
  ASSERT_EQ(connection->Execute(u"SELECT * FROM G").rows.columns.size(), 2u);
  connection->ExecuteNative(u"DROP TABLE G; CREATE TABLE G (Name VARCHAR(30)); INSERT INTO G VALUES ('Bertil')");
  const ResultSet rows = connection->Execute(u"SELECT * FROM G").rows;
  EXPECT_EQ(rows.columns, std::vector<String>{u"Name"});
  EXPECT_EQ(rows.rows.at(0).at(0).AsString(), u"Bertil");
  connection->ExecuteNative(u"DROP TABLE G");
  EXPECT_THROW(connection->Execute(u"SELECT * FROM G"), DbError);
}

// Over rows 1, 2 and 3, binding ?1 to 2 counts 2 and binding it to 3 counts 1. A run with no value
// for ?1 must throw, and the next run, bound to 1, must count all 3.
TEST(SqliteStatementCacheTest, BindingsOfOneRunDoNotLeakIntoTheNext) {
  TempFolder folder;
  auto connection = testing::OpenDatabase(folder);
  connection->ExecuteNative(u"CREATE TABLE N (x INTEGER); INSERT INTO N VALUES (1), (2), (3)");
  const String sql = u"SELECT COUNT(*) FROM N WHERE x >= ?1";
  EXPECT_EQ(connection->ExecuteNative(sql, {Value::Integer(2)}).rows.rows.at(0).at(0).AsInteger(), 2);
  EXPECT_EQ(connection->ExecuteNative(sql, {Value::Integer(3)}).rows.rows.at(0).at(0).AsInteger(), 1);
  // A failed run leaves the statement usable for the next one.
  EXPECT_THROW(connection->ExecuteNative(sql, {}), DbError);
  EXPECT_EQ(connection->ExecuteNative(sql, {Value::Integer(1)}).rows.rows.at(0).at(0).AsInteger(), 3);
}

// Uses StatementCache directly on an in-memory database. While outer holds the first statement,
// Find for the same text gives nothing, so a second statement for that text is adopted and leased
// on its own. Once outer is emptied, Find hands the first back. sqlite3_close succeeds only when
// no prepared statement remains, so the last check expects the cache to have finalized both.
TEST(SqliteStatementCacheTest, AStatementRunWhileItsTextIsInUseGetsAStatementOfItsOwn) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  {
    sqlite::StatementCache cache;
    const std::string text = "SELECT 1";
    sqlite3_stmt* first = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, text.c_str(), -1, &first, nullptr), SQLITE_OK);
    sqlite::LeasedStatement outer = cache.Adopt(text, first, true);
    EXPECT_FALSE(cache.Find(text)) << "a statement in use was handed out twice";
    sqlite3_stmt* second = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, text.c_str(), -1, &second, nullptr), SQLITE_OK);
    {
      sqlite::LeasedStatement inner = cache.Adopt(text, second, true);
      EXPECT_EQ(inner.Get(), second);
    }
    outer = sqlite::LeasedStatement();
    sqlite::LeasedStatement again = cache.Find(text);
    EXPECT_EQ(again.Get(), first);
  }
  // Every statement was finalized: the database closes at once.
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

// "SELECT ?1" bound to a number is answered without SQLite (the session's
// own counts); the answer must be SQLite's, column name included.
TEST(SqliteStatementCacheTest, TheSelectOfOneNumberIsAnsweredAsSqliteAnswersIt) {
  // Each text is first prepared in a separate in-memory SQLite database with 41 bound, giving the
  // reference name and value. The connection must answer the same way: one integer column named as
  // SQLite names it, one row, and rowsAffected -1. So "SELECT ?1 + 1" must give 42, and "SELECT ?1
  // AS Number" must give a column named Number.
  TempFolder folder;
  auto connection = testing::OpenDatabase(folder);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  // Variants of the bare form: a block comment, lower case with blanks and CR/LF, a line comment,
  // an alias, arithmetic and parentheses. Whichever path the connection takes for each one, its
  // answer must equal SQLite's.
  const char* const texts[] = {
      "SELECT ?1",           "/*TBaseQuery.TransactionCount*/SELECT ?1",
      "  select\r\n ?1  ",   "-- count\nSELECT ?1",
      "SELECT ?1 AS Number", "SELECT ?1 + 1",
      "SELECT (?1)",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, text, -1, &stmt, nullptr), SQLITE_OK);
    sqlite3_bind_int64(stmt, 1, 41);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const std::string name = sqlite3_column_name(stmt, 0);
    const std::int64_t number = sqlite3_column_int64(stmt, 0);
    // Finalized before the connection runs; only the name and number copied out above are kept.
    sqlite3_finalize(stmt);

    const StatementResult result = connection->ExecuteNative(FromUtf8(text), {Value::Integer(41)});
    ASSERT_TRUE(result.hasRows);
    EXPECT_EQ(result.rows.columns, std::vector<String>{FromUtf8(name)});
    EXPECT_EQ(result.rows.types, std::vector<FieldType>{FieldType::kInteger});
    ASSERT_EQ(result.rows.rows.size(), 1u);
    EXPECT_EQ(result.rows.rows[0], std::vector<Value>{Value::Integer(number)});
    EXPECT_EQ(result.rowsAffected, -1);
  }
  sqlite3_close(db);
}

}  // namespace
}  // namespace rt::db
