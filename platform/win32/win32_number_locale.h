#pragma once
// The separators of numbers of a Windows locale.

#include <string>

#include "platform/env.h"

namespace rt::platform::win32 {

// name: a locale name such as "sv-SE"; "" is the user's locale.
LocaleNumberFormats NumberFormatsOf(const std::wstring& name);

}  // namespace rt::platform::win32
