// nightaudit: stands in for the hotel's night audit, which loads the export
// library and drives a day's bookkeeping run through its exports.

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "host/demo.h"
#include "host/exit_status.h"
#include "host/master_login.h"
#include "host/night_run.h"
#include "host/verify.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using rt::host::kBadUsage;

  CLI::App app{"Night audit stand-in: runs a day's bookkeeping and invoices through the export library."};
  // Exactly one of run, demo, verify and master-login must be given; otherwise parse throws and
  // the handler below answers.
  app.require_subcommand(1);

  // demoFolder defaults to "demo", made absolute against the current folder when the demo runs.
  std::string dayFile, library, database, connection, demoFolder = "demo";
  CLI::App* run = app.add_subcommand("run", "Run the bookkeeping and invoices of one day file (JSON).");
  run->add_option("day", dayFile, "The day's input file")->required();
  run->add_option("--library", library, "The export library (default: beside nightaudit)");
  CLI::Option* databaseOption =
      run->add_option("--database", database, "A hotel database file (embedded); a connection file is made for it");
  // --database and --connection cannot both be given; with neither, both stay unset in
  // NightOptions.
  run->add_option("--connection", connection, "A connection file UserId.Sys; the library reads it through MORVANE_HOME")
      ->excludes(databaseOption);

  CLI::App* demo = app.add_subcommand(
      "demo", "Write a sample hotel database and two day files (29 and 30 November 2014) and run them.");
  demo->add_option("--out", demoFolder, "Folder for the sample (default: ./demo)");
  demo->add_option("--library", library, "The export library (default: beside nightaudit)");

  std::vector<std::string> verifyFiles;
  std::string controlTotal = "0";
  CLI::App* verify =
      app.add_subcommand("verify", "Check exported bookkeeping and invoice files against their layouts.");
  verify->add_option("files", verifyFiles, "Export files (PICB..., PICI...)")->required();
  verify->add_option("--control-total", controlTotal, "Every day of a bookkeeping file must sum to this (default: 0)");

  std::string masterUser, masterDatabase;
  CLI::App* masterLogin = app.add_subcommand(
      "master-login", "Make the installation's master login from a user name and the password on standard input.");
  masterLogin->add_option("user", masterUser, "The master user name")->required();
  masterLogin->add_option("--database", masterDatabase,
                          "Store it in this hotel database's settings (default: print the value)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help or the parse error; a help request returns 0 and passes through,
    // any other parse failure becomes kBadUsage.
    const int status = app.exit(e);
    return status == 0 ? 0 : kBadUsage;
  }

  // master-login and verify return their own status before the library path is resolved, and
  // outside the try below, so their exceptions are not turned into kBadUsage here.
  if (masterLogin->parsed()) {
    return rt::host::MasterLogin(
        masterUser, std::cin, std::cout, std::cerr,
        masterDatabase.empty() ? std::nullopt : std::optional<fs::path>(fs::absolute(masterDatabase)));
  }
  if (verify->parsed()) {
    return rt::host::VerifyFiles({verifyFiles.begin(), verifyFiles.end()}, controlTotal, std::cout, std::cerr);
  }
  // --library is made absolute now, against the current folder at start.
  const std::optional<fs::path> libraryPath =
      library.empty() ? std::nullopt : std::optional<fs::path>(fs::absolute(library));
  try {
    rt::host::NightOptions night;
    night.library = libraryPath;
    if (run->parsed()) {
      night.dayFiles = {dayFile};
      // Only a non-empty value is passed on; an empty one leaves the optional unset.
      if (!database.empty()) night.database = fs::path(database);
      if (!connection.empty()) night.connection = fs::path(connection);
      return rt::host::RunNight(night, std::cout, std::cerr);
    }
    // Reached only for demo, since require_subcommand(1) leaves no other: the sample is written
    // first, then its day files run with its connection file.
    const rt::host::DemoFiles files = rt::host::WriteDemo(fs::absolute(demoFolder));
    std::cout << "Sample hotel database, connection file and day files written to " << fs::absolute(demoFolder).string()
              << "\n\n";
    night.dayFiles = files.days;
    night.connection = files.connectionFile;
    return rt::host::RunNight(night, std::cout, std::cerr);
  } catch (const std::exception& e) {
    // Any exception from writing the demo or running the night ends here with its message and
    // kBadUsage.
    std::cerr << "nightaudit: " << e.what() << "\n";
    return kBadUsage;
  }
}
