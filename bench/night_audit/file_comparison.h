#pragma once
// The byte comparison of the library's export file and the baseline's.

#include <filesystem>
#include <iosfwd>

namespace night_audit {

// True when the files are byte for byte the same; otherwise says where not.
// Read in blocks, so that this process stays small (see RunChild).
bool SameBytes(const std::filesystem::path& ours, const std::filesystem::path& baseline, std::ostream& err);

}  // namespace night_audit
