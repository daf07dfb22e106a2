#pragma once
// A night audit over one or more day files: everything is checked first (the
// day files, the database, the export folders, the library), then each day's
// bookkeeping and invoices run through the library and are reported.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <vector>

namespace rt::host {

struct NightOptions {
  std::vector<std::filesystem::path> dayFiles;
  // The export library; by default the one beside the executable.
  std::optional<std::filesystem::path> library;
  // A hotel database file: a connection file naming it is written into a
  // folder of the night audit's own, which MORVANE_HOME then names.
  std::optional<std::filesystem::path> database;
  // An existing connection file UserId.Sys: MORVANE_HOME names its folder.
  std::optional<std::filesystem::path> connection;
};

// Runs the night and returns the exit status: kAllTrue, kSomeFalse, or
// kBadUsage when a check failed before anything was exported.
int RunNight(const NightOptions& options, std::ostream& out, std::ostream& err);

// Why `folder` cannot take export files, or nothing when a file can be
// created in it (a missing folder: in the nearest folder that exists, which
// the library will create it in). Leaves nothing behind.
std::optional<std::string> ExportFolderProblem(const std::filesystem::path& folder);

}  // namespace rt::host
