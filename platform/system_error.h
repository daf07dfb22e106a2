#pragma once
// The system's own words for an error code: errno's on POSIX, GetLastError's
// on Windows. For programs that call the system themselves (the night audit
// stand-in loads the library with the loader's calls) and report its reason.

#include <string>

namespace rt::platform {

// The message for the code, without a trailing line end (UTF-8).
std::string SystemErrorText(unsigned long code);

}  // namespace rt::platform
