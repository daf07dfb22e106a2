/*
 * Clears and then compares the export files that both sides of a row write, throwing NightFailure
 * when a file is absent or the bytes differ.
 */
#include "bench/night_speed/night_check.h"

#include <ostream>

#include "bench/night_audit/file_comparison.h"

namespace night_speed {

namespace fs = std::filesystem;

void RemoveFiles(const fs::path& libraryFolder, const fs::path& minimalFolder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // A file that does not exist is no error here: fs::remove then returns false.
    fs::remove(libraryFolder / name);
    fs::remove(minimalFolder / name);
  }
}

void CheckSameFiles(const std::string& what, const fs::path& libraryFolder, const fs::path& minimalFolder,
                    const std::vector<std::string>& names, std::ostream& err) {
  for (const std::string& name : names) {
    for (const fs::path& folder : {libraryFolder, minimalFolder}) {
      std::error_code error;
      // The error_code form makes a path that cannot be checked count as missing instead of
      // raising a filesystem error.
      if (!fs::is_regular_file(folder / name, error)) {
        throw NightFailure(what + ": no file " + (folder / name).string());
      }
    }
    // The library's file comes first, the minimal side's second.
    if (!night_audit::SameBytes(libraryFolder / name, minimalFolder / name, err)) {
      throw NightFailure(what + ": the minimal side's " + name + " is not the library's, byte for byte");
    }
  }
}

}  // namespace night_speed
