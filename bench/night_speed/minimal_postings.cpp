#include "bench/night_speed/minimal_postings.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench/night_audit/amounts.h"
#include "bench/night_audit/fixed_width.h"
#include "bench/night_audit/sqlite_statement.h"
#include "bench/night_speed/raw_file.h"

namespace night_speed {

namespace {

using night_audit::Magnitude;
using night_audit::RoundToHundredths;

constexpr int kRecordBytes = 77;  // 75 characters and CR LF
// Room for a record and snprintf's NUL, with slack for a field that would
// overflow; such a record is refused below.
constexpr std::size_t kLineBuffer = 128;

// The last n bytes, as a right-aligned field of width n keeps them.
std::string_view Tail(std::string_view text, std::size_t n) {
  return text.size() > n ? text.substr(text.size() - n) : text;
}

int Cut(std::string_view text, std::size_t width) {
  return static_cast<int>(text.size() < width ? text.size() : width);
}

// One posting record with its CR LF; returns the amount rounded to hundredths.
std::int64_t FormatPosting(char (&out)[kLineBuffer], std::string_view account, std::string_view department,
                           long long projectCode, std::string_view text, std::int64_t amount) {
  const std::int64_t rounded = RoundToHundredths(amount);
  char project[24];
  const int digits = std::snprintf(project, sizeof project, "%lld", projectCode);
  // The code's first character, then up to five more right-aligned.
  const int rest = digits > 1 ? (digits - 1 < 5 ? digits - 1 : 5) : 0;
  account = Tail(account, 5);
  department = Tail(department, 5);
  const int written = std::snprintf(
      out, sizeof out, "21%5.*s%5.*s%.1s%5.*s%9s%-30.*s%015llu%cHO\r\n", static_cast<int>(account.size()),
      account.data(), static_cast<int>(department.size()), department.data(), project, rest, project + 1, "",
      Cut(text, 30), text.data(), static_cast<unsigned long long>(Magnitude(rounded) / 100 % 1'000'000'000'000'000ULL),
      amount > 0 ? '+' : '-');
  if (written != kRecordBytes) throw std::runtime_error("a posting does not fit a 75-character record");
  return rounded;
}

std::string ColumnAnsi(sqlite3_stmt* stmt, int i) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
  if (text == nullptr) return {};
  return night_audit::Ansi(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
}

}  // namespace

void WriteMinimalPostings(sqlite3* db, const AnsiNight& night, const std::filesystem::path& folder) {
  const std::string stamp = Stamp(night.businessDay);
  RawFile file(folder / ("PICB" + stamp + ".TXT"));
  const std::string header = "A" + stamp + "\r\n";
  file.Write(header.data(), header.size());

  char line[kLineBuffer];
  std::int64_t sum = 0;
  for (const AnsiPosting& p : night.postings) {
    sum += FormatPosting(line, p.exportAccountNumber, p.exportDepartmentNumber, p.exportProjectCode, p.accountText,
                         p.amount);
    file.Write(line, kRecordBytes);
  }

  // The balancing line: the control total less the records' sum, on the
  // account for decimal differences.
  const std::int64_t difference = RoundToHundredths(night.controlTotal - sum);
  if (difference != 0) {
    night_audit::Statement account(db,
                                   "SELECT AccountNumber, AccountText, Code, ExportAccountNumber, "
                                   "ExportProjectCodeNumber, ExportDepartmentNumber FROM Accounts "
                                   "WHERE AccountType = 7 AND MarkAsDeleted = '0'");
    sqlite3_stmt* s = account.stmt;
    const int status = sqlite3_step(s);
    if (status == SQLITE_ROW) {
      const std::string number = ColumnAnsi(s, 0);
      const std::string exportAccount = sqlite3_column_type(s, 3) == SQLITE_NULL ? number : ColumnAnsi(s, 3);
      const long long projectCode = sqlite3_column_type(s, 4) == SQLITE_NULL ? 0 : sqlite3_column_int64(s, 4);
      std::string department = ColumnAnsi(s, 5);
      // No department of its own: the day's department mode chooses.
      if (department.empty()) {
        department = night.departmentMode == 2 ? "110" : night.departmentMode == 3 ? ColumnAnsi(s, 2) : "1";
      }
      FormatPosting(line, exportAccount, department, projectCode, ColumnAnsi(s, 1), difference);
      file.Write(line, kRecordBytes);
    } else if (status != SQLITE_DONE) {
      throw std::runtime_error(std::string("the account for decimal differences: ") + sqlite3_errmsg(db));
    }
  }
  file.Close();
}

}  // namespace night_speed
