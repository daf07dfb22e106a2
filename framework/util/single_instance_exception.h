#pragma once
// Raised when someone tries to free a single-instance class, which only its
// unit's shut-down may free.

#include "framework/util/morvane_exception.h"

namespace rt::framework {

class ESingleInstanceFree : public EMorvaneException {
 public:
  // "<class>: Don't Free the <class> Singleton. It'll be Freed automatically!"
  explicit ESingleInstanceFree(StringView className);
};

}  // namespace rt::framework
