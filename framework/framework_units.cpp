#include "framework/framework_units.h"

#include "db/drivers.h"
#include "framework/data/morvane_fx.h"
#include "framework/sessions/poolable.h"
#include "framework/util/broadcaster.h"
#include "framework/util/date_time_formats.h"
#include "framework/util/file_cl.h"
#include "framework/util/file_log.h"
#include "framework/util/notification.h"

namespace rt::framework {

TUnitStartup& FrameworkUnits() {
  // In start-up order; units join this list at their place as they are built.
  static TUnitStartup units = [] {
    // Storage the units' shut-down touches is made before the list, so it is
    // destroyed only after the list has stopped.
    TFileCL::ClearCaches();
    DateTimeFormats();
    // The database layer's own state: pooled states close through it when
    // the Poolable unit stops.
    db::PrepareDatabaseLayer();
    return TUnitStartup({
        {u"FileCL", &TFileCL::ClearCaches, &TFileCL::ClearCaches},
        {u"DateTimeTL", &TDateTimeTLUnitController::Initialization, &TDateTimeTLUnitController::Finalization},
        {u"FileLog", &TFileLogUnitController::Initialization, &TFileLogUnitController::Finalization},
        {u"Poolable", &TPoolableUnitController::Initialization, &TPoolableUnitController::Finalization},
        {u"MorvaneBroadcaster", &TMorvaneBroadcasterUnitController::Initialization,
         &TMorvaneBroadcasterUnitController::Finalization},
        {u"MorvaneFX", &TMorvaneFXUnitController::Initialization, &TMorvaneFXUnitController::Finalization},
        {u"NotificationSMX", &TNotificationSMXUnitController::Initialization,
         &TNotificationSMXUnitController::Finalization},
    });
  }();
  return units;
}

}  // namespace rt::framework
