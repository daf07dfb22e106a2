#include "framework/util/unit_controller.h"

#include <string>

#include "platform/env.h"

namespace rt::framework {
namespace {

void Trace(const char* event, const char16_t* unit) noexcept {
  try {
    platform::Env& env = platform::CurrentEnv();
    const std::optional<String> path = env.EnvironmentVariable(kUnitTraceVariable);
    if (!path || path->empty()) return;
    const std::unique_ptr<platform::WritableFile> file = env.OpenWritableFile(*path, platform::OpenMode::kAppend);
    file->Append(std::string(event) + ' ' + ToUtf8(unit) + '\n');
    file->Close();
  } catch (...) {
    // A trace that cannot be written must not change what the units do.
  }
}

}  // namespace

void TUnitStartup::Start() {
  while (started_ < units_.size()) {
    const TUnitController& unit = units_[started_];
    if (unit.initialization != nullptr) unit.initialization();
    ++started_;
    Trace("start", unit.name);
  }
}

void TUnitStartup::Stop() noexcept {
  while (started_ > 0) {
    const TUnitController& unit = units_[--started_];
    Trace("stop", unit.name);
    try {
      if (unit.finalization != nullptr) unit.finalization();
    } catch (...) {
      // Unloading goes on; the unit's own closed flags and references are set
      // before anything that can fail.
    }
  }
}

}  // namespace rt::framework
