#pragma once
// Child processes: each side of the bench runs as one, so its wall time, CPU
// time and peak memory are its own.

#include <filesystem>
#include <string>
#include <vector>

namespace night_audit {

struct Measure {
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user + system
  long peakKiB = 0;
  int status = 0;
};

// Runs `args` in `folder`, its output into `output`. The child's peak memory
// is ru_maxrss, which also counts what the child had before its exec: the
// memory posix_spawn shares with this process. So this process stays small:
// the night is generated in a child of its own, files are compared in blocks.
Measure RunChild(const std::vector<std::string>& args, const std::filesystem::path& folder,
                 const std::filesystem::path& output);

// Exit status 0.
bool Succeeded(const Measure& m);

// "exit status 3", "signal 9".
std::string Describe(const Measure& m);

}  // namespace night_audit
