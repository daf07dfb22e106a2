/*
 * Answers hotel facts for a hotel number. Each public method first asks TCentralOfficeSMX whether
 * the set-up is cotMPMS. If not, it returns the general setting and ignores the number. If so, it
 * either locates the hotel's row in the shared customer list and reads a column there (HotelRow),
 * or takes that row's customer number and reads the setting stored for that customer
 * (HotelCustomer). The figure getters share HotelFigure, which parses the per-customer setting
 * text as an integer.
 */
#include "framework/facades/hotel/hotel_smx.h"

#include <optional>

#include "framework/data/records/customer_fx.h"
#include "framework/data/records/integer_list.h"
#include "framework/data/records/lookups/country_fx.h"
#include "framework/data/records/lookups/mail_addresses_fx.h"
#include "framework/data/settings/hotel_setup_tx.h"
#include "framework/facades/central_office/central_office_smx.h"
#include "framework/queries/client/basic_client.h"

namespace rt::framework {

namespace {

// Asked anew on every call; it gives the same test as TCentralOfficeSMX::MultiHotel.
bool MultiHotel() { return TCentralOfficeSMX::CentralBookingType() == TCentralOfficeType::cotMPMS; }

// The shared hotel list on the hotel's row; none when no row has the number.
TBasicClient* HotelRow(int AHotelNumber) {
  TCustomerFX& hotels = TCustomerFX::SharedHotels();
  // The client returned is the shared list itself, positioned by LocateHotel, so its current row
  // holds only until the next call that moves that list.
  if (!hotels.LocateHotel(AHotelNumber)) return nullptr;
  return &hotels.Client();
}

// NULL reads as empty text, so a missing value and a stored empty text look the same to callers.
String TextOf(const db::Value& AValue) { return AValue.IsNull() ? String() : AValue.AsString(); }

// Multi-hotel: the column of the hotel's row (empty without one);
// otherwise the general setting.
String HotelText(int AHotelNumber, StringView AColumn, TSetting ASetting) {
  if (!MultiHotel()) return THotelSetupTX::Setting(ASetting);
  TBasicClient* row = HotelRow(AHotelNumber);
  return row == nullptr ? String() : TextOf(row->FieldValue(AColumn));
}

// The customer number of the hotel's row; none without one.
std::optional<int> HotelCustomer(int AHotelNumber) {
  TBasicClient* row = HotelRow(AHotelNumber);
  if (row == nullptr) return std::nullopt;
  const db::Value number = row->FieldValue(TCustomerDef::CustomerNumber);
  // A row whose CustomerNumber is NULL counts as no customer, so the callers return empty text, 0
  // or false.
  if (number.IsNull()) return std::nullopt;
  return static_cast<int>(number.AsInteger());
}

bool HotelFigure(int AHotelNumber, TSetting ASetting, int& N) {
  if (!MultiHotel()) {
    // With a single hotel the general value is taken as given and always reported as found.
    N = THotelSetupTX::SettingInt(ASetting);
    return true;
  }
  const std::optional<int> customer = HotelCustomer(AHotelNumber);
  // The setting's text as stored for the hotel: it counts only when it is a number.
  const String text = customer ? THotelSetupTX::Setting(ASetting, *customer) : String();
  // Text that ParseInteger accepts, such as 120, gives N = 120 and true. Any other text, including
  // the empty text used when there is no customer, gives N = 0 and false.
  const std::optional<int> number = ParseInteger(text);
  N = number.value_or(0);
  return number.has_value();
}

}  // namespace

String THotelSMX::HotelName(int AHotelNumber, bool ARelaxed) {
  String name = HotelText(AHotelNumber, TCustomerDef::LASTNAME, TSetting::hsHotelName);
  // An empty name, whether from no such hotel or a blank LASTNAME, becomes every hotel's name
  // joined with " / ". With a single hotel, HotelNames returns the same general setting again.
  if (ARelaxed && name.empty()) name = HotelNames(kRelaxedDelimiter);
  return name;
}

String THotelSMX::HotelNames(StringView ADelimiter) {
  if (!MultiHotel()) return THotelSetupTX::Setting(TSetting::hsHotelName);
  TBasicClient& rows = TCustomerFX::SharedHotels().Client();
  String names;
  bool first = true;
  // The delimiter goes only between names, and a NULL name adds empty text. Three hotels A, B and
  // C give "A / B / C"; an empty list gives empty text.
  for (int row = 0; row < rows.RecordCount(); ++row) {
    if (!first) names += ADelimiter;
    first = false;
    names += TextOf(rows.RowValue(static_cast<std::size_t>(row), TCustomerDef::LASTNAME));
  }
  return names;
}

String THotelSMX::Address(int AHotelNumber) {
  return HotelText(AHotelNumber, TCustomerDef::ADDRESS1, TSetting::hsAddress);
}

String THotelSMX::ZipCode(int AHotelNumber) {
  return HotelText(AHotelNumber, TCustomerDef::ZipCodeOverwrite, TSetting::hsZipCode);
}

String THotelSMX::City(int AHotelNumber) {
  return HotelText(AHotelNumber, TCustomerDef::CityOverWrite, TSetting::hsCityName);
}

String THotelSMX::EmailAddress(int AHotelNumber, bool ARelaxed) {
  // With several hotels the address is not a column of the hotel's row but the customer's default
  // mail address from TMailAddressesFX. A missing customer gives empty text unless ARelaxed falls
  // back to the general hsEMail.
  if (!MultiHotel()) return THotelSetupTX::Setting(TSetting::hsEMail);
  const std::optional<int> customer = HotelCustomer(AHotelNumber);
  String address = customer ? TMailAddressesFX::GetMailAddress(*customer, TMailAddressType::maDefaultMail) : String();
  if (ARelaxed && address.empty()) address = THotelSetupTX::Setting(TSetting::hsEMail);
  return address;
}

String THotelSMX::PhoneNumber(int AHotelNumber) {
  return HotelText(AHotelNumber, TCustomerDef::PHONENUMBER, TSetting::hsTelephone);
}

String THotelSMX::CVRNumber(int AHotelNumber) {
  return HotelText(AHotelNumber, TCustomerDef::COMPANYNUMBER, TSetting::hsSENo);
}

String THotelSMX::JournalNumber(int AHotelNumber) {
  // The general value is read explicitly for customer 0.
  if (!MultiHotel()) return THotelSetupTX::Setting(TSetting::hsJournalNo, 0);
  const std::optional<int> customer = HotelCustomer(AHotelNumber);
  return customer ? THotelSetupTX::Setting(TSetting::hsJournalNo, *customer) : String();
}

int THotelSMX::CountryNumber(int AHotelNumber) {
  if (!MultiHotel()) return THotelSetupTX::SettingInt(TSetting::hsCountryCode);
  TBasicClient* row = HotelRow(AHotelNumber);
  // A missing row and a NULL CountryNumber both give 0.
  if (row == nullptr) return 0;
  const db::Value number = row->FieldValue(TCustomerDef::CountryNumber);
  return number.IsNull() ? 0 : static_cast<int>(number.AsInteger());
}

String THotelSMX::CountryCode(int AHotelNumber) {
  // The lookup runs even when the number is 0 (no hotel); it then finds a country only if the list
  // holds one with number 0.
  const int country = CountryNumber(AHotelNumber);
  TBasicClient& countries = TCountryFX::SharedByCode().Client();
  if (!countries.Locate(TCountriesDef::CountryNumber, {db::Value::Integer(country)})) return {};
  return TextOf(countries.FieldValue(TCountriesDef::CountryCode));
}

bool THotelSMX::GetNumberOfBeds(int AHotelNumber, int& N) { return HotelFigure(AHotelNumber, TSetting::hsNoOfBeds, N); }

bool THotelSMX::GetNumberOfConferenceRooms(int AHotelNumber, int& N) {
  return HotelFigure(AHotelNumber, TSetting::hsNoOfConferenceRooms, N);
}

bool THotelSMX::GetNumberOfConferenceSquareMeters(int AHotelNumber, int& N) {
  return HotelFigure(AHotelNumber, TSetting::hsNoOfConferenceSquareMeters, N);
}

bool THotelSMX::GetNumberOfConferenceParticipants(int AHotelNumber, int& N) {
  return HotelFigure(AHotelNumber, TSetting::hsNoOfConferenceParticipants, N);
}

bool THotelSMX::GetNumberOfStars(int AHotelNumber, int& N) {
  return HotelFigure(AHotelNumber, TSetting::hsNoOfStars, N);
}

int THotelSMX::NumberOfBeds(int AHotelNumber) {
  // The result is 0 whenever the read fails, so a text that could not be parsed and a stored 0
  // read the same.
  int beds = 0;
  return GetNumberOfBeds(AHotelNumber, beds) ? beds : 0;
}

int THotelSMX::Currency() {
  const int currency = THotelSetupTX::SettingInt(TSetting::hsHotelCurrency);
  // Only exactly -1 falls back to hsCountryCode; 0 or any other value is returned as the currency.
  if (currency != -1) return currency;
  return THotelSetupTX::SettingInt(TSetting::hsCountryCode);
}

}  // namespace rt::framework
