/*
 * Runs the night audit in two phases. First, every check that can fail runs before the export
 * library is loaded: each day file is parsed, the connection file or database is checked, and each
 * distinct export folder is probed, and any failure returns kBadUsage. Then the connection folder
 * is published through MORVANE_HOME, the library is loaded, and each day's bookkeeping and
 * optional invoices run through it in order. OwnFolder owns the temporary folder holding a
 * connection file written for --database and removes it when RunNight returns.
 */
#include "host/night_run.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <system_error>

#include "host/bookkeeping_run.h"
#include "host/day_input.h"
#include "host/day_summary.h"
#include "host/exit_status.h"
#include "host/export_library.h"
#include "host/hotel_database.h"
#include "host/invoice_run.h"
#include "host/log_watch.h"
#include "platform/env.h"
#include "platform/text.h"

namespace rt::host {

namespace fs = std::filesystem;

namespace {

// The only connection file name accepted for --connection, and the name
// WarnOfEarlierConnectionFiles looks for.
constexpr const char* kConnectionFileName = "UserId.Sys";

std::string PathText(const fs::path& path) { return ToUtf8(path.u16string()); }

// A folder of the night audit's own for the connection file of --database,
// removed again at the end of the night.
class OwnFolder {
 public:
  OwnFolder() {
    // The process id keeps concurrent night audits apart, and the attempt counter moves on while a
    // folder of that name already exists, e.g. nightaudit-4242-0 taken leads to nightaudit-4242-1.
    const std::string base = "nightaudit-" + std::to_string(rt::platform::SystemEnv().ProcessId()) + "-";
    const fs::path temp = fs::temp_directory_path();
    for (int attempt = 0;; ++attempt) {
      fs::path candidate = temp / (base + std::to_string(attempt));
      // create_directory tells whether this process made it.
      if (fs::create_directory(candidate)) {
        path_ = std::move(candidate);
        return;
      }
    }
  }
  // Errors are swallowed so that a folder that cannot be removed never throws from a destructor
  // while RunNight returns.
  ~OwnFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Copies are deleted so that exactly one object removes the folder.
  OwnFolder(const OwnFolder&) = delete;
  OwnFolder& operator=(const OwnFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// The library takes the first UserId.Sys it finds, and MORVANE_HOME comes
// last: one beside the program or the library would be used instead.
void WarnOfEarlierConnectionFiles(const fs::path& library, std::ostream& err) {
  const fs::path program = ExecutablePath();
  std::set<fs::path> seen;
  // Checked in this order: beside the program, beside the library, then the program's grandparent
  // folder. The set drops repeats, e.g. a library beside the program, so each file is noted once.
  for (const fs::path& folder : {program.parent_path(), library.parent_path(), program.parent_path().parent_path()}) {
    // A bare file name has an empty parent, which would otherwise look for the file in the current
    // folder.
    if (folder.empty()) continue;
    const fs::path file = (folder / kConnectionFileName).lexically_normal();
    std::error_code error;
    // A failing is_regular_file only sets `error` and counts as no file, so this note never stops
    // the run.
    if (seen.insert(file).second && fs::is_regular_file(file, error)) {
      err << "nightaudit: note: the library will use " << PathText(file) << ", which it finds before MORVANE_HOME\n";
    }
  }
}

}  // namespace

// Walks up to the nearest folder that exists and tests that one, since the library creates missing
// folders there. E.g. for out/2014/11 where only out exists, the probe goes into out.
std::optional<std::string> ExportFolderProblem(const fs::path& folder) {
  std::error_code error;
  fs::path existing = folder;
  // An error from exists counts as not existing, so the walk keeps going up.
  while (!fs::exists(existing, error)) {
    const fs::path parent = existing.parent_path();
    // The root, whose parent is itself, or the empty parent of a relative path ends the walk.
    if (parent == existing || parent.empty()) return "no part of the folder exists";
    existing = parent;
  }
  if (!fs::is_directory(existing, error)) {
    return existing == folder ? "is not a folder" : PathText(existing) + " is a file, so the folder cannot be made";
  }
  // The process id in the probe name keeps concurrent runs from truncating each other's probe.
  const fs::path probe = existing / (".nightaudit-probe-" + std::to_string(rt::platform::SystemEnv().ProcessId()));
  {
    // Actually opening for writing is the test, so it covers read-only media and access rights
    // alike. The inner scope closes the file before it is removed.
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    if (!out) {
      const std::string reason = std::strerror(errno);
      return existing == folder ? "cannot be written: " + reason
                                : "cannot be made in " + PathText(existing) + ": " + reason;
    }
  }
  fs::remove(probe, error);
  return std::nullopt;
}

int RunNight(const NightOptions& options, std::ostream& out, std::ostream& err) {
  const rt::platform::AnsiCodec& codec = rt::platform::SystemEnv().Ansi();

  // Every check comes before the library is loaded: a bad file must not
  // leave half a month of exports behind, nor replace a good export.
  std::vector<DayInput> days;
  // Every day file is loaded even after one fails, so all problems of all files are reported in a
  // single run.
  bool bad = false;
  for (const fs::path& file : options.dayFiles) {
    try {
      days.push_back(LoadDayInput(file, codec));
    } catch (const DayInputError& e) {
      for (const std::string& problem : e.Problems()) err << problem << "\n";
      bad = true;
    }
  }
  if (bad) return kBadUsage;

  std::optional<fs::path> home;
  if (options.connection) {
    const fs::path& file = *options.connection;
    std::error_code error;
    if (file.filename() != kConnectionFileName) {
      err << "nightaudit: " << PathText(file) << ": the library reads only a connection file named "
          << kConnectionFileName << "\n";
      return kBadUsage;
    }
    if (!fs::is_regular_file(file, error)) {
      err << "nightaudit: " << PathText(file) << ": no such connection file\n";
      return kBadUsage;
    }
    // Made absolute because the library reads the folder from the environment, not relative to how
    // the path was given.
    home = fs::absolute(file).parent_path();
  }
  std::optional<OwnFolder> ownFolder;
  // When both --connection and --database are given, the database wins, since home is assigned
  // again below.
  if (options.database) {
    const fs::path database = fs::absolute(*options.database);
    try {
      CheckHotelDatabase(database);
      // The folder is made only after the database passes its check. Once made, it is removed on
      // every later return, including the kBadUsage ones.
      ownFolder.emplace();
      WriteConnectionFile(ownFolder->Path(), database);
    } catch (const std::exception& e) {
      err << "nightaudit: " << e.what() << "\n";
      return kBadUsage;
    }
    home = ownFolder->Path();
  }

  // Days sharing an export folder are probed once, and a bad folder is reported once.
  std::set<fs::path> folders;
  for (const DayInput& day : days) folders.insert(day.exportFolder);
  for (const fs::path& folder : folders) {
    if (std::optional<std::string> problem = ExportFolderProblem(folder)) {
      err << "nightaudit: export folder " << PathText(folder) << ": " << *problem << "\n";
      bad = true;
    }
  }
  if (bad) return kBadUsage;

  const fs::path library = options.library ? *options.library : DefaultLibraryPath();
  if (home) {
    // The library reads the connection file when its first session opens.
    rt::platform::SystemEnv().SetProcessEnvironmentVariable(u"MORVANE_HOME", home->u16string());
    WarnOfEarlierConnectionFiles(library, err);
  }

  // The library logs beside the current folder, under the executable's name.
  LogWatch log(fs::current_path() / "Logs", LogNameFor(ExecutablePath()));

  std::optional<ExportLibrary> loaded;
  try {
    loaded.emplace(library);
  } catch (const LibraryLoadError& e) {
    err << e.what() << "\n";
    return kBadUsage;
  }

  // A false day does not stop later days; every day is still exported and reported, and only the
  // exit status records it.
  bool allTrue = true;
  for (std::size_t i = 0; i < days.size(); ++i) {
    RunReport report = RunBookKeepingDay(loaded->Exports(), days[i], &err);
    std::optional<InvoiceReport> invoices;
    if (days[i].invoices) invoices = RunInvoiceDay(loaded->Exports(), days[i], &err);
    // Taken after both runs, so the lines the library logged during this day land in this day's
    // report.
    report.logLines = log.TakeNewLines(codec);
    if (i > 0) out << "\n";
    PrintSummary(out, days[i], report, invoices ? &*invoices : nullptr);
    out.flush();
    allTrue = allTrue && report.AllTrue() && (!invoices || invoices->AllTrue());
  }
  return allTrue ? kAllTrue : kSomeFalse;
}

}  // namespace rt::host
