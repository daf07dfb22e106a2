/*
 * Record class for the links between a hotel, a setting row and a value row, with one static
 * insert of a link and a query setup that lists every hotel's own values.
 */
#include "framework/data/settings/hotel_setup_value_xtab_fx.h"

namespace rt::framework {

THotelSetupValueXTabFX::THotelSetupValueXTabFX(TComponent* AOwner) : THotelSetupValueXTabFX(AOwner, nullptr) {}

THotelSetupValueXTabFX::THotelSetupValueXTabFX(TComponent* AOwner, TXState* AState)
    : TBaseHotelSetupValueXTabFX(AOwner, AState, u"THotelSetupValueXTabFX") {}

void THotelSetupValueXTabFX::AppendValue(TXState* AState, int AHotelSetupNumber, int ACustomerNumber,
                                         int AValueNumber) {
  THotelSetupValueXTabFX links(nullptr, AState);
  links.Insert();
  // Each link carries the setting row, the hotel's customer number and the value key that readers
  // join on.
  links.Properties->SetHotelSetupNumber(AHotelSetupNumber);
  links.Properties->SetCustomerNumber(ACustomerNumber);
  links.Properties->SetFK_ValueNumber(AValueNumber);
  links.ExecSQL(false, true);
}

void THotelSetupValueXTabFX::SelectForHotelSearchDetail() {
  ClearSQL(false);
  // The comment names the settings class: the setup screen's statements all do.
  SelectSQL().Assign({
      u"/*THotelSetupFX.SelectForHotelSearchDetail*/SELECT HotelSetupValue.KeyValue, Customer.LastName, "
      u"HotelSetup.HotelSetupNumber",
      u"FROM HotelSetupValueXTab WITH (NOLOCK)",
      u"INNER JOIN HotelSetupValue WITH (NOLOCK) ON HotelSetupValue.PK_ValueNumber = HotelSetupValueXTab.FK_ValueNumber",
      u"INNER JOIN HotelSetup WITH (NOLOCK) ON HotelSetup.HotelSetupNumber = HotelSetupValueXTab.HotelSetupNumber",
      u"INNER JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = HotelSetupValueXTab.CustomerNumber",
  });
  // The inner joins leave out links whose value, setting row or customer is missing; rows come
  // ordered by the customer's hotel number.
  SetCustomOrderBy(u"ORDER BY Customer.HotelNumber");
}

}  // namespace rt::framework
