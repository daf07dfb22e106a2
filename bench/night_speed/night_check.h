#pragma once
// The fairness check: both sides of a row must leave the very same files, or
// their times compare different work. Run before a row is timed and again
// after its last run.

#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace night_speed {

// The sides' files differ, or one side wrote none: the bench's verdict is
// void (exit status 1).
class NightFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Removes the named files from both folders, so that a file a side does not
// write is not taken from an earlier run.
void RemoveFiles(const std::filesystem::path& libraryFolder, const std::filesystem::path& minimalFolder,
                 const std::vector<std::string>& names);

// Compares each named file of the library's folder with the minimal side's;
// at the first difference prints its line of both on `err` and throws
// NightFailure naming `what`.
void CheckSameFiles(const std::string& what, const std::filesystem::path& libraryFolder,
                    const std::filesystem::path& minimalFolder, const std::vector<std::string>& names,
                    std::ostream& err);

}  // namespace night_speed
