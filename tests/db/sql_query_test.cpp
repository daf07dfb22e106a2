/*
 * Tests SqlQuery, which holds statement text and the named parameters found in it, sends both to
 * its Connection and walks the rows that come back. ScriptedConnection answers every Execute with
 * one set StatementResult and records what it was sent, so each test checks both what the query
 * reads and what reached the connection. The tests follow the order a caller keeps: give a
 * connection, add text, set values by name, then Open for rows or ExecSQL for a count. Without an
 * open connection, both fail before anything is sent.
 */
#include "db/sql_query.h"

#include <gtest/gtest.h>

#include "db/error.h"

namespace rt::db {
namespace {

// A connection that answers every statement with a set result and records
// what it was sent.
class ScriptedConnection : public Connection {
 public:
  String DriverName() const override { return u"scripted"; }
  void Open(const ConnectionParams&) override { open = true; }
  void Close() noexcept override { open = false; }
  bool Connected() const override { return open; }
  void BeginTransaction(IsolationLevel) override {}
  void Commit() override {}
  void Rollback() override {}
  bool InTransaction() override { return false; }
  // Keeps every text sent but only the last call's parameters, and gives the same answer each
  // time.
  StatementResult Execute(StringView sql, const std::vector<Param>& params) override {
    sent.emplace_back(sql);
    sentParams = params;
    return answer;
  }
  std::int64_t CallProcedure(StringView, std::vector<Param>&) override { return 0; }

  // Starts connected, so a query runs without an Open call; a test sets it false to see the query
  // refuse.
  bool open = true;
  StatementResult answer;
  std::vector<String> sent;
  std::vector<Param> sentParams;
};

// Two rows whose second column is null in the first and 12 in the second, for the null and integer
// reads.
StatementResult TwoAccounts() {
  StatementResult r;
  r.hasRows = true;
  r.rows.columns = {u"AccountNumber", u"ExportProjectCodeNumber"};
  r.rows.types = {FieldType::kText, FieldType::kInteger};
  r.rows.rows = {{Value::Text(u"3740"), Value()}, {Value::Text(u"3741"), Value::Integer(12)}};
  return r;
}

// Each name comes once, compared without regard to case, in order of first use. Quoted text,
// comments and '::' yield no name.
TEST(SqlQueryTest, ParametersComeFromTheTextInOrderOfFirstUse) {
  EXPECT_EQ(ParamNamesOf(u"SELECT * FROM A WHERE a = :One AND b = ':Two' AND c = :one /* :Three */ AND d=:Four::x"),
            (std::vector<String>{u"One", u"Four"}));
}

// AddSql joins texts with CRLF and rebuilds the parameter list, keeping the value and spelling of
// a name that stays. Lookup ignores case, and an unknown name throws.
TEST(SqlQueryTest, ChangingTheTextKeepsValuesOfParametersThatStay) {
  ScriptedConnection connection;
  SqlQuery query(&connection);
  query.AddSql(u"SELECT * FROM Accounts WHERE AccountType = :atDiff");
  query.ParamByName(u"ATDIFF").value = Value::Integer(7);
  query.AddSql(u" AND Code = :Code");
  ASSERT_EQ(query.Params().size(), 2u);
  EXPECT_EQ(query.Params()[0].name, u"atDiff");
  EXPECT_EQ(query.Params()[0].value.AsInteger(), 7);
  EXPECT_TRUE(query.Params()[1].value.IsNull());
  EXPECT_THROW(query.ParamByName(u"Missing"), DbError);
  EXPECT_EQ(query.Text(), u"SELECT * FROM Accounts WHERE AccountType = :atDiff\r\n AND Code = :Code");
}

// Field names match without regard to case, and a null integer reads as 0. Next past the last row
// reaches Eof, First rewinds, and after Close any field read throws.
TEST(SqlQueryTest, OpenReadsTheRowsAndWalksThem) {
  ScriptedConnection connection;
  connection.answer = TwoAccounts();
  SqlQuery query(&connection);
  query.AddSql(u"SELECT * FROM Accounts WHERE AccountType = :atDiff");
  query.ParamByName(u"atDiff").value = Value::Integer(7);
  query.Open();
  ASSERT_EQ(connection.sent.size(), 1u);
  EXPECT_EQ(connection.sentParams.at(0).value.AsInteger(), 7);
  EXPECT_TRUE(query.Active());
  EXPECT_FALSE(query.Eof());
  EXPECT_EQ(query.FieldByName(u"accountnumber").AsString(), u"3740");
  EXPECT_TRUE(query.FieldByName(u"ExportProjectCodeNumber").IsNull());
  EXPECT_EQ(query.FieldByName(u"ExportProjectCodeNumber").AsInteger(), 0);
  query.Next();
  EXPECT_EQ(query.Fields(1).AsInteger(), 12);
  EXPECT_EQ(query.Fields(1).DataType(), FieldType::kInteger);
  query.Next();
  EXPECT_TRUE(query.Eof());
  query.First();
  EXPECT_EQ(query.FieldByName(u"AccountNumber").AsString(), u"3740");
  EXPECT_THROW(query.FieldByName(u"Nope"), DbError);
  EXPECT_EQ(query.RecordCount(), 2);
  query.Close();
  EXPECT_TRUE(query.Eof());
  EXPECT_THROW(query.FieldByName(u"AccountNumber"), DbError);
}

TEST(SqlQueryTest, OpenOfAStatementWithoutRowsFails) {
  ScriptedConnection connection;
  SqlQuery query(&connection);
  query.AddSql(u"UPDATE Accounts SET Code = 'x'");
  EXPECT_THROW(query.Open(), DbError);
  EXPECT_FALSE(query.Active());
}

TEST(SqlQueryTest, ExecSqlGivesTheRowsAffected) {
  ScriptedConnection connection;
  connection.answer.rowsAffected = 3;
  SqlQuery query(&connection);
  query.AddSql(u"UPDATE Accounts SET Code = 'x'");
  EXPECT_EQ(query.ExecSQL(), 3);
  // With the argument true, an answer of -1 rows affected comes back as 0.
  connection.answer.rowsAffected = -1;
  EXPECT_EQ(query.ExecSQL(true), 0);
}

TEST(SqlQueryTest, NeedsAnOpenConnection) {
  SqlQuery query;
  query.AddSql(u"SELECT 1");
  EXPECT_THROW(query.Open(), DbError);
  ScriptedConnection connection;
  connection.open = false;
  query.SetConnection(&connection);
  EXPECT_THROW(query.ExecSQL(), DbError);
  EXPECT_TRUE(connection.sent.empty());
}

}  // namespace
}  // namespace rt::db
