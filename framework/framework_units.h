#pragma once
// The framework's units in their start-up order.

#include "framework/util/unit_controller.h"

namespace rt::framework {

// The library's one start-up list. Started at the first exported call that
// does work (never inside the system's loader, where COM or a database must
// not be touched), stopped at unload after the export module.
TUnitStartup& FrameworkUnits();

}  // namespace rt::framework
