/*
 * Builds the statements of the Countries record class: selections that rewrite SelectSQL, WhereSQL
 * and the ORDER BY, comma lists of the countries that have translations of one kind of object,
 * currency rates, and one-off lookups by number or code. Three sorted shared lists live in the
 * component pool under their own names, and the unit keeps a slot for each of them. A fourth slot
 * holds a prepared rate statement bound to the default state. The destructor and the unit
 * controller clear these slots so that none points at a deleted object.
 */
#include "framework/data/records/lookups/country_fx.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

#include "framework/data/records/component_pool.h"
#include "framework/data/records/integer_list.h"
#include "framework/data/records/state_bound_instance.h"
#include "framework/queries/client/basic_client.h"
#include "framework/queries/table_bound/where_clause.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"
#include "framework/util/text_case.h"

namespace rt::framework {

namespace {

// The name passed as the class in pool lookups and IntegerCSV error messages.
constexpr char16_t kClassName[] = u"TCountryFX";
// Its own pool name: under Shared's name a list sorted by SortNumber could be
// handed out where the caller counts on the order by code.
constexpr char16_t kSharedByCodeName[] = u"TCountryFX.SharedByCode";

using TSharedInstance = TStateBoundInstance<TCountryFX>;

TSharedInstance gShared;
TSharedInstance gSharedActive;
TSharedInstance gSharedByCode;
// The prepared rate statement of GetCurrencyWithHistory without a state.
TSharedInstance gCurrencyHistory;

// The table hint clause built from the query's hint set, appended to each hand-written SELECT.
String Hint(const TExtQuery& AQuery) { return table_bound::HintClause(AQuery.TableHintSet()); }

// A pooled shared list of the default state, set up by ASetup when made.
TCountryFX& PooledList(TSharedInstance& AVariable, StringView AName, StringView AOperation,
                       const std::function<void(TCountryFX&)>& ASetup) {
  // The list is looked up in the component pool by AName, and ASetup runs only when a new list is
  // made.
  return PooledStateBoundInstance(AVariable, kClassName, AName, AOperation, ASetup);
}

void SortByNumberAndName(TCountryFX& AList) {
  // Orders the list by the SortNumber column first and by CountryName second.
  AList.TableDef()->GetItem(TCountriesDef::SortNumber).SortNumber = 1;
  AList.TableDef()->GetItem(TCountriesDef::CountryName).SortNumber = 2;
}

// The languages that have translations of one kind of object: the country
// numbers joined with ",".
String TranslatedCountries(TXState& AXState, StringView AOperation, StringView AFromBlanks, int ATranslationType,
                           std::initializer_list<String> AJoinLines) {
  TExtSQLQuery query(nullptr, &AXState);
  // AFromBlanks is the run of spaces between the table name and WITH; callers pass one or two
  // spaces.
  query.SQL().Add(u"/*" + query.ClassName() + u"." + String(AOperation) +
                  u"*/SELECT DISTINCT Countries.CountryNumber FROM Countries" + String(AFromBlanks) + u"WITH (NOLOCK)");
  query.SQL().Add(u"INNER JOIN Translation WITH (NOLOCK) ON Translation.CountryNumber = Countries.CountryNumber");
  // The type number is written in plain decimal by IntegerText, for example 9 as "Translation.Type
  // =9".
  query.SQL().Add(u"AND Translation.Type =" + IntegerText(ATranslationType));
  for (const String& line : AJoinLines) query.SQL().Add(line);
  // Added after the caller's lines, so in SQL this condition belongs to the ON clause of the last
  // join.
  query.SQL().Add(u"AND Countries.MarkAsDeleted = 0");
  query.Open();
  String keys;
  for (; !query.Eof(); query.Next()) {
    // Joins the numbers with commas in the order the rows are read: rows 1 and 3 give "1,3", and
    // no rows give an empty string.
    if (!keys.empty()) keys += u',';
    keys += query.Fields(0).AsString();
  }
  return keys;
}

tools::Currency CurrencyOf(const db::Field& AField) {
  // A NULL field yields a default Currency instead of failing.
  return AField.IsNull() ? tools::Currency() : AField.AsCurrency();
}

// The row of the shared list whose CurrencyCode is the code, compared
// without regard to case; -1 when there is none.
int RowOfCurrencyCode(TCountryFX& AList, StringView ACurrencyCode) {
  TBasicClient& rows = AList.Client();
  for (int row = 0; row < rows.RecordCount(); ++row) {
    // This is a linear scan of every row, and the first match wins; rows with a NULL code never
    // match.
    const db::Value code = rows.RowValue(static_cast<std::size_t>(row), TCountriesDef::CurrencyCode);
    if (!code.IsNull() && AnsiSameText(code.AsString(), ACurrencyCode)) return row;
  }
  return -1;
}

}  // namespace

// --- Construction ---

TCountryFX::TCountryFX(TComponent* AOwner) : TCountryFX(AOwner, nullptr) {}

// Both constructors pass kClassName, which the base class receives together with the owner and the
// state.
TCountryFX::TCountryFX(TComponent* AOwner, TXState* AState) : TBaseCountriesFX(AOwner, AState, kClassName) {}

TCountryFX::~TCountryFX() {
  // A list deleted while a slot still points at it is forgotten here, so no slot is left pointing
  // at it.
  for (TSharedInstance* shared : {&gShared, &gSharedActive, &gSharedByCode, &gCurrencyHistory})
    if (shared->instance == this) shared->Clear();
}

// --- Selections ---

void TCountryFX::SelectOnlyActive() { WhereSQL().Add(u"AND MarkAsDeleted = 0"); }

void TCountryFX::SelectActive() {
  // The comment names SelectDefaultCountries, as the statement always has.
  SelectSQL().Assign({u"/*" + ClassName() + u".SelectDefaultCountries*/SELECT * FROM Countries  " + Hint(*this)});
  WhereSQL().Clear();
  SelectOnlyActive();
}

void TCountryFX::SelectWithoutMemberOfEUMoney() { WhereSQL().Add(u"AND ISNULL(MemberOfEUMoney, 0) = 0"); }

void TCountryFX::SelectOnlyWithCurrencyCode() { WhereSQL().Add(u"AND ISNULL(CurrencyCode, '') <> ''"); }

void TCountryFX::SelectAllCountries() {
  SelectSQL().Assign(
      {u"/*" + ClassName() + u".SelectAllCountries*/ Select Countryname, CountryNumber from Countries WITH (NOLOCK)"});
}

void TCountryFX::SelectWithCSV(StringView ACountryNumberCSV) {
  // An empty list stands for the number -1, which no country has.
  const String list =
      ACountryNumberCSV.empty() ? String(u"-1") : IntegerCSV(ACountryNumberCSV, ClassName(), u"SelectWithCSV");
  SelectSQL().Assign(
      {u"/*" + ClassName() + u".SelectWithCSV*/SELECT CountryNumber, CountryName FROM Countries  " + Hint(*this)});
  WhereSQL().Add(u"AND MarkAsDeleted=0");
  // Only the normalised list reaches the statement text.
  WhereSQL().Add(u"AND " + String(TCountriesDef::CountryNumber) + u" IN (" + list + u")");
  SetCustomOrderBy(u"ORDER BY CountryName");
}

void TCountryFX::SelectPayments() {
  SelectSQL().Assign({u"/*" + ClassName() + u".SelectPayments*/SELECT * FROM Countries" + Hint(*this),
                      u"INNER JOIN Ware WITH (NOLOCK) ON Countries.CountryNumber=Ware.CountryNumber AND "
                      u"Ware.CountryNumber>0",
                      u"INNER JOIN WareGroups WITH (NOLOCK) ON Ware.WareGroupNumber=WareGroups.WareGroupNumber AND "
                      u"WareGroups.Payment=1/*wgtPayment*/"});
}

void TCountryFX::SelectOnlyWithCurrencyProduct() { WhereSQL().Add(u"AND ISNULL(CurrencyProduct, 0) > 0"); }

void TCountryFX::SelectOrderBySortNumber() { SetCustomOrderBy(u"ORDER BY SortNumber ASC"); }

void TCountryFX::SelectDefaultCountries() {
  SelectSQL().Assign({u"/*" + ClassName() +
                      u".SelectDefaultCountries*/SELECT CountryNumber, CountryName FROM Countries  " + Hint(*this)});
  WhereSQL().Add(u"AND MarkAsDeleted = 0");
  // The country codes are fixed in the statement text.
  WhereSQL().Add(u"AND CountryCode IN ('GB','D','I')");
  SetCustomOrderBy(u"ORDER BY CountryName");
}

String TCountryFX::GetCSVKeys() {
  TBasicClient& rows = Client();
  String keys;
  // The client's cursor is left at the end of the list afterwards.
  for (rows.First(); !rows.Eof(); rows.Next()) {
    if (!keys.empty()) keys += u',';
    keys += rows.FieldValue(TCountriesDef::CountryNumber).AsString();
  }
  return keys;
}

// --- Languages of translations ---

String TCountryFX::GetCSVKeysForWareGroup(TXState& AXState, int AWareGroupNumber) {
  return TranslatedCountries(
      AXState, u"GetCSVKeysForWareGroup", u"  ", 1,
      {u"INNER JOIN Ware  WITH (NOLOCK) ON Ware.WareNumber = Translation.ObjectNumber AND "
       u"Ware.AllowFilterMorvaneOnline =1",
       u"INNER JOIN WareGroups  WITH (NOLOCK) ON Ware.WareGroupNumber = WareGroups.WareGroupNumber",
       u"AND WareGroups.WareGroupNumber = " + IntegerText(AWareGroupNumber)});
}

String TCountryFX::GetCSVKeysForProducts(TXState& AXState) {
  return TranslatedCountries(
      AXState, u"GetCSVKeysForProducts", u"  ", 2,
      {u"INNER JOIN Products  WITH (NOLOCK) ON Products.ProductNumber = Translation.ObjectNumber"});
}

String TCountryFX::GetCSVKeysForProductGroup(TXState& AXState) {
  return TranslatedCountries(
      AXState, u"GetCSVKeysForProductGroup", u" ", 9,
      {u"INNER JOIN ProductGroup WITH (NOLOCK) ON ProductGroup.ProductGroupID = Translation.ObjectNumber"});
}

String TCountryFX::GetCSVKeysForRoomSubTypes(TXState& AXState) {
  return TranslatedCountries(
      AXState, u"GetCSVKeysForRoomSubTypes", u"  ", 3,
      {u"INNER JOIN RoomSubTypes  WITH (NOLOCK) ON RoomSubTypes.RoomSubTypeNumber = Translation.ObjectNumber"});
}

String TCountryFX::GetCSVKeysForHalls(TXState& AXState) {
  return TranslatedCountries(AXState, u"GetCSVKeysForHalls", u"  ", 4,
                             {u"INNER JOIN ConferenceRooms  WITH (NOLOCK) ON ConferenceRooms.ConferenceRoomNumber = "
                              u"Translation.ObjectNumber"});
}

String TCountryFX::GetCSVKeysForHallTypes(TXState& AXState) {
  return TranslatedCountries(AXState, u"GetCSVKeysForHallTypes", u"  ", 6,
                             {u"INNER JOIN ConferenceRoomTypes  WITH (NOLOCK) ON "
                              u"ConferenceRoomTypes.ConferenceRoomTypeNumber = Translation.ObjectNumber"});
}

String TCountryFX::GetCSVKeysForTableSetups(TXState& AXState) {
  // Table set-ups share the translation type of room subtypes.
  return TranslatedCountries(AXState, u"GetCSVKeysForTableSetups", u"  ", 3,
                             {u"INNER JOIN ConferenceRoomTables  WITH (NOLOCK) ON "
                              u"ConferenceRoomTables.ConferenceRoomTableNumber = Translation.ObjectNumber"});
}

// --- Rates ---

tools::Currency TCountryFX::GetCurrencyLatest(TXState*, int ACountryNumber) {
  TBasicClient& rows = Shared().Client();
  // The state argument is ignored: the rate comes from the shared list, and Locate moves that
  // list's cursor. A country that is not in the list gives kNoRate, while a NULL rate gives a
  // default Currency.
  if (!rows.Locate(TCountriesDef::CountryNumber, {db::Value::Integer(ACountryNumber)})) return kNoRate;
  const db::Value rate = rows.FieldValue(TCountriesDef::CurrencyProduct);
  return rate.IsNull() ? tools::Currency() : rate.AsCurrency();
}

tools::Currency TCountryFX::GetCurrencyWithHistory(TXState& AState, int ACountryNumber, db::TDateTime ADateStamp) {
  TExtSQLQuery query(nullptr, &AState);
  query.SQL().Add(u"/*" + query.ClassName() +
                  u".GetCurrencyWithHistory*/SELECT TOP 1 Product FROM CurrencyRate WITH (NOLOCK) ");
  query.SQL().Add(
      u"INNER JOIN CountryCurrencyXTab WITH (NOLOCK)on CurrencyRate.FK_Currency=CountryCurrencyXTab.FK_Currency");
  // Any date stamp above -1 adds the date condition; -1 or less reads the rate without a date
  // limit.
  const bool dated = ADateStamp > -1;
  // Added before the last join, so the condition joins the ON clause of the CountryCurrencyXTab
  // join.
  if (dated) query.SQL().Add(u"AND DateStamp<=:DateStamp");
  // A blank before ORDER BY: not every database reads a number run into a word.
  query.SQL().Add(u"INNER JOIN Country WITH (NOLOCK) ON PK_Country=CountryCurrencyXTab.FK_Currency AND FK_OldCountry=" +
                  IntegerText(ACountryNumber) + u" ORDER BY FK_Log DESC");
  // The parameter is bound only when the condition that names it was added.
  if (dated) {
    db::Param& date = query.ParamByName(u"DateStamp");
    date.type = db::FieldType::kDateTime;
    date.value = db::Value::DateTime(ADateStamp);
  }
  query.Open();
  // When no rate row is found, a default Currency is returned.
  if (query.IsEmpty()) return tools::Currency();
  return CurrencyOf(query.Fields(0));
}

tools::Currency TCountryFX::GetCurrencyWithHistory(int ACountryNumber, db::TDateTime ADateStamp) {
  // Unlike the overload above, this one always binds DateStamp, so a date of -1 is sent to the
  // database as it is.
  TXState& state = TXState::GetDefaultState();
  // Kept while the default state it was made on stands; a new default state
  // gets a new statement rather than one on a state that may be gone.
  if (gCurrencyHistory.instance != nullptr && !gCurrencyHistory.On(state)) {
    TCountryFX* old = gCurrencyHistory.instance;
    gCurrencyHistory.Clear();
    // The slot is cleared before the delete, so the destructor's slot check finds nothing to
    // clear.
    delete old;
  }
  if (gCurrencyHistory.instance == nullptr) {
    auto made = std::make_unique<TCountryFX>(nullptr, &state);
    made->SelectSQL().Assign(
        {u"/*" + made->ClassName() +
         u".GetCurrencyWithHistory*/SELECT TOP 1 Product FROM CurrencyRate WITH (NOLOCK) INNER JOIN "
         u"CountryCurrencyXTab WITH (NOLOCK)on CurrencyRate.FK_Currency=CountryCurrencyXTab.FK_Currency and "
         u"DateStamp<=:DateStamp INNER JOIN Country WITH (NOLOCK)on PK_Country = CountryCurrencyXTab.FK_Currency and "
         u"FK_OldCountry=:CountryNumber ORDER BY FK_Log DESC"});
    // The unique_ptr keeps ownership until Prepare succeeds, so a failing Prepare frees the new
    // object and leaves the slot empty.
    made->Prepare();
    gCurrencyHistory.Set(made.release(), state);
  }
  TCountryFX& query = *gCurrencyHistory.instance;
  // The statement is closed before its parameters are rebound for this call.
  query.Close();
  db::Param& country = query.ParamByName(TCountriesDef::CountryNumber);
  country.type = db::FieldType::kInteger;
  country.value = db::Value::Integer(ACountryNumber);
  db::Param& date = query.ParamByName(u"DateStamp");
  date.type = db::FieldType::kDateTime;
  date.value = db::Value::DateTime(ADateStamp);
  query.Open();
  if (query.IsEmpty()) return tools::Currency();
  return CurrencyOf(query.Fields(0));
}

// --- The shared lists ---

TCountryFX& TCountryFX::Shared() { return PooledList(gShared, kSharedName, u"Shared", SortByNumberAndName); }

TCountryFX& TCountryFX::SharedActive() {
  return PooledList(gSharedActive, kSharedActiveName, u"SharedActive", [](TCountryFX& AList) {
    // SelectActive replaces the list's statement with the one that filters out deleted countries.
    AList.SelectActive();
    SortByNumberAndName(AList);
  });
}

TCountryFX& TCountryFX::SharedByCode() {
  return PooledList(gSharedByCode, kSharedByCodeName, u"SharedByCode",
                    [](TCountryFX& AList) { AList.TableDef()->GetItem(TCountriesDef::CountryCode).SortNumber = 1; });
}

// --- Lookups ---

String TCountryFX::CountryCode(int aCountryNumber) {
  // Each lookup makes a throwaway list filtered by a single property and reads its first row.
  TCountryFX country(nullptr);
  country.Properties->SetCountryNumber(aCountryNumber);
  TBasicClient& rows = country.Client();
  rows.Open();
  // An unknown number gives an empty string, as does a NULL code.
  if (rows.IsEmpty()) return {};
  const db::Value code = rows.FieldValue(TCountriesDef::CountryCode);
  return code.IsNull() ? String() : code.AsString();
}

int TCountryFX::CountryNumber(StringView ACountryCode) {
  TCountryFX country(nullptr);
  country.Properties->SetCountryCode(ACountryCode);
  country.Open();
  // An unknown code gives 0.
  if (country.IsEmpty()) return 0;
  return country.Properties->CountryNumber();
}

String TCountryFX::CurrencyCode(int ACountryNumber) {
  TCountryFX country(nullptr);
  country.Properties->SetCountryNumber(ACountryNumber);
  country.Open();
  if (country.IsEmpty()) return {};
  return country.Properties->CurrencyCode();
}

String TCountryFX::CountryName(int ACountryNumber) {
  TCountryFX country(nullptr);
  country.Properties->SetCountryNumber(ACountryNumber);
  country.Open();
  if (country.IsEmpty()) return {};
  return country.Properties->CountryName();
}

tools::Currency TCountryFX::GetCurrencyFromCurrencyCode(StringView ACurrencyCode) {
  TCountryFX& countries = Shared();
  const int row = RowOfCurrencyCode(countries, ACurrencyCode);
  // An unknown currency code gives kNoRate, while a NULL rate gives a default Currency.
  if (row < 0) return kNoRate;
  const db::Value rate = countries.Client().RowValue(static_cast<std::size_t>(row), TCountriesDef::CurrencyProduct);
  return rate.IsNull() ? tools::Currency() : rate.AsCurrency();
}

int TCountryFX::GetCountryIDFromCurrencyCode(StringView ACurrencyCode) {
  TCountryFX& countries = Shared();
  const int row = RowOfCurrencyCode(countries, ACurrencyCode);
  // An unknown currency code or a NULL country number gives 0.
  if (row < 0) return 0;
  const db::Value number = countries.Client().RowValue(static_cast<std::size_t>(row), TCountriesDef::CountryNumber);
  return number.IsNull() ? 0 : static_cast<int>(number.AsInteger());
}

// --- The unit ---

void TCountryFXUnitController::Initialization() {
  // The slots are only forgotten here; whatever they pointed at is not deleted.
  gShared.Clear();
  gSharedActive.Clear();
  gSharedByCode.Clear();
  gCurrencyHistory.Clear();
}

void TCountryFXUnitController::Finalization() {
  // The history statement belongs to the unit and is deleted here, after its slot is cleared.
  TCountryFX* history = gCurrencyHistory.instance;
  gCurrencyHistory.Clear();
  delete history;
  // The pooled lists are the pool's; the unit only forgets them.
  gShared.Clear();
  gSharedActive.Clear();
  gSharedByCode.Clear();
}

}  // namespace rt::framework
