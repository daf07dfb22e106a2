/*
 * Runs the night audit program and this program's baseline subcommand as child processes in the
 * same folder, in turn, once per run, and collects each one's peak resident set in bytes. A
 * failing child ends the series with its saved output in the exception. After the first pair, the
 * two sides' export files must match byte for byte.
 */
#include "bench/night_speed/peak_memory.h"

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "bench/night_audit/child_process.h"
#include "bench/night_audit/civil_dates.h"
#include "bench/night_audit/night_generator.h"
#include "bench/night_speed/night_check.h"

namespace night_speed {

namespace fs = std::filesystem;

namespace {

// On failure, the child's whole captured output is read into the exception message.
void Require(const night_audit::Measure& m, const std::string& who, const fs::path& output) {
  if (night_audit::Succeeded(m)) return;
  std::ifstream in(output, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  throw NightFailure(who + " failed (" + night_audit::Describe(m) + "); its output:\n" + text.str());
}

// peakKiB times 1024: 51200 KiB is 52 428 800 bytes, printed as 52.4 MB.
double Bytes(const night_audit::Measure& m) { return static_cast<double>(m.peakKiB) * 1024.0; }

}  // namespace

PeakSeries MeasurePeaks(const fs::path& nightaudit, const fs::path& self, const fs::path& folder, int runs,
                        std::ostream& out, std::ostream& err) {
  const fs::path day = folder / "day.json", database = folder / "hotel.db";
  const std::vector<std::string> oursArgs = {nightaudit.string(), "run", day.string(), "--database", database.string()};
  const std::vector<std::string> baselineArgs = {self.string(),
                                                 "baseline",
                                                 day.string(),
                                                 "--database",
                                                 database.string(),
                                                 "--out",
                                                 (folder / "baseline").string()};
  // Both file names carry the fixed business date as their stamp.
  const std::string stamp = night_audit::CivilFromDays(night_audit::ParseDate(night_audit::kBusinessDate));
  const std::vector<std::string> names = {"PICB" + stamp + ".TXT", "PICI" + stamp + ".TXT"};

  PeakSeries series;
  for (int run = 1; run <= runs; ++run) {
    const night_audit::Measure a = night_audit::RunChild(oursArgs, folder, folder / "nightaudit.out");
    Require(a, "nightaudit", folder / "nightaudit.out");
    const night_audit::Measure b = night_audit::RunChild(baselineArgs, folder, folder / "baseline.out");
    Require(b, "the baseline", folder / "baseline.out");
    // Compared only after the first pair; later runs rewrite the same names unchecked.
    if (run == 1) CheckSameFiles("row 6, nightaudit run", folder / "ours", folder / "baseline", names, err);
    series.nightauditBytes.push_back(Bytes(a));
    series.baselineBytes.push_back(Bytes(b));
    // The progress line is cut to 159 characters.
    char line[160];
    std::snprintf(line, sizeof line, "  row 6 run %d: nightaudit %.1f MB (%.2f s), baseline %.1f MB (%.2f s)\n", run,
                  Bytes(a) / 1e6, a.wallSeconds, Bytes(b) / 1e6, b.wallSeconds);
    out << line << std::flush;
  }
  return series;
}

}  // namespace night_speed
