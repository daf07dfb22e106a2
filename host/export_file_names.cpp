#include "host/export_file_names.h"

#include <algorithm>
#include <cstdio>

#include "host/digits.h"

namespace rt::host {

namespace fs = std::filesystem;

bool IsMonthlyFileName(std::string_view name) {
  constexpr std::string_view kPrefix = "PICB", kSuffix = ".TXT";
  if (name.size() < kPrefix.size() + 1 + 4 + kSuffix.size()) return false;
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
  name.remove_prefix(kPrefix.size());
  name.remove_suffix(kSuffix.size());
  if (!AllDigits(name.substr(name.size() - 4))) return false;
  // Month names come from the locale, so a letter may be any non-ASCII
  // character of the UTF-8 file name as well as A..Z.
  const std::string_view month = name.substr(0, name.size() - 4);
  return !month.empty() && std::all_of(month.begin(), month.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
  });
}

fs::path DailyFilePath(const DayInput& day) {
  char name[32];
  std::snprintf(name, sizeof name, "PICB%04d%02d%02d.TXT", day.year, day.month, day.day);
  return day.exportFolder / name;
}

fs::path InvoiceFilePath(const DayInput& day) {
  char name[32];
  std::snprintf(name, sizeof name, "PICI%04d%02d%02d.TXT", day.year, day.month, day.day);
  return day.exportFolder / name;
}

}  // namespace rt::host
