// Posting records written per second for a night's bookkeeping file of
// 100 000 postings, driven through the export table as the night audit drives
// it, beside a bare writer that puts the same bytes in the file with the same
// number of write(2) calls. What separates the two is the library's own cost
// of reading the host record and forming each line; the system calls are the
// same on both sides.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "export/RaindanceTarnholme.h"

namespace {

constexpr int kPostings = 100'000;
// 2014-11-28: not the last day of a month, so closing the file merges nothing.
constexpr double kBusinessDate = 41971.0;
constexpr std::string_view kHeader = "A20141128\r\n";
constexpr std::string_view kLibraryFileName = "PICB20141128.TXT";
constexpr std::string_view kMinimalFileName = "MINIMAL20141128.TXT";
constexpr std::size_t kRecordBytes = 77;  // 75 characters and CR LF

std::string& ExportFolder() {
  static std::string folder;
  return folder;
}

void RemoveExportFolder() {
  if (ExportFolder().empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(ExportFolder(), ec);
  if (ec)
    std::fprintf(stderr, "bookkeeping_bench: cannot remove %s: %s\n", ExportFolder().c_str(), ec.message().c_str());
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "bookkeeping_bench: %s\n", message.c_str());
  RemoveExportFolder();
  std::exit(EXIT_FAILURE);
}

// A short string as it lies in the host record: length byte, then the bytes.
struct ShortString {
  std::uint8_t bytes[RT_SHORT_STRING_SIZE] = {};
  std::size_t size = 1;  // length byte included

  explicit ShortString(std::string_view ansi) {
    if (ansi.size() > 255) Fail("short string longer than 255 bytes");
    bytes[0] = static_cast<std::uint8_t>(ansi.size());
    std::memcpy(bytes + 1, ansi.data(), ansi.size());
    size = ansi.size() + 1;
  }
  std::string_view Text() const { return {reinterpret_cast<const char*>(bytes + 1), size - 1}; }
};

// Texts are Windows-1252 bytes, as the hotel database hands them over.
struct Account {
  ShortString number;
  ShortString exportNumber;
  ShortString text;
};

struct Department {
  ShortString number;
  ShortString exportNumber;
};

struct Posting {
  const Account* account;
  const Department* department;
  std::int32_t projectCode;
  std::int64_t amount;  // ten-thousandths
};

struct Tables {
  std::vector<Account> accounts;
  std::vector<Department> departments;
  std::vector<std::int32_t> projectCodes;
  std::vector<std::int64_t> amounts;
};

const Tables& PostingTables() {
  static const Tables tables = [] {
    Tables t;
    t.accounts = {
        {ShortString("3010"), ShortString("3010"), ShortString("Logi 12% moms")},
        {ShortString("3051"), ShortString("3051"), ShortString("Restaurang mat 12%")},
        {ShortString("3052"), ShortString("3052"), ShortString("Restaurang dryck 25%")},
        {ShortString("3054"), ShortString("3054"), ShortString("Minibar")},
        {ShortString("3070"), ShortString("30700"), ShortString("Konferens lokalhyra")},
        {ShortString("1510"), ShortString("1510"), ShortString("Kundfordringar f\xF6retag")},
        {ShortString("1581"), ShortString("1581"), ShortString("Kortbetalningar")},
        {ShortString("2611"), ShortString("2611"),
         ShortString("Utg\xE5"
                     "ende moms 25%")},
        {ShortString("3740"), ShortString("3740"), ShortString("\xD6resavrundning")},
        // Longer than the 30 characters of the field, so the line cuts it.
        {ShortString("3053"), ShortString("3053"), ShortString("Sm\xF6rg\xE5sbord och frukostbuff\xE9 helg")},
    };
    t.departments = {
        {ShortString("10"), ShortString("10")},  {ShortString("20"), ShortString("20")},
        {ShortString("21"), ShortString("210")}, {ShortString("30"), ShortString("3000")},
        {ShortString("40"), ShortString("")},
    };
    t.projectCodes = {0, 0, 0, 7, 1100, 21345, 456789};
    // Room nights, meals, VAT shares with four decimals, payments and refunds.
    t.amounts = {
        12'500'000,   // 1 250.00
        895'000,      // 89.50
        1'339'286,    // 133.9286, the VAT share of 1 250.00 at 12 %
        -43'500'000,  // -4 350.00
        123'400,      // 12.34
        2'456'789,    // 245.6789
        -1'000'000,   // -100.00
        300,          // 0.03
        -17'201,      // -1.7201
        987'654'321,  // 98 765.4321
    };
    return t;
  }();
  return tables;
}

// A fixed mix, the same on every run, so both writers see the same night.
const std::vector<Posting>& Postings() {
  static const std::vector<Posting> postings = [] {
    const Tables& t = PostingTables();
    std::vector<Posting> list;
    list.reserve(kPostings);
    std::uint32_t state = 20141128u;
    auto next = [&state](std::size_t n) {
      state = state * 1664525u + 1013904223u;
      return static_cast<std::size_t>(state >> 8) % n;
    };
    for (int i = 0; i < kPostings; ++i) {
      list.push_back({&t.accounts[next(t.accounts.size())], &t.departments[next(t.departments.size())],
                      t.projectCodes[next(t.projectCodes.size())], t.amounts[next(t.amounts.size())]});
    }
    return list;
  }();
  return postings;
}

std::string LibraryFilePath() { return ExportFolder() + "/" + std::string(kLibraryFileName); }
std::string MinimalFilePath() { return ExportFolder() + "/" + std::string(kMinimalFileName); }

// ---- the library, through its export table -------------------------------

void PutShortString(std::uint8_t* record, std::size_t offset, const ShortString& s) {
  std::memcpy(record + offset, s.bytes, s.size);
}

template <typename T>
void Put(std::uint8_t* record, std::size_t offset, T value) {
  std::memcpy(record + offset, &value, sizeof value);
}

std::vector<std::uint8_t> NewRecord() {
  std::vector<std::uint8_t> record(RT_BK_RECORD_SIZE, 0);
  PutShortString(record.data(), RT_BK_EXPORT_FOLDER, ShortString(ExportFolder()));
  Put(record.data(), RT_BK_BUSINESS_DATE, kBusinessDate);
  Put<std::int64_t>(record.data(), RT_BK_CONTROL_TOTAL, 0);
  return record;
}

// One night's file: set, open, header, every posting, close. False on the first refusal.
bool LibraryRun(std::uint8_t* record, const std::vector<Posting>& postings) {
  void* recordRef = record;
  if (SetBookKeepingVars(&recordRef, 0) != 1) return false;
  if (OpenBookKeepingFile(record) != 1) return false;
  if (WriteBookKeepingHeader(record) != 1) return false;
  for (const Posting& p : postings) {
    PutShortString(record, RT_BK_ACCOUNT_NUMBER, p.account->number);
    PutShortString(record, RT_BK_EXPORT_ACCOUNT_NUMBER, p.account->exportNumber);
    PutShortString(record, RT_BK_ACCOUNT_TEXT, p.account->text);
    PutShortString(record, RT_BK_DEPARTMENT_NUMBER, p.department->number);
    PutShortString(record, RT_BK_EXPORT_DEPARTMENT_NUMBER, p.department->exportNumber);
    Put(record, RT_BK_EXPORT_PROJECT_CODE, p.projectCode);
    Put(record, RT_BK_AMOUNT, p.amount);
    if (WriteBookKeepingLine(record) != 1) return false;
  }
  return CloseBookKeepingFile(record) == 1;
}

void BM_LibraryExport(benchmark::State& state) {
  const std::vector<Posting>& postings = Postings();
  std::vector<std::uint8_t> record = NewRecord();
  for (auto _ : state) {
    if (!LibraryRun(record.data(), postings)) {
      state.SkipWithError("the export table refused a call; see the library's log");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kPostings);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kHeader.size() + kPostings * kRecordBytes));
}

// ---- the bare writer --------------------------------------------------------

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(std::string("write: ") + std::strerror(errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

int OpenReplacing(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail("cannot open " + path + ": " + std::strerror(errno));
  return fd;
}

void CloseFile(int fd) {
  if (::close(fd) != 0) Fail(std::string("close: ") + std::strerror(errno));
}

// The last n bytes of text, as a right-aligned field of width n keeps them.
std::string_view Tail(std::string_view text, std::size_t n) {
  return text.size() > n ? text.substr(text.size() - n) : text;
}

// Hundredths of the amount, rounded half to even; the mix holds no exact halves.
unsigned long long Hundredths(std::int64_t amount) {
  const std::uint64_t magnitude =
      amount < 0 ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
  std::uint64_t q = magnitude / 100;
  const std::uint64_t r = magnitude % 100;
  if (r > 50 || (r == 50 && (q & 1) != 0)) ++q;
  return q;
}

// Room for a record, its CR LF and snprintf's NUL, with slack for a field
// that would overflow its width; such a record is refused below.
constexpr std::size_t kLineBuffer = 128;

// Forms one record with its CR LF into out.
void FormatRecord(char (&out)[kLineBuffer], const Posting& p) {
  char project[16];
  const int digits = std::snprintf(project, sizeof project, "%d", p.projectCode);
  const int rest = digits > 1 ? (digits - 1 < 5 ? digits - 1 : 5) : 0;
  const std::string_view account = Tail(p.account->exportNumber.Text(), 5);
  const std::string_view department = Tail(p.department->exportNumber.Text(), 5);
  const std::string_view text = p.account->text.Text();
  const int written =
      std::snprintf(out, sizeof out, "21%5.*s%5.*s%.1s%5.*s%9s%-30.*s%015llu%cHO\r\n", static_cast<int>(account.size()),
                    account.data(), static_cast<int>(department.size()), department.data(), project, rest, project + 1,
                    "", static_cast<int>(text.size() < 30 ? text.size() : 30), text.data(), Hundredths(p.amount),
                    p.amount > 0 ? '+' : '-');
  if (written != static_cast<int>(kRecordBytes)) Fail("a posting does not fit a 75-character record");
}

void MinimalRun(const std::string& path, const std::vector<Posting>& postings) {
  const int fd = OpenReplacing(path);
  WriteAll(fd, kHeader.data(), kHeader.size());
  char line[kLineBuffer];
  for (const Posting& p : postings) {
    FormatRecord(line, p);
    WriteAll(fd, line, kRecordBytes);
  }
  CloseFile(fd);
}

// The floor: every byte ready beforehand, only the write calls left.
void PrecomputedRun(const std::string& path, const std::string& bytes) {
  const int fd = OpenReplacing(path);
  WriteAll(fd, bytes.data(), kHeader.size());
  for (std::size_t at = kHeader.size(); at < bytes.size(); at += kRecordBytes)
    WriteAll(fd, bytes.data() + at, kRecordBytes);
  CloseFile(fd);
}

std::string PrecomputedBytes(const std::vector<Posting>& postings) {
  std::string bytes(kHeader);
  char line[kLineBuffer];
  for (const Posting& p : postings) {
    FormatRecord(line, p);
    bytes.append(line, kRecordBytes);
  }
  return bytes;
}

void BM_MinimalWriter(benchmark::State& state) {
  const std::vector<Posting>& postings = Postings();
  const std::string path = MinimalFilePath();
  for (auto _ : state) MinimalRun(path, postings);
  state.SetItemsProcessed(state.iterations() * kPostings);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kHeader.size() + kPostings * kRecordBytes));
}

void BM_MinimalWriterPrecomputed(benchmark::State& state) {
  const std::string bytes = PrecomputedBytes(Postings());
  const std::string path = MinimalFilePath();
  for (auto _ : state) PrecomputedRun(path, bytes);
  state.SetItemsProcessed(state.iterations() * kPostings);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// ---- the fairness check -----------------------------------------------------

std::string ReadFile(const std::string& path) {
  std::string content;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) Fail("cannot read " + path);
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
  std::fclose(f);
  return content;
}

// Both writers must leave the very same file, or the figures compare different work.
void CheckSameBytes() {
  const std::vector<Posting>& postings = Postings();
  std::vector<std::uint8_t> record = NewRecord();
  if (!LibraryRun(record.data(), postings)) Fail("the export table refused a call; see the library's log");
  const std::string library = ReadFile(LibraryFilePath());
  const std::size_t expected = kHeader.size() + static_cast<std::size_t>(kPostings) * kRecordBytes;
  if (library.size() != expected) {
    Fail("the library wrote " + std::to_string(library.size()) + " bytes, not " + std::to_string(expected));
  }
  for (int variant = 0; variant < 2; ++variant) {
    if (variant == 0) {
      MinimalRun(MinimalFilePath(), postings);
    } else {
      PrecomputedRun(MinimalFilePath(), PrecomputedBytes(postings));
    }
    const std::string minimal = ReadFile(MinimalFilePath());
    if (minimal == library) continue;
    std::size_t at = 0;
    while (at < minimal.size() && at < library.size() && minimal[at] == library[at]) ++at;
    const std::size_t lineStart = at < kHeader.size() ? 0 : at - (at - kHeader.size()) % kRecordBytes;
    Fail("the minimal writer's file differs from the library's at byte " + std::to_string(at) + "\n  library: [" +
         library.substr(lineStart, kRecordBytes) + "]\n  minimal: [" + minimal.substr(lineStart, kRecordBytes) + "]");
  }
}

}  // namespace

// Wall time: the write calls are the work, and records per second is what
// the night audit waits on. Three runs each, so a busy neighbour shows in the spread.
#define RT_BOOKKEEPING_BENCHMARK(fn) \
  BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true)

RT_BOOKKEEPING_BENCHMARK(BM_LibraryExport);
RT_BOOKKEEPING_BENCHMARK(BM_MinimalWriter);
RT_BOOKKEEPING_BENCHMARK(BM_MinimalWriterPrecomputed);

int main(int argc, char** argv) {
  // The library's default ANSI code page, Windows-1252, is the one the
  // minimal writer's bytes are in; a code page from the environment would
  // make the two files differ for reasons other than speed.
  ::unsetenv("MORVANE_ANSI_CODEPAGE");

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::error_code ec;
  const std::string pattern = (std::filesystem::temp_directory_path(ec) / "rt_bookkeeping_bench.XXXXXX").string();
  std::vector<char> folder(pattern.begin(), pattern.end());
  folder.push_back('\0');
  if (ec || ::mkdtemp(folder.data()) == nullptr) Fail("cannot make a temporary export folder under " + pattern);
  ExportFolder() = folder.data();

  CheckSameBytes();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveExportFolder();
  return 0;
}
