#pragma once
// Environment variables as the C library gives them.

#include <cstdlib>
#include <string>

namespace rt::platform::posix {

// The variable's value; empty when it is not set.
inline std::string Getenv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace rt::platform::posix
