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

// Drives a list of units: Start runs every unit not yet started, in list
// order; Stop runs the started ones' Finalization in reverse order.
class TUnitStartup {
 public:
  explicit TUnitStartup(std::vector<TUnitController> units) : units_(std::move(units)) {}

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
