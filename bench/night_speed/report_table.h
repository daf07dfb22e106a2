#pragma once
// The bench's verdict: one line a row with the library's median, the minimal
// side's, their ratio, the goal and whether it is met.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace night_speed {

struct RowReport {
  std::string row;  // "1 Postings"
  std::string library, minimal, ratio, goal;
  std::optional<bool> met;  // nothing when the row could not be measured
  std::string note;         // why not, e.g. "skipped (valgrind not found)"
};

// "met", "not met", or the note.
std::string Verdict(const RowReport& report);

// The table, columns as wide as their widest cell.
void PrintTable(std::ostream& out, const std::vector<RowReport>& reports);

// "152.3 / 150.1 ms" for seconds of wall and CPU time, in `unit` ("ms", "us").
std::string WallCpu(double wallSeconds, double cpuSeconds, const char* unit);

// "1.09 / 1.08".
std::string RatioPair(double wall, double cpu);

// "1.09".
std::string Ratio(double value);

// "2 845 123", digits in groups of three.
std::string Grouped(long long value);

}  // namespace night_speed
