// Rows kept as SQLite stored them and converted when read must read exactly
// as rows read whole: every declared type against every storage class.

#include "db/sqlite/sqlite_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "db/error.h"
#include "db/sql_query.h"
#include "tests/db/sqlite/sqlite_test_db.h"

namespace rt::db {
namespace {

using platform::testing::TempFolder;

// One column per declared type, and one row per storage class in each (and
// texts that do and do not read as the column's type).
constexpr char16_t kTable[] =
    u"CREATE TABLE T (i INTEGER, b BIT, c DECIMAL(19,4), d DATETIME, t VARCHAR(20), f FLOAT, x BLOB, n, "
    u"w NUMERICISH)";
constexpr const char16_t* kRows[] = {
    u"INSERT INTO T VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
    u"INSERT INTO T VALUES (42, 1, 12345, 41971, 77, 3, 99, 5, 6)",
    u"INSERT INTO T VALUES (2.5, 0.0, 1.23456, 41971.75, 2.5, 0.1, 1.5, 2.25, 7.5)",
    u"INSERT INTO T VALUES ('17', 'true', '12.3456', '2014-11-28 10:30:00.000', 'Sm\u00F6rg\u00E5s', '1e3', 'abc', "
    u"'text', 'w')",
    u"INSERT INTO T VALUES ('x', 'maybe', 'much', 'not a date', '', 'nan?', '', '', '')",
    u"INSERT INTO T VALUES (X'0001', X'FF', X'', X'41', X'4142', X'00', X'DEAD', X'BEEF', X'01')",
    u"INSERT INTO T VALUES (9223372036854775807, -1, 922337203685477.5807, -1, -9223372036854775808, 1e308, -7, "
    u"NULL, 0)",
};

TEST(SqliteRowsTest, FieldsReadWhenAskedAreTheFieldsReadWhole) {
  TempFolder folder;
  auto connection = testing::OpenDatabase(folder);
  connection->ExecuteNative(kTable);
  for (const char16_t* row : kRows) connection->ExecuteNative(row);

  for (const char16_t* sql : {u"SELECT * FROM T", u"SELECT i + 1, t || 'z', n, NULL FROM T", u"SELECT n FROM T"}) {
    SCOPED_TRACE(ToUtf8(sql));
    const ResultSet whole = connection->Execute(sql).rows;
    const StatementResult kept = connection->Query(sql, {});
    ASSERT_TRUE(kept.hasRows);
    ASSERT_TRUE(kept.rows.compact) << "the embedded driver keeps a query's rows";
    EXPECT_TRUE(kept.rows.rows.empty());
    EXPECT_EQ(kept.rows.columns, whole.columns);
    EXPECT_EQ(kept.rows.types, whole.types);
    ASSERT_EQ(kept.rows.RowCount(), whole.rows.size());
    // Read in an order of their own, some twice: a field reads the same whenever it is read.
    for (std::size_t column = whole.columns.size(); column-- > 0;) {
      for (std::size_t row = 0; row < whole.rows.size(); ++row) {
        SCOPED_TRACE(::testing::Message() << "row " << row << ", column " << column);
        EXPECT_EQ(kept.rows.At(row, column), whole.rows[row][column]);
        EXPECT_EQ(&kept.rows.At(row, column), &kept.rows.At(row, column));
      }
    }
  }
}

TEST(SqliteRowsTest, AQueryObjectReadsTheKeptRows) {
  TempFolder folder;
  auto connection = testing::OpenDatabase(folder);
  connection->ExecuteNative(kTable);
  for (const char16_t* row : kRows) connection->ExecuteNative(row);
  const ResultSet whole = connection->Execute(u"SELECT * FROM T WHERE rowid > 1").rows;

  SqlQuery query(connection.get());
  query.AddSql(u"SELECT * FROM T");
  query.AddSql(u"WHERE rowid > :From");
  query.ParamByName(u"From").value = Value::Integer(1);
  query.Open();
  EXPECT_EQ(query.RecordCount(), static_cast<std::int64_t>(whole.rows.size()));
  std::size_t row = 0;
  for (query.First(); !query.Eof(); query.Next(), ++row) {
    ASSERT_LT(row, whole.rows.size());
    for (int column = 0; column < query.FieldCount(); ++column)
      EXPECT_EQ(query.Fields(column).AsValue(), whole.rows[row][static_cast<std::size_t>(column)]);
    EXPECT_EQ(query.FieldByName(u"T").AsValue(), whole.rows[row][4]);
  }
  EXPECT_EQ(row, whole.rows.size());
  EXPECT_THROW(query.FieldByName(u"Missing"), DbError);
  query.Close();
  EXPECT_TRUE(query.Eof());
}

}  // namespace
}  // namespace rt::db
