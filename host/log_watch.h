#pragma once
// The library's log files as the night audit follows them during a run.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/ansi_codec.h"

namespace rt::host {

// The library logs to <current folder>/Logs/<YYYYMMDD>.<log name>.Txt. The
// log name is the host executable's file name up to its first dot.
std::string LogNameFor(const std::filesystem::path& executable);

// Remembers how far each of the library's log files reached, so the lines a
// run adds can be shown afterwards, also across midnight when a new day's
// file begins.
class LogWatch {
 public:
  LogWatch(std::filesystem::path folder, std::string logName);
  // Lines (UTF-8) appended since construction or the previous call.
  std::vector<std::string> TakeNewLines(const rt::platform::AnsiCodec& codec);

 private:
  bool IsLogFile(const std::string& name) const;

  std::filesystem::path folder_;
  std::string logName_;
  std::map<std::string, std::uintmax_t> reached_;
};

}  // namespace rt::host
