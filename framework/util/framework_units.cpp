#include "framework/util/framework_units.h"

#include "framework/util/broadcaster.h"
#include "framework/util/file_log.h"
#include "framework/util/notification.h"

namespace rt::framework {

TUnitStartup& FrameworkUnits() {
  // In start-up order; units join this list at their place as they are built.
  static TUnitStartup units({
      {u"FileLog", &TFileLogUnitController::Initialization, &TFileLogUnitController::Finalization},
      {u"MorvaneBroadcaster", &TMorvaneBroadcasterUnitController::Initialization,
       &TMorvaneBroadcasterUnitController::Finalization},
      {u"NotificationSMX", &TNotificationSMXUnitController::Initialization,
       &TNotificationSMXUnitController::Finalization},
  });
  return units;
}

}  // namespace rt::framework
