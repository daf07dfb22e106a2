#include "framework/util/unit_controller.h"

namespace rt::framework {

void TUnitStartup::Start() {
  while (started_ < units_.size()) {
    const TUnitController& unit = units_[started_];
    if (unit.initialization != nullptr) unit.initialization();
    ++started_;
  }
}

void TUnitStartup::Stop() noexcept {
  while (started_ > 0) {
    const TUnitController& unit = units_[--started_];
    try {
      if (unit.finalization != nullptr) unit.finalization();
    } catch (...) {
      // Unloading goes on; the unit's own closed flags and references are set
      // before anything that can fail.
    }
  }
}

}  // namespace rt::framework
