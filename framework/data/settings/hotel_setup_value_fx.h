#pragma once
// Unit HotelSetupValueFX: the record class of the table HotelSetupValue, one
// per-hotel value of a setting (linked to its hotel and setting row by
// HotelSetupValueXTab). Its class operations run on the state given, or on
// the default state when none is; numbers go into the statements' texts as
// integers, values only ever as bound parameters.

#include "framework/data/records/base_hotel_setup_value_fx.h"

namespace rt::framework {

class THotelSetupValueFX : public TBaseHotelSetupValueFX {
 public:
  explicit THotelSetupValueFX(TComponent* AOwner);
  THotelSetupValueFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"THotelSetupValueFX"; }

  // The value of setting row AHotelSetupNumber: the general one for a
  // customer number of 0 or below, otherwise the hotel's own. False, with
  // Value untouched, when there is none.
  static bool GetValue(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, String& Value);
  // The key of the hotel's own value of the setting row; false, with
  // ValueNumber untouched, when the hotel has none.
  static bool GetValueNumber(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, int& ValueNumber);
  // A new value row; its key.
  static int AppendValue(TXState* AState, StringView AKeyValue);
  // Replaces the value of row AValueNumber; whether a row was changed.
  static bool EditValue(TXState* AState, int AValueNumber, StringView AKeyValue);
};

}  // namespace rt::framework
