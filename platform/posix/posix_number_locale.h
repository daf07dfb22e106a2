#pragma once
// The separators of numbers of a POSIX locale's LC_NUMERIC category.

#include <string>

#include "platform/env.h"

namespace rt::platform::posix {

// name: a locale name such as "sv_SE.UTF-8"; "" takes the one the environment
// selects for LC_NUMERIC (LC_ALL, then LC_NUMERIC, then LANG). A locale the
// system does not have reads as "C". A locale without a thousands separator
// (as "C") keeps the default one.
LocaleNumberFormats NumberFormatsOf(const std::string& name);

}  // namespace rt::platform::posix
