#pragma once
// The bench itself: the night generated, both sides run in turn, their files
// compared and their medians printed.

#include <filesystem>
#include <optional>

#include "bench/night_audit/night_generator.h"

namespace night_audit {

// This program's own file.
std::filesystem::path SelfPath();

// Writes the night into `givenFolder` (a new temporary folder by default,
// removed at the end when everything matched), runs `nightaudit` and the
// baseline `runs` times each, alternating, and prints the medians. Returns
// the exit status.
int Bench(const Sizes& sizes, const std::optional<std::filesystem::path>& givenFolder, int runs,
          const std::filesystem::path& nightaudit);

}  // namespace night_audit
