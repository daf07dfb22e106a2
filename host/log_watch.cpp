/*
 * Tracks, for each dated log file, the byte offset already read, so each TakeNewLines call returns
 * only what was appended since. The constructor stores the current size of every matching file, so
 * lines written before the watch began are not returned; a file that first appears later has no
 * entry, starts at offset 0 and is read whole. Each call reads from the stored offset to the end,
 * moves the offset on by what it read, and decodes each line from the ANSI code page to UTF-8.
 */
#include "host/log_watch.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "host/digits.h"
#include "host/file_bytes.h"
#include "platform/text.h"

namespace rt::host {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::string LogNameFor(const fs::path& executable) {
  const std::string name = executable.filename().string();
  const auto dot = name.find('.');
  // A leading dot does not cut: "nightaudit.exe" gives "nightaudit", ".hidden" stays ".hidden".
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

LogWatch::LogWatch(fs::path folder, std::string logName) : folder_(std::move(folder)), logName_(std::move(logName)) {
  std::error_code error;
  // With the error code a missing folder gives no entries instead of throwing.
  for (const auto& entry : fs::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    if (IsLogFile(name)) reached_[name] = entry.file_size(error);
  }
}

bool LogWatch::IsLogFile(const std::string& name) const {
  const std::string suffix = "." + logName_ + ".Txt";
  return name.size() == 8 + suffix.size() && AllDigits(std::string_view(name).substr(0, 8)) && name.ends_with(suffix);
}

std::vector<std::string> LogWatch::TakeNewLines(const rt::platform::AnsiCodec& codec) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    if (IsLogFile(name)) names.push_back(name);
  }
  // The eight-digit YYYYMMDD prefixes sort in date order, so the oldest file's lines come first.
  std::sort(names.begin(), names.end());  // by date

  std::vector<std::string> lines;
  for (const std::string& name : names) {
    const fs::path file = folder_ / name;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) continue;
    std::uintmax_t from = reached_[name];
    // A file now shorter than the stored offset is read again from its start.
    if (size < from) from = 0;  // replaced since we looked
    const std::string bytes = ReadBytes(file, from);
    reached_[name] = from + bytes.size();
    for (std::string& line : SplitLines(bytes)) lines.push_back(ToUtf8(codec.Decode(line)));
  }
  return lines;
}

}  // namespace rt::host
