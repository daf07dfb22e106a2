/*
 * Formats the bench's numbers as text cells and lays the RowReport lines out in aligned columns
 * under a fixed header.
 */
#include "bench/night_speed/report_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string_view>

namespace night_speed {

namespace {

// Seconds to the unit: 1e6 for "us", 1e3 for any other unit.
double Scale(const char* unit) { return std::string_view(unit) == "us" ? 1e6 : 1e3; }

}  // namespace

std::string Verdict(const RowReport& report) {
  // An unmeasured row shows its note instead of a verdict.
  if (!report.met) return report.note;
  return *report.met ? "met" : "not met";
}

void PrintTable(std::ostream& out, const std::vector<RowReport>& reports) {
  using Line = std::array<std::string, 6>;
  std::vector<Line> lines = {{"Row", "Library", "Minimal", "Ratio", "Goal", "Result"}};
  for (const RowReport& r : reports) lines.push_back({r.row, r.library, r.minimal, r.ratio, r.goal, Verdict(r)});
  // Each column is as wide as its widest cell, header included.
  std::array<std::size_t, 6> width{};
  for (const Line& line : lines) {
    for (std::size_t i = 0; i < line.size(); ++i) width[i] = std::max(width[i], line[i].size());
  }
  for (const Line& line : lines) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      text += line[i];
      // Each cell except the last is padded to its column's width plus three blanks; with width 3,
      // the cell "1" is followed by five blanks.
      if (i + 1 < line.size()) text.append(width[i] - line[i].size() + 3, ' ');
    }
    out << text << "\n";
  }
}

std::string WallCpu(double wallSeconds, double cpuSeconds, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f / %.1f %s", wallSeconds * Scale(unit), cpuSeconds * Scale(unit), unit);
  return text;
}

std::string RatioPair(double wall, double cpu) { return Ratio(wall) + " / " + Ratio(cpu); }

std::string Ratio(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string Grouped(long long value) {
  std::string digits = std::to_string(std::llabs(value));
  // A blank goes in before each group of three from the right: 2845123 becomes "2845 123", then "2
  // 845 123".
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, " ");
  return (value < 0 ? "-" : "") + digits;
}

}  // namespace night_speed
