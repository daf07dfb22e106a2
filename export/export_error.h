#pragma once

#include <stdexcept>

namespace rt::exporting {

// A failure of the export module's own making (not the system's, not the host record's).
class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace rt::exporting
