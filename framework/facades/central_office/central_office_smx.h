#pragma once
// Unit CentralOfficeSMX: which central-office set-up the database runs in,
// answered from the hotel settings and, for the local hotel, from the hotel
// customer rows. One database serves either one hotel or, in a cotMPMS
// set-up, several at once; the hotel facade and the identity counters ask
// here which it is.

#include "framework/util/system_types.h"

namespace rt::framework {

class TCentralOfficeSMX {
 public:
  static constexpr const char16_t* kClassName = u"TCentralOfficeSMX";

  // hsCentralBookingType; a stored number outside the type's range reads as
  // cotNone.
  static TCentralOfficeType CentralBookingType();
  // True when the central booking type is cotMPMS.
  static bool MultiHotel();

  // The Boolean settings of that hotel customer. The settings are general
  // ones, so 0 or -1 read the general value; a hotel's customer number fails
  // as any per-hotel read of a general setting does.
  static bool BookkeepingPerHotel(int ACustomerNumber);
  static bool CentralBookingRefreshPlansOnActivate(int ACustomerNumber);
  static bool CentralOfficeSeperateResSeries(int ACustomerNumber);
  static bool ExportOnDomino(int ACustomerNumber);

  // 0 unless multi-hotel; then the hotel number of the hotel customer row
  // marked LocalHotel in the shared hotel list (0 without one, or when its
  // hotel number is NULL).
  static int HotelNumberLocal();
};

}  // namespace rt::framework
