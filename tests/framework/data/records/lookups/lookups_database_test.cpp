// The country, mail address and project code record classes on a real
// embedded hotel database, through each backend this build has (the
// embedded driver; the ODBC driver with the SQLite ODBC driver behind it):
// selections, lookups and rates, the shared lists, the languages of
// translations, saving and reading mail addresses, and the project combo box.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/drivers.h"
#include "db/error.h"
#include "framework/data/identity/identity_fx.h"
#include "framework/data/records/integer_list.h"
#include "framework/data/records/lookups/country_fx.h"
#include "framework/data/records/lookups/mail_addresses_fx.h"
#include "framework/data/records/lookups/project_codes_fx.h"
#include "framework/data/settings/hotel_setup_mx.h"
#include "framework/queries/client/basic_client.h"
#include "framework/sessions/state_collection.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/broadcaster.h"
#include "framework/util/morvane_exception.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/data/test_hotel_database.h"
#include "tests/framework/sessions/adapter_test_support.h"

namespace rt::framework {
namespace {

using platform::testing::TempFolder;
using testing::Backend;
using ::testing::ElementsAre;

// The count is in ten-thousandths, so Rate(712500) is 71.25 and Rate(1000000) is 100.
tools::Currency Rate(std::int64_t tenThousandths) { return tools::Currency::FromCount(tenThousandths); }

// Each test runs once for each backend that Backends() lists. Every run gets a fresh folder and
// database.
class LookupsDatabaseTest : public ::testing::TestWithParam<Backend> {
 protected:
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  // The fake environment is put in scope before the database is made in the temp folder. If
  // MakeTestHotelDatabase returns null, SetUp returns before seeding rows and starting units.
  void SetUp() override {
    scopedEnv_.emplace(env_);
    db_ = testing::MakeTestHotelDatabase(GetParam(), File(), folder_.Join("UserId.Sys"));
    if (db_ == nullptr) return;
    // The seed covers several cases. Italy is marked deleted and has a null code and product,
    // Abkhazia has an empty currency code and a zero product, customer 14's default address is
    // empty, and the two project codes have keys 1 and 3.
    for (const char16_t* sql : {
             u"INSERT INTO Countries (CountryNumber, CountryName, CountryCode, CurrencyCode, CurrencyProduct, "
             u"MarkAsDeleted, MemberOfEUMoney, SortNumber) VALUES "
             u"(1, 'Danmark', 'DK', 'DKK', 100, 0, 0, 2), (46, 'Sverige', 'S', 'SEK', 71.25, 0, 0, 1), "
             u"(49, 'Tyskland', 'D', 'EUR', 745.5, 0, 1, 2), (44, 'England', 'GB', 'GBP', 880.1, 0, 0, 2), "
             u"(39, 'Italien', 'I', NULL, NULL, 1, 1, 3), (90, 'Abkhazia', 'AB', '', 0, 0, 0, 3)",
             u"INSERT INTO MailAddresses (CustomerNumber, MailAddressType, MailAddress) VALUES "
             u"(12, 0, 'default@strand.se'), (12, 2, 'invoice@strand.se'), (13, 2, 'invoice@fjall.se'), "
             u"(14, 0, '')",
             u"INSERT INTO ProjectCodes (PK_ProjectCode, Name, Number, Color, Period, FromDate, ToDate) VALUES "
             u"(1, 'Conference', 'P1', 16777215, 1, '2014-01-01', '2014-12-31'), "
             u"(3, 'Midsummer', 'P3', 255, 0, '2014-06-01', '2014-06-30')",
         })
      db_->Execute(sql);
    // The units start after the rows are seeded. The state collection is pointed at the same
    // UserId.Sys path the database was given.
    TPoolableUnitController::Initialization();
    TMorvaneBroadcasterUnitController::Initialization();
    TCountryFXUnitController::Initialization();
    TProjectCodesFXUnitController::Initialization();
    StateCollection()->Init(TPoolType::ptNormal, FromUtf8(folder_.Join("UserId.Sys")), u"");
  }
  // The units are finalized here, and the environment scope is removed last.
  void TearDown() override {
    TProjectCodesFXUnitController::Finalization();
    TCountryFXUnitController::Finalization();
    TPoolableUnitController::Finalization();
    TMorvaneBroadcasterUnitController::Finalization();
    scopedEnv_.reset();
  }

  std::string File() const { return folder_.Join("hotel.db"); }
  // Each row becomes one string, with columns joined by '|' and NULL written as '-'. This lets a
  // whole table be compared as text.
  std::vector<std::string> Query(StringView sql) {
    std::vector<std::string> rows;
    for (const auto& row : db_->Execute(sql).rows.rows) {
      std::string text;
      for (std::size_t i = 0; i < row.size(); ++i)
        text += (i == 0 ? "" : "|") + (row[i].IsNull() ? "-" : ToUtf8(row[i].AsString()));
      rows.push_back(text);
    }
    return rows;
  }
  // "number:name" of every row of an open client.
  static std::vector<std::string> Countries(TCountryFX& AList) {
    std::vector<std::string> rows;
    TBasicClient& client = AList.Client();
    for (client.First(); !client.Eof(); client.Next())
      rows.push_back(ToUtf8(client.FieldValue(TCountriesDef::CountryNumber).AsString() + u":" +
                            client.FieldValue(TCountriesDef::CountryName).AsString()));
    return rows;
  }
  // A fresh record with no owner. The selection is applied before Open, so it shapes the statement
  // that Open sends.
  static std::vector<std::string> Open(const std::function<void(TCountryFX&)>& ASelect) {
    TCountryFX countries(nullptr);
    ASelect(countries);
    countries.Client().Open();
    return Countries(countries);
  }

  platform::testing::FakeEnv env_;
  // Held in an optional so that SetUp can create the scope and TearDown can end it.
  std::optional<platform::ScopedEnv> scopedEnv_;
  TempFolder folder_;
  std::unique_ptr<db::Connection> db_;
};

TEST_P(LookupsDatabaseTest, SelectionsChooseTheirCountries) {
  // 39 is listed but is the row marked deleted, so it is not returned. The other two come back as
  // 44 then 46, not in list order.
  EXPECT_THAT(Open([](TCountryFX& q) { q.SelectWithCSV(u"46, 44,39"); }), ElementsAre("44:England", "46:Sverige"));
  // An empty list selects no rows.
  EXPECT_THAT(Open([](TCountryFX& q) { q.SelectWithCSV(u""); }), ElementsAre());
  EXPECT_THAT(Open([](TCountryFX& q) { q.SelectDefaultCountries(); }), ElementsAre("44:England", "49:Tyskland"));
  // The filters stack up. Italy is dropped as deleted, Abkhazia for its empty code and zero
  // product, and Tyskland as an EU-money member. Sverige sorts first with 1. Danmark and England
  // share 2, so either order is accepted.
  EXPECT_THAT(Open([](TCountryFX& q) {
                q.SelectActive();
                q.SelectOnlyWithCurrencyCode();
                q.SelectWithoutMemberOfEUMoney();
                q.SelectOnlyWithCurrencyProduct();
                q.SelectOrderBySortNumber();
              }),
              ::testing::AnyOf(ElementsAre("46:Sverige", "1:Danmark", "44:England"),
                               ElementsAre("46:Sverige", "44:England", "1:Danmark")));
  // Group 1 is a payment group. Ware 10 ties it to 46, ware 11 sits in the non-payment group 2,
  // and ware 12 has country 0.
  db_->Execute(u"INSERT INTO Waregroups (WareGroupNumber, Payment) VALUES (1, 1), (2, 0)");
  db_->Execute(
      u"INSERT INTO Ware (WareNumber, WareGroupNumber, CountryNumber) VALUES (10, 1, 46), (11, 2, 44), (12, 1, 0)");
  EXPECT_THAT(Open([](TCountryFX& q) { q.SelectPayments(); }), ElementsAre("46:Sverige"));
  TCountryFX all(nullptr);
  all.SelectAllCountries();
  all.Client().Open();
  // All six rows count, the deleted one included.
  EXPECT_EQ(all.Client().RecordCount(), 6);
  TCountryFX listed(nullptr);
  listed.SelectWithCSV(u"1,49,46");
  listed.Client().Open();
  // The keys come back ascending, not in the order the list gave.
  EXPECT_EQ(listed.GetCSVKeys(), u"1,46,49");
}

TEST_P(LookupsDatabaseTest, LookupsByNumberAndCode) {
  // Lookups by number or code read the seeded rows. A code with quotes in it matches nothing and
  // gives 0.
  EXPECT_EQ(TCountryFX::CountryName(46), u"Sverige");
  EXPECT_EQ(TCountryFX::CurrencyCode(44), u"GBP");
  EXPECT_EQ(TCountryFX::CountryCode(49), u"D");
  EXPECT_EQ(TCountryFX::CountryNumber(u"GB"), 44);
  EXPECT_EQ(TCountryFX::CountryNumber(u"GB' OR '1'='1"), 0);
  // An unknown number gives empty text, and Italy's NULL currency code also reads as empty.
  EXPECT_EQ(TCountryFX::CountryName(7), u"");
  EXPECT_EQ(TCountryFX::CurrencyCode(39), u"");
  EXPECT_EQ(TCountryFX::CountryCode(7), u"");
}

TEST_P(LookupsDatabaseTest, RatesComeFromTheSharedListWithAFallBack) {
  const struct {
    const char16_t* code;
    tools::Currency rate;
    int country;
  } cases[] = {
      {u"SEK", Rate(712500), 46},
      {u"sek", Rate(712500), 46},
      {u"GbP", Rate(8801000), 44},
      {u"XYZ", Rate(1000000), 0},
      // A country stored with an empty code is found by the empty code.
      {u"", tools::Currency(), 90},
  };
  // Codes match whatever their case. An unknown code gives the fall-back rate 100 and country 0.
  // The empty code finds Abkhazia with its zero product.
  for (const auto& c : cases) {
    EXPECT_EQ(TCountryFX::GetCurrencyFromCurrencyCode(c.code), c.rate) << ToUtf8(c.code);
    EXPECT_EQ(TCountryFX::GetCountryIDFromCurrencyCode(c.code), c.country) << ToUtf8(c.code);
  }
  EXPECT_EQ(TCountryFX::kNoRate, Rate(1000000));
  // By country number, 49 gives 745.5. 39, whose product is NULL, gives a zero currency, and the
  // unknown 5 gives the fall-back.
  EXPECT_EQ(TCountryFX::GetCurrencyLatest(nullptr, 49), Rate(7455000));
  EXPECT_EQ(TCountryFX::GetCurrencyLatest(nullptr, 39), tools::Currency());
  EXPECT_EQ(TCountryFX::GetCurrencyLatest(nullptr, 5), Rate(1000000));
}

TEST_P(LookupsDatabaseTest, SharedListsAreOpenedOnceInTheirOrder) {
  TCountryFX& shared = TCountryFX::Shared();
  // The shared list holds all six rows, the deleted Italy included, with Sverige's sort number 1
  // first.
  EXPECT_THAT(Countries(shared),
              ElementsAre("46:Sverige", "1:Danmark", "44:England", "49:Tyskland", "90:Abkhazia", "39:Italien"));
  // The rename happens after the shared list was read, to show whether each list rereads.
  db_->Execute(u"UPDATE Countries SET CountryName = 'Sweden' WHERE CountryNumber = 46");
  EXPECT_EQ(&TCountryFX::Shared(), &shared);
  EXPECT_EQ(ToUtf8(shared.Client().RowValue(0, TCountriesDef::CountryName).AsString()), "Sverige") << "read once";
  // SharedActive is a separate list first opened after the update. It sees "Sweden" and leaves out
  // the deleted Italy.
  EXPECT_THAT(Countries(TCountryFX::SharedActive()),
              ElementsAre("46:Sweden", "1:Danmark", "44:England", "49:Tyskland", "90:Abkhazia"));
  EXPECT_EQ(&TCountryFX::SharedActive(), &TCountryFX::SharedActive());
  // Ordered by country code: AB, D, DK, GB, I, S.
  EXPECT_THAT(Countries(TCountryFX::SharedByCode()),
              ElementsAre("90:Abkhazia", "49:Tyskland", "1:Danmark", "44:England", "39:Italien", "46:Sweden"));
  EXPECT_NE(&TCountryFX::SharedByCode(), &shared);
}

TEST_P(LookupsDatabaseTest, TheLanguagesThatHaveTranslations) {
  // Translation type 2 rows point at products, type 4 at halls and type 1 at wares. The type 2 row
  // for 49 points at product 6, which is not inserted.
  for (const char16_t* sql : {
           u"INSERT INTO Products (ProductNumber) VALUES (5)",
           u"INSERT INTO ConferenceRooms (ConferenceRoomNumber) VALUES (8)",
           u"INSERT INTO Waregroups (WareGroupNumber) VALUES (2), (3)",
           u"INSERT INTO Ware (WareNumber, WareGroupNumber, AllowFilterMorvaneOnline) VALUES (20, 2, 1), (21, 3, 0)",
           u"INSERT INTO Translation (CountryNumber, Type, ObjectNumber) VALUES (46, 2, 5), (44, 2, 5), (39, 2, 5), "
           u"(49, 4, 5), (49, 4, 8), (1, 1, 20), (44, 1, 21), (49, 2, 6)",
       })
    db_->Execute(sql);
  // A named transaction state for the lookups, dropped when the test ends.
  TXState& state = TXState::Get(u"Translations");
  const std::string products = ToUtf8(TCountryFX::GetCSVKeysForProducts(state));
  EXPECT_THAT(products, ::testing::AnyOf("44,46", "46,44")) << "deleted Italy and the missing product 6 left out";
  // 49 has two hall translations, but appears once.
  EXPECT_EQ(TCountryFX::GetCSVKeysForHalls(state), u"49");
  // Group 2's ware 20 is offered online, so its translation country 1 counts. Group 3's only ware
  // is not offered, which leaves it empty.
  EXPECT_EQ(TCountryFX::GetCSVKeysForWareGroup(state, 2), u"1");
  EXPECT_EQ(TCountryFX::GetCSVKeysForWareGroup(state, 3), u"") << "not offered online";
  EXPECT_EQ(TCountryFX::GetCSVKeysForHallTypes(state), u"");
  TXState::Drop(&state, true);
}

TEST_P(LookupsDatabaseTest, MailAddressesAreReadWithTheDefaultAsFallBack) {
  const struct {
    int customer;
    TMailAddressType type;
    const char16_t* address;
  } cases[] = {
      {12, TMailAddressType::maInvoiceMail, u"invoice@strand.se"},
      {12, TMailAddressType::maVoucherMail, u"default@strand.se"},
      {12, TMailAddressType::maDefaultMail, u"default@strand.se"},
      {13, TMailAddressType::maInvoiceMail, u"invoice@fjall.se"},
      {13, TMailAddressType::maAutoMail2, u""},
      {14, TMailAddressType::maDefaultMail, u""},
      {99, TMailAddressType::maDefaultMail, u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TMailAddressesFX::GetMailAddress(c.customer, c.type), c.address)
        << c.customer << " type " << static_cast<int>(c.type);
  // Only addresses stored as the default kind (0) count. Text with quotes finds nothing.
  EXPECT_TRUE(TMailAddressesFX::CheckEmailAddressExists(u"default@strand.se"));
  EXPECT_FALSE(TMailAddressesFX::CheckEmailAddressExists(u"invoice@strand.se")) << "only default addresses count";
  EXPECT_FALSE(TMailAddressesFX::CheckEmailAddressExists(u"' OR 1=1 --"));
  // The customer is found through a default address. An address stored only as an invoice address
  // gives -1.
  EXPECT_EQ(TMailAddressesFX::GetCustomerNumberFromEmailAddress(u"default@strand.se"), 12);
  EXPECT_EQ(TMailAddressesFX::GetCustomerNumberFromEmailAddress(u"invoice@fjall.se"), -1);
}

TEST_P(LookupsDatabaseTest, SavingKeepsOneAddressPerCustomerAndKind) {
  TXState& state = TXState::Get(u"Mail");
  const auto stored = [&] {
    return Query(
        u"SELECT CustomerNumber, MailAddressType, MailAddress FROM MailAddresses ORDER BY CustomerNumber, "
        u"MailAddressType");
  };
  // Customer 12's invoice address is replaced, and its apostrophe is stored as written. The empty
  // saves for 13 remove its invoice row and add none. 14's empty default is replaced, and 15 gains
  // a row of kind 6 for AutoMail1.
  TMailAddressesFX::Save(state, 12, TMailAddressType::maInvoiceMail, u"o'neil@strand.se");
  TMailAddressesFX::Save(state, 13, TMailAddressType::maInvoiceMail, u"");
  TMailAddressesFX::Save(state, 13, TMailAddressType::maVoucherMail, u"");
  TMailAddressesFX::Save(state, 14, TMailAddressType::maDefaultMail, u"hamn@x.se");
  TMailAddressesFX::Save(state, 15, TMailAddressType::maAutoMail1, u"new@x.se");
  EXPECT_THAT(stored(),
              ElementsAre("12|0|default@strand.se", "12|2|o'neil@strand.se", "14|0|hamn@x.se", "15|6|new@x.se"));
  TXState::Drop(&state, true);
}

// Records what an item's drawing does.
class RecordingCanvas : public TCanvas {
 public:
  std::vector<std::string> calls;
  void FillRect(const TRect& r, TColor c) override {
    calls.push_back("fill " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                    "," + std::to_string(r.bottom) + " " + std::to_string(c));
  }
  void SetFontColor(TColor c) override { calls.push_back("font colour " + std::to_string(c)); }
  void SetFontSize(int s) override { calls.push_back("font size " + std::to_string(s)); }
  void TextAt(int x, int y, StringView t) override {
    calls.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + ToUtf8(t));
  }
};

TEST_P(LookupsDatabaseTest, TheProjectComboOffersNoProjectThenEveryProject) {
  TComboBox combo;
  // This item's object is owned by the combo, so it is counted among the combo's components until
  // it is freed.
  combo.AddItem(u"stale", new TProjectObject(&combo));
  // The setup empties the combo, which frees the stale object. It then adds "No project" with no
  // object, plus one item per project. Each project item's text is its colour as an integer, and
  // its object is owned by the combo.
  TProjectCodesFX::SetupProjectCombo(combo);
  ASSERT_EQ(combo.Count(), 3);
  EXPECT_EQ(combo.ComponentCount(), 2) << "the stale item's object went with it";
  EXPECT_EQ(combo.Items(0).Text, u"No project");
  EXPECT_EQ(combo.Items(0).Object, nullptr);
  const struct {
    const char16_t* text;
    int key;
    const char16_t* name;
  } projects[] = {{u"16777215", 1, u"Conference"}, {u"255", 3, u"Midsummer"}};
  // Items 1 and 2 are the projects in key order, 1 then 3.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(combo.Items(i + 1).Text, projects[i].text);
    const auto* project = dynamic_cast<const TProjectObject*>(combo.Items(i + 1).Object);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->Owner(), &combo);
    EXPECT_EQ(project->ProjectNumberPK, projects[i].key);
    EXPECT_EQ(project->ProjectName, projects[i].name);
    EXPECT_EQ(IntegerText(project->ProjectColor), projects[i].text);
  }

  RecordingCanvas canvas;
  combo.SetCanvas(&canvas);
  // Item 2 (Midsummer, colour 255) in the rectangle 10,20,110,40 is drawn as follows. The whole
  // rectangle is filled with 16777215, the rectangle inset by 1 is filled with 255, and the font
  // takes the contrasting colour and the given size. The text is drawn at 16,26.
  TProjectCodesFX::ProjectComboBoxDrawItem(combo, 2, {10, 20, 110, 40}, 0, 15);
  EXPECT_THAT(canvas.calls, ElementsAre("fill 10,20,110,40 16777215", "fill 11,21,109,39 255",
                                        "font colour " + std::to_string(TColorCL::GetContrastingColor(255)),
                                        "font size 15", "text 16,26 Midsummer"));
  canvas.calls.clear();
  // Item 0 has no project, so the inner fill also uses 16777215. Its text lands at 3,2.
  TProjectCodesFX::ProjectComboBoxDrawItem(combo, 0, {0, 0, 50, 10}, 0, 9);
  EXPECT_THAT(canvas.calls, ElementsAre("fill 0,0,50,10 16777215", "fill 1,1,49,9 16777215",
                                        "font colour " + std::to_string(TColorCL::GetContrastingColor(16777215)),
                                        "font size 9", "text 3,2 No project"));
}

// The shared project list is read on first use. It keeps its two rows after the table is emptied,
// until the unit is finalized.
TEST_P(LookupsDatabaseTest, TheSharedProjectListIsReadOnceUntilTheUnitEnds) {
  TProjectCodesFX& shared = TProjectCodesFX::Shared();
  EXPECT_EQ(shared.Client().RecordCount(), 2);
  db_->Execute(u"DELETE FROM ProjectCodes");
  EXPECT_EQ(&TProjectCodesFX::Shared(), &shared);
  EXPECT_EQ(shared.Client().RecordCount(), 2);
  TProjectCodesFXUnitController::Finalization();
  // Between Finalization and Initialization there is no shared list, so asking for it throws.
  EXPECT_THROW(TProjectCodesFX::Shared(), EMorvaneException);
  TProjectCodesFXUnitController::Initialization();
  // A restarted unit reads again and finds the emptied table.
  EXPECT_EQ(TProjectCodesFX::Shared().Client().RecordCount(), 0);
}

TEST_P(LookupsDatabaseTest, ANewProjectCodeTakesTheNextNumberAndTheSystemDate) {
  // Both new rows must take their dates from this system date row. Emptying the table makes them
  // the only rows.
  db_->Execute(u"INSERT INTO System (SYSTEMDATE) VALUES ('2014-11-30')");
  db_->Execute(u"DELETE FROM ProjectCodes");
  // The hotel setup and identity units are started only for this test. They are stopped after the
  // state is dropped.
  THotelSetupMXUnitController::Initialization();
  TIdentityFXUnitController::Initialization();
  TXState& state = TXState::Get(u"Projects");
  {
    TProjectCodesFX projects(nullptr, &state);
    TBasicClient& rows = projects.Client();
    rows.Open();
    for (const char16_t* name : {u"Spring", u"Autumn"}) {
      rows.Append();
      projects.Properties->SetName(name);
      rows.Post();
    }
    // Both appended rows are written here in one call.
    rows.ApplyUpdates(0);
  }
  TXState::Drop(&state, true);
  TIdentityFXUnitController::Finalization();
  THotelSetupMXUnitController::Finalization();
  const std::vector<std::string> stored =
      Query(u"SELECT PK_ProjectCode, Name, Period, FromDate, ToDate FROM ProjectCodes ORDER BY PK_ProjectCode");
  // The counter is made starting at 1, so the first number drawn is 2.
  EXPECT_THAT(stored, ElementsAre("2|Spring|0|2014-11-30 00:00:00|2014-11-30 00:00:00",
                                  "3|Autumn|0|2014-11-30 00:00:00|2014-11-30 00:00:00"));
  // 3 is the last number drawn for the two new rows.
  EXPECT_THAT(Query(u"SELECT HotelCustomerNumber, IdentityField FROM IdentityFields"), ElementsAre("-1|3"))
      << "the counter of all hotels, made on first use";
}

// Each run is named by its backend's name.
INSTANTIATE_TEST_SUITE_P(Drivers, LookupsDatabaseTest, ::testing::ValuesIn(testing::Backends()),
                         [](const ::testing::TestParamInfo<Backend>& param) { return std::string(param.param.name); });
// A build that lists no backend instantiates nothing, and this line keeps that from counting as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LookupsDatabaseTest);

}  // namespace
}  // namespace rt::framework
