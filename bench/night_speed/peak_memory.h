#pragma once
// The night audit's peak memory: `nightaudit run DAY.json --database
// hotel.db` as a child process, its peak resident set from wait4, beside the
// baseline program of bench/night_audit (this program's `baseline`
// subcommand) for reference.
//
// A child's ru_maxrss also counts this process's memory, which posix_spawn
// shares with the child until its exec: run this row while this process is
// still small, before the night is held in memory or the library loaded.

#include <filesystem>
#include <iosfwd>
#include <vector>

namespace night_speed {

struct PeakSeries {
  std::vector<double> nightauditBytes, baselineBytes;
};

// Runs both in `folder` (which holds day.json and hotel.db), in turn, `runs`
// times each; after the first pair compares their files (ours/ and
// baseline/), throwing NightFailure when they differ or a child fails.
PeakSeries MeasurePeaks(const std::filesystem::path& nightaudit, const std::filesystem::path& self,
                        const std::filesystem::path& folder, int runs, std::ostream& out, std::ostream& err);

}  // namespace night_speed
