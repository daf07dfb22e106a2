#include "host/bookkeeping_run.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <utility>

#include "host/demo.h"
#include "host/record_writer.h"
#include "platform/env.h"
#include "platform/text.h"

namespace rt::host {

namespace fs = std::filesystem;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit); }

std::string ReadBytes(const fs::path& file, std::uintmax_t from = 0) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  in.seekg(static_cast<std::streamoff>(from));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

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

std::string DateText(const DayInput& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

}  // namespace

PostingRecordSum SumPostingRecords(std::string_view fileBytes) {
  PostingRecordSum sum;
  std::int64_t total = 0;
  bool overflow = false;
  while (!fileBytes.empty()) {
    const auto end = fileBytes.find("\r\n");
    const std::string_view record = fileBytes.substr(0, end);
    fileBytes.remove_prefix(end == std::string_view::npos ? fileBytes.size() : end + 2);
    // Amount digits at 58..72 and the sign at 73, counted from 1.
    if (record.size() != 75 || record.substr(0, 2) != "21") continue;
    const std::string_view digits = record.substr(57, 15);
    const char sign = record[72];
    if (!AllDigits(digits) || (sign != '+' && sign != '-')) continue;
    std::int64_t amount = 0;
    for (char c : digits) amount = amount * 10 + (c - '0');  // 15 digits always fit
    ++sum.records;
    overflow = overflow || __builtin_add_overflow(total, sign == '-' ? -amount : amount, &total);
  }
  if (overflow) {
    sum.hundredths.reset();
  } else {
    sum.hundredths = total;
  }
  return sum;
}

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

std::string LogNameFor(const fs::path& executable) {
  const std::string name = executable.filename().string();
  const auto dot = name.find('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

LogWatch::LogWatch(fs::path folder, std::string logName) : folder_(std::move(folder)), logName_(std::move(logName)) {
  std::error_code error;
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
  std::sort(names.begin(), names.end());  // by date

  std::vector<std::string> lines;
  for (const std::string& name : names) {
    const fs::path file = folder_ / name;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) continue;
    std::uintmax_t from = reached_[name];
    if (size < from) from = 0;  // replaced since we looked
    const std::string bytes = ReadBytes(file, from);
    reached_[name] = from + bytes.size();
    for (std::string& line : SplitLines(bytes)) lines.push_back(ToUtf8(codec.Decode(line)));
  }
  return lines;
}

RunReport RunBookKeepingDay(const ExportTable& exports, const DayInput& day, std::ostream* progress) {
  RunReport report;
  HostRecord record = MakeBookKeepingRecord();
  void* recordPtr = record.Data();
  const auto ok = [&](RtBoolean result, std::string call) {
    if (result != 0) return true;
    report.falseCalls.push_back(std::move(call));
    return false;
  };

  // Set-up, open and header each depend on the one before; lines, footer and
  // close are still worth trying after a failed line.
  if (!ok(exports.SetBookKeepingVars(&recordPtr, 0), "SetBookKeepingVars")) {
    report.stoppedEarly = true;
  } else {
    FillBookKeepingDay(record, day);
    if (!ok(exports.OpenBookKeepingFile(record.Data()), "OpenBookKeepingFile") ||
        !ok(exports.WriteBookKeepingHeader(record.Data()), "WriteBookKeepingHeader")) {
      report.stoppedEarly = true;
    } else {
      for (std::size_t i = 0; i < day.postings.size(); ++i) {
        FillBookKeepingPosting(record, day.postings[i]);
        if (ok(exports.WriteBookKeepingLine(record.Data()),
               "WriteBookKeepingLine (postings[" + std::to_string(i) + "])")) {
          ++report.postingsWritten;
        }
        if (progress != nullptr && (i + 1) % 10'000 == 0) {
          *progress << "  postings: " << (i + 1) << " of " << day.postings.size() << std::endl;
        }
      }
      ok(exports.WriteBookKeepingFooter(&recordPtr), "WriteBookKeepingFooter");
      ok(exports.CloseBookKeepingFile(record.Data()), "CloseBookKeepingFile");
    }
  }

  report.dailyFile = DailyFilePath(day);
  std::error_code error;
  report.dailyFileFound = fs::is_regular_file(report.dailyFile, error);
  if (report.dailyFileFound) {
    const std::string bytes = ReadBytes(report.dailyFile);
    report.fileSum = SumPostingRecords(bytes);
    // Posting records beyond the lines written are the footer's.
    std::int64_t balancing = 0;
    if (report.fileSum.records > report.postingsWritten) {
      const std::size_t end = bytes.rfind("\r\n");
      const std::size_t start = end == std::string::npos ? end : bytes.rfind("\r\n", end - 1);
      if (end != std::string::npos && start != std::string::npos) {
        report.balancingLine =
            ToUtf8(rt::platform::SystemEnv().Ansi().Decode(bytes.substr(start + 2, end - start - 2)));
        balancing = SumPostingRecords(bytes.substr(start + 2)).hundredths.value_or(0);
      }
    }
    if (report.fileSum.hundredths) {
      const std::int64_t postings = *report.fileSum.hundredths - balancing;
      std::int64_t rest = 0;
      if (!__builtin_mul_overflow(postings, 100, &rest) && !__builtin_sub_overflow(day.controlTotal, rest, &rest)) {
        report.differenceHundredths = ExportedAmount(rest) / 100;
      }
    }
  }
  for (const auto& entry : fs::directory_iterator(day.exportFolder, error)) {
    if (IsMonthlyFileName(entry.path().filename().string())) {
      report.monthlyFiles.push_back(entry.path());
    }
  }
  std::sort(report.monthlyFiles.begin(), report.monthlyFiles.end());
  return report;
}

std::string FormatHundredths(std::int64_t hundredths) {
  const bool negative = hundredths < 0;
  const std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(hundredths) + 1 : static_cast<std::uint64_t>(hundredths);
  char cents[4];
  std::snprintf(cents, sizeof cents, "%02u", static_cast<unsigned>(magnitude % 100));
  return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + cents;
}

void PrintSummary(std::ostream& out, const DayInput& day, const RunReport& report, const InvoiceReport* invoices) {
  out << "Business day " << DateText(day) << "\n";
  out << "  daily file:      " << report.dailyFile.string() << (report.dailyFileFound ? "" : " (not written)") << "\n";
  out << "  postings:        " << report.postingsWritten << " of " << day.postings.size()
      << " posting records written\n";
  out << "  running sum:     ";
  if (!report.dailyFileFound) {
    out << "-\n";
  } else if (!report.fileSum.hundredths) {
    out << "out of range (" << report.fileSum.records << " posting records in the file)\n";
  } else {
    out << FormatHundredths(*report.fileSum.hundredths) << " (" << report.fileSum.records
        << " posting records in the file)\n";
  }
  out << "  control total:   " << FormatAmount(day.controlTotal) << "\n";
  if (report.differenceHundredths) {
    out << "  difference:      " << FormatHundredths(*report.differenceHundredths);
    if (report.balancingLine) {
      out << ", balanced by the last record:\n    " << *report.balancingLine << "\n";
    } else {
      out << (*report.differenceHundredths == 0 ? " (no balancing line needed)\n"
                                                : " (no balancing line was written)\n");
    }
  }
  if (report.monthlyFiles.empty()) {
    out << "  monthly file:    none\n";
  } else {
    for (const fs::path& file : report.monthlyFiles) {
      out << "  monthly file:    " << file.string() << "\n";
    }
  }
  if (invoices != nullptr) PrintInvoiceSummary(out, *invoices);
  out << "  log:" << (report.logLines.empty() ? "             nothing new\n" : "\n");
  for (const std::string& line : report.logLines) out << "    " << line << "\n";
  if (report.AllTrue() && (invoices == nullptr || invoices->AllTrue())) {
    out << "  every call returned True\n";
    return;
  }
  for (const std::string& call : report.falseCalls) out << "  False: " << call << "\n";
  if (report.stoppedEarly) out << "  the bookkeeping run stopped there\n";
  if (invoices == nullptr) return;
  for (const std::string& call : invoices->falseCalls) out << "  False: " << call << "\n";
  if (invoices->stoppedEarly) out << "  the invoice run stopped there\n";
}

}  // namespace rt::host
