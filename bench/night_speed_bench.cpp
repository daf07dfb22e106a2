// The night's work, side by side: each row runs the library's side and a
// minimal side in turn (library, minimal, library, minimal...), after a byte
// comparison of their files, and prints the medians, their ratio and the
// goal beside it.
//
//   1 Postings          the bookkeeping calls of a night through the export table
//                       | a C-style writer, the same bytes, as many write(2) calls
//   2 Whole night       postings and invoices, a host filling its records in
//                       memory, item rows on a host session | the same files,
//                       item rows through the SQLite C API
//   3 Invoices alone    the invoice part of row 2 | its minimal part
//   4 Load              callgrind's instructions for dlopen, the first call
//                       and dlclose | the same for a tiny C shared object
//   5 Reserved state    TXState get and drop with a transaction | BEGIN, COMMIT
//   6 nightaudit run    peak memory of the night audit | the baseline program
//
//   night_speed_bench [--postings N] [--invoices N] [--rows N] [--runs N]
//                     [--library FILE] [--nightaudit FILE] [--only 1,2,...]
//
// Exit status: 0 when every byte comparison passed (goals not met are
// reported, not failed), 1 when files differ or the library refused a call,
// 2 when the bench could not run. The subcommands `load`, `generate` and
// `baseline` are the bench's own child processes.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "bench/night_audit/baseline_writer.h"
#include "bench/night_audit/child_process.h"
#include "bench/night_audit/civil_dates.h"
#include "bench/night_audit/harness.h"
#include "bench/night_audit/night_generator.h"
#include "bench/night_speed/ansi_night.h"
#include "bench/night_speed/connection_setup.h"
#include "bench/night_speed/library_night.h"
#include "bench/night_speed/load_cost.h"
#include "bench/night_speed/minimal_night.h"
#include "bench/night_speed/night_check.h"
#include "bench/night_speed/peak_memory.h"
#include "bench/night_speed/report_table.h"
#include "bench/night_speed/side_by_side.h"
#include "bench/night_speed/state_cost.h"
#include "host/export_library.h"

namespace {

namespace fs = std::filesystem;
using namespace night_speed;

constexpr const char* kLibraryName = "Export_Economy_RaindanceTarnholme.so";
constexpr const char* kTinyLibraryName = "night_speed_tiny_export.so";
constexpr double kPostingsGoal = 1.15;
constexpr double kNightGoal = 1.5;
constexpr double kStateGoal = 1.5;
constexpr long long kLoadGoal = 3'000'000;
constexpr double kPeakGoalBytes = 48e6;
// Get-and-drop pairs a run: enough for a run to outlast the clocks' grain
// many times over, few enough for the smoke test.
constexpr int kStatePairs = 20'000;

struct Options {
  night_audit::Sizes sizes;
  int runs = 5;
  fs::path library, nightaudit;
  std::set<int> rows;
};

bool Wanted(const Options& o, std::initializer_list<int> rows) {
  return std::any_of(rows.begin(), rows.end(), [&](int row) { return o.rows.count(row) != 0; });
}

std::string LoadAverage() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) != 3) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return text;
}

std::string Megabytes(double bytes) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f MB (%.1f MiB)", bytes / 1e6, bytes / (1024.0 * 1024.0));
  return text;
}

// A row of the library's side against the minimal side's: warmed up and
// compared first, timed in turn, compared again after the last run.
struct TimedRow {
  int row = 0;
  std::string title;  // "postings"
  std::function<void()> library, minimal;
  std::vector<std::string> files;
};

Series RunTimedRow(const TimedRow& row, int runs, const fs::path& libraryFolder, const fs::path& minimalFolder) {
  const std::string tag = "row " + std::to_string(row.row);
  std::cout << "Row " << row.row << ": " << row.title << "\n" << std::flush;
  RemoveFiles(libraryFolder, minimalFolder, row.files);
  // The warm-up run of each side is the one compared.
  row.library();
  row.minimal();
  CheckSameFiles(tag, libraryFolder, minimalFolder, row.files, std::cerr);
  const Series series = RunInterleaved(runs, tag, row.library, row.minimal, std::cout);
  CheckSameFiles(tag + ", after the timed runs", libraryFolder, minimalFolder, row.files, std::cerr);
  return series;
}

RowReport TimeReport(const std::string& name, const Series& s, const char* unit, double scale) {
  RowReport r;
  r.row = name;
  r.library = WallCpu(s.LibraryWall() * scale, s.LibraryCpu() * scale, unit);
  r.minimal = WallCpu(s.MinimalWall() * scale, s.MinimalCpu() * scale, unit);
  r.ratio = RatioPair(s.WallRatio(), s.CpuRatio());
  return r;
}

RowReport LoadRow(const fs::path& self, const fs::path& library, const fs::path& folder) {
  RowReport r;
  r.row = "4 Load: dlopen, first call, dlclose";
  r.goal = "<= " + Grouped(kLoadGoal) + " instructions";
  std::cout << "Row 4: load under callgrind\n" << std::flush;
  if (!LoadCanBeCounted()) {
    r.note = "skipped (built without valgrind/callgrind.h)";
    return r;
  }
  const std::optional<fs::path> valgrind = FindValgrind();
  if (!valgrind) {
    r.note = "skipped (valgrind not found)";
    return r;
  }
  const LoadCount ours = CountLoad(*valgrind, self, library, folder, "library");
  if (!ours.instructions) throw NightFailure("row 4: " + ours.failure);
  r.library = Grouped(*ours.instructions) + " instr";
  r.met = *ours.instructions <= kLoadGoal;
  const fs::path tiny = self.parent_path() / kTinyLibraryName;
  std::error_code error;
  if (fs::is_regular_file(tiny, error)) {
    const LoadCount floor = CountLoad(*valgrind, self, tiny, folder, "tiny");
    if (floor.instructions && *floor.instructions > 0) {
      r.minimal = Grouped(*floor.instructions) + " instr (tiny C .so)";
      r.ratio = Ratio(static_cast<double>(*ours.instructions) / static_cast<double>(*floor.instructions));
    } else {
      r.minimal = "tiny C .so: " + floor.failure;
    }
  } else {
    r.minimal = "(no " + std::string(kTinyLibraryName) + ")";
  }
  std::cout << "  library " << r.library << "; " << r.minimal << "\n" << std::flush;
  return r;
}

RowReport PeakRow(const Options& o, const fs::path& self, const fs::path& folder) {
  std::cout << "Row 6: nightaudit run, peak memory\n" << std::flush;
  const PeakSeries s = MeasurePeaks(o.nightaudit, self, folder, o.runs, std::cout, std::cerr);
  RowReport r;
  r.row = "6 nightaudit run: peak memory";
  const double ours = Median(s.nightauditBytes), baseline = Median(s.baselineBytes);
  r.library = Megabytes(ours);
  r.minimal = Megabytes(baseline) + " baseline";
  r.ratio = Ratio(ours / baseline);
  r.goal = "<= 48 MB";
  r.met = ours <= kPeakGoalBytes;
  return r;
}

int RunBench(const Options& o) {
  const fs::path self = night_audit::SelfPath();
  std::error_code missing;
  if (Wanted(o, {1, 2, 3, 4}) && !fs::is_regular_file(o.library, missing)) {
    std::cerr << "night_speed_bench: no export library " << o.library.string() << " (give --library)\n";
    return 2;
  }
  char pattern[] = "/tmp/night_speed_bench.XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    std::cerr << "night_speed_bench: mkdtemp: " << std::strerror(errno) << "\n";
    return 2;
  }
  const fs::path folder = pattern;
  const fs::path database = folder / "hotel.db";
  const std::string stamp = night_audit::CivilFromDays(night_audit::ParseDate(night_audit::kBusinessDate));
  const std::string picb = "PICB" + stamp + ".TXT", pici = "PICI" + stamp + ".TXT";

  std::cout << "night_speed_bench: " << o.sizes.postings << " postings, " << o.sizes.invoices << " invoices x "
            << o.sizes.rows << " item rows (+3 not exported each); " << o.runs
            << " runs a side, interleaved, medians below\n"
            << "  library:    " << o.library.string() << "\n"
            << "  nightaudit: " << o.nightaudit.string() << "\n"
            << "  folder:     " << folder.string() << "\n"
            << std::flush;

  std::map<int, RowReport> reports;
  const fs::path home = fs::current_path();
  std::error_code error;
  try {
    // The database (and for row 6 the day file) in a child, so this process
    // stays small for row 6's peak.
    std::vector<std::string> generate = {self.string(), "generate",
                                         "--folder",    folder.string(),
                                         "--postings",  std::to_string(o.sizes.postings),
                                         "--invoices",  std::to_string(o.sizes.invoices),
                                         "--rows",      std::to_string(o.sizes.rows)};
    if (Wanted(o, {6})) generate.push_back("--day-file");
    const night_audit::Measure generated = night_audit::RunChild(generate, folder, folder / "generate.out");
    if (!night_audit::Succeeded(generated)) {
      std::cerr << "night_speed_bench: generating the night failed (" << night_audit::Describe(generated) << "); see "
                << (folder / "generate.out").string() << "\n";
      return 2;
    }

    if (Wanted(o, {6})) {
      if (fs::is_regular_file(o.nightaudit, error)) {
        reports[6] = PeakRow(o, self, folder);
      } else {
        reports[6] = {"6 nightaudit run: peak memory",
                      "",
                      "",
                      "",
                      "<= 48 MB",
                      std::nullopt,
                      "skipped (nightaudit not found: " + o.nightaudit.string() + ")"};
      }
    }
    if (Wanted(o, {4})) reports[4] = LoadRow(self, o.library, folder);

    std::optional<fs::path> connection;
    if (Wanted(o, {1, 2, 3, 5})) {
      connection = PrepareConnection(folder / "home", database, self, o.library, std::cerr);
      // The library logs under the current folder: the bench's own.
      fs::current_path(folder);
    }

    std::unique_ptr<rt::host::ExportLibrary> library;
    if (Wanted(o, {1, 2, 3})) {
      library = std::make_unique<rt::host::ExportLibrary>(o.library);
      const AnsiNight night = ToAnsi(night_audit::GenerateNight(o.sizes));
      const fs::path libraryFolder = folder / "library", minimalFolder = folder / "minimal";
      fs::create_directories(libraryFolder);
      fs::create_directories(minimalFolder);
      LibraryNight ours(library->Exports(), night, libraryFolder);
      MinimalNight minimal(database, night, minimalFolder);

      if (Wanted(o, {1})) {
        const Series s = RunTimedRow({1, "postings", [&] { ours.Postings(); }, [&] { minimal.Postings(); }, {picb}},
                                     o.runs, libraryFolder, minimalFolder);
        RowReport r = TimeReport("1 Postings", s, "ms", 1);
        r.goal = "wall, CPU <= " + Ratio(kPostingsGoal);
        r.met = s.WallRatio() <= kPostingsGoal && s.CpuRatio() <= kPostingsGoal;
        reports[1] = r;
      }
      if (Wanted(o, {2})) {
        const Series s = RunTimedRow({2,
                                      "whole night",
                                      [&] {
                                        ours.Postings();
                                        ours.Invoices();
                                      },
                                      [&] {
                                        minimal.Postings();
                                        minimal.Invoices();
                                      },
                                      {picb, pici}},
                                     o.runs, libraryFolder, minimalFolder);
        RowReport r = TimeReport("2 Whole night", s, "ms", 1);
        r.goal = "CPU <= " + Ratio(kNightGoal);
        r.met = s.CpuRatio() <= kNightGoal;
        reports[2] = r;
      }
      if (Wanted(o, {3})) {
        const Series s =
            RunTimedRow({3, "invoices alone", [&] { ours.Invoices(); }, [&] { minimal.Invoices(); }, {pici}}, o.runs,
                        libraryFolder, minimalFolder);
        RowReport r = TimeReport("3 Invoices alone", s, "ms", 1);
        r.goal = "CPU <= " + Ratio(kNightGoal);
        r.met = s.CpuRatio() <= kNightGoal;
        reports[3] = r;
      }
    }

    if (Wanted(o, {5})) {
      std::cout << "Row 5: reserved state with a transaction, " << kStatePairs << " pairs a run\n" << std::flush;
      StateCost states(*connection, database);
      states.GetDrop(kStatePairs);
      states.BeginCommit(kStatePairs);
      const Series s = RunInterleaved(
          o.runs, "row 5", [&] { states.GetDrop(kStatePairs); }, [&] { states.BeginCommit(kStatePairs); }, std::cout);
      RowReport r = TimeReport("5 Reserved state: get, drop", s, "us", 1.0 / kStatePairs);
      r.library += " a pair";
      r.minimal += " BEGIN, COMMIT";
      r.goal = "wall, CPU <= " + Ratio(kStateGoal);
      r.met = s.WallRatio() <= kStateGoal && s.CpuRatio() <= kStateGoal;
      reports[5] = r;
    }

    // The unload's pause is no part of any row.
    library.reset();
  } catch (const NightFailure& e) {
    std::cerr << "night_speed_bench: " << e.what() << "\nThe files are kept in " << folder.string() << "\n";
    return 1;
  } catch (const CallRefused& e) {
    std::cerr << "night_speed_bench: the library refused a call: " << e.what() << "; see its log in "
              << (folder / "Logs").string() << "\n";
    return 1;
  }

  std::vector<RowReport> table;
  for (const auto& [row, report] : reports) table.push_back(report);
  std::cout << "\nMedians of " << o.runs << " runs a side (load average " << LoadAverage()
            << "); times are wall / CPU; a ratio is the median of each library run over the minimal run beside "
               "it (row 4: the counts', row 6: the medians'):\n";
  PrintTable(std::cout, table);
  std::string compared;
  for (const int row : {1, 2, 3, 6}) {
    const auto found = reports.find(row);
    if (found != reports.end() && found->second.met.has_value())
      compared += (compared.empty() ? "" : ", ") + std::to_string(row);
  }
  if (!compared.empty())
    std::cout << "The two sides' files were the same, byte for byte, in rows " << compared << ".\n";

  fs::current_path(home);
  fs::remove_all(folder, error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The bench's files are Windows-1252, the library's default code page; one
  // from the environment would make the sides differ for reasons other than speed.
  ::unsetenv("MORVANE_ANSI_CODEPAGE");

  CLI::App app{"The night's work through the export library, side by side with a minimal writer."};
  Options o;
  std::string library, nightaudit;
  std::vector<int> only;
  app.add_option("--postings", o.sizes.postings, "Postings of the night")->check(CLI::NonNegativeNumber);
  app.add_option("--invoices", o.sizes.invoices, "Invoices of the night")->check(CLI::NonNegativeNumber);
  app.add_option("--rows", o.sizes.rows, "Exported item rows per invoice")->check(CLI::NonNegativeNumber);
  app.add_option("--runs", o.runs, "Runs of each side; the median is reported")->check(CLI::PositiveNumber);
  app.add_option("--library", library, "The export library (default: beside this program)");
  app.add_option("--nightaudit", nightaudit, "The night audit stand-in (default: beside this program)");
  app.add_option("--only", only, "Rows to run, e.g. 1,2,5 (default: all six)")->delimiter(',')->check(CLI::Range(1, 6));

  std::string loadLibrary;
  CLI::App* load = app.add_subcommand("load", "Load the library, make its first call, unload it (under callgrind).");
  load->add_option("--library", loadLibrary, "The shared object")->required();

  std::string generateFolder;
  bool dayFile = false;
  CLI::App* generate = app.add_subcommand("generate", "Write the night's hotel database (and day file).");
  generate->add_option("--folder", generateFolder, "Folder for hotel.db and day.json")->required();
  generate->add_option("--postings", o.sizes.postings, "Postings")->check(CLI::NonNegativeNumber);
  generate->add_option("--invoices", o.sizes.invoices, "Invoices")->check(CLI::NonNegativeNumber);
  generate->add_option("--rows", o.sizes.rows, "Exported item rows per invoice")->check(CLI::NonNegativeNumber);
  generate->add_flag("--day-file", dayFile, "Write day.json as well");

  std::string day, database, out;
  CLI::App* baseline = app.add_subcommand("baseline", "Write the day's two export files the plain way.");
  baseline->add_option("day", day, "The day file")->required();
  baseline->add_option("--database", database, "The hotel database")->required();
  baseline->add_option("--out", out, "Folder for the export files")->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help is no error; bad usage is "could not run".
    return app.exit(e) == 0 ? 0 : 2;
  }

  try {
    if (load->parsed()) return LoadChild(loadLibrary, std::cerr);
    if (generate->parsed()) {
      fs::create_directories(generateFolder);
      night_audit::WriteDatabase(fs::path(generateFolder) / "hotel.db", o.sizes);
      if (dayFile) night_audit::WriteDayFile(fs::path(generateFolder) / "day.json", o.sizes);
      return 0;
    }
    if (baseline->parsed()) return night_audit::Baseline(day, database, out);

    const fs::path beside = night_audit::SelfPath().parent_path();
    o.library = library.empty() ? beside / kLibraryName : fs::absolute(library);
    o.nightaudit = nightaudit.empty() ? beside / "nightaudit" : fs::absolute(nightaudit);
    o.rows = only.empty() ? std::set<int>{1, 2, 3, 4, 5, 6} : std::set<int>(only.begin(), only.end());
    return RunBench(o);
  } catch (const std::exception& e) {
    std::cerr << "night_speed_bench: " << e.what() << "\n";
    return 2;
  }
}
