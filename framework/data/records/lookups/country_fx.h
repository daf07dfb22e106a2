#pragma once
// Unit CountryFX: the record class of the table Countries, which is at once
// the list of countries, of currencies with their exchange rates and of the
// languages translated texts exist in. Rates are fixed point with four
// decimals per 100 units; 100.0000 stands in where a currency is unknown.
//
// Select operations prepare the next open and do not open. Class operations
// run on a temporary instance on the state given, else on the default
// state. Number lists from callers are checked item by item before anything
// is sent; texts from callers are bound as parameters.

#include "framework/data/records/base_countries_fx.h"
#include "tools/currency.h"

namespace rt::framework {

class TCountryFX : public TBaseCountriesFX {
 public:
  static constexpr const char16_t* kSharedName = u"TCountryFX.Shared";
  static constexpr const char16_t* kSharedActiveName = u"TCountryFX.SharedActive";
  // The rate of a currency that is not found.
  static constexpr tools::Currency kNoRate = tools::Currency::FromCount(1000000);

  explicit TCountryFX(TComponent* AOwner);
  TCountryFX(TComponent* AOwner, TXState* AState);
  // A freed shared instance is no longer handed out.
  ~TCountryFX() override;

  String ClassName() const override { return u"TCountryFX"; }

  // --- Selections (prepare the next open) ---
  void SelectOnlyActive();
  void SelectActive();
  void SelectWithoutMemberOfEUMoney();
  void SelectOnlyWithCurrencyCode();
  void SelectAllCountries();
  // ACountryNumberCSV: comma-separated whole numbers; empty selects no row.
  void SelectWithCSV(StringView ACountryNumberCSV);
  void SelectPayments();
  void SelectOnlyWithCurrencyProduct();
  void SelectOrderBySortNumber();
  void SelectDefaultCountries();

  // The CountryNumber of every row of the open client, joined with ",".
  String GetCSVKeys();

  // --- Languages that have translations of a kind of object ---
  static String GetCSVKeysForWareGroup(TXState& AXState, int AWareGroupNumber);
  static String GetCSVKeysForProducts(TXState& AXState);
  static String GetCSVKeysForProductGroup(TXState& AXState);
  static String GetCSVKeysForRoomSubTypes(TXState& AXState);
  static String GetCSVKeysForHalls(TXState& AXState);
  static String GetCSVKeysForHallTypes(TXState& AXState);
  static String GetCSVKeysForTableSetups(TXState& AXState);

  // --- Rates ---
  // From the shared list; AState is not used.
  static tools::Currency GetCurrencyLatest(TXState* AState, int ACountryNumber);
  // The rate valid at ADateStamp; with ADateStamp at -1 or below the newest.
  static tools::Currency GetCurrencyWithHistory(TXState& AState, int ACountryNumber, db::TDateTime ADateStamp);
  // One prepared statement for every call, on the state that was the default
  // at the first call; 0 without a rate.
  static tools::Currency GetCurrencyWithHistory(int ACountryNumber, db::TDateTime ADateStamp);

  // --- The shared lists (component pool; never freed by their users) ---
  // Every row, by SortNumber, then CountryName.
  static TCountryFX& Shared();
  // SelectActive, by SortNumber, then CountryName.
  static TCountryFX& SharedActive();
  // Every row by CountryCode; pooled under the name of Shared.
  static TCountryFX& SharedByCode();

  // --- Lookups ---
  static String CountryCode(int aCountryNumber);
  // 0 when no country has the code.
  static int CountryNumber(StringView ACountryCode);
  static String CurrencyCode(int ACountryNumber);
  static String CountryName(int ACountryNumber);
  // In the shared list, the code compared without regard to case.
  static tools::Currency GetCurrencyFromCurrencyCode(StringView ACurrencyCode);
  static int GetCountryIDFromCurrencyCode(StringView ACurrencyCode);
};

// Unit CountryFX's start and end: the four shared queries are none at start;
// the end frees the currency-history query. The pooled lists belong to the
// pool.
class TCountryFXUnitController {
 public:
  static void Initialization();
  static void Finalization();
};

}  // namespace rt::framework
