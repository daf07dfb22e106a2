// The hotel's customer procedures on the embedded database, over every
// configuration that runs T-SQL through the dialect session (the embedded
// driver, and the ODBC driver with the SQLite ODBC driver behind it): what
// each one changes, what it leaves, the row it answers with, its catalogue
// entry, and how it fails.

#include "db/hotel/customer_procedures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/drivers.h"
#include "db/error.h"
#include "platform/testing/fake_env.h"
#include "schema/embedded_schema.h"
#include "tests/db/driver_configurations.h"
#include "tests/db/hotel/hotel_test_database.h"

namespace rt::db::hotel {
namespace {

using platform::testing::TempFolder;
using testing::DriverConfiguration;
using ::testing::HasSubstr;

// Every parameter made here is declared kInteger whatever the Value holds, so the text cases in
// BadInputsFailAsTheServersCallsDo send text in an integer-declared parameter and leave the
// conversion to the procedure.
Param In(StringView name, Value value) {
  return Param{String(name), FieldType::kInteger, ParamDirection::kInput, std::move(value)};
}

// The one row a deletion answers with.
struct DeleteAnswer {
  // Read from TotalRowsAffected: every row removed, the customers and the rows of other tables
  // that belonged to them.
  std::int64_t deleted;
  std::int64_t total;
  // Read from TimeSpent, a datetime value measured in days, so 1.0 / 24 is an hour.
  Value spent;
};

// Checks the answer's shape and reads its single row; on any other row count it records a failure
// and returns -1s with a NULL time, so the caller's expectations fail instead of indexing past the
// rows.
DeleteAnswer AnswerOf(const StatementResult& result) {
  EXPECT_TRUE(result.hasRows);
  EXPECT_EQ(result.rows.columns, (std::vector<String>{u"Deleted", u"TotalRowsAffected", u"TimeSpent"}));
  if (result.rows.RowCount() != 1) {
    ADD_FAILURE() << result.rows.RowCount() << " rows answered";
    return {-1, -1, Value()};
  }
  return {result.rows.At(0, 0).AsInteger(), result.rows.At(0, 1).AsInteger(), result.rows.At(0, 2)};
}

// Runs once per dialect configuration; each test gets a new database file in its own temporary
// folder.
class CustomerProceduresTest : public ::testing::TestWithParam<DriverConfiguration> {
 protected:
  void SetUp() override {
    // Registered before the connection is opened; TearDown registers again, so a test that
    // unregisters leaves them registered for the tests after it.
    RegisterCustomerProcedures();
    db_ = testing::OpenHotelTestDatabase(GetParam(), folder_.Join("hotel.db"));
    // A null connection means OpenHotelTestDatabase has already skipped or failed the test, and
    // the body does not run.
    if (db_ == nullptr) return;
    // Creates every table of the embedded schema on the new file, empty.
    for (const String& statement : schema::EmbeddedSchemaStatements()) db_->Execute(statement);
  }
  void TearDown() override { RegisterCustomerProcedures(); }

  void Run(StringView sql) { db_->Execute(sql); }
  // Reads the first column of the first row; at() throws when the query returns no row.
  std::int64_t Count(StringView sql) { return db_->Execute(sql).rows.rows.at(0).at(0).AsInteger(); }
  // Collects the first column of every row in the query's order.
  std::vector<std::int64_t> Numbers(StringView sql) {
    std::vector<std::int64_t> numbers;
    for (const auto& row : db_->Execute(sql).rows.rows) numbers.push_back(row.at(0).AsInteger());
    return numbers;
  }

  // Customers of every kind the deletions must tell apart.
  void InsertCustomers() {
    // Customer 15 has blank rather than NULL names and is still invalid; 17 is nameless but
    // billed. Ten customers in all, which the failure tests count.
    Run(u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, FirstName, LastName, HotelNumber, LocalHotel, "
        u"MarkAsDeleted) VALUES "
        u"(1, 7, NULL, 'Tarnholme', 1, 1, 0),"     // the local hotel
        u"(2, 7, NULL, 'Old hotel', 2, 0, 1),"     // a hotel marked deleted: kept
        u"(10, 1, 'Anna', 'Berg', NULL, 0, 1),"    // deleted, nothing refers to it: old
        u"(11, 1, 'Per', 'Lind', NULL, 0, 1),"     // deleted, but billed: kept
        u"(12, 2, NULL, 'Owner AB', NULL, 0, 1),"  // deleted, but owns a room: kept
        u"(13, 1, 'Eva', 'Ek', NULL, 0, 0),"       // live
        u"(14, 1, NULL, NULL, NULL, 0, 0),"        // no name: invalid
        u"(15, 1, '  ', '', 0, 0, NULL),"          // blank names: invalid
        u"(16, 7, NULL, NULL, 3, 0, 0),"           // a hotel without a name: kept
        u"(17, 1, NULL, NULL, NULL, 0, NULL)");    // no name, but billed: kept
    // The two lines billed to customers 11 and 17 through HotelCustomerNumber are what make those
    // customers billed.
    Run(u"INSERT INTO Transactions (AccountNumber, ChargedWithCard, CurrencyNumber, DateStamp, Debit, "
        u"FK_DepartmentNumber, FolioNumber, GlobalTransactionNumber, HotelCustomerNumber, InvoiceBillNumber, "
        u"MovedDeleted, OriginalGlobalTransactionNumber, Payment, Pieces, PriceOverwrite, "
        u"RealDateTimeforTransaction, ShowOnBillFlag, TextOverwrite, UserIDNumber, VATValue, WareNumber) VALUES "
        u"(3010, 0, 1, '2014-11-30', 1, 1, 1, 1, 11, 1, 0, 1, 0, 1, 10, '2014-11-30', 1, 'a', 1, 25, 1),"
        u"(3010, 0, 1, '2014-11-30', 1, 1, 1, 2, 17, 1, 0, 2, 0, 1, 10, '2014-11-30', 1, 'b', 1, 25, 1)");
    // Room 1 is owned by customer 12, which keeps 12 from deletion.
    Run(u"INSERT INTO Rooms (RoomNumber, Number, CustomerNumber, HotelNumber, OwnerSettlementType) "
        u"VALUES (1, '101', 12, 1, 1)");
    // Rows that belong to the customers 10 and 14.
    Run(u"INSERT INTO CustomerLinks (CustomerNumber, CustomerLinkNumber, LinkTypeNumber) "
        u"VALUES (10, 13, 0), (13, 10, 1), (13, 11, 0), (14, 13, 0)");
    // The 10 and 13 rows in MailAddresses and CustomerGeographic each leave one row behind after
    // 10 is deleted.
    Run(u"INSERT INTO MailAddresses (CustomerNumber, MailAddress, MailAddressType) "
        u"VALUES (10, 'anna@example.se', 0), (13, 'eva@example.se', 0)");
    Run(u"INSERT INTO CustomerGeographic (CustomerNumber, GeographicNumber) VALUES (10, 4), (13, 4)");
    Run(u"INSERT INTO CustomerXTABFollowUP (CustomerNumber, FollowupNumber) VALUES (10, 9)");
    Run(u"INSERT INTO CustomerAttachmentXTab (AttachmentNumber, CustomerNumber) VALUES (1, 10)");
  }

  // Holds the database file for the test's lifetime.
  TempFolder folder_;
  // Null when the database could not be opened.
  std::unique_ptr<Connection> db_;
};

// A procedure is one sysobjects row of xtype 'P'; its parameters are its syscolumns rows, in colid
// order, named with the @ prefix. DeleteInvalidCustomers has none, so its list is empty.
TEST_P(CustomerProceduresTest, TheCatalogueListsEveryProcedureWithItsParameters) {
  const struct {
    const char16_t* procedure;
    std::vector<const char16_t*> parameters;
  } cases[] = {
      {kCopyAttachments, {u"@OldCustomerNumber", u"@NewCustomerNumber"}},
      {kDeleteOldCustomers, {u"@DeletedFrom"}},
      {kDeleteInvalidCustomers, {}},
  };
  for (const auto& c : cases) {
    const std::vector<Param> name = {
        Param{u"Name", FieldType::kText, ParamDirection::kInput, Value::Text(c.procedure)}};
    // :Name binds the procedure's name as a text parameter.
    EXPECT_EQ(db_->Execute(u"SELECT COUNT(*) FROM sysobjects WITH (NOLOCK) WHERE name = :Name AND xtype = 'P'", name)
                  .rows.rows.at(0)
                  .at(0)
                  .AsInteger(),
              1)
        << ToUtf8(c.procedure);
    std::vector<String> listed;
    for (const auto& row : db_->Execute(u"SELECT c.name FROM syscolumns c WITH (NOLOCK) JOIN sysobjects o WITH "
                                        u"(NOLOCK) ON o.id = c.id WHERE o.name = :Name ORDER BY c.colid",
                                        name)
                               .rows.rows)
      listed.push_back(row.at(0).AsString());
    EXPECT_EQ(listed, std::vector<String>(c.parameters.begin(), c.parameters.end())) << ToUtf8(c.procedure);
  }
}

// The base customer 10 has attachments 1 and 2; the highest attachment number is 5, so the copies
// are 6 and 7, carrying file groups 7 and 3 in the base's order.
TEST_P(CustomerProceduresTest, CopyAttachmentsGivesTheTargetCopiesOfTheBaseCustomersAttachments) {
  Run(u"INSERT INTO Attachment (AttachmentNumber, FileGroup) VALUES (1, 7), (2, 3), (5, 1)");
  Run(u"INSERT INTO CustomerAttachmentXTab (AttachmentNumber, CustomerNumber) VALUES (1, 10), (2, 10), (5, 11)");
  std::vector<Param> params = {In(u"OldCustomerNumber", Value::Integer(10)),
                               In(u"NewCustomerNumber", Value::Integer(20))};
  // Both the "dbo."-qualified name and the bare name are accepted; the call returns 0.
  EXPECT_EQ(db_->CallProcedure(u"dbo.CopyAttachments", params), 0);

  // Two new attachments, numbered after the highest, with the base's file groups.
  EXPECT_EQ(Numbers(u"SELECT AttachmentNumber FROM CustomerAttachmentXTab WHERE CustomerNumber = 20 "
                    u"ORDER BY AttachmentNumber"),
            (std::vector<std::int64_t>{6, 7}));
  EXPECT_EQ(Numbers(u"SELECT FileGroup FROM Attachment WHERE AttachmentNumber IN (6, 7) ORDER BY AttachmentNumber"),
            (std::vector<std::int64_t>{7, 3}));
  // The base keeps its own; other customers are untouched.
  EXPECT_EQ(Numbers(u"SELECT AttachmentNumber FROM CustomerAttachmentXTab WHERE CustomerNumber = 10 "
                    u"ORDER BY AttachmentNumber"),
            (std::vector<std::int64_t>{1, 2}));
  // Customer 11 still has its one attachment, 5.
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM CustomerAttachmentXTab WHERE CustomerNumber = 11"), 1);

  // A customer without attachments gives nothing; NULL names no customer.
  const struct {
    const char* what;
    Value base;
  } nothing[] = {{"no attachments", Value::Integer(99)}, {"NULL", Value()}};
  // Customer 99 has no attachments, and a NULL base matches no customer. Either way customer 30
  // gets nothing, and Attachment keeps its 3 original rows plus the 2 copies, 5 in all.
  for (const auto& c : nothing) {
    std::vector<Param> call = {In(u"OldCustomerNumber", c.base), In(u"NewCustomerNumber", Value::Integer(30))};
    db_->CallProcedure(u"CopyAttachments", call);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM CustomerAttachmentXTab WHERE CustomerNumber = 30"), 0) << c.what;
  }
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Attachment"), 5);
}

// With @DeletedFrom 12 only customer 10 goes. Of the links, (10, 13) and (13, 10) go and two stay;
// mail 2 to 1, areas 2 to 1, follow-ups 1 to 0, attachment links 1 to 0.
TEST_P(CustomerProceduresTest, DeleteOldCustomersTakesTheDeletedCustomersNothingRefersToWithTheirRows) {
  InsertCustomers();
  std::vector<Param> params = {In(u"DeletedFrom", Value::Integer(12))};
  // OpenProcedure is used where the procedure answers with a row; CallProcedure is used where only
  // its effects are checked.
  const DeleteAnswer answer = AnswerOf(db_->OpenProcedure(u"DeleteOldCustomers", params));

  EXPECT_EQ(Numbers(u"SELECT CustomerNumber FROM Customer ORDER BY CustomerNumber"),
            (std::vector<std::int64_t>{1, 2, 11, 12, 13, 14, 15, 16, 17}));
  const struct {
    const char16_t* sql;
    std::int64_t left;
  } rows[] = {
      {u"SELECT COUNT(*) FROM CustomerLinks", 2},  // (13, 11) and (14, 13)
      {u"SELECT COUNT(*) FROM CustomerLinks WHERE CustomerNumber = 10 OR CustomerLinkNumber = 10", 0},
      {u"SELECT COUNT(*) FROM MailAddresses", 1},
      {u"SELECT COUNT(*) FROM CustomerGeographic", 1},
      {u"SELECT COUNT(*) FROM CustomerXTABFollowUP", 0},
      {u"SELECT COUNT(*) FROM CustomerAttachmentXTab", 0},
  };
  for (const auto& r : rows) EXPECT_EQ(Count(r.sql), r.left) << ToUtf8(r.sql);
  EXPECT_EQ(answer.deleted, 1);
  // The customer, two links, a mail address, an area, a follow-up, an attachment link.
  EXPECT_EQ(answer.total, 7);
  EXPECT_EQ(answer.spent.Type(), FieldType::kDateTime);
  EXPECT_GE(answer.spent.AsDateTime(), 0.0);
  // A time well below an hour, not a date.
  EXPECT_LT(answer.spent.AsDateTime(), 1.0 / 24);  // a time, well below an hour

  // Again: nothing left to delete.
  const DeleteAnswer again = AnswerOf(db_->OpenProcedure(u"DeleteOldCustomers", params));
  EXPECT_EQ(again.deleted, 0);
  EXPECT_EQ(again.total, 0);
}

// Customers 14 (NULL names) and 15 (blank names) go. 16 is a hotel and 17 is billed, so both stay.
// The total is 2 customers plus the link (14, 13), which is 3.
TEST_P(CustomerProceduresTest, DeleteInvalidCustomersTakesTheNamelessCustomersThatAreNoHotelAndNotBilled) {
  InsertCustomers();
  std::vector<Param> params;
  const DeleteAnswer answer = AnswerOf(db_->OpenProcedure(u"DeleteInvalidCustomers", params));
  EXPECT_EQ(Numbers(u"SELECT CustomerNumber FROM Customer ORDER BY CustomerNumber"),
            (std::vector<std::int64_t>{1, 2, 10, 11, 12, 13, 16, 17}));
  EXPECT_EQ(answer.deleted, 2);
  EXPECT_EQ(answer.total, 3);  // and the link (14, 13)
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM CustomerLinks WHERE CustomerNumber = 14"), 0);
}

// The procedure does not end the caller's transaction, so rolling back restores 14 and 15, and
// committing makes the deletion stay.
TEST_P(CustomerProceduresTest, InsideTheCallersTransactionTheWorkIsTheCallers) {
  InsertCustomers();
  db_->BeginTransaction(IsolationLevel::kReadCommitted);
  std::vector<Param> params;
  db_->OpenProcedure(u"DeleteInvalidCustomers", params);
  EXPECT_TRUE(db_->InTransaction());
  db_->Rollback();
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Customer WHERE CustomerNumber IN (14, 15)"), 2);

  db_->BeginTransaction(IsolationLevel::kReadCommitted);
  db_->CallProcedure(u"DeleteInvalidCustomers", params);
  db_->Commit();
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Customer WHERE CustomerNumber IN (14, 15)"), 0);
}

// Runs twice on the same data, without and then within a caller's transaction. Both times the
// links already deleted come back. Without a caller's transaction none is left open; with one, the
// caller's is still open and is then committed.
TEST_P(CustomerProceduresTest, AFailedDeletionLeavesEveryRowAndTheCallersTransaction) {
  InsertCustomers();
  // A table the deletion needs is gone half-way: the links are deleted
  // before the missing table is reached, and must come back.
  Run(u"DROP TABLE CustomerXTABFollowUP");
  for (const bool callerTransaction : {false, true}) {
    if (callerTransaction) db_->BeginTransaction(IsolationLevel::kReadCommitted);
    std::vector<Param> params = {In(u"DeletedFrom", Value::Integer(12))};
    EXPECT_THROW(db_->OpenProcedure(u"DeleteOldCustomers", params), DbError) << callerTransaction;
    EXPECT_EQ(db_->InTransaction(), callerTransaction);
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM CustomerLinks"), 4) << callerTransaction;
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Customer"), 10) << callerTransaction;
    if (callerTransaction) db_->Commit();
  }
}

// Each failure has to carry the SQL Server wording. 99999999999 is beyond the int range
// (2147483647 at most) and 1.5 is no whole number; the text with a DELETE in it fails conversion,
// and Customer still has its 10 rows at the end.
TEST_P(CustomerProceduresTest, BadInputsFailAsTheServersCallsDo) {
  const struct {
    const char* what;
    const char16_t* procedure;
    std::vector<Param> params;
    const char* message;
  } cases[] = {
      {"missing input",
       kCopyAttachments,
       {In(u"OldCustomerNumber", Value::Integer(1))},
       "expects parameter '@NewCustomerNumber'"},
      {"no input at all", kDeleteOldCustomers, {}, "expects parameter '@DeletedFrom'"},
      {"text",
       kCopyAttachments,
       {In(u"OldCustomerNumber", Value::Text(u"1; DELETE FROM Customer")), In(u"NewCustomerNumber", Value::Integer(2))},
       "Error converting data type varchar to int."},
      {"a number too large",
       kDeleteOldCustomers,
       {In(u"DeletedFrom", Value::Text(u"99999999999"))},
       "Error converting data type varchar to int."},
      {"a fraction",
       kDeleteOldCustomers,
       {In(u"DeletedFrom", Value::Text(u"1.5"))},
       "Error converting data type varchar to int."},
  };
  InsertCustomers();
  for (const auto& c : cases) {
    // CallProcedure is handed a mutable vector, so each const case is copied first.
    std::vector<Param> params = c.params;
    try {
      db_->CallProcedure(c.procedure, params);
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const DbError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
    }
  }
  // A whole number as text is taken as the server takes it.
  std::vector<Param> params = {In(u"OldCustomerNumber", Value::Text(u" 10 ")),
                               In(u"NewCustomerNumber", Value::Integer(13))};
  // " 10 " passes conversion despite its spaces.
  EXPECT_NO_THROW(db_->CallProcedure(kCopyAttachments, params));
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM Customer"), 10);
}

// After unregistering, a call throws and the catalogue no longer lists the procedure; TearDown
// registers it again.
TEST_P(CustomerProceduresTest, UnregisteredTheyAreUnknownToTheDatabase) {
  UnregisterCustomerProcedures();
  std::vector<Param> params;
  EXPECT_THROW(db_->OpenProcedure(kDeleteInvalidCustomers, params), DbError);
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM sysobjects WITH (NOLOCK) WHERE xtype = 'P' AND name = 'CopyAttachments'"), 0);
}

// Names each instantiation after its driver configuration.
std::string NameOf(const ::testing::TestParamInfo<DriverConfiguration>& configuration) {
  return testing::ConfigurationName(configuration.param);
}

// Only the configurations that run T-SQL through the dialect session.
INSTANTIATE_TEST_SUITE_P(Dialect, CustomerProceduresTest, ::testing::ValuesIn(testing::DialectConfigurations()),
                         NameOf);

}  // namespace
}  // namespace rt::db::hotel
