// The identity counters over a scripted connection: the statements of
// SelectNext (3, 4 and 5 arguments) and SelectIdentity word for word, the
// call of GetNextNumber with its parameters, the shared procedure object
// across states and the unit's stop, and GetNext without a state.

#include "framework/data/identity/identity_fx.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/data/morvane_fx.h"
#include "framework/sessions/session_exceptions.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using testing::ScriptedState;

// Each test starts the identity unit anew and uses a scripted state whose connection records
// executed statements and procedure calls. The fake clock supplies the AChangeDate handed to the
// procedure.
class IdentityFXTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }
  void SetUp() override {
    env_.now = {2014, 12, 1, 9, 15, 30, 0};
    scopedEnv_.emplace(env_);
    TIdentityFXUnitController::Initialization();
  }
  void TearDown() override {
    TIdentityFXUnitController::Finalization();
    scopedEnv_.reset();
  }

  // The state's procedure answers with the number given, and keeps what it was handed.
  static void Answer(ScriptedState& state, int number, std::vector<db::Param>* handed) {
    // Only the parameter named Identity is filled, with the given number, and the procedure
    // returns 0. The parameters are copied before that fill, so the copy shows Identity still
    // NULL.
    state.connection.procedure = [number, handed](std::vector<db::Param>& params) -> std::int64_t {
      if (handed != nullptr) *handed = params;
      for (db::Param& param : params)
        if (param.name == u"Identity") param.value = db::Value::Integer(number);
      return 0;
    };
  }

  platform::testing::FakeEnv env_;
  std::optional<platform::ScopedEnv> scopedEnv_;
  ScriptedState state_;
};

// Renders each parameter as its name, ' out' for an output, then '=' and its value or NULL, joined
// by '; '. A whole call can then be compared as one string.
std::string Describe(const std::vector<db::Param>& params) {
  std::string text;
  for (const db::Param& param : params) {
    if (!text.empty()) text += "; ";
    text += ToUtf8(param.name) + (param.direction == db::ParamDirection::kOutput ? " out" : "") + "=" +
            (param.value.IsNull() ? "NULL" : ToUtf8(param.value.AsString()));
  }
  return text;
}

TEST_F(IdentityFXTest, SelectNextWritesTheCallForItsNumberOfArguments) {
  struct Case {
    bool sepEcoDep;
    bool domino;
    int count;
    const char16_t* call;
  };
  // SepEcoDep alone selects the five-argument call that passes the login department. Without it,
  // Domino adds only the hotel customer; with neither, both places are a literal -1.
  const Case cases[] = {
      {false, false, 3, u"EXEC dbo.GetNextNumber :TableName, :Increase, @Identity OUTPUT, -1, -1, :AChangeDate"},
      {false, true, 4,
       u"EXEC dbo.GetNextNumber :TableName, :Increase, @Identity OUTPUT, :HotelCustomerNumber, -1, :AChangeDate"},
      {true, false, 5,
       u"EXEC dbo.GetNextNumber :TableName, :Increase, @Identity OUTPUT, :HotelCustomerNumber, :LoginPkDepartment, "
       u":AChangeDate"},
      {true, true, 5,
       u"EXEC dbo.GetNextNumber :TableName, :Increase, @Identity OUTPUT, :HotelCustomerNumber, :LoginPkDepartment, "
       u":AChangeDate"},
  };
  // Only a writeable state fetches metadata, and the test needs that to see SelectNext turn it
  // off.
  state_.SetWriteable(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "SepEcoDep " << c.sepEcoDep << ", Domino " << c.domino);
    TIdentityFX q(nullptr, &state_);
    ASSERT_TRUE(q.GetMetadata()) << "a writeable state fetches metadata until SelectNext";
    q.SelectNext(c.sepEcoDep, c.domino);
    EXPECT_EQ(q.NextParamCount(), c.count);
    // SelectNext builds a three-line batch: declare the output, execute the procedure, then select
    // the output. It prepares the batch but sends nothing to the connection.
    EXPECT_EQ(q.SQLLines(), (std::vector<String>{u"/*TIdentityFX.GetNextNumber*/DECLARE @Identity INT", c.call,
                                                 u"SELECT @Identity"}));
    EXPECT_FALSE(q.GetMetadata());
    EXPECT_TRUE(q.Prepared());
  }
  EXPECT_TRUE(state_.connection.executed.empty()) << "SelectNext only prepares";
}

TEST_F(IdentityFXTest, SelectIdentityWritesTheSeriesOverviewWordForWord) {
  // The overview is three SELECTs joined by UNION. IdentityInvoice bill and invoice rows match on
  // customer number, cancellation and reservation rows match on hotel number, and gift certificate
  // rows match on customer number. All three keep only type 7 customers whose hotel number, read
  // as 0 when NULL, is not negative.
  const std::vector<String> invoiceColumns = {
      u"  IdentityInvoice.IdentityField,",
      u"  CASE WHEN IdentityInvoice.HotelCustomerNumber = -1 THEN NULL ELSE Customer.LastName END AS LastName,",
      u"  Customer.HotelNumber,",
      u"  IdentityInvoice.HotelCustomerNumber",
  };
  const std::vector<String> fieldsColumns = {
      u"SELECT IdentityFields.DBTableName,",
      u"  IdentityFields.IdentityField,",
      u"  CASE WHEN IdentityFields.HotelCustomerNumber = -1 THEN NULL ELSE Customer.LastName END AS LastName,",
      u"  Customer.HotelNumber,",
      u"  IdentityFields.HotelCustomerNumber",
  };
  std::vector<String> expected = {u"/*TIdentityFX.SelectIdentity*/SELECT IdentityInvoice.DBTableName,"};
  const auto add = [&](const std::vector<String>& lines) {
    expected.insert(expected.end(), lines.begin(), lines.end());
  };
  add(invoiceColumns);
  add({u"FROM IdentityInvoice  WITH (NOLOCK)",
       u"INNER JOIN Customer  WITH (NOLOCK) ON Customer.CustomerNumber = IdentityInvoice.HotelCustomerNumber",
       u"  AND Customer.CustomerTypeNumber = 7", u"  AND ISNULL(Customer.HotelNumber, 0) >= 0",
       u"WHERE ((DBTableName = 'BILLIDENTITY') OR (DBTableName = 'INVOICEIDENTITY'))", u"UNION"});
  add(fieldsColumns);
  add({u"FROM IdentityFields  WITH (NOLOCK)",
       u"INNER JOIN Customer  WITH (NOLOCK) ON Customer.HotelNumber = IdentityFields.HotelCustomerNumber",
       u"  AND Customer.CustomerTypeNumber = 7", u"  AND ISNULL(Customer.HotelNumber, 0) >= 0",
       u"WHERE ((DBTableName = 'CANCELLATIONIDENTITY') OR (DBTableName = 'RESERVATIONIDENTITY'))", u"UNION"});
  add(fieldsColumns);
  add({u"FROM IdentityFields  WITH (NOLOCK)",
       u"INNER JOIN Customer  WITH (NOLOCK) ON Customer.CustomerNumber = IdentityFields.HotelCustomerNumber",
       u"  AND Customer.CustomerTypeNumber = 7", u"  AND ISNULL(Customer.HotelNumber, 0) >= 0",
       u"WHERE DBTableName = 'GIFTCERTIFICATEIDENTITY'", u"ORDER BY DBTableName, HotelCustomerNumber"});

  // An empty set, the bill type alone, and two other types together all yield the same statement,
  // so the set passed does not narrow it.
  for (const TIdentityTypeSet& set : {TIdentityTypeSet{}, TIdentityTypeSet{TIdentityType::idtBill},
                                      TIdentityTypeSet{TIdentityType::idtGiftCertificate, TIdentityType::idtRoom}}) {
    TIdentityFX q(nullptr, &state_);
    q.SelectIdentity(set);
    q.CreateSQL();
    EXPECT_EQ(q.SQLLines(), expected);
  }
}

TEST_F(IdentityFXTest, NightAuditGetNextNumberCallsTheProcedureWithTheCountersName) {
  std::vector<db::Param> handed;
  Answer(state_, 4711, &handed);
  // The credit card type goes to the procedure as the counter name Interface.CreditCard.SeqNo.
  // Increase 3 and hotel 12 pass through, the department goes as NULL, and the date goes as the
  // clock's year, month and day digits.
  EXPECT_EQ(TIdentityFX::NightAuditGetNextNumber(&state_, TIdentityType::idtCreditCard, 3, 12), 4711);
  EXPECT_EQ(state_.connection.procedures, std::vector<String>{u"GetNextNumber"});
  EXPECT_EQ(Describe(handed),
            "TableName=Interface.CreditCard.SeqNo; Increase=3; Identity out=NULL; HotelCustomerNumber=12; "
            "LoginPkDepartment=NULL; AChangeDate=20141201");
}

TEST_F(IdentityFXTest, GetNextDrawsOnTheStateGivenWithoutTheDepartmentOrTheDate) {
  std::vector<db::Param> handed;
  Answer(state_, 8, &handed);
  // The hotel and the step pass through, while the fourth and fifth arguments never reach the
  // procedure. The procedure's answer, 8, is returned as it is.
  EXPECT_EQ(TIdentityFX::GetNext(TIdentityType::idtBill, 1, -1, 3, 40000.0, &state_), 8);
  EXPECT_EQ(Describe(handed),
            "TableName=BILLIDENTITY; Increase=1; Identity out=NULL; HotelCustomerNumber=-1; LoginPkDepartment=NULL; "
            "AChangeDate=20141201");
}

TEST_F(IdentityFXTest, GetNextWithoutAStateFailsAndCallsNothing) {
  try {
    // With a null state the call throws before any procedure is run.
    TIdentityFX::GetNext(TIdentityType::idtBill, 1, -1, -1, 0, nullptr);
    ADD_FAILURE() << "no state, no number";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(ToUtf8(e.Message()),
              "class function TIdentityFX.GetNext: AState is not assigned. In Night Audit is has to be assigned to "
              "the nightAudit state");
  }
  EXPECT_TRUE(state_.connection.procedures.empty());
}

TEST_F(IdentityFXTest, TheSharedProcedureObjectDrawsOnEachCallersState) {
  ScriptedState other;
  Answer(state_, 1, nullptr);
  Answer(other, 2, nullptr);
  // One procedure object is shared, yet each call runs on the state it is given. The answers
  // alternate 1, 2, 1, and the calls split two to one between the connections.
  EXPECT_EQ(TIdentityFX::NightAuditGetNextNumber(&state_, TIdentityType::idtFolio, 1, -1), 1);
  EXPECT_EQ(TIdentityFX::NightAuditGetNextNumber(&other, TIdentityType::idtFolio, 1, -1), 2);
  EXPECT_EQ(TIdentityFX::NightAuditGetNextNumber(&state_, TIdentityType::idtFolio, 1, -1), 1);
  EXPECT_EQ(state_.connection.procedures.size(), 2u);
  EXPECT_EQ(other.connection.procedures.size(), 1u);
}

TEST_F(IdentityFXTest, AProcedureFailureReachesTheCallerWithItsText) {
  // The scripted failure is thrown back with the TExtStoredProc prefix and an empty Last SQL line
  // after a carriage return.
  state_.connection.failures.push_back("GetNextNumber: there is no counter 'FOLIOIDENTITY' for the hotel customer -1");
  try {
    TIdentityFX::NightAuditGetNextNumber(&state_, TIdentityType::idtFolio, 1, -1);
    ADD_FAILURE() << "the failure was swallowed";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(ToUtf8(e.Message()),
              "TExtStoredProc.ExecProc Exception: GetNextNumber: there is no counter 'FOLIOIDENTITY' for the hotel "
              "customer -1\rLast SQL:");
  }
}

TEST_F(IdentityFXTest, TheUnitsStopFreesTheSharedProcedureObject) {
  ScriptedState other;
  Answer(state_, 1, nullptr);
  Answer(other, 2, nullptr);
  TIdentityFX::NightAuditGetNextNumber(&state_, TIdentityType::idtFolio, 1, -1);
  // Restarting the unit drops the shared object. The next call builds one on the other state and
  // never touches the first state's connection again.
  TIdentityFXUnitController::Finalization();
  TIdentityFXUnitController::Initialization();
  // A new object, made on the first state it is given.
  EXPECT_EQ(TIdentityFX::NightAuditGetNextNumber(&other, TIdentityType::idtFolio, 1, -1), 2);
  EXPECT_EQ(state_.connection.procedures.size(), 1u);
}

TEST_F(IdentityFXTest, TheQuerysStateIsItsProceduresState) {
  ScriptedState other;
  TIdentityFX q(nullptr, &state_);
  // The query's procedure is GetNextNumber on the query's own state, and SetState moves both the
  // query and the procedure to the new state.
  EXPECT_EQ(q.NextSP().State(), &state_);
  EXPECT_EQ(q.NextSP().StoredProcName(), u"GetNextNumber");
  q.SetState(&other);
  EXPECT_EQ(q.State(), &other);
  EXPECT_EQ(q.NextSP().State(), &other);
}

}  // namespace
}  // namespace rt::framework
