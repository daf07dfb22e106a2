/*
 * Records a setting's value before a change as one HotelSetupLog row, and sets up the query that
 * shows the change history. Log builds a short-lived record on the given state, fills a single
 * inserted row and executes it within the call. SelectForHotelSearchLog only replaces the select
 * text, so the caller opens the client afterwards.
 */
#include "framework/data/settings/hotel_setup_log_fx.h"

namespace rt::framework {

THotelSetupLogFX::THotelSetupLogFX(TComponent* AOwner) : THotelSetupLogFX(AOwner, nullptr) {}

THotelSetupLogFX::THotelSetupLogFX(TComponent* AOwner, TXState* AState)
    : TBaseHotelSetupLogFX(AOwner, AState, u"THotelSetupLogFX") {}

void THotelSetupLogFX::Log(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, int ALogNumber,
                           StringView AKeyValue) {
  // No owner is given, so the record lives only for this call; AState decides which transaction
  // the row joins.
  THotelSetupLogFX log(nullptr, AState);
  log.Insert();
  log.Properties->SetHotelSetupNumber(AHotelSetupNumber);
  log.Properties->SetCustomerNumber(ACustomerNumber);
  log.Properties->SetLogNumber(ALogNumber);
  log.Properties->SetOldKeyValue(AKeyValue);
  log.ExecSQL(false, true);
}

void THotelSetupLogFX::SelectForHotelSearchLog() {
  ClearSQL(false);
  // The inner joins keep only changes whose log entry, setting row and user all exist. The left
  // join keeps a change whose customer number matches no customer, with the name left empty.
  SelectSQL().Assign({
      u"/*THotelSetupLogFX.SelectForHotelSearchLog*/SELECT LogMorvane.DateStamp, Personel.UserIdCode, "
      u"LogMorvane.Text, Customer.LastName, HotelSetup.HotelSetupNumber",
      u"FROM LogMorvane  WITH (NOLOCK)",
      u"INNER JOIN HotelSetupLog  WITH (NOLOCK) ON HotelSetupLog.LogNumber = LogMorvane.LogNumber",
      u"INNER JOIN HotelSetup WITH (NOLOCK) ON HotelSetup.HotelSetupNumber = HotelSetupLog.HotelSetupNumber",
      u"INNER JOIN Personel WITH (NOLOCK) ON Personel.UserIdNumber = LogMorvane.UserIdNumber",
      u"LEFT OUTER JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = HotelSetupLog.CustomerNumber",
  });
}

}  // namespace rt::framework
