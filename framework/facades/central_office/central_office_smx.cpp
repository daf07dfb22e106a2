/*
 * Reads the central-office set-up from the hotel settings through THotelSetupTX. The booking type,
 * checked against the enum's range, decides whether the database serves several hotels. Only in
 * that case is the shared hotel list scanned for the row flagged as the local hotel. The Boolean
 * answers pass the customer number straight on to the settings reader.
 */
#include "framework/facades/central_office/central_office_smx.h"

#include "framework/data/records/customer_fx.h"
#include "framework/data/settings/hotel_setup_tx.h"
#include "framework/queries/client/basic_client.h"

namespace rt::framework {

TCentralOfficeType TCentralOfficeSMX::CentralBookingType() {
  const int type = THotelSetupTX::SettingInt(TSetting::hsCentralBookingType);
  // Any stored number outside the cotNone to cotMPMS span is reported as cotNone rather than cast
  // to an enum value with no name.
  if (type < static_cast<int>(TCentralOfficeType::cotNone) || type > static_cast<int>(TCentralOfficeType::cotMPMS))
    return TCentralOfficeType::cotNone;
  return static_cast<TCentralOfficeType>(type);
}

bool TCentralOfficeSMX::MultiHotel() { return CentralBookingType() == TCentralOfficeType::cotMPMS; }

bool TCentralOfficeSMX::BookkeepingPerHotel(int ACustomerNumber) {
  return THotelSetupTX::SettingBool(TSetting::hsBookkeepingPerHotel, ACustomerNumber);
}

bool TCentralOfficeSMX::CentralBookingRefreshPlansOnActivate(int ACustomerNumber) {
  return THotelSetupTX::SettingBool(TSetting::hsCentralBookingRefreshPlansOnActivate, ACustomerNumber);
}

bool TCentralOfficeSMX::CentralOfficeSeperateResSeries(int ACustomerNumber) {
  return THotelSetupTX::SettingBool(TSetting::hsCentralOfficeSeperateResSeries, ACustomerNumber);
}

bool TCentralOfficeSMX::ExportOnDomino(int ACustomerNumber) {
  return THotelSetupTX::SettingBool(TSetting::hsExportOnDomino, ACustomerNumber);
}

int TCentralOfficeSMX::HotelNumberLocal() {
  if (!MultiHotel()) return 0;
  TCustomerFX& hotels = TCustomerFX::SharedHotels();
  TBasicClient& rows = hotels.Client();
  // The scan moves the cursor of the shared hotel list, so other users of that list find it on the
  // local row, or past the end, afterwards. A NULL or false LocalHotel skips the row, and the
  // first true one wins.
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const db::Value local = rows.FieldValue(TCustomerDef::LocalHotel);
    if (local.IsNull() || !local.AsBoolean()) continue;
    const db::Value hotel = rows.FieldValue(TCustomerDef::HotelNumber);
    return hotel.IsNull() ? 0 : static_cast<int>(hotel.AsInteger());
  }
  return 0;
}

}  // namespace rt::framework
