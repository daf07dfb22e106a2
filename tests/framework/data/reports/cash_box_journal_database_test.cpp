// The cash-box journal on a real embedded hotel database, through each
// backend this build has (the embedded driver; the ODBC driver with the
// SQLite ODBC driver behind it): a cash box's day of every kind the journal
// lists, with the edges of the period, a drawer opened three times, a sale
// line before and after its bill and lines not shown on the bill, compared
// with the rows worked out by hand; each list's restriction of its kinds;
// and the statement the session received, as written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/dialect/session.h"
#include "db/error.h"
#include "framework/data/reports/cash_box_journal.h"
#include "framework/sessions/state_collection.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/broadcaster.h"
#include "host/sample_hotel.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/data/test_hotel_database.h"
#include "tests/framework/sessions/adapter_test_support.h"
#include "tools/date_helpers.h"

namespace rt::framework {
namespace {

using platform::testing::TempFolder;
using testing::Backend;

const db::TDateTime kDay = tools::EncodeDate(2014, 11, 30);

// The hotel Tarnholme (customer 1) with the cash box R1; a second hotel
// (customer 3) without one. Times are the day's unless they say otherwise.
const char16_t* const kFixture[] = {
    u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, HotelNumber, LastName) VALUES "
    u"(1, 7, 1, 'Tarnholme'), (3, 7, 3, 'Annex')",
    u"INSERT INTO Personel (UserIDNumber, UserIDCode) VALUES (7, 'anna'), (8, 'lars')",
    u"INSERT INTO Departments (PK_Department, DepartmentNumber, HotelNumber) VALUES (1, 'A', 1)",
    u"INSERT INTO CashBox (PK_CashBox, Name, CashRegisterMarking, FK_Department, FK_CustomerHotel, Amount, OpenCount) "
    u"VALUES (2, 'Reception', 'R1', 1, 1, 650.5, 3)",
    u"INSERT INTO Waregroups (WareGroupNumber, Text, SortNumber) VALUES (10, 'Food', 1), (20, 'Payments', 9)",
    u"INSERT INTO Ware (WareNumber, WareName, WareGroupNumber, SortNumber, Type, Price) VALUES "
    u"(100, 'Lunch', 10, 5, 0, 95), (200, 'Cash', 20, 1, 0, 0)",
    u"INSERT INTO WareDepartmentsXtab (WareNumber, FK_Department) VALUES (100, 1)",
    u"INSERT INTO Folios (FolioNumber, HotelCustomerNumber, ReferenceNumber, GuestNumber) VALUES "
    u"(1001, 1, 501, 1), (1002, 1, 502, 1), (1003, 1, 503, 2)",
    u"INSERT INTO FolioBillXTab (BillNumber, FolioNumber, HotelCustomerNumber) VALUES (9001, 1002, 1), (9002, 1003, 1)",
    u"INSERT INTO Invoices (BillNumber, HotelCustomerNumber, FkDepartment, InvoiceNumber, DateTimeStamp, "
    u"CashRegisterMarking, ManufactIdFCU, UserIdNumber, CopyPrinted) VALUES "
    u"(9001, 1, 1, 7001, '2014-11-30 12:10:00.000', 'R1', 'FCU-9', 7, 1), "
    u"(9002, 1, 1, 7002, '2014-11-30 14:10:00.000', 'R1', 'FCU-9', 8, 0)",
    // 1 unbilled; 2 billed with its payment line 3; 4 the day before and 6
    // the day after; 5 the day's last moment; 7 on a bill without payment
    // lines; 8 not shown on the bill.
    u"INSERT INTO Transactions (TransactionNumber, FolioNumber, DateStamp, Pieces, PriceOverwrite, VATValue, "
    u"ShowOnBillFlag, Payment, WareNumber, UserIDNumber, TextOverwrite, InvoiceBillNumber, HotelCustomerNumber, "
    u"FK_DepartmentNumber, AccountNumber, ChargedWithCard, CurrencyNumber, Debit, GlobalTransactionNumber, "
    u"MovedDeleted, OriginalGlobalTransactionNumber, RealDateTimeforTransaction) VALUES "
    u"(1, 1001, '2014-11-30 10:15:00.000', 2, 190, 12, 1, 0, 100, 7, 'Lunch', NULL, 1, 1, 3010, 0, 1, 1, 1, 0, 1, "
    u"'2014-11-30 10:15:00.000'), "
    u"(2, 1002, '2014-11-30 12:00:00.000', 1, 100, 25, 1, 0, 100, 7, 'Lunch', 9001, 1, 1, 3010, 0, 1, 1, 2, 0, 2, "
    u"'2014-11-30 12:00:00.000'), "
    u"(3, 1002, '2014-11-30 12:05:00.000', -1, 100, 0, 1, 3, 200, 7, 'Cash', 9001, 1, 1, 3010, 0, 1, 0, 3, 0, 3, "
    u"'2014-11-30 12:05:00.000'), "
    u"(4, 1001, '2014-11-29 23:59:59.000', 1, 40, 25, 1, 0, 100, 7, 'Coffee', NULL, 1, 1, 3010, 0, 1, 1, 4, 0, 4, "
    u"'2014-11-29 23:59:59.000'), "
    u"(5, 1001, '2014-11-30 23:59:59.997', 1, 30, 25, 1, 0, 100, 8, 'Late snack', NULL, 1, 1, 3010, 0, 1, 1, 5, 0, 5, "
    u"'2014-11-30 23:59:59.997'), "
    u"(6, 1001, '2014-12-01 00:00:00.000', 1, 30, 25, 1, 0, 100, 8, 'Breakfast', NULL, 1, 1, 3010, 0, 1, 1, 6, 0, 6, "
    u"'2014-12-01 00:00:00.000'), "
    u"(7, 1003, '2014-11-30 14:00:00.000', 1, 50, 6, 1, 0, 100, 8, 'Sauna', 9002, 1, 1, 3010, 0, 1, 1, 7, 0, 7, "
    u"'2014-11-30 14:00:00.000'), "
    u"(8, 1001, '2014-11-30 11:00:00.000', 1, 99, 25, 0, 0, 100, 7, 'Hidden', NULL, 1, 1, 3010, 0, 1, 1, 8, 0, 8, "
    u"'2014-11-30 11:00:00.000')",
    u"INSERT INTO TransactionsRelation (FK_TransactionNumber, FK_CashBox) VALUES (1, 2)",
    u"INSERT INTO Products (ProductNumber, ProductName) VALUES (40, 'Christmas stay')",
    u"INSERT INTO RoomTypes (RoomTypeNumber, Type) VALUES (3, 'Double')",
    u"INSERT INTO ProductPrice (ProductNumber, DateStamp, RoomTypeNumber) VALUES (40, '2014-12-24 00:00:00.000', 3)",
    u"INSERT INTO ProductHotelXTAB (ProductNumber, HotelCustomerNumber) VALUES (40, 1)",
    // The audit log: the drawer opened three times (and once the day before),
    // the petty cash, a ware's and a product's price, a Z print and its copy,
    // an X print, and a copy of receipt 9001.
    u"INSERT INTO Audit_Log_Transactions (Audit_Log_Transaction_Id, Table_Name, Modified_Date, FK_UserIdNumber, "
    u"FK_CashBox, SysObj_id) VALUES "
    u"(1, 'CashBox', '2014-11-30 09:00:00.000', 7, 2, 501), (2, 'CashBox', '2014-11-30 11:00:00.000', 7, 2, 501), "
    u"(3, 'CashBox', '2014-11-30 16:00:00.000', 8, 2, 501), (4, 'CashBox', '2014-11-30 17:00:00.000', 8, 2, 501), "
    u"(5, 'Ware', '2014-11-30 08:00:00.000', 7, NULL, 502), "
    u"(6, 'ProductPrice', '2014-11-30 08:30:00.000', 7, NULL, 503), "
    u"(7, 'IdentityFields', '2014-11-30 22:00:00.000', 8, 2, 504), "
    u"(8, 'IdentityFields', '2014-11-30 15:00:00.000', 8, 2, 504), "
    u"(9, 'IdentityFields', '2014-11-30 22:30:00.000', 7, 2, 504), "
    u"(10, 'Invoices', '2014-11-30 13:00:00.000', 7, 2, 505), "
    u"(11, 'CashBox', '2014-11-29 18:00:00.000', 7, 2, 501)",
    u"INSERT INTO Audit_Log_Data (Audit_Log_Transaction_Id, Col_Name, Key1, Key2, Key3, Old_Value, New_Value) VALUES "
    u"(1, 'OpenCount', '2', NULL, NULL, '0', '1'), (2, 'OpenCount', '2', NULL, NULL, '1', '2'), "
    u"(3, 'OpenCount', '2', NULL, NULL, '2', '3'), (4, 'Amount', '2', NULL, NULL, '500', '650.50'), "
    u"(5, 'Price', '100', NULL, NULL, '90', '95'), "
    u"(6, 'Price1', '40', '2014-12-24 00:00:00.000', '3', '1200', '1350'), "
    u"(7, 'IdentityField', 'CASHBOXREPORTPRINTIDENTITY', NULL, NULL, '40', '41'), "
    u"(8, 'IdentityField', 'CASHBOXXREPORTPRINTIDENTITY', NULL, NULL, '16', '17'), "
    u"(9, 'IdentityField', 'CASHBOXREPORTPRINTCOPYIDENTITY', NULL, NULL, '2', '3'), "
    u"(10, 'CopyPrinted', '9001', '1', '1', '0', '1'), (11, 'OpenCount', '2', NULL, NULL, '5', '6')",
    u"INSERT INTO Audit_Log_TransactionAudit_Log_TransactionXTab (FKAudit_Log_Transaction_Id1, "
    u"FKAudit_Log_Transaction_Id2) VALUES (7, 9)",
};

struct Row {
  int kind;  // the selection that gives it (CBE differs for billed sales)
  std::string columns;
};

// Worked out by hand: the twenty columns joined by "|", NULL as "-", in the
// journal's order (LineDate first).
const std::vector<Row> kDayRows = {
    {5, "2014-11-30 08:00:00.000|20141130|-|90|-|95|-|Lunch|Food|5|5|-|1|||-|-|-|-|anna"},
    {6,
     "2014-11-30 08:30:00.000|20141130|-|1200|-|1350|-|Double|Christmas stay|6|-|-|2014-12-24 00:00:00.000|Price1||"
     "-|-|-|-|anna"},
    {0, "2014-11-30 10:15:00.000|20141130|2|190|1|20.3571|12|Lunch|Food|0|-|-|1001|R1||501|1|1|Tarnholme|anna"},
    {0, "2014-11-30 12:00:00.000|20141130|1|100|2|20|25|Lunch|Food|1|9001|-|1002|-||502|1|1|Tarnholme|anna"},
    {0, "2014-11-30 12:05:00.000|20141130|-1|-100|3|0|0|Cash|Payments|1|9001|-|1002|-||502|1|1|Tarnholme|anna"},
    {2,
     "2014-11-30 12:10:00.000|20141130|1|-|7001|-|-|Cash Receipt Sales|-|2|9001|9001|1002|R1|FCU-9|502|1|1|"
     "Tarnholme|anna"},
    {10,
     "2014-11-30 13:00:00.000|20141130|-1|-|7001|-|-|Cash Receipt Copy|-|10|9001|9001|1002|R1|FCU-9|502|1|1|"
     "Tarnholme|anna"},
    {0, "2014-11-30 14:00:00.000|20141130|1|50|7|2.8302|6|Sauna|Food|1|9002|-|1003|-||503|2|1|Tarnholme|lars"},
    {1,
     "2014-11-30 14:10:00.000|20141130|1|-|7002|-|-|Cash Receipt Sales|-|1|9002|9002|1003|R1|FCU-9|503|2|1|"
     "Tarnholme|lars"},
    {8, "2014-11-30 15:00:00.000|20141130|-|-|-|-|-|X-Report Print|-|8|-|-|-|R1||-|-|1|Tarnholme|lars"},
    {3, "2014-11-30 16:00:00.000|20141130|-|-|-|-|-|Cash Drawer Opening|-|3|-|-|-|R1||-|-|1|Tarnholme|lars"},
    {4, "2014-11-30 17:00:00.000|20141130|-|650.5|-|-|-|Petty Cash Change|-|4|-|-|-|R1||-|-|1|Tarnholme|lars"},
    {7, "2014-11-30 22:00:00.000|20141130|-|-|-|-|-|Z-Report Print|-|7|41|-|-|R1||-|-|1|Tarnholme|lars"},
    {9, "2014-11-30 22:30:00.000|20141130|-|-|-|-|-|Z-Report Copy|-|9|41|-|-|R1||-|-|1|Tarnholme|anna"},
    {0, "2014-11-30 23:59:59.997|20141130|1|30|5|6|25|Late snack|Food|0|-|-|1001|-||501|1|1|Tarnholme|lars"},
};

const std::vector<std::string> kColumns = {"LineDate",
                                           "GroupDate",
                                           "Pieces",
                                           "PriceOverwrite",
                                           "TransactionNumber",
                                           "Tax",
                                           "TaxPercent",
                                           "TextOverwrite",
                                           "Waregroup",
                                           "CBE",
                                           "BillNumber",
                                           "MergeBillNumber",
                                           "FolioNumber",
                                           "CashRegisterMarking",
                                           "ManufactIdFCU",
                                           "ReferenceNumber",
                                           "GuestNumber",
                                           "CustomerNumber",
                                           "HotelName",
                                           "UserIDCode"};

// A value as the rows above write it: whole numbers without a fraction,
// others with the digits they need; a date as the embedded database keeps it.
std::string Cell(const db::Field& field) {
  if (field.IsNull()) return "-";
  const db::Value& value = field.AsValue();
  const db::FieldType type = value.Type();
  if (type == db::FieldType::kInteger || type == db::FieldType::kFloat || type == db::FieldType::kCurrency) {
    const double number = value.AsFloat();
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.10g", number == 0.0 ? 0.0 : number);
    return buffer;
  }
  if (type == db::FieldType::kDateTime) return ToUtf8(db::FormatSqlDateTime(value.AsDateTime(), true));
  const std::string text = ToUtf8(value.AsString());
  // A driver that types a column by its text gives numbers as text: the
  // same number written the same way.
  if (!text.empty() && text.find_first_not_of("-0123456789.") == std::string::npos) {
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (*end == '\0') {
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.10g", number == 0.0 ? 0.0 : number);
      return buffer;
    }
  }
  return text;
}

class CashBoxJournalDatabaseTest : public ::testing::TestWithParam<Backend> {
 protected:
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  void SetUp() override {
    scopedEnv_.emplace(env_);
    db_ = testing::MakeTestHotelDatabase(GetParam(), File(), folder_.Join("UserId.Sys"));
    if (db_ == nullptr) return;
    for (const char16_t* sql : kFixture) db_->Execute(sql);
    TCashBoxJournalUnitController::Initialization();
    TPoolableUnitController::Initialization();
    TMorvaneBroadcasterUnitController::Initialization();
    StateCollection()->Init(TPoolType::ptNormal, FromUtf8(folder_.Join("UserId.Sys")), u"");
  }
  void TearDown() override {
    TPoolableUnitController::Finalization();
    TMorvaneBroadcasterUnitController::Finalization();
    TCashBoxJournalUnitController::Finalization();
    scopedEnv_.reset();
  }

  std::string File() const { return folder_.Join("hotel.db"); }

  // The journal's rows for the day with the lists given.
  std::vector<std::string> Journal(TXState& AState, const std::vector<String>& ALists = {u"", u"", u"", u"", u""}) {
    TCashBoxFX q(nullptr, &AState);
    SelectForJournalReport(q, kDay, kDay, ALists[0], ALists[1], ALists[2], ALists[3], ALists[4]);
    q.Open();
    std::vector<std::string> names;
    for (int i = 0; i < q.FieldCount(); ++i) names.push_back(ToUtf8(q.Fields(i).FieldName()));
    EXPECT_EQ(names, kColumns);
    std::vector<std::string> rows;
    for (q.First(); !q.Eof(); q.Next()) {
      std::string text;
      for (int i = 0; i < q.FieldCount(); ++i) text += (i == 0 ? "" : "|") + Cell(q.Fields(i));
      rows.push_back(text);
    }
    sent_ = q.SQLText();
    return rows;
  }

  static std::vector<std::string> RowsWithout(const std::set<int>& AKinds) {
    std::vector<std::string> rows;
    for (const Row& row : kDayRows)
      if (AKinds.count(row.kind) == 0) rows.push_back(row.columns);
    return rows;
  }

  platform::testing::FakeEnv env_;
  std::optional<platform::ScopedEnv> scopedEnv_;
  TempFolder folder_;
  std::unique_ptr<db::Connection> db_;
  String sent_;
};

TEST_P(CashBoxJournalDatabaseTest, ADayOfEveryKindGivesTheRowsWorkedOutByHand) {
  TXState& state = TXState::Get(u"Journal");
  const std::int64_t spid = state.SQLConnection().Execute(u"SELECT @@SPID").rows.rows.at(0).at(0).AsInteger();
  EXPECT_EQ(Journal(state), RowsWithout({}));
  // Sent as written: the driver's dialect step alone makes it run.
  EXPECT_EQ(ToUtf8(db::dialect::Session::LastStatementOf(spid).value_or(u"(none)")), ToUtf8(sent_));
  EXPECT_THAT(ToUtf8(sent_), ::testing::HasSubstr("dbo.GetTaxAmount(T.TransactionNumber)"));
  TXState::Drop(&state, false);
}

TEST_P(CashBoxJournalDatabaseTest, TheSaleLineOfAFolioBilledLaterCarriesItsBill) {
  db_->Execute(
      u"INSERT INTO Invoices (BillNumber, HotelCustomerNumber, FkDepartment, InvoiceNumber, DateTimeStamp, "
      u"CashRegisterMarking, ManufactIdFCU, UserIdNumber) VALUES (9003, 1, 1, 7003, '2014-12-01 09:00:00.000', 'R1', "
      u"'FCU-9', 8)");
  db_->Execute(u"INSERT INTO FolioBillXTab (BillNumber, FolioNumber, HotelCustomerNumber) VALUES (9003, 1001, 1)");
  std::vector<std::string> expected = RowsWithout({});
  for (std::string& row : expected) {
    for (const char* sale : {"2014-11-30 10:15:00.000|", "2014-11-30 23:59:59.997|"}) {
      if (row.rfind(sale, 0) != 0) continue;
      row.replace(row.find("|0|-|-|1001|"), 12, "|1|9003|-|1001|");
    }
  }
  TXState& state = TXState::Get(u"Journal");
  EXPECT_EQ(Journal(state), expected);
  TXState::Drop(&state, false);
}

TEST_P(CashBoxJournalDatabaseTest, EachListRestrictsOnlyItsKinds) {
  const struct {
    const char* what;
    std::vector<String> lists;  // hotels, departments, users, ware groups, wares
    std::vector<std::string> rows;
  } cases[] = {
      {"another hotel: nothing", {u"3", u"", u"", u"", u""}, {}},
      {"the hotel and another: everything", {u"3,1", u"", u"", u"", u""}, RowsWithout({})},
      {"another department: no sales, no receipts", {u"", u"4", u"", u"", u""}, RowsWithout({0, 1, 2})},
      {"another user: no sales, receipts or receipt copies", {u"", u"", u"9", u"", u""}, RowsWithout({0, 1, 2, 10})},
      {"another ware group: no sales", {u"", u"", u"", u"99", u""}, RowsWithout({0})},
      {"another ware: no sales, no payment lines", {u"", u"", u"", u"", u"999"}, RowsWithout({0, 2})},
  };
  TXState& state = TXState::Get(u"Journal");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Journal(state, c.lists), c.rows);
  }
  // Anna's lines of the hotel's one department, ware group and ware: her
  // payment line (ware 200) and its receipt line go, and with them Lars's
  // sales and receipt; the audit log's rows stay, the receipt copy (Anna's)
  // too.
  const std::vector<String> anna = {u"1", u"1", u"7", u"10", u"100"};
  const std::set<std::string> dropped = {"2014-11-30 12:05:00.000", "2014-11-30 12:10:00.000",
                                         "2014-11-30 14:00:00.000", "2014-11-30 14:10:00.000",
                                         "2014-11-30 23:59:59.997"};
  std::vector<std::string> rows;
  for (const Row& row : kDayRows)
    if (dropped.count(row.columns.substr(0, 23)) == 0) rows.push_back(row.columns);
  EXPECT_EQ(Journal(state, anna), rows);
  TXState::Drop(&state, false);
}

// The demo's hotel database (nightaudit demo): the restaurant's cash box K1
// on the demo's day.
TEST_P(CashBoxJournalDatabaseTest, TheDemoHotelsDayListsTheRestaurantsCashBox) {
  db_.reset();
  host::WriteSampleHotelDatabase(File());
  const std::vector<std::string> rows = {
      "2014-11-30 12:40:00.000|20141130|2|224|101|24|12|Dagens lunch|Restaurang|1|8101|-|6101|K1||4711|1|1|Tarnholme|BO",
      "2014-11-30 13:05:00.000|20141130|-1|-224|102|0|0|Kontant|Betalningar|1|8101|-|6101|K1||4711|1|1|Tarnholme|BO",
      "2014-11-30 13:06:00.000|20141130|1|-|1201|-|-|Cash Receipt Sales|-|2|8101|8101|6101|K1|FCU-0042|4711|1|1|"
      "Tarnholme|BO",
      "2014-11-30 13:07:00.000|20141130|-|-|-|-|-|Cash Drawer Opening|-|3|-|-|-|K1||-|-|1|Tarnholme|BO",
      "2014-11-30 13:10:00.000|20141130|-1|-|1201|-|-|Cash Receipt Copy|-|10|8101|8101|6101|K1|FCU-0042|4711|1|1|"
      "Tarnholme|BO",
      "2014-11-30 21:15:00.000|20141130|2|68|103|13.6|25|Kaffe|Restaurang|0|-|-|6102|K1||-|-|1|Tarnholme|BO",
      "2014-11-30 23:30:00.000|20141130|-|-|-|-|-|Z-Report Print|-|7|12|-|-|K1||-|-|1|Tarnholme|BO",
  };
  TXState& state = TXState::Get(u"Journal");
  EXPECT_EQ(Journal(state), rows);
  TXState::Drop(&state, false);
}

INSTANTIATE_TEST_SUITE_P(Drivers, CashBoxJournalDatabaseTest, ::testing::ValuesIn(testing::Backends()),
                         [](const ::testing::TestParamInfo<Backend>& param) { return std::string(param.param.name); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CashBoxJournalDatabaseTest);

}  // namespace
}  // namespace rt::framework
