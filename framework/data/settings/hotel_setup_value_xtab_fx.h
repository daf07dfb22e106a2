#pragma once
// Unit HotelSetupValueXTabFX: the record class of the table
// HotelSetupValueXTab, which links a hotel (its customer number) and a
// setting row to the hotel's own value in HotelSetupValue.

#include "framework/data/records/base_hotel_setup_value_xtab_fx.h"

namespace rt::framework {

class THotelSetupValueXTabFX : public TBaseHotelSetupValueXTabFX {
 public:
  explicit THotelSetupValueXTabFX(TComponent* AOwner);
  THotelSetupValueXTabFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"THotelSetupValueXTabFX"; }

  // Links value AValueNumber to the hotel and the setting row, on AState (the
  // default state when none).
  static void AppendValue(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, int AValueNumber);

  // For the next open: every hotel's own value with the hotel's name and the
  // setting row's number, by hotel number.
  void SelectForHotelSearchDetail();
};

}  // namespace rt::framework
