#pragma once
// Unit HotelSetupLogFX: the record class of the table HotelSetupLog, one row
// per change of a setting with the value before it; the change's text and
// time are in the database log (LogMorvane) under the same log number.

#include "framework/data/records/base_hotel_setup_log_fx.h"

namespace rt::framework {

class THotelSetupLogFX : public TBaseHotelSetupLogFX {
 public:
  explicit THotelSetupLogFX(TComponent* AOwner);
  THotelSetupLogFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"THotelSetupLogFX"; }

  // Records the value before a change on AState (the default state when
  // none): the setting row, the hotel (-1 for the general value), the log
  // number and the old value.
  static void Log(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, int ALogNumber, StringView AKeyValue);

  // For the next open: every change with its time, its user's code, its
  // text, the hotel's name (none for the general value) and the setting row.
  void SelectForHotelSearchLog();
};

}  // namespace rt::framework
