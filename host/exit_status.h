#pragma once
// How the night audit's commands end.

namespace rt::host {

// Exit statuses of the night audit.
enum ExitStatus : int { kAllTrue = 0, kSomeFalse = 1, kBadUsage = 2 };

}  // namespace rt::host
