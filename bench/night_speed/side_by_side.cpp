/*
 * Times work functions with the monotonic wall clock and the process CPU clock, alternating the
 * library's and the minimal side's work within each run, and reduces each series to medians.
 * Ratios are taken per run pair and their median reported, which can differ from the ratio of the
 * two sides' medians.
 */
#include "bench/night_speed/side_by_side.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <stdexcept>

namespace night_speed {

namespace {

double Seconds(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) throw std::runtime_error("clock_gettime failed");
  // The timespec as seconds with a fractional part from the nanoseconds.
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::vector<double> Wall(const std::vector<Timing>& runs) {
  std::vector<double> values;
  for (const Timing& t : runs) values.push_back(t.wallSeconds);
  return values;
}

std::vector<double> Cpu(const std::vector<Timing>& runs) {
  std::vector<double> values;
  for (const Timing& t : runs) values.push_back(t.cpuSeconds);
  return values;
}

}  // namespace

// The CPU clock counts every thread of the process, not only the caller's.
Timing Measure(const std::function<void()>& work) {
  const double wall = Seconds(CLOCK_MONOTONIC), cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  work();
  return {Seconds(CLOCK_MONOTONIC) - wall, Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu};
}

double Series::LibraryWall() const { return Median(Wall(library)); }
double Series::LibraryCpu() const { return Median(Cpu(library)); }
double Series::MinimalWall() const { return Median(Wall(minimal)); }
double Series::MinimalCpu() const { return Median(Cpu(minimal)); }

// Run i of each side forms a pair, and only as many pairs as the shorter side has are used.
double Series::WallRatio() const {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < library.size() && i < minimal.size(); ++i) {
    ratios.push_back(library[i].wallSeconds / minimal[i].wallSeconds);
  }
  return Median(ratios);
}

double Series::CpuRatio() const {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < library.size() && i < minimal.size(); ++i) {
    ratios.push_back(library[i].cpuSeconds / minimal[i].cpuSeconds);
  }
  return Median(ratios);
}

Series RunInterleaved(int runs, const std::string& label, const std::function<void()>& library,
                      const std::function<void()>& minimal, std::ostream& progress) {
  Series series;
  for (int run = 1; run <= runs; ++run) {
    // In every run the library's work goes first and the minimal side's second.
    const Timing a = Measure(library);
    const Timing b = Measure(minimal);
    series.library.push_back(a);
    series.minimal.push_back(b);
    char line[160];
    std::snprintf(line, sizeof line, "  %s run %d: library %.1f ms (CPU %.1f), minimal %.1f ms (CPU %.1f)\n",
                  label.c_str(), run, a.wallSeconds * 1e3, a.cpuSeconds * 1e3, b.wallSeconds * 1e3, b.cpuSeconds * 1e3);
    progress << line << std::flush;
  }
  return series;
}

// Taken by copy, so sorting leaves the caller's vector alone. Empty gives 0, and an even count
// averages the middle two: {1, 2, 3, 10} gives 2.5.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace night_speed
