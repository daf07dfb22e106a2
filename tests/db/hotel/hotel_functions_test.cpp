// The hotel database's functions on the embedded database, over every
// configuration that runs T-SQL through the dialect session (the embedded
// driver, and the ODBC driver with the SQLite ODBC driver behind it): the tax
// of transaction lines of each kind, and audit-log values in their types.

#include "db/hotel/hotel_functions.h"

#include <gtest/gtest.h>

#include <cstdio>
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

class HotelFunctionsTest : public ::testing::TestWithParam<DriverConfiguration> {
 protected:
  void SetUp() override {
    RegisterHotelFunctions();
    db_ = testing::OpenHotelTestDatabase(GetParam(), folder_.Join("hotel.db"));
    if (db_ == nullptr) return;
    for (const String& statement : schema::EmbeddedSchemaStatements()) db_->Execute(statement);
  }

  // The value of an expression with its SQLite type: "integer:95",
  // "real:20.3571", "text:Double", "null:-".
  std::string One(StringView expression) {
    const String sql = u"SELECT typeof(v), v FROM (SELECT " + String(expression) + u" AS v) AS x";
    const StatementResult result = db_->Execute(sql, {});
    EXPECT_EQ(result.rows.RowCount(), 1u) << ToUtf8(sql);
    if (result.rows.RowCount() != 1) return "(none)";
    const std::string type = ToUtf8(result.rows.At(0, 0).AsString());
    const Value& value = result.rows.At(0, 1);
    if (value.IsNull()) return type + ":-";
    if (type == "integer" || type == "real") {
      char buffer[40];
      std::snprintf(buffer, sizeof buffer, "%.10g", value.AsFloat() == 0.0 ? 0.0 : value.AsFloat());
      return type + ":" + buffer;
    }
    return type + ":" + ToUtf8(value.AsString());
  }

  TempFolder folder_;
  std::unique_ptr<Connection> db_;
};

TEST_P(HotelFunctionsTest, TheTaxIsTheVatInTheLinesGrossAmountSignedAsItsPieces) {
  db_->Execute(
      u"INSERT INTO Transactions (TransactionNumber, Pieces, PriceOverwrite, VATValue, FolioNumber, DateStamp, "
      u"ShowOnBillFlag, Payment, WareNumber, UserIDNumber, TextOverwrite, HotelCustomerNumber, FK_DepartmentNumber, "
      u"AccountNumber, ChargedWithCard, CurrencyNumber, Debit, GlobalTransactionNumber, MovedDeleted, "
      u"OriginalGlobalTransactionNumber, RealDateTimeforTransaction) "
      u"SELECT n, p, a, v, 1, '2014-11-30', 1, 0, 1, 1, 'x', 1, 1, 1, 0, 1, 1, n, 0, n, '2014-11-30' FROM ("
      u"SELECT 1 AS n, 1 AS p, 100 AS a, 25 AS v UNION ALL SELECT 2, 2, 190, 12 UNION ALL SELECT 3, 1, 50, 6 "
      u"UNION ALL SELECT 4, -1, 100, 25 UNION ALL SELECT 5, -1, -100, 25 UNION ALL SELECT 6, 1, 100, 0 "
      u"UNION ALL SELECT 7, 1, 100, NULL UNION ALL SELECT 8, 3, 0.01, 25)");
  const struct {
    int line;
    const char* tax;
  } cases[] = {
      {1, "real:20"},       // 100 at 25 %
      {2, "real:20.3571"},  // 190 at 12 %: 20.357142..., to the ten-thousandth
      {3, "real:2.8302"},   // 50 at 6 %
      {4, "real:-20"},      // a line of negative pieces takes back its tax
      {5, "real:-20"},      // whatever the sign of its stored price
      {6, "real:0"},        // no VAT
      {7, "real:0"},        // no rate
      {8, "real:0.002"},    // a cent at 25 %
      {99, "null:-"},       // no such line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(One(u"dbo.GetTaxAmount(" + FromAscii(std::to_string(c.line)) + u")"), c.tax);
  }
}

TEST_P(HotelFunctionsTest, AuditValuesComeBackInTheirTypes) {
  const struct {
    const char16_t* value;
    const char* result;
  } cases[] = {
      {u"'95'", "integer:95"},    {u"'650.50'", "real:650.5"}, {u"' -12.5 '", "real:-12.5"}, {u"'+3'", "integer:3"},
      {u"'1.2.3'", "text:1.2.3"}, {u"'12abc'", "text:12abc"},  {u"'Double'", "text:Double"}, {u"''", "text:"},
      {u"'-'", "text:-"},         {u"NULL", "null:-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.value));
    EXPECT_EQ(One(u"dbo.GetFieldValueByDataType(501, 'Price', CAST(" + String(c.value) + u" AS VARCHAR))"), c.result);
  }
}

TEST_P(HotelFunctionsTest, AfterUnregisteringACallFailsWithItsStatement) {
  UnregisterHotelFunctions();
  const String sql = u"SELECT dbo.GetTaxAmount(1)";
  try {
    db_->Execute(sql, {});
    ADD_FAILURE() << "ran";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("GetTaxAmount"), std::string::npos) << e.what();
  }
  RegisterHotelFunctions();
}

INSTANTIATE_TEST_SUITE_P(Dialect, HotelFunctionsTest, ::testing::ValuesIn(testing::DialectConfigurations()),
                         [](const ::testing::TestParamInfo<DriverConfiguration>& configuration) {
                           return testing::ConfigurationName(configuration.param);
                         });

}  // namespace
}  // namespace rt::db::hotel
