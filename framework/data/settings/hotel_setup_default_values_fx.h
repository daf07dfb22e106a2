#pragma once
// Unit HotelSetup_DefaultValuesFX: the record class of the table
// HotelSetup_DefaultValues, the database's copy of the declared defaults
// (number, key as the member name less "hs", default) for the programs that
// read settings without the declarations.

#include "framework/data/records/base_hotel_setup_default_values_fx.h"

namespace rt::framework {

class THotelSetup_DefaultValuesFX : public TBaseHotelSetup_DefaultValuesFX {
 public:
  static constexpr const char16_t* kStateName = u"StoreHotelSetup_DefaultValues";

  explicit THotelSetup_DefaultValuesFX(TComponent* AOwner);
  THotelSetup_DefaultValuesFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"THotelSetup_DefaultValuesFX"; }

  // On the state kStateName, in a transaction: when the stored rows differ
  // from the declarations of members 1 to 1515 in any number, key or default,
  // every row is deleted and the declared rows are written again. Committed
  // at the end; rolled back, and the failure raised again, when a step fails.
  // Whether the rows were written.
  static bool StoreDefaultValues();
};

}  // namespace rt::framework
