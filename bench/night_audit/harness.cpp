/*
 * Runs the whole bench. First a child of this program writes the database and the day file into a
 * folder. Then the nightaudit program and this program's baseline run in turn as separate
 * children, `runs` times each, and the first pair's two export files are compared byte for byte.
 * Finally the medians of wall time, CPU time and peak memory are printed with their ratios. A
 * failing child or a mismatch ends with status 1 and keeps the folder.
 */
#include "bench/night_audit/harness.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/night_audit/child_process.h"
#include "bench/night_audit/civil_dates.h"
#include "bench/night_audit/file_comparison.h"

namespace night_audit {

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // Needs at least one value. An even count takes the mean of the two middle values; for example,
  // {4,1,3,2} gives (2+3)/2 = 2.5.
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Series {
  std::vector<double> wall, cpu, peakMiB;
  void Add(const Measure& m) {
    wall.push_back(m.wallSeconds);
    cpu.push_back(m.cpuSeconds);
    // ru_maxrss kilobytes become MiB; for example, 204800 becomes 200.0.
    peakMiB.push_back(static_cast<double>(m.peakKiB) / 1024.0);
  }
};

std::string LoadAverage() {
  double load[3] = {0, 0, 0};
  // getloadavg can return fewer than three samples, and then "unknown" is printed.
  if (getloadavg(load, 3) != 3) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}

}  // namespace

// The Linux link to the running executable. It lets this same program be started again as the
// generate and baseline children.
fs::path SelfPath() { return fs::read_symlink("/proc/self/exe"); }

int Bench(const Sizes& sizes, const std::optional<fs::path>& givenFolder, int runs, const fs::path& nightaudit) {
  fs::path folder;
  if (givenFolder) {
    folder = fs::absolute(*givenFolder);
    fs::create_directories(folder);
  } else {
    // mkdtemp replaces the XXXXXX in place, so `pattern` then names the new folder.
    char pattern[] = "/tmp/night_audit_bench_XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    folder = pattern;
  }
  const fs::path database = folder / "hotel.db", dayFile = folder / "day.json";
  std::cout << "Night in " << folder.string() << ": " << sizes.postings << " postings, " << sizes.invoices
            << " invoices x " << sizes.rows << " item rows (+3 not exported each)\n";
  // Generation's output goes to generate.out and is shown only if generation fails.
  const Measure generated = RunChild(
      {SelfPath().string(), "generate", "--folder", folder.string(), "--postings", std::to_string(sizes.postings),
       "--invoices", std::to_string(sizes.invoices), "--rows", std::to_string(sizes.rows)},
      folder, folder / "generate.out");
  if (!Succeeded(generated)) {
    std::cerr << "generating the night failed (" << Describe(generated) << "):\n" << ReadAll(folder / "generate.out");
    return 1;
  }
  // Each side writes into a folder of its own, which must start empty; a
  // folder the user gave is not emptied behind their back.
  for (const char* side : {"ours", "baseline"}) {
    if (givenFolder && fs::exists(folder / side) && !fs::is_empty(folder / side)) {
      std::cerr << (folder / side).string() << " is not empty: remove it, or give another --folder\n";
      return 2;
    }
    // For a temporary folder this always clears the side folders. For a given folder, only an
    // absent or empty one gets this far.
    fs::remove_all(folder / side);
  }

  // The YYYYMMDD form of the business date names both export files. For example, a date of
  // 2014-11-28 gives "20141128".
  const std::string stamp = CivilFromDays(ParseDate(kBusinessDate));
  // nightaudit runs with `folder` as its working directory, and the day file's exportFolder is
  // "ours", so its files land in folder/ours.
  const std::vector<std::string> oursArgs = {nightaudit.string(), "run", dayFile.string(), "--database",
                                             database.string()};
  const std::vector<std::string> baselineArgs = {
      SelfPath().string(),           "baseline", dayFile.string(), "--database", database.string(), "--out",
      (folder / "baseline").string()};
  Series ours, baseline;
  for (int run = 0; run < runs; ++run) {
    // Alternating spreads the machine's other load over both sides.
    const Measure a = RunChild(oursArgs, folder, folder / "nightaudit.out");
    if (!Succeeded(a)) {
      std::cerr << "nightaudit failed (" << Describe(a) << "); its output:\n" << ReadAll(folder / "nightaudit.out");
      return 1;
    }
    const Measure b = RunChild(baselineArgs, folder, folder / "baseline.out");
    if (!Succeeded(b)) {
      std::cerr << "the baseline failed (" << Describe(b) << "); its output:\n" << ReadAll(folder / "baseline.out");
      return 1;
    }
    // Only the first run's files are compared. Later runs write the same files again.
    if (run == 0) {
      bool same = true;
      for (const char* prefix : {"PICB", "PICI"}) {
        const std::string name = prefix + stamp + ".TXT";
        // The call comes before `&& same`, so the second prefix is still compared and reported
        // when the first already differs.
        same = SameBytes(folder / "ours" / name, folder / "baseline" / name, std::cerr) && same;
      }
      if (!same) {
        std::cerr << "The files are kept in " << folder.string() << "\n";
        return 1;
      }
      std::cout << "The baseline's PICB" << stamp << ".TXT and PICI" << stamp
                << ".TXT are byte for byte the library's.\n";
    }
    ours.Add(a);
    baseline.Add(b);
    std::fprintf(stdout, "run %d: nightaudit %.3f s, %.1f MiB; baseline %.3f s, %.1f MiB\n", run + 1, a.wallSeconds,
                 static_cast<double>(a.peakKiB) / 1024.0, b.wallSeconds, static_cast<double>(b.peakKiB) / 1024.0);
    // Flushing makes each run's line appear as soon as the run ends, even when stdout is piped.
    std::fflush(stdout);
  }

  std::printf("\nMedians of %d runs (load average %s):\n", runs, LoadAverage().c_str());
  std::printf("%-22s %12s %12s %12s\n", "", "wall s", "CPU s", "peak MiB");
  const auto row = [](const char* name, const Series& s) {
    std::printf("%-22s %12.3f %12.3f %12.1f\n", name, Median(s.wall), Median(s.cpu), Median(s.peakMiB));
  };
  row("nightaudit + library", ours);
  row("baseline", baseline);
  // A ratio above 1 means nightaudit took more. For example, 1.5 s against 1.0 s prints 1.50.
  std::printf("%-22s %12.2f %12.2f %12.2f\n", "ratio ours/baseline", Median(ours.wall) / Median(baseline.wall),
              Median(ours.cpu) / Median(baseline.cpu), Median(ours.peakMiB) / Median(baseline.peakMiB));
  // Only a temporary folder is removed, and this is reached only after every check passed.
  if (!givenFolder) fs::remove_all(folder);
  return 0;
}

}  // namespace night_audit
