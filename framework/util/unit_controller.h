#pragma once
// The framework's units start in a fixed order and stop in the reverse order.
// Each unit that needs work at start or stop has a controller: a pair of class
// operations, Initialization and Finalization.

#include <cstddef>
#include <vector>

#include "platform/text.h"

namespace rt::framework {

struct TUnitController {
  const char16_t* name;
  void (*initialization)();
  void (*finalization)();
};

// When the environment variable MORVANE_UNIT_TRACE names a file, every
// unit's start and stop is appended to it as a line "start <unit>" or
// "stop <unit>", so the order at load and unload can be checked from outside.
inline constexpr char16_t kUnitTraceVariable[] = u"MORVANE_UNIT_TRACE";

// Drives a list of units: Start runs every unit not yet started, in list
// order; Stop runs the started ones' Finalization in reverse order.
class TUnitStartup {
 public:
  explicit TUnitStartup(std::vector<TUnitController> units) : units_(std::move(units)) {}

  // Adds a unit after the others (the export module joins the framework's
  // list this way when the library loads).
  void Append(const TUnitController& unit) { units_.push_back(unit); }

  // A unit whose Initialization throws stays unstarted and the exception goes
  // to the caller; the next Start goes on from that unit.
  void Start();
  // Never throws: a unit that fails to stop does not keep the others from stopping.
  void Stop() noexcept;
  bool Started() const { return started_ == units_.size(); }
  std::size_t StartedCount() const { return started_; }

 private:
  std::vector<TUnitController> units_;
  std::size_t started_ = 0;
};

}  // namespace rt::framework
