// The country, mail address and project code record classes over a scripted
// connection: the statement each operation writes, word for word, with what
// it binds; numbers from outside checked before any statement is written;
// texts from outside bound, never written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/data/records/lookups/country_fx.h"
#include "framework/data/records/lookups/mail_addresses_fx.h"
#include "framework/data/records/lookups/project_codes_fx.h"
#include "framework/queries/client/basic_client.h"
#include "framework/sessions/state_collection.h"
#include "framework/util/broadcaster.h"
#include "framework/util/morvane_exception.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using db::Value;
using testing::ScriptedConnection;
using testing::ScriptedState;

// The table hint with a blank on each side. The classes put it straight after the table name, so
// expected texts append it to reproduce the exact spacing: "dbo.Countries" + H gives
// "dbo.Countries WITH (NOLOCK) ".
constexpr const char16_t* H = u" WITH (NOLOCK) ";

// Joins the lines of an expected statement with CRLF, putting none before the first line or after
// the last. Lines({"a", "b"}) gives "a\r\nb", and an empty list gives an empty string.
String Lines(std::initializer_list<String> lines) {
  String text;
  for (const String& line : lines) {
    // An empty text stands for "nothing written yet", so an empty first element adds no separator
    // before the line after it.
    if (!text.empty()) text += u"\r\n";
    text += line;
  }
  return text;
}

// The bound parameters of a statement as "name=value".
std::vector<String> Bound(const std::vector<db::Param>& params) {
  std::vector<String> bound;
  // A null is spelled "NULL" so it differs from an empty text. The entries keep the order of
  // binding, so ElementsAre below checks that order too.
  for (const db::Param& p : params) bound.push_back(p.name + u"=" + (p.value.IsNull() ? u"NULL" : p.value.AsString()));
  return bound;
}

// Brings up the record unit controller once around the whole suite, and the default-state fixture
// below shares this. Each test gets a fresh fixture, so the shared scripted state starts with
// nothing recorded.
class LookupsStatementsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  // Its connection records each statement sent in executed and that statement's parameters at the
  // same index in boundParams. Its answer hook supplies the rows or the row count for each
  // statement.
  ScriptedState state;
};

// One selection case: a label for failure messages, a call that sets up the query, and the exact
// text Open must send.
struct SelectCase {
  const char* what;
  std::function<void(TCountryFX&)> select;
  String statement;
};

TEST_F(LookupsStatementsTest, CountrySelectionsWriteTheirStatementsWordForWord) {
  // The head CreateSQL writes. Filters and orderings follow it on lines of their own.
  const String all = u"/*TCountryFX.CreateSQL*/ SELECT * FROM dbo.Countries" + String(H);
  const std::vector<SelectCase> cases = {
      {"active only", [](TCountryFX& q) { q.SelectOnlyActive(); }, Lines({all, u"WHERE MarkAsDeleted = 0"})},
      {"active, its comment naming the default countries",
       [](TCountryFX& q) {
         q.SelectWithoutMemberOfEUMoney();  // cleared by SelectActive
         q.SelectActive();
       },
       Lines({u"/*TCountryFX.SelectDefaultCountries*/SELECT * FROM Countries  " + String(H),
              u"WHERE MarkAsDeleted = 0"})},
      {"outside the euro, with a currency code and a rate",
       [](TCountryFX& q) {
         // Filters chained on one query follow the head in call order, the first as WHERE and each
         // later one as AND.
         q.SelectWithoutMemberOfEUMoney();
         q.SelectOnlyWithCurrencyCode();
         q.SelectOnlyWithCurrencyProduct();
       },
       Lines({all, u"WHERE ISNULL(MemberOfEUMoney, 0) = 0", u"AND ISNULL(CurrencyCode, '') <> ''",
              u"AND ISNULL(CurrencyProduct, 0) > 0"})},
      {"all countries", [](TCountryFX& q) { q.SelectAllCountries(); },
       u"/*TCountryFX.SelectAllCountries*/ Select Countryname, CountryNumber from Countries WITH (NOLOCK)"},
      {"a list of numbers, checked and written back plainly", [](TCountryFX& q) { q.SelectWithCSV(u" 3,+45, -1"); },
       Lines({u"/*TCountryFX.SelectWithCSV*/SELECT CountryNumber, CountryName FROM Countries  " + String(H),
              u"WHERE MarkAsDeleted=0", u"AND CountryNumber IN (3,45,-1)", u"ORDER BY CountryName"})},
      {"an empty list asks for no country", [](TCountryFX& q) { q.SelectWithCSV(u""); },
       Lines({u"/*TCountryFX.SelectWithCSV*/SELECT CountryNumber, CountryName FROM Countries  " + String(H),
              u"WHERE MarkAsDeleted=0", u"AND CountryNumber IN (-1)", u"ORDER BY CountryName"})},
      {"currencies with a payment ware", [](TCountryFX& q) { q.SelectPayments(); },
       Lines({u"/*TCountryFX.SelectPayments*/SELECT * FROM Countries" + String(H),
              u"INNER JOIN Ware WITH (NOLOCK) ON Countries.CountryNumber=Ware.CountryNumber AND Ware.CountryNumber>0",
              u"INNER JOIN WareGroups WITH (NOLOCK) ON Ware.WareGroupNumber=WareGroups.WareGroupNumber AND "
              u"WareGroups.Payment=1/*wgtPayment*/"})},
      {"by sort number", [](TCountryFX& q) { q.SelectOrderBySortNumber(); }, Lines({all, u"ORDER BY SortNumber ASC"})},
      {"the default countries", [](TCountryFX& q) { q.SelectDefaultCountries(); },
       Lines({u"/*TCountryFX.SelectDefaultCountries*/SELECT CountryNumber, CountryName FROM Countries  " + String(H),
              u"WHERE MarkAsDeleted = 0", u"AND CountryCode IN ('GB','D','I')", u"ORDER BY CountryName"})},
  };
  // Each case gets its own state and query, so no clause or recorded statement carries over from
  // the case before.
  for (const SelectCase& c : cases) {
    ScriptedState s;
    // The query has no owner and runs on this case's scripted state.
    TCountryFX q(nullptr, &s);
    c.select(q);
    // The selection calls only build the text. Open is the one call that sends it, and it sends it
    // once.
    q.Open();
    // ASSERT stops the case here, so the index 0 used below always exists.
    ASSERT_EQ(s.connection.executed.size(), 1u) << c.what;
    EXPECT_EQ(s.connection.executed[0], c.statement) << c.what;
    // None of these selections binds anything. Even the CSV numbers are checked and then written
    // into the text as plain numbers, as the " 3,+45, -1" case shows.
    EXPECT_TRUE(s.connection.boundParams[0].empty()) << c.what;
  }
}

TEST_F(LookupsStatementsTest, ACountryListThatIsNotAllNumbersFailsBeforeAnythingIsSent) {
  // Each list fails in its own way: text after the numbers, an empty item between two commas, a
  // letter, a decimal, and a number larger than a 32-bit integer can hold.
  for (const char16_t* list : {u"1,2;DROP TABLE Countries", u"1,,2", u"x", u"1,2.5", u"99999999999"}) {
    TCountryFX q(nullptr, &state);
    EXPECT_THROW(q.SelectWithCSV(list), EMorvaneException) << ToUtf8(list);
    // With both clause lists empty, the throw came before any clause was added, and the query is
    // left as it was built.
    EXPECT_TRUE(q.SelectSQL().Count() == 0 && q.WhereSQL().Count() == 0) << ToUtf8(list);
  }
  // All the queries share one state, so this single check covers every list.
  EXPECT_TRUE(state.connection.executed.empty());
}

TEST_F(LookupsStatementsTest, TheLanguagesOfTranslationsPerKindOfObject) {
  // The countries head has two blanks before the hint. The product group statement has one, which
  // is why its case spells the whole line out.
  const String countries = u"SELECT DISTINCT Countries.CountryNumber FROM Countries  WITH (NOLOCK)";
  const String translation =
      u"INNER JOIN Translation WITH (NOLOCK) ON Translation.CountryNumber = Countries.CountryNumber";
  const String active = u"AND Countries.MarkAsDeleted = 0";
  // In each case the statement is one line per clause, and the kind of object shows up as the
  // number after Translation.Type. The ware group number is written into the text as given, e.g.
  // -12.
  const struct {
    const char* what;
    std::function<String(TXState&)> call;
    String statement;
  } cases[] = {
      {"ware group", [](TXState& s) { return TCountryFX::GetCSVKeysForWareGroup(s, -12); },
       Lines({u"/*TExtSQLQuery.GetCSVKeysForWareGroup*/" + countries, translation, u"AND Translation.Type =1",
              u"INNER JOIN Ware  WITH (NOLOCK) ON Ware.WareNumber = Translation.ObjectNumber AND "
              u"Ware.AllowFilterMorvaneOnline =1",
              u"INNER JOIN WareGroups  WITH (NOLOCK) ON Ware.WareGroupNumber = WareGroups.WareGroupNumber",
              u"AND WareGroups.WareGroupNumber = -12", active})},
      {"products", [](TXState& s) { return TCountryFX::GetCSVKeysForProducts(s); },
       Lines({u"/*TExtSQLQuery.GetCSVKeysForProducts*/" + countries, translation, u"AND Translation.Type =2",
              u"INNER JOIN Products  WITH (NOLOCK) ON Products.ProductNumber = Translation.ObjectNumber", active})},
      {"product groups, one blank before the hint", [](TXState& s) { return TCountryFX::GetCSVKeysForProductGroup(s); },
       Lines({u"/*TExtSQLQuery.GetCSVKeysForProductGroup*/SELECT DISTINCT Countries.CountryNumber FROM Countries "
              u"WITH (NOLOCK)",
              translation, u"AND Translation.Type =9",
              u"INNER JOIN ProductGroup WITH (NOLOCK) ON ProductGroup.ProductGroupID = Translation.ObjectNumber",
              active})},
      {"room subtypes", [](TXState& s) { return TCountryFX::GetCSVKeysForRoomSubTypes(s); },
       Lines({u"/*TExtSQLQuery.GetCSVKeysForRoomSubTypes*/" + countries, translation, u"AND Translation.Type =3",
              u"INNER JOIN RoomSubTypes  WITH (NOLOCK) ON RoomSubTypes.RoomSubTypeNumber = Translation.ObjectNumber",
              active})},
      {"halls", [](TXState& s) { return TCountryFX::GetCSVKeysForHalls(s); },
       Lines({u"/*TExtSQLQuery.GetCSVKeysForHalls*/" + countries, translation, u"AND Translation.Type =4",
              u"INNER JOIN ConferenceRooms  WITH (NOLOCK) ON ConferenceRooms.ConferenceRoomNumber = "
              u"Translation.ObjectNumber",
              active})},
      {"hall types", [](TXState& s) { return TCountryFX::GetCSVKeysForHallTypes(s); },
       Lines({u"/*TExtSQLQuery.GetCSVKeysForHallTypes*/" + countries, translation, u"AND Translation.Type =6",
              u"INNER JOIN ConferenceRoomTypes  WITH (NOLOCK) ON ConferenceRoomTypes.ConferenceRoomTypeNumber = "
              u"Translation.ObjectNumber",
              active})},
      {"table set-ups, the type of room subtypes", [](TXState& s) { return TCountryFX::GetCSVKeysForTableSetups(s); },
       Lines({u"/*TExtSQLQuery.GetCSVKeysForTableSetups*/" + countries, translation, u"AND Translation.Type =3",
              u"INNER JOIN ConferenceRoomTables  WITH (NOLOCK) ON ConferenceRoomTables.ConferenceRoomTableNumber = "
              u"Translation.ObjectNumber",
              active})},
  };
  for (const auto& c : cases) {
    ScriptedState s;
    // The same two rows come back whatever the statement is, so any difference between the cases
    // can only be in the text sent.
    s.connection.answer = [](StringView, const std::vector<db::Param>&) {
      return ScriptedConnection::Rows({u"CountryNumber"}, {{Value::Integer(4)}, {Value::Integer(11)}});
    };
    // The numbers are joined by commas with no blanks, in row order: rows 4 and 11 give "4,11".
    EXPECT_EQ(c.call(s), u"4,11") << c.what;
    ASSERT_EQ(s.connection.executed.size(), 1u) << c.what;
    EXPECT_EQ(s.connection.executed[0], c.statement) << c.what;
  }
  ScriptedState none;
  none.connection.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"CountryNumber"}, {});
  };
  // No rows gives an empty text.
  EXPECT_EQ(TCountryFX::GetCSVKeysForHalls(none), u"");
}

TEST_F(LookupsStatementsTest, TheRateOnAStateWithAndWithoutADate) {
  const String head = u"/*TExtSQLQuery.GetCurrencyWithHistory*/SELECT TOP 1 Product FROM CurrencyRate WITH (NOLOCK) ";
  const String join =
      u"INNER JOIN CountryCurrencyXTab WITH (NOLOCK)on CurrencyRate.FK_Currency=CountryCurrencyXTab.FK_Currency";
  // This overload writes the country number into the text (46 gives FK_OldCountry=46). The
  // stateless overload tested below binds it instead.
  const String country =
      u"INNER JOIN Country WITH (NOLOCK) ON PK_Country=CountryCurrencyXTab.FK_Currency AND FK_OldCountry=46 ORDER BY "
      u"FK_Log DESC";
  // One rate row whatever the statement, so both calls below read the same value.
  state.connection.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"Product"}, {{Value::Currency(tools::Currency::FromCount(1234567))}});
  };
  // A date of 41973.5 adds the DateStamp line between the two joins. The value is bound as a
  // date-time, with no change to it.
  EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(state, 46, 41973.5), tools::Currency::FromCount(1234567));
  EXPECT_EQ(state.connection.executed.back(), Lines({head, join, u"AND DateStamp<=:DateStamp", country}));
  ASSERT_EQ(state.connection.boundParams.back().size(), 1u);
  EXPECT_EQ(state.connection.boundParams.back()[0].name, u"DateStamp");
  EXPECT_EQ(state.connection.boundParams.back()[0].value.AsDateTime(), 41973.5);

  // At -1 and below: the newest rate, no date.
  EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(state, 46, -1), tools::Currency::FromCount(1234567));
  EXPECT_EQ(state.connection.executed.back(), Lines({head, join, country}));
  EXPECT_TRUE(state.connection.boundParams.back().empty());

  // With no rows the result is a default-constructed Currency.
  state.connection.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"Product"}, {});
  };
  EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(state, 46, -2), tools::Currency());
}

// Class operations without a state: on the default state of a pool whose
// states are scripted.
class LookupsDefaultStateTest : public LookupsStatementsTest {
 protected:
  // The environment is scoped first and the controllers come up next. The state factory is set
  // before Init, so the default state Init makes is a ScriptedState, which DefaultConnection
  // relies on.
  void SetUp() override {
    scopedEnv_.emplace(env_);
    TPoolableUnitController::Initialization();
    TMorvaneBroadcasterUnitController::Initialization();
    TCountryFXUnitController::Initialization();
    TProjectCodesFXUnitController::Initialization();
    StateCollection()->SetStateFactory(
        [](TDbAccessProviderType) -> std::unique_ptr<TXState> { return std::make_unique<ScriptedState>(); });
    StateCollection()->Init(TPoolType::ptNormal, u"", u"HostName=srv;Database=Hotel");
  }
  // Shuts down the controllers and leaves the fake environment last, so they finalize while it is
  // still in place.
  void TearDown() override {
    TProjectCodesFXUnitController::Finalization();
    TCountryFXUnitController::Finalization();
    TPoolableUnitController::Finalization();
    TMorvaneBroadcasterUnitController::Finalization();
    scopedEnv_.reset();
  }
  // The cast on a reference throws std::bad_cast if the default state is not a ScriptedState, i.e.
  // if the factory was not set before Init.
  ScriptedConnection& DefaultConnection() {
    return dynamic_cast<ScriptedState&>(TXState::GetDefaultState()).connection;
  }

  platform::testing::FakeEnv env_;
  // Built from env_ and declared after it, so it is destroyed before env_ even if TearDown does
  // not run.
  std::optional<platform::ScopedEnv> scopedEnv_;
};

TEST_F(LookupsDefaultStateTest, TheRateWithoutAStateIsOnePreparedStatementWithTwoParameters) {
  ScriptedConnection& db = DefaultConnection();
  // Captured by reference in the hook, so clearing it before the second call makes that call see
  // no rows.
  std::vector<std::vector<db::Value>> answers = {{Value::Currency(tools::Currency::FromCount(987600))}};
  db.answer = [&](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"Product"}, answers);
  };
  // Empties the record so that indexes 0 and 1 below are exactly this test's two calls.
  db.executed.clear();
  EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(46, 41973.25), tools::Currency::FromCount(987600));
  answers.clear();
  EXPECT_EQ(TCountryFX::GetCurrencyWithHistory(7, 41000), tools::Currency());
  ASSERT_EQ(db.executed.size(), 2u);
  // Country and date are both parameters here, so the text is the same for every value, and the
  // date check sits inside the first join.
  const String statement =
      u"/*TCountryFX.GetCurrencyWithHistory*/SELECT TOP 1 Product FROM CurrencyRate WITH (NOLOCK) INNER JOIN "
      u"CountryCurrencyXTab WITH (NOLOCK)on CurrencyRate.FK_Currency=CountryCurrencyXTab.FK_Currency and "
      u"DateStamp<=:DateStamp INNER JOIN Country WITH (NOLOCK)on PK_Country = CountryCurrencyXTab.FK_Currency and "
      u"FK_OldCountry=:CountryNumber ORDER BY FK_Log DESC";
  EXPECT_EQ(db.executed[0], statement);
  EXPECT_EQ(db.executed[1], statement);
  // The date is bound before the country. The .25 fraction of 41973.25 comes out as six hours, and
  // the whole number 41000 as midnight.
  EXPECT_THAT(Bound(db.boundParams[0]), ::testing::ElementsAre(u"DateStamp=2014-11-30 06:00:00", u"CountryNumber=46"));
  EXPECT_THAT(Bound(db.boundParams[1]), ::testing::ElementsAre(u"DateStamp=2012-04-01 00:00:00", u"CountryNumber=7"));
}

TEST_F(LookupsDefaultStateTest, LookupsByNumberAndCodeBindTheirValues) {
  ScriptedConnection& db = DefaultConnection();
  db.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows(
        {u"CountryNumber", u"CountryName", u"CountryCode", u"CurrencyCode"},
        {{Value::Integer(46), Value::Text(u"Sverige"), Value::Text(u"S"), Value::Text(u"SEK")}});
  };
  const String select = u"/*TCountryFX.CreateSQL*/ SELECT * FROM dbo.Countries" + String(H);
  db.executed.clear();
  // The number is bound as :CountryNumber, not written into the text.
  EXPECT_EQ(TCountryFX::CountryName(46), u"Sverige");
  EXPECT_EQ(db.executed.back(), Lines({select, u"WHERE dbo.Countries.CountryNumber=:CountryNumber"}));
  EXPECT_THAT(Bound(db.boundParams.back()), ::testing::ElementsAre(u"CountryNumber=46"));
  // These two calls read other columns of the scripted row.
  EXPECT_EQ(TCountryFX::CurrencyCode(46), u"SEK");
  EXPECT_EQ(TCountryFX::CountryCode(46), u"S");
  // The code, quotes and all, goes unchanged into the :CountryCode parameter, as the next two
  // checks show. The 46 only shows that the number is read from the row the hook returns.
  EXPECT_EQ(TCountryFX::CountryNumber(u"S' OR 1=1 --"), 46);
  EXPECT_EQ(db.executed.back(), Lines({select, u"WHERE dbo.Countries.CountryCode=:CountryCode"}));
  EXPECT_THAT(Bound(db.boundParams.back()), ::testing::ElementsAre(u"CountryCode=S' OR 1=1 --"));

  db.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"CountryNumber", u"CountryName", u"CountryCode", u"CurrencyCode"}, {});
  };
  // With no rows, every text lookup gives an empty text and the number lookup gives 0.
  EXPECT_EQ(TCountryFX::CountryName(1), u"");
  EXPECT_EQ(TCountryFX::CurrencyCode(1), u"");
  EXPECT_EQ(TCountryFX::CountryCode(1), u"");
  EXPECT_EQ(TCountryFX::CountryNumber(u"ZZ"), 0);
}

TEST_F(LookupsDefaultStateTest, SharedListsAreSortedAndOpenedOnce) {
  ScriptedConnection& db = DefaultConnection();
  db.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"CountryNumber", u"CountryCode", u"CurrencyCode", u"CurrencyProduct"}, {});
  };
  db.executed.clear();
  // Each accessor returns the same object every time it is called, and the three objects are
  // distinct.
  TCountryFX& shared = TCountryFX::Shared();
  EXPECT_EQ(&TCountryFX::Shared(), &shared);
  TCountryFX& active = TCountryFX::SharedActive();
  EXPECT_EQ(&TCountryFX::SharedActive(), &active);
  TCountryFX& byCode = TCountryFX::SharedByCode();
  EXPECT_EQ(&TCountryFX::SharedByCode(), &byCode);
  EXPECT_NE(&shared, &active);
  EXPECT_NE(&shared, &byCode);
  // Six accessor calls send three statements, so only the first call to each accessor opens its
  // list.
  ASSERT_EQ(db.executed.size(), 3u);
  // All three lists carry an ORDER BY: the plain and active lists by sort number then name, the
  // by-code list by country code.
  EXPECT_EQ(db.executed[0], Lines({u"/*TCountryFX.CreateSQL*/ SELECT * FROM dbo.Countries" + String(H),
                                   u"ORDER BY dbo.Countries.SortNumber,dbo.Countries.CountryName"}));
  EXPECT_EQ(db.executed[1],
            Lines({u"/*TCountryFX.SelectDefaultCountries*/SELECT * FROM Countries  " + String(H),
                   u"WHERE MarkAsDeleted = 0", u"ORDER BY dbo.Countries.SortNumber,dbo.Countries.CountryName"}));
  EXPECT_EQ(db.executed[2], Lines({u"/*TCountryFX.CreateSQL*/ SELECT * FROM dbo.Countries" + String(H),
                                   u"ORDER BY dbo.Countries.CountryCode"}));
}

TEST_F(LookupsDefaultStateTest, MailAddressOperationsBindTheAddress) {
  ScriptedConnection& db = DefaultConnection();
  db.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"CustomerNumber", u"MailAddressType", u"MailAddress"},
                                    {{Value::Integer(12), Value::Integer(0), Value::Text(u"a@b.se")}});
  };
  const String select = u"/*TMailAddressesFX.CreateSQL*/ SELECT * FROM dbo.MailAddresses" + String(H);
  const String byAddress = Lines({select, u"WHERE dbo.MailAddresses.MailAddress=:MailAddress",
                                  u"AND dbo.MailAddresses.MailAddressType=:MailAddressType"});
  db.executed.clear();
  // The text is bound whole as :MailAddress, and the type is bound as 0.
  EXPECT_TRUE(TMailAddressesFX::CheckEmailAddressExists(u"x'; DELETE FROM MailAddresses --"));
  EXPECT_EQ(db.executed.back(), byAddress);
  EXPECT_THAT(Bound(db.boundParams.back()),
              ::testing::ElementsAre(u"MailAddress=x'; DELETE FROM MailAddresses --", u"MailAddressType=0"));
  // The customer lookup sends the same by-address statement and reads CustomerNumber, 12, from the
  // row.
  EXPECT_EQ(TMailAddressesFX::GetCustomerNumberFromEmailAddress(u"a@b.se"), 12);
  EXPECT_EQ(db.executed.back(), byAddress);
  // This lookup filters by customer number alone, so the invoice type is not part of the WHERE,
  // and the scripted row of type 0 answers it.
  EXPECT_EQ(TMailAddressesFX::GetMailAddress(12, TMailAddressType::maInvoiceMail), u"a@b.se");
  EXPECT_EQ(db.executed.back(), Lines({select, u"WHERE dbo.MailAddresses.CustomerNumber=:CustomerNumber"}));
}

TEST_F(LookupsStatementsTest, SavingAMailAddressWritesOneStatementForWhatIsStored) {
  const String read = Lines({u"/*TMailAddressesFX.CreateSQL*/ SELECT * FROM dbo.MailAddresses" + String(H),
                             u"WHERE dbo.MailAddresses.CustomerNumber=:CustomerNumber",
                             u"AND dbo.MailAddresses.MailAddressType=:MailAddressType"});
  // Starts with CRLF because the update and delete texts append these key lines after their first
  // line.
  const String key = u"\r\n" + Lines({u"WHERE dbo.MailAddresses.CustomerNumber=:CustomerNumber",
                                      u"AND dbo.MailAddresses.MailAddressType=:MailAddressType"});
  // The columns go in the order type, address, customer.
  const String insert =
      u"/*TMailAddressesFX.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.MailAddresses WITH (ROWLOCK) "
      u"(MailAddressType,MailAddress,CustomerNumber) VALUES (:MailAddressType,:MailAddress,:CustomerNumber)";
  const String update =
      u"/*TMailAddressesFX.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.MailAddresses SET MailAddress=:MailAddress" + key;
  const String remove = u"/*TMailAddressesFX.ExecSQLBuild*/ DELETE FROM dbo.MailAddresses WITH (ROWLOCK)" + key;
  const struct {
    const char* what;
    std::optional<const char16_t*> stored;
    const char16_t* contents;
    std::vector<String> written;  // the statement after the read, if any
  } cases[] = {
      {"a new address", std::nullopt, u"new@x.se", {insert}},
      {"a changed address", u"old@x.se", u"new@x.se", {update}},
      {"an emptied address", u"old@x.se", u"", {remove}},
      {"an empty row filled in", u"", u"new@x.se", {update}},
      {"nothing stored, nothing given", std::nullopt, u"", {}},
      {"an empty row, nothing given", u"", u"", {}},
  };
  for (const auto& c : cases) {
    ScriptedState s;
    // A statement that does not start with the read comment is a write and reports one affected
    // row. The read returns a row only when stored has a value, so an empty stored text is a row
    // with an empty address, not a missing row.
    s.connection.answer = [&](StringView sql, const std::vector<db::Param>&) {
      if (!StringView(sql).starts_with(u"/*TMailAddressesFX.CreateSQL*/")) return ScriptedConnection::Affected(1);
      std::vector<std::vector<db::Value>> rows;
      if (c.stored) rows.push_back({Value::Integer(12), Value::Integer(2), Value::Text(*c.stored)});
      return ScriptedConnection::Rows({u"CustomerNumber", u"MailAddressType", u"MailAddress"}, rows);
    };
    // maInvoiceMail is bound as 2, as the checks on the read and on every write show.
    TMailAddressesFX::Save(s, 12, TMailAddressType::maInvoiceMail, c.contents);
    // The read always comes first, followed by at most one write.
    ASSERT_EQ(s.connection.executed.size(), 1 + c.written.size()) << c.what;
    EXPECT_EQ(s.connection.executed[0], read) << c.what;
    EXPECT_THAT(Bound(s.connection.boundParams[0]), ::testing::ElementsAre(u"CustomerNumber=12", u"MailAddressType=2"))
        << c.what;
    if (c.written.empty()) continue;
    const String& sent = s.connection.executed[1];
    EXPECT_EQ(sent, c.written[0]) << c.what;
    const std::vector<String> bound = Bound(s.connection.boundParams[1]);
    // Contains checks membership only, so the order of binding within a write is not pinned.
    EXPECT_THAT(bound, ::testing::Contains(u"CustomerNumber=12")) << c.what;
    EXPECT_THAT(bound, ::testing::Contains(u"MailAddressType=2")) << c.what;
    // Holds only for a non-empty address. The emptied-address case, whose delete text has no
    // :MailAddress, skips this check.
    if (*c.contents) {
      EXPECT_THAT(bound, ::testing::Contains(String(u"MailAddress=") + c.contents)) << c.what;
    }
  }
}

TEST_F(LookupsStatementsTest, TheActiveProjectsStatementListsEveryProject) {
  TProjectCodesFX q(nullptr, &state);
  // The argument leaves no trace in the statement: there is no WHERE and nothing is bound.
  q.GetActiveProject(41973);
  q.Open();
  EXPECT_EQ(state.connection.executed.back(),
            Lines({u"/*TProjectCodesFX.GetActiveProject)*/", u" SELECT PK_ProjectCode", u"   ,Name", u"   ,Number",
                   u"   ,Color", u" FROM ProjectCodes" + String(H)}));
  EXPECT_TRUE(state.connection.boundParams.back().empty());
}

}  // namespace
}  // namespace rt::framework
