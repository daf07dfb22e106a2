// The record classes' bases: each is a table-bound query on the given (or
// the default) state with its own copy of its table's definition and an
// access object over itself; statements and component names carry the class
// name, a derived record class's own when it gives one. The card link base
// makes its access object on the first read, from the definition set by then.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/data/records/base_card_fx.h"
#include "framework/data/records/base_card_xtab_fx.h"
#include "framework/data/records/base_cash_box_fx.h"
#include "framework/data/records/base_cash_box_personel_xtab_fx.h"
#include "framework/data/records/base_countries_fx.h"
#include "framework/data/records/base_customer_fx.h"
#include "framework/data/records/base_departments_fx.h"
#include "framework/data/records/base_hotel_setup_default_values_fx.h"
#include "framework/data/records/base_hotel_setup_fx.h"
#include "framework/data/records/base_hotel_setup_log_fx.h"
#include "framework/data/records/base_hotel_setup_value_fx.h"
#include "framework/data/records/base_hotel_setup_value_xtab_fx.h"
#include "framework/data/records/base_identity_fields_fx.h"
#include "framework/data/records/base_log_morvane_fx.h"
#include "framework/data/records/base_mail_addresses_fx.h"
#include "framework/data/records/base_personel_access_fx.h"
#include "framework/data/records/base_personel_departments_xtab_fx.h"
#include "framework/data/records/base_personel_fx.h"
#include "framework/data/records/base_personnel_log_info_fx.h"
#include "framework/data/records/base_project_codes_fx.h"
#include "framework/data/records/base_terminals_fx.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using testing::ScriptedState;

// Initialization runs once before the suite and Finalization once after it, and each test gets its
// own ScriptedState.
class BaseRecordTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  ScriptedState state;
};

// One row per record base: the class name as text, its table, a factory, and two probes into the
// access object that the record holds.
struct BaseCase {
  const char* className;
  String table;
  std::function<std::unique_ptr<TExtQuery>(TComponent*, TXState*)> make;
  // The access object's class name, through the record's Properties.
  std::function<String(TExtQuery&)> propertiesClass;
  // The access object reaches this very query.
  std::function<const TExtQuery*(TExtQuery&)> propertiesQuery;
};

// Class is turned into text for className, and Table is joined onto u"" to form a UTF-16 literal.
// The lambdas dynamic_cast the query back to Class to reach its Properties member, and a mismatch
// throws std::bad_cast.
#define RT_BASE_CASE(Class, Table)                                                           \
  BaseCase {                                                                                 \
#Class, u"" #Table,                                                                        \
           [](TComponent* owner, TXState* s) -> std::unique_ptr<TExtQuery> {                          \
             return std::make_unique<Class>(owner, s);                                                \
           },                                                                                         \
           [](TExtQuery& q) { return dynamic_cast<Class&>(q).Properties->ClassName(); },              \
           [](TExtQuery& q) -> const TExtQuery* { return &dynamic_cast<Class&>(q).Properties->Query(); } \
  }

// Built once on first call and shared by every test that reads it.
const std::vector<BaseCase>& BaseCases() {
  static const std::vector<BaseCase> cases = {
      RT_BASE_CASE(TBaseCardFX, Card),
      RT_BASE_CASE(TBaseCashBoxFX, CashBox),
      RT_BASE_CASE(TBaseCashBoxPersonelXTabFX, CashBoxPersonelXTab),
      RT_BASE_CASE(TBaseCountriesFX, Countries),
      RT_BASE_CASE(TBaseCustomerFX, Customer),
      RT_BASE_CASE(TBaseDepartmentsFX, Departments),
      RT_BASE_CASE(TBaseHotelSetupFX, HotelSetup),
      RT_BASE_CASE(TBaseHotelSetupLogFX, HotelSetupLog),
      RT_BASE_CASE(TBaseHotelSetupValueFX, HotelSetupValue),
      RT_BASE_CASE(TBaseHotelSetupValueXTabFX, HotelSetupValueXTab),
      RT_BASE_CASE(TBaseHotelSetup_DefaultValuesFX, HotelSetup_DefaultValues),
      RT_BASE_CASE(TBaseIdentityFieldsFX, IdentityFields),
      RT_BASE_CASE(TBaseLogMorvaneFX, LogMorvane),
      RT_BASE_CASE(TBaseMailAddressesFX, MailAddresses),
      RT_BASE_CASE(TBasePersonelFX, Personel),
      RT_BASE_CASE(TBasePersonelAccessFX, PersonelAccess),
      RT_BASE_CASE(TBasePersonelDepartmentsXtabFX, PersonelDepartmentsXtab),
      RT_BASE_CASE(TBasePersonnelLogInfoFX, PersonnelLogInfo),
      RT_BASE_CASE(TBaseProjectCodesFX, ProjectCodes),
      RT_BASE_CASE(TBaseTerminalsFX, Terminals),
  };
  return cases;
}

TEST_F(BaseRecordTest, EachBaseCarriesItsTablesDefinitionAndAnAccessObjectOverItself) {
  // Each access class is named T, then the table, then Access, for example Card to TCardAccess.
  const std::map<String, String> accessOf = {
      {u"Card", u"TCardAccess"},
      {u"CashBox", u"TCashBoxAccess"},
      {u"CashBoxPersonelXTab", u"TCashBoxPersonelXTabAccess"},
      {u"Countries", u"TCountriesAccess"},
      {u"Customer", u"TCustomerAccess"},
      {u"Departments", u"TDepartmentsAccess"},
      {u"HotelSetup", u"THotelSetupAccess"},
      {u"HotelSetupLog", u"THotelSetupLogAccess"},
      {u"HotelSetupValue", u"THotelSetupValueAccess"},
      {u"HotelSetupValueXTab", u"THotelSetupValueXTabAccess"},
      {u"HotelSetup_DefaultValues", u"THotelSetup_DefaultValuesAccess"},
      {u"IdentityFields", u"TIdentityFieldsAccess"},
      {u"LogMorvane", u"TLogMorvaneAccess"},
      {u"MailAddresses", u"TMailAddressesAccess"},
      {u"Personel", u"TPersonelAccess"},
      {u"PersonelAccess", u"TPersonelAccessAccess"},
      {u"PersonelDepartmentsXtab", u"TPersonelDepartmentsXtabAccess"},
      {u"PersonnelLogInfo", u"TPersonnelLogInfoAccess"},
      {u"ProjectCodes", u"TProjectCodesAccess"},
      {u"Terminals", u"TTerminalsAccess"},
  };
  for (const BaseCase& c : BaseCases()) {
    SCOPED_TRACE(c.className);
    // With no owner, the unique_ptr alone holds the record.
    std::unique_ptr<TExtQuery> record = c.make(nullptr, &state);
    EXPECT_EQ(ToUtf8(record->ClassName()), c.className);
    EXPECT_EQ(record->State(), &state);
    ASSERT_NE(record->TableDef(), nullptr);
    EXPECT_EQ(record->TableDef()->TableName(), c.table);
    // The shared definition from MorvaneDef. The record has to hold a separate object with the
    // same table name and field count.
    const TTableDef& shared = *MorvaneDef().GetTableByName(c.table);
    EXPECT_NE(record->TableDef(), &shared) << "the query works on its own copy";
    EXPECT_EQ(record->TableDef()->Count(), shared.Count());
    EXPECT_EQ(c.propertiesClass(*record), accessOf.at(c.table));
    // The access object's Query is the record itself, not another query.
    EXPECT_EQ(c.propertiesQuery(*record), record.get());
    // The component is named after the class without its T.
    EXPECT_EQ(ToUtf8(record->Name()), std::string(c.className).substr(1));
    record->Open();
    const String comment = u"/*" + FromAscii(c.className) + u".CreateSQL*/ SELECT * FROM dbo." + c.table;
    EXPECT_EQ(state.connection.executed.back().rfind(comment, 0), 0u) << ToUtf8(state.connection.executed.back());
  }
}

TEST_F(BaseRecordTest, AnOwnerFreesItsRecordsAndTheirNamesStayUnique) {
  TComponent owner;
  // These raw new results are never deleted here. Both are registered with owner, as
  // ComponentCount shows.
  auto* first = new TBaseCashBoxFX(&owner, &state);
  auto* second = new TBaseCashBoxFX(&owner, &state);
  EXPECT_EQ(first->Name(), u"BaseCashBoxFX");
  // A second component of the same class on one owner gets "1" appended to keep names distinct.
  EXPECT_EQ(second->Name(), u"BaseCashBoxFX1");
  EXPECT_EQ(owner.ComponentCount(), 2);
}

TEST_F(BaseRecordTest, PropertiesWrittenOnTheRecordBecomeItsConditions) {
  TBaseCashBoxFX cashBox(nullptr, &state);
  // Writing Name through Properties turns into a WHERE condition with a named parameter instead of
  // the value in the text.
  cashBox.Properties->SetName(u"System");
  cashBox.Open();
  EXPECT_NE(state.connection.executed.back().find(u"WHERE dbo.CashBox.Name=:Name"), String::npos);
}

// A record class deriving from a base names itself in its statements.
class TCashBoxProbeFX final : public TBaseCashBoxFX {
 public:
  // Passes its own class name to the base constructor, and the ClassName override gives the same
  // name, so both the component name and the statement comment use it.
  explicit TCashBoxProbeFX(TXState* AState) : TBaseCashBoxFX(nullptr, AState, u"TCashBoxProbeFX") {}
  String ClassName() const override { return u"TCashBoxProbeFX"; }
};

TEST_F(BaseRecordTest, ADerivedRecordClassNamesItselfInStatementsAndComponentName) {
  TCashBoxProbeFX probe(&state);
  EXPECT_EQ(probe.Name(), u"CashBoxProbeFX");
  // Setting another property before Open still leaves the statement starting with the derived
  // class's comment.
  probe.Properties->SetOpenCount(2);
  probe.Open();
  EXPECT_EQ(state.connection.executed.back().rfind(u"/*TCashBoxProbeFX.CreateSQL*/ SELECT * FROM dbo.CashBox", 0), 0u);
}

// --- The card link base ---

class TCardLinkProbeFX final : public TBaseCardXTabFX {
 public:
  explicit TCardLinkProbeFX(TXState* AState) : TBaseCardXTabFX(nullptr, AState, u"TCardLinkProbeFX") {
    // Set in the constructor, before any Properties read, so the access object made on first read
    // is built from PersonnelCardXTab's definition.
    SetTableDef(&MorvaneDef().PersonnelCardXTab());
  }
  String ClassName() const override { return u"TCardLinkProbeFX"; }
  // Two key parts. Read against PersonnelCardXTab, they name FK_Card and UserIDNumber.
  TCardXTabPrimaryKeySet PrimaryKeySet() const override { return TCardXTabPrimaryKeySet::pksTwo; }
  // Empty overrides, since these tests never open by key.
  void OpenByPrimaryKey(TClientDataSet&) override {}
  void OpenByPrimaryKey(const TCardXTabPrimaryKeys&) override {}
  int hookRuns = 0;

 protected:
  // Counts its runs, lets the base prepare first, then appends this probe's SELECT. Its comment
  // marks the statement so the test can find it among all executed ones.
  void PrepareCardStringSelect() override {
    ++hookRuns;
    TBaseCardXTabFX::PrepareCardStringSelect();
    SelectSQL().Add(u"/*TCardLinkProbeFX.OpenByCardString*/ SELECT PCX.* FROM PersonnelCardXTab PCX");
    SelectSQL().Add(u"INNER JOIN Card ON PCX.FK_Card = Card.PK_Card");
  }
};

TEST_F(BaseRecordTest, TheCardLinkBaseMakesItsAccessObjectOnFirstReadFromTheDefinitionSetByThen) {
  TCardLinkProbeFX link(&state);
  EXPECT_EQ(link.Name(), u"CardLinkProbeFX");
  // The first call creates the access object, and later calls return the same one.
  TCardXTabAccess& properties = link.Properties();
  EXPECT_EQ(&properties, &link.Properties()) << "made once";
  EXPECT_EQ(&properties.Query(), &link);
  EXPECT_EQ(properties.GetPrimaryKeyName(TPrimaryKey::pkFirst), u"FK_Card");
  EXPECT_EQ(properties.GetPrimaryKeyName(TPrimaryKey::pkSecond), u"UserIDNumber");
}

TEST_F(BaseRecordTest, ACardTextSearchRunsTheHookAndBindsTheTextAsAParameter) {
  TCardLinkProbeFX link(&state);
  // The search text holds SQL on purpose, to show it is carried as a value and never spliced into
  // the statement.
  link.OpenByCardString(u"'; DROP TABLE Card --");
  EXPECT_EQ(link.hookRuns, 1);
  bool sent = false;
  // executed and boundParams run in step, so index i gives the parameters bound to statement i.
  for (std::size_t i = 0; i < state.connection.executed.size(); ++i) {
    const String& text = state.connection.executed[i];
    if (text.find(u"/*TCardLinkProbeFX.OpenByCardString*/") == String::npos) continue;
    sent = true;
    EXPECT_NE(text.find(u"Card.CardString = :CardString"), String::npos) << ToUtf8(text);
    EXPECT_EQ(text.find(u"DROP TABLE"), String::npos) << "the text is never part of the statement";
    ASSERT_EQ(state.connection.boundParams[i].size(), 1u);
    // The single bound parameter carries the search text unchanged.
    EXPECT_EQ(state.connection.boundParams[i][0].value.AsString(), u"'; DROP TABLE Card --");
  }
  // Without this, a run where no statement matched would pass with no checks made.
  EXPECT_TRUE(sent);
}

}  // namespace
}  // namespace rt::framework
