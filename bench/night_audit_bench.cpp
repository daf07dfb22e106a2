// A large hotel's night, end to end: the night audit stand-in (`nightaudit run
// DAY.json --database hotel.db`, which loads the export library) against a
// minimal program that writes the same two files with snprintf and the SQLite
// C API. Both run as child processes, so each one's peak memory is its own.
//
//   night_audit_bench [--folder DIR] [--postings N] [--invoices N] [--rows N] [--runs N]
//   night_audit_bench generate --folder DIR [--postings N] [--invoices N] [--rows N]
//   night_audit_bench baseline DAY.json --database hotel.db --out DIR
//
// The first form writes the hotel database and the day file into DIR (a new
// temporary folder by default, removed at the end when everything matched),
// runs both sides --runs times, alternating, checks that the baseline's
// files are byte for byte the library's, and prints the medians. The other
// two are its steps: the night's files, and the baseline itself.

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "bench/night_audit/baseline_writer.h"
#include "bench/night_audit/harness.h"
#include "bench/night_audit/night_generator.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using night_audit::Baseline;
  using night_audit::Bench;
  using night_audit::SelfPath;
  using night_audit::Sizes;
  using night_audit::WriteDatabase;
  using night_audit::WriteDayFile;

  CLI::App app{"A large hotel's night through nightaudit and the export library, against a minimal baseline."};
  Sizes sizes;
  int runs = 3;
  std::string folder, nightaudit;
  app.add_option("--folder", folder, "Folder for the database, day file and exports (default: a new temporary one)");
  app.add_option("--postings", sizes.postings, "Postings in the day file")->check(CLI::NonNegativeNumber);
  app.add_option("--invoices", sizes.invoices, "Invoices in the day file")->check(CLI::NonNegativeNumber);
  app.add_option("--rows", sizes.rows, "Exported item rows per invoice")->check(CLI::NonNegativeNumber);
  app.add_option("--runs", runs, "Runs of each side; the median is reported")->check(CLI::PositiveNumber);
  app.add_option("--nightaudit", nightaudit, "The night audit stand-in (default: beside this program)");

  CLI::App* generate = app.add_subcommand("generate", "Write the night's hotel database and day file only.");
  generate->add_option("--folder", folder, "Folder for hotel.db and day.json")->required();
  generate->add_option("--postings", sizes.postings, "Postings in the day file")->check(CLI::NonNegativeNumber);
  generate->add_option("--invoices", sizes.invoices, "Invoices in the day file")->check(CLI::NonNegativeNumber);
  generate->add_option("--rows", sizes.rows, "Exported item rows per invoice")->check(CLI::NonNegativeNumber);

  std::string dayFile, database, out;
  CLI::App* baseline = app.add_subcommand("baseline", "Write the day's two export files the plain way.");
  baseline->add_option("day", dayFile, "The day file")->required();
  baseline->add_option("--database", database, "The hotel database")->required();
  baseline->add_option("--out", out, "Folder for the export files")->required();
  CLI11_PARSE(app, argc, argv);

  try {
    if (baseline->parsed()) return Baseline(dayFile, database, out);
    if (generate->parsed()) {
      fs::create_directories(folder);
      WriteDatabase(fs::path(folder) / "hotel.db", sizes);
      WriteDayFile(fs::path(folder) / "day.json", sizes);
      return 0;
    }
    const fs::path program = nightaudit.empty() ? SelfPath().parent_path() / "nightaudit" : fs::absolute(nightaudit);
    return Bench(sizes, folder.empty() ? std::nullopt : std::optional<fs::path>(folder), runs, program);
  } catch (const std::exception& e) {
    std::cerr << "night_audit_bench: " << e.what() << "\n";
    return 2;
  }
}
