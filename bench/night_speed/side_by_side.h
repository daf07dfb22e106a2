#pragma once
// Two sides of a row timed in turn, library first, then minimal, then the
// library again, so that a busy neighbour on the machine weighs on both.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace night_speed {

// One run of one side.
struct Timing {
  double wallSeconds = 0;
  double cpuSeconds = 0;  // this process's, all its threads
};

// Times `work`: the monotonic clock and this process's CPU clock around it.
Timing Measure(const std::function<void()>& work);

struct Series {
  std::vector<Timing> library, minimal;
  // Medians of each side's runs.
  double LibraryWall() const;
  double LibraryCpu() const;
  double MinimalWall() const;
  double MinimalCpu() const;
  // The median of each library run over the minimal run beside it: the two
  // of a pair saw much the same load from the rest of the machine, which
  // the ratio of the two medians would not cancel.
  double WallRatio() const;
  double CpuRatio() const;
};

// `runs` runs of each side, interleaved; a line per run on `progress`,
// headed by `label`.
Series RunInterleaved(int runs, const std::string& label, const std::function<void()>& library,
                      const std::function<void()>& minimal, std::ostream& progress);

double Median(std::vector<double> values);

}  // namespace night_speed
