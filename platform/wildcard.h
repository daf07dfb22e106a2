#pragma once

#include "platform/text.h"

namespace rt::platform {

// Whether name matches pattern, where '?' stands for exactly one character,
// '*' for any run of characters (none included), and every other character
// for itself, case and all. Works on library text, so the outcome does not
// depend on the process's locale.
bool MatchesWildcard(StringView name, StringView pattern);

}  // namespace rt::platform
