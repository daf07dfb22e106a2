#include "export/month_end_merge.h"

#include <memory>
#include <string>

#include "export/export_file.h"
#include "platform/env.h"
#include "tools/log_file.h"

namespace rt::exporting {
namespace {

using platform::kPathDelimiter;

// The lines of a text file, each ended by CR LF: a line ends at CR LF, LF or
// CR, and a last line without an end gets one. Bytes are copied unchanged.
std::string AsCrLfLines(const std::string& content) {
  std::string out;
  out.reserve(content.size() + 2);
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = content.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      out.append(content, start);
      out += "\r\n";
      break;
    }
    out.append(content, start, end - start);
    out += "\r\n";
    start = end + (content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n' ? 2 : 1);
  }
  return out;
}

constexpr char16_t kMergeFailure[] =
    u"Error : Cannot transfer Bookkeeping Export daily files into a monthly file. RaindanceTarnholme. - ";

}  // namespace

String MonthlyFileName(const String& folder, tools::TDateTime businessDate) {
  const tools::CivilDate date = tools::DecodeDate(businessDate);
  return folder + kPathDelimiter + u"PICB" + platform::CurrentEnv().FullMonthName(date.month) +
         FromAscii(std::to_string(date.year)) + u".TXT";
}

String DailyFilePattern(tools::TDateTime businessDate) {
  return u"PICB" + tools::FormatYYYYMM(businessDate) + u"??.TXT";
}

bool MonthEndMerge(BookKeepingRecord& record) noexcept {
  std::unique_ptr<ExportFile> monthly;
  try {
    platform::Env& env = platform::CurrentEnv();
    const String folder = record.ExportFolder();
    const tools::TDateTime businessDate = record.BusinessDate();
    // A blank folder means the root folder, as the daily file's name has it.
    const String searchFolder = folder.empty() ? String(1, kPathDelimiter) : folder;
    const std::vector<platform::DirEntry> dailyFiles = env.FindFiles(searchFolder, DailyFilePattern(businessDate));
    if (dailyFiles.empty()) return true;

    monthly = ExportFile::Create(MonthlyFileName(folder, businessDate));
    for (const platform::DirEntry& entry : dailyFiles) {
      std::string lines;
      try {
        // Only a regular file is merged: a link among the daily names would
        // copy whatever it points to into the monthly file.
        lines = AsCrLfLines(env.ReadRegularFile(folder + kPathDelimiter + entry.name));
      } catch (const std::exception& e) {
        tools::LogErrorWithReason(u"Error : Transfer error in file - \"" + entry.name + u"\" - ", e.what());
        continue;
      }
      // A failure keeps the whole lines already written, and no part of one.
      monthly->WriteLines(lines);
    }
    auto closing = std::move(monthly);
    closing->Close();
    return true;
  } catch (const std::exception& e) {
    tools::LogErrorWithReason(kMergeFailure, e.what());
  } catch (...) {
    tools::LogErrorWithReason(kMergeFailure, "Unknown error");
  }
  if (monthly) {
    try {
      monthly->Close();
    } catch (...) {}
  }
  return false;
}

}  // namespace rt::exporting
