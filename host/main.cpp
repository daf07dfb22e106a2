// nightaudit: stands in for the hotel's night audit, which loads the export
// library and drives a day's bookkeeping run through its exports.

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "host/bookkeeping_run.h"
#include "host/demo.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using rt::host::kBadUsage;

  CLI::App app{"Night audit stand-in: runs a day's bookkeeping through the export library."};
  app.require_subcommand(1);

  std::string dayFile, library, demoFolder = "demo";
  CLI::App* run = app.add_subcommand("run", "Run the bookkeeping of one day file (JSON).");
  run->add_option("day", dayFile, "The day's input file")->required();
  run->add_option("--library", library, "The export library (default: beside nightaudit)");

  CLI::App* demo = app.add_subcommand(
      "demo", "Write two sample day files (29 and 30 November 2014) and run them.");
  demo->add_option("--out", demoFolder, "Folder for the sample (default: ./demo)");
  demo->add_option("--library", library, "The export library (default: beside nightaudit)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? 0 : kBadUsage;
  }

  const std::optional<fs::path> libraryPath =
      library.empty() ? std::nullopt : std::optional<fs::path>(fs::absolute(library));
  try {
    if (run->parsed()) return rt::host::RunDays({dayFile}, libraryPath, std::cout, std::cerr);
    const std::vector<fs::path> days = rt::host::WriteDemoDays(fs::absolute(demoFolder));
    std::cout << "Sample day files written to " << fs::absolute(demoFolder).string() << "\n\n";
    return rt::host::RunDays(days, libraryPath, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "nightaudit: " << e.what() << "\n";
    return kBadUsage;
  }
}
