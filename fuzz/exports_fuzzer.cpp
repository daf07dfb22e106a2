// The export table driven in one process as a night audit drives it, and as
// a careless one might: any call order, random field bytes (control
// characters, bad length bytes, extreme Currency amounts and dates), null
// pointers where the interface takes them, file areas zeroed, filled with
// garbage, copied between records and restored from old copies, sessions
// stale or foreign, and disk-full faults. The hotel database is the sample
// hotel's (embedded SQLite), written once with its connection file, which the
// library finds beside the host program.
//
// Each record keeps its files in a folder of its own, so every change to a
// file can be laid at one call's door. Checked after every call:
// - results are 0 or 1; GetDecSep and the fixed-result calls answer as
//   documented; a null pointer gives False and changes nothing;
// - a call changes no byte of the host's records but the fields it may write
//   (the separator, the invoice flag, the footer's posting fields, the file
//   area) and nothing at all of another record;
// - a call on a record whose file area holds no file the library opened there
//   (never opened, closed, zeroed, garbage, a copy of another record's area)
//   returns False and changes no file; only a call on the record changes its
//   files, and only in its folder;
// - a posting line that returns True appends one 75-character record whose
//   amount is the posting's amount rounded to cents, sign and all; one that
//   returns False leaves the file as it was;
// - in a whole night (Set, Open, Header, Lines, Footer): when the footer wrote
//   a balancing line, or found no difference, the file's postings sum to the
//   control total rounded to cents, and a second footer logs
//   "Info : No diff tonight." and writes nothing;
// - in a whole invoice run, an invoice that returns True appends one complete
//   block START, KP, HP, RU, RP..., SLUT.
// And after each run: every export file holds whole records only (CR LF, the
// width of its kind, no byte below 32), and every log line ends with CR LF
// and holds no control character but TAB.
//
// The input is read front to back: an operation byte, then its arguments
// (see Run); bytes missing at the end read as zero. fuzz/exports_seeds.py
// writes the seed corpus in this form.

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "export/RaindanceTarnholme.h"
#include "export/export_file.h"
#include "export/host_sessions.h"
#include "export/running_sum.h"
#include "fuzz/export_records.h"
#include "fuzz/fuzz_check.h"
#include "host/day_input.h"
#include "host/hotel_database.h"
#include "host/sample_hotel.h"
#include "platform/env.h"
#include "platform/testing/fake_env.h"
#include "tools/currency.h"
#include "tools/rounding.h"

namespace {

namespace fs = std::filesystem;
using rt::fuzz::Check;
using rt::fuzz::Fail;

// ---- Reading the input ----------------------------------------------------

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  template <typename T>
  T Int() {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<std::uint64_t>(Byte()) << (8 * i);
    return static_cast<T>(value);
  }
  std::string Bytes(std::size_t n) {
    std::string out;
    while (n-- > 0) out += static_cast<char>(Byte());
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// ---- The harness's world --------------------------------------------------

enum class Family { kBookkeeping, kInvoice };

// What a record's file area holds, as far as the host can tell: the mark of
// a file opened through record `owner` (generation `generation`), or nothing.
struct Area {
  int owner = -1;
  int generation = 0;
  bool operator==(const Area&) const = default;
};

struct Record {
  Family family;
  std::string name;
  std::vector<std::uint8_t> bytes;
  void* address = nullptr;  // the host's variable holding the record's address
  fs::path base;            // the record's folder; its files stay inside
  std::size_t areaOffset = 0;
  Area area;
  std::map<int, std::string> live;  // files the library holds for this area: generation -> path
};

struct World {
  fs::path root, install, work, exports, logs;
  std::string logFile;
  rt::platform::testing::FakeEnv* env = nullptr;
  std::array<Record, 4> records;  // two bookkeeping records, two invoice records
  std::vector<double> dates;      // days since 1899-12-30, with a time of day
  int generations = 0;
  std::vector<std::uint32_t> openSessions, closedSessions;
  struct Saved {
    std::array<std::uint8_t, RT_FILE_AREA_SIZE> bytes;
    Area area;
  };
  std::vector<Saved> saved;
  rt::platform::ScopedEnv* scoped = nullptr;
};

World& TheWorld();

// Removes the harness's folder when the process ends.
struct RootRemover {
  fs::path root;
  ~RootRemover() {
    std::error_code ignored;
    if (!root.empty()) fs::remove_all(root, ignored);
  }
};

World& TheWorld() {
  static World* world = [] {
    auto* w = new World();
    char pattern[] = "/tmp/rt-fuzz-exports-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) Fail("cannot make a temporary folder");
    w->root = made;
    static RootRemover remover{w->root};
    w->install = w->root / "hotel";
    w->work = w->root / "night";
    w->exports = w->work / "exports";
    w->logs = w->work / "Logs";
    fs::create_directories(w->install);
    fs::create_directories(w->exports);
    // The sample hotel, and its connection file beside the host program;
    // MORVANE_HOME names the same folder.
    rt::host::WriteSampleHotelDatabase(w->install / "hotel.db");
    rt::host::WriteConnectionFile(w->install, "hotel.db");
    setenv("MORVANE_HOME", w->install.c_str(), 1);

    w->env = new rt::platform::testing::FakeEnv();
    w->env->currentDirectory = rt::FromUtf8(w->work.string());
    w->env->mainModulePath = rt::FromUtf8((w->install / "NightAudit.exe").string());
    w->env->now = rt::platform::LocalTime{2014, 12, 1, 2, 13, 45, 7};
    w->scoped = new rt::platform::ScopedEnv(*w->env);
    w->logFile = (w->logs / "20141201.NightAudit.Txt").string();

    const char* names[] = {"bk0", "bk1", "inv0", "inv1"};
    for (std::size_t i = 0; i < w->records.size(); ++i) {
      Record& r = w->records[i];
      r.family = i < 2 ? Family::kBookkeeping : Family::kInvoice;
      r.name = names[i];
      r.bytes.assign(
          r.family == Family::kBookkeeping ? std::size_t{RT_BK_RECORD_SIZE} : std::size_t{RT_INV_RECORD_SIZE}, 0);
      r.address = r.bytes.data();
      r.base = w->exports / r.name;
      r.areaOffset =
          r.family == Family::kBookkeeping ? std::size_t{RT_BK_EXPORT_FILE} : std::size_t{RT_INV_EXPORT_FILE};
    }
    // Ordinary days, month ends (the monthly merge), a leap day, the first
    // and last days the files can carry.
    for (auto [y, m, d, t] : std::initializer_list<std::tuple<int, int, int, double>>{{2014, 11, 29, 0.0},
                                                                                      {2014, 11, 30, 0.25},
                                                                                      {2014, 12, 31, 0.99},
                                                                                      {2016, 2, 29, 0.5},
                                                                                      {2015, 1, 1, 0.0},
                                                                                      {1900, 1, 1, 0.0},
                                                                                      {9999, 12, 31, 0.5}}) {
      w->dates.push_back(rt::host::DaysSince1899(y, m, d) + t);
    }
    return w;
  }();
  return *world;
}

// ---- Record fields --------------------------------------------------------

void PutShort(Record& r, std::size_t offset, const std::string& ansi) {
  const std::size_t n = std::min<std::size_t>(ansi.size(), 255);
  r.bytes[offset] = static_cast<std::uint8_t>(n);
  std::memcpy(&r.bytes[offset + 1], ansi.data(), n);
}

std::string GetShort(const Record& r, std::size_t offset) {
  return std::string(reinterpret_cast<const char*>(&r.bytes[offset + 1]), r.bytes[offset]);
}

template <typename T>
void Put(Record& r, std::size_t offset, T value) {
  std::memcpy(&r.bytes[offset], &value, sizeof value);
}

template <typename T>
T Get(const Record& r, std::size_t offset) {
  T value;
  std::memcpy(&value, &r.bytes[offset], sizeof value);
  return value;
}

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = {"",
                                                 "3010",
                                                 "110",
                                                 "Logi",
                                                 "\xD6resavrundning",
                                                 "Konferens H\xF6stm\xF6te, avslut",
                                                 "Logi\r\n21 3010  110",
                                                 "\x01\x02\x1F\x7F\x80\x81\x8D",
                                                 std::string(255, '9'),
                                                 "\t\x0B\x0C",
                                                 "1930",
                                                 "19121212-1212",
                                                 "121212-1212",
                                                 "(121212) 1212/3",
                                                 "123 45",
                                                 "Tarnholme",
                                                 "Anna",
                                                 "Lind"};
  return texts;
}

// A short string: a text of the list, a text of the input's bytes, or (0xFF)
// only a new length byte over whatever bytes the field holds.
void FuzzShort(Input& in, Record& r, std::size_t offset) {
  const std::uint8_t choice = in.Byte();
  if (choice < Texts().size()) {
    PutShort(r, offset, Texts()[choice]);
  } else if (choice == 0xFF) {
    r.bytes[offset] = in.Byte();
  } else {
    PutShort(r, offset, in.Bytes(in.Byte()));
  }
}

// Amounts in ten-thousandths: cents, ties, the widest amount field, the ends of
// the type, or the input's own.
std::int64_t FuzzAmount(Input& in) {
  static constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  static constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  static constexpr std::int64_t kAmounts[] = {0,
                                              1,
                                              -1,
                                              40,
                                              49,
                                              50,
                                              51,
                                              -50,
                                              150,
                                              250,
                                              10040,
                                              12345000,
                                              -513800000,
                                              99999999999999900,
                                              99999999999999949,
                                              99999999999999950,
                                              100000000000000000,
                                              -100000000000000000,
                                              kMax,
                                              kMin,
                                              kMin + 1,
                                              kMax / 2 + 1};
  const std::uint8_t choice = in.Byte();
  if (choice < std::size(kAmounts)) return kAmounts[choice];
  return in.Int<std::int64_t>();
}

// A date of the list, or any double at all.
double FuzzDays(Input& in) {
  const World& w = TheWorld();
  const std::uint8_t choice = in.Byte();
  if (choice < w.dates.size()) return w.dates[choice];
  const auto bits = in.Int<std::uint64_t>();
  double days;
  std::memcpy(&days, &bits, sizeof days);
  return days;
}

// The record's export folder: its own folder, a folder inside it (made by the
// library, or a file that cannot be one), or a name from the input; never
// anything outside it.
void FuzzFolder(Input& in, Record& r) {
  std::string folder = r.base.string();
  switch (in.Byte() % 8) {
    case 0: break;
    case 1: folder += "/Export"; break;
    case 2: folder += "/\xD6vrigt"; break;
    case 3: folder += "/blocker"; break;
    case 4: folder += "/blocker/sub"; break;
    case 5: folder += "/a/b/c"; break;
    case 6: folder += "/Export/"; break;
    default: {
      std::string name;
      for (char c : in.Bytes(in.Byte() % 64)) {
        if (c != '/' && c != '\0') name += c;
      }
      if (name.empty() || name == "." || name == "..") name = "x";
      folder += "/" + name;
    }
  }
  PutShort(r, RT_BK_EXPORT_FOLDER, folder);
}

void FuzzPosting(Input& in, Record& r) {
  FuzzShort(in, r, RT_BK_EXPORT_ACCOUNT_NUMBER);
  FuzzShort(in, r, RT_BK_EXPORT_DEPARTMENT_NUMBER);
  Put<std::int32_t>(r, RT_BK_EXPORT_PROJECT_CODE, in.Int<std::int32_t>());
  FuzzShort(in, r, RT_BK_ACCOUNT_TEXT);
  Put<std::int64_t>(r, RT_BK_AMOUNT, FuzzAmount(in));
}

std::uint32_t FuzzSession(Input& in) {
  const World& w = TheWorld();
  const std::uint8_t choice = in.Byte();
  if (choice == 0) return 0;
  if (choice == 1) return in.Int<std::uint32_t>();
  if (choice == 2) return w.closedSessions.empty() ? 0 : w.closedSessions.back();
  return w.openSessions.empty() ? 0 : w.openSessions[choice % w.openSessions.size()];
}

void FuzzInvoice(Input& in, Record& r) {
  const std::uint8_t bill = in.Byte();
  Put<std::int32_t>(r, RT_INV_BILL_NUMBER, bill < 4 ? rt::host::kSampleBillRoomGuest + bill : in.Int<std::int32_t>());
  Put<std::int32_t>(r, RT_INV_HEADER_NUMBER, in.Int<std::int32_t>());
  Put<std::int32_t>(r, RT_INV_BOOKING_NUMBER, in.Int<std::int32_t>());
  Put<std::int32_t>(r, RT_INV_SKIP_KEY, in.Byte() % 2 == 1 ? rt::host::kSkipInvoiceKey : 0);
  Put<std::int32_t>(r, RT_INV_PAYMENT_DAYS, in.Int<std::int32_t>());
  Put<double>(r, RT_INV_INVOICE_DATE, FuzzDays(in));
  for (std::size_t offset : {RT_INV_NAME_PART1, RT_INV_NAME_PART2, RT_INV_ADDRESS_LINE, RT_INV_POSTAL_CODE, RT_INV_CITY,
                             RT_INV_CUSTOMER_TEXT, RT_INV_CUSTOMER_NUMBER_TEXT, RT_INV_IDENTITY_NUMBER}) {
    FuzzShort(in, r, offset);
  }
  Put<std::int32_t>(r, RT_INV_CODE_SELECTOR, in.Byte() % 3 == 1 ? 1 : in.Int<std::int32_t>());
  Put<std::uint32_t>(r, RT_INV_SESSION_STATE, FuzzSession(in));
}

// ---- What a call changed --------------------------------------------------

struct Snapshot {
  std::map<std::string, std::string> files;  // every file under the records' folders
  std::vector<std::vector<std::uint8_t>> records;
  std::string log;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Snapshot Take() {
  const World& w = TheWorld();
  Snapshot s;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(w.exports, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_regular_file()) s.files[it->path().string()] = ReadFile(it->path());
  }
  for (const Record& r : w.records) s.records.push_back(r.bytes);
  s.log = ReadFile(w.logFile);
  return s;
}

struct Range {
  std::size_t offset, size;
};

bool Under(const std::string& path, const fs::path& folder) {
  const std::string prefix = folder.string() + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

// The files that differ between two snapshots.
std::vector<std::string> Changed(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> changed;
  for (const auto& [path, bytes] : after.files) {
    const auto it = before.files.find(path);
    if (it == before.files.end() || it->second != bytes) changed.push_back(path);
  }
  for (const auto& [path, bytes] : before.files)
    if (after.files.count(path) == 0) changed.push_back(path);
  return changed;
}

std::string Trace();

// Record `on` (or none, -1) may have changed within `allowed` only, files only
// in its folder and only when `filesMayChange`.
void CheckEffects(const char* call, const Snapshot& before, const Snapshot& after, int on,
                  std::initializer_list<Range> allowed, bool filesMayChange) {
  const World& w = TheWorld();
  for (std::size_t i = 0; i < w.records.size(); ++i) {
    const auto& was = before.records[i];
    const auto& is = after.records[i];
    if (was == is) continue;
    for (std::size_t b = 0; b < was.size(); ++b) {
      if (was[b] == is[b]) continue;
      bool ok = static_cast<int>(i) == on;
      if (ok) {
        ok = false;
        for (const Range& range : allowed) ok = ok || (b >= range.offset && b < range.offset + range.size);
      }
      Check(ok, "a call changed a byte of a host record it may not write", [&] {
        return std::string(call) + " changed byte " + std::to_string(b) + " of " + w.records[i].name + Trace();
      });
    }
  }
  for (const std::string& path : Changed(before, after)) {
    const bool ok = filesMayChange && on >= 0 && Under(path, w.records[on].base);
    Check(ok, "a call changed a file it has no business with",
          [&] { return std::string(call) + " changed " + path + Trace(); });
  }
}

// ---- The model of the file areas ------------------------------------------

bool IsOpen(const Record& r, int self) { return r.area.owner == self && r.live.count(r.area.generation) != 0; }

std::string AreaHeader(const Record& r) {
  return std::string(reinterpret_cast<const char*>(&r.bytes[r.areaOffset]), 12);
}

std::string CivilDigits(double days) {
  using namespace std::chrono;
  const sys_days epoch = year_month_day{year{1899}, December, day{30}};
  const year_month_day date{epoch + std::chrono::days{static_cast<std::int64_t>(std::trunc(days))}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

// The daily file an open of the record creates: its folder, "/", the
// family's prefix and the business date.
std::string DailyPath(const Record& r) {
  const std::string folder = rt::ToUtf8(TheWorld().env->Ansi().Decode(GetShort(r, RT_BK_EXPORT_FOLDER)));
  const std::string path = folder + (r.family == Family::kBookkeeping ? "/PICB" : "/PICI") +
                           CivilDigits(Get<double>(r, RT_BK_BUSINESS_DATE)) + ".TXT";
  return fs::path(path).lexically_normal().string();
}

void AfterOpen(Record& r, int self, RtBoolean result) {
  World& w = TheWorld();
  const bool wasOpen = IsOpen(r, self);
  if (result == 1) {
    if (wasOpen) r.live.erase(r.area.generation);
    r.area = Area{self, ++w.generations};
    r.live[r.area.generation] = DailyPath(r);
    Check(AreaHeader(r) != std::string(12, '\0'), "an open that returned True left the file area empty");
  } else if (AreaHeader(r) == std::string(12, '\0')) {
    // The open got as far as closing what the area held.
    if (wasOpen) r.live.erase(r.area.generation);
    r.area = Area{};
  }
}

// ---- The calls ------------------------------------------------------------

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

std::string Trace() {
  std::string text = "\ncalls of this run:\n";
  for (const std::string& call : Calls()) text += "  " + call + "\n";
  return text;
}

void Result(const char* call, RtBoolean result) {
  Calls().push_back(std::string(call) + " -> " + std::to_string(result));
  Check(result == 0 || result == 1, "a Boolean result is neither 0 nor 1", [&] { return Trace(); });
}

// Bookkeeping and invoice posting fields the footer fills with the balancing line.
constexpr std::initializer_list<Range> kFooterFields = {{RT_BK_AUX_VALUE, 8},
                                                        {RT_BK_AMOUNT, 8},
                                                        {RT_BK_ACCOUNT_NUMBER, 256},
                                                        {RT_BK_ACCOUNT_TEXT, 256},
                                                        {RT_BK_CODE, 256},
                                                        {RT_BK_EXPORT_ACCOUNT_NUMBER, 256},
                                                        {RT_BK_EXPORT_PROJECT_CODE, 4},
                                                        {RT_BK_DEPARTMENT_NUMBER, 256},
                                                        {RT_BK_EXPORT_DEPARTMENT_NUMBER, 256}};

int Index(const Record& r) { return static_cast<int>(&r - TheWorld().records.data()); }

RtBoolean SetVars(Record& r, int variant) {
  void* none = nullptr;
  void** ref = variant == 0 ? &r.address : variant == 1 ? nullptr : &none;
  const Snapshot before = Take();
  const bool bk = r.family == Family::kBookkeeping;
  const RtBoolean result = bk ? SetBookKeepingVars(ref, 7) : SetInvoiceVars(ref, 7);
  Result(bk ? "SetBookKeepingVars" : "SetInvoiceVars", result);
  const Snapshot after = Take();
  if (variant != 0) {
    Check(result == 0, "a set call on a nil reference returned True", Trace);
    CheckEffects("a set call on a nil reference", before, after, -1, {}, false);
    return result;
  }
  Check(result == 1, "a set call on a record returned False", Trace);
  CheckEffects("a set call", before, after, Index(r), {{RT_BK_SEPARATOR, 256}, {RT_INV_INVOICE_FLAG, bk ? 0u : 1u}},
               false);
  Check(GetShort(r, RT_BK_SEPARATOR) == "\",\"", "the separator is not quote, comma, quote", Trace);
  if (!bk) Check(r.bytes[RT_INV_INVOICE_FLAG] == 0, "SetInvoiceVars left the invoice flag set", Trace);
  return result;
}

RtBoolean Open(Record& r, bool nil) {
  const Snapshot before = Take();
  const bool bk = r.family == Family::kBookkeeping;
  void* record = nil ? nullptr : r.address;
  const RtBoolean result = bk ? OpenBookKeepingFile(record) : OpenInvoiceFile(record);
  Result(bk ? "OpenBookKeepingFile" : "OpenInvoiceFile", result);
  const Snapshot after = Take();
  if (nil) {
    Check(result == 0, "an open of a nil record returned True", Trace);
    CheckEffects("an open of a nil record", before, after, -1, {}, false);
    return result;
  }
  CheckEffects("an open", before, after, Index(r), {{r.areaOffset, RT_FILE_AREA_SIZE}}, true);
  AfterOpen(r, Index(r), result);
  if (result == 1) {
    const auto it = after.files.find(r.live[r.area.generation]);
    Check(it != after.files.end() && it->second.empty(), "an open that returned True made no empty daily file",
          [&] { return r.live[r.area.generation] + Trace(); });
  }
  return result;
}

// Header, Line and Footer on a bookkeeping record: writes go to the record's
// open file only; without one they change nothing.
RtBoolean Write(Record& r, int what, bool nil) {
  const Snapshot before = Take();
  const bool open = IsOpen(r, Index(r));
  void* record = nil ? nullptr : r.address;
  RtBoolean result = 0;
  const char* name = "";
  switch (what) {
    case 0:
      name = "WriteBookKeepingHeader";
      result = WriteBookKeepingHeader(record);
      break;
    case 1:
      name = "WriteBookKeepingLine";
      result = WriteBookKeepingLine(record);
      break;
    default:
      name = "WriteBookKeepingFooter";
      result = WriteBookKeepingFooter(nil ? nullptr : &r.address);
      break;
  }
  Result(name, result);
  const Snapshot after = Take();
  if (nil) {
    Check(result == 0, "a write to a nil record returned True", Trace);
    CheckEffects(name, before, after, -1, {}, false);
    return result;
  }
  const std::vector<std::string> changed = Changed(before, after);
  if (what == 2) {
    CheckEffects(name, before, after, Index(r), kFooterFields, open);
  } else {
    CheckEffects(name, before, after, Index(r), {}, open);
    if (!open) Check(result == 0, "a write without an open file returned True", [&] { return name + Trace(); });
  }
  if (!open) return result;
  const std::string& path = r.live[r.area.generation];
  for (const std::string& file : changed) {
    Check(file == path, "a write changed a file other than the record's open file",
          [&] { return std::string(name) + " changed " + file + ", the open file is " + path + Trace(); });
  }
  if (what != 1) return result;

  // A posting line: one whole record carrying the amount rounded to cents.
  const std::string was = before.files.count(path) ? before.files.at(path) : std::string();
  const std::string is = after.files.count(path) ? after.files.at(path) : std::string();
  if (result == 0) {
    Check(is == was, "a posting line that returned False changed the file", Trace);
    return result;
  }
  Check(is.size() == was.size() + 77 && is.compare(0, was.size(), was) == 0,
        "a posting line that returned True did not append one record", Trace);
  const std::string line = is.substr(was.size(), 75);
  const std::int64_t amount = Get<std::int64_t>(r, RT_BK_AMOUNT);
  const std::int64_t rounded = rt::tools::RoundToDecimals(rt::tools::Currency::FromCount(amount), 2).Count();
  const std::uint64_t cents =
      (rounded < 0 ? 0 - static_cast<std::uint64_t>(rounded) : static_cast<std::uint64_t>(rounded)) / 100;
  std::string digits = std::to_string(cents);
  digits.insert(0, digits.size() < 15 ? 15 - digits.size() : 0, '0');
  const char sign = amount > 0 ? '+' : '-';
  Check(line.substr(57, 15) == digits && line[72] == sign, "a posting record does not carry its amount", [&] {
    return "amount " + std::to_string(amount) + " ten-thousandths, expected " + digits + sign + ", the record: \"" +
           rt::fuzz::Shown(line) + "\"" + Trace();
  });
  return result;
}

RtBoolean Close(Record& r, bool nil) {
  const Snapshot before = Take();
  const bool bk = r.family == Family::kBookkeeping;
  const bool open = IsOpen(r, Index(r));
  void* record = nil ? nullptr : r.address;
  const RtBoolean result = bk ? CloseBookKeepingFile(record) : CloseInvoiceFile(record);
  Result(bk ? "CloseBookKeepingFile" : "CloseInvoiceFile", result);
  const Snapshot after = Take();
  if (nil || !open) {
    Check(result == 0, "a close without an open file returned True", Trace);
    CheckEffects("a close without an open file", before, after, -1, {}, false);
    return result;
  }
  // The month end merges into the monthly file; nothing else changes.
  CheckEffects("a close", before, after, Index(r), {{r.areaOffset, RT_FILE_AREA_SIZE}}, bk);
  if (!bk) Check(result == 1, "a close of an open invoice file returned False", Trace);
  r.live.erase(r.area.generation);
  r.area = Area{};
  return result;
}

// An invoice line: the block goes to the record's open file; without one, or
// skipped, nothing changes. A session the library did not open is refused.
RtBoolean InvoiceLine(Record& r, bool nil) {
  const World& w = TheWorld();
  const Snapshot before = Take();
  const bool open = IsOpen(r, Index(r));
  const bool skipped = Get<std::int32_t>(r, RT_INV_SKIP_KEY) == rt::host::kSkipInvoiceKey;
  const std::uint32_t session = Get<std::uint32_t>(r, RT_INV_SESSION_STATE);
  const bool known = std::find(w.openSessions.begin(), w.openSessions.end(), session) != w.openSessions.end();
  const RtBoolean result = WriteInvoiceLine(nil ? nullptr : r.address);
  Result("WriteInvoiceLine", result);
  const Snapshot after = Take();
  if (nil) {
    Check(result == 0, "an invoice line of a nil record returned True", Trace);
    CheckEffects("WriteInvoiceLine", before, after, -1, {}, false);
    return result;
  }
  CheckEffects("WriteInvoiceLine", before, after, Index(r), {}, open && !skipped);
  if (skipped) {
    Check(result == 1, "a skipped invoice returned False", Trace);
    return result;
  }
  if (!open) Check(result == 0, "an invoice line without an open file returned True", Trace);
  if (!known) Check(result == 0, "an invoice line on a session the library did not open returned True", Trace);
  if (!open) return result;
  for (const std::string& file : Changed(before, after)) {
    Check(file == r.live[r.area.generation], "an invoice line changed a file other than the record's open file",
          [&] { return file + Trace(); });
  }
  return result;
}

// ---- Whole runs -------------------------------------------------------------

std::string LogSince(const Snapshot& before) {
  const std::string now = ReadFile(TheWorld().logFile);
  return now.size() > before.log.size() ? now.substr(before.log.size()) : std::string();
}

// Set, Open, Header, lines, Footer on one record, nothing else in between;
// then a second Footer and the Close.
void Night(Input& in, Record& r) {
  FuzzFolder(in, r);
  const World& w = TheWorld();
  Put<double>(r, RT_BK_BUSINESS_DATE, w.dates[in.Byte() % w.dates.size()]);
  r.bytes[RT_BK_DEPARTMENT_MODE] = in.Byte() % 4;
  SetVars(r, 0);
  if (Open(r, false) != 1) return;
  if (Write(r, 0, false) != 1) {
    // Only a full disk keeps the header of a day just opened out.
    Check(w.env->writeFault.has_value(), "the header of a day just opened was not written", Trace);
    Close(r, false);
    return;
  }
  const int lines = in.Byte() % 33;
  for (int i = 0; i < lines; ++i) {
    FuzzPosting(in, r);
    Write(r, 1, false);
  }
  const std::int64_t controlTotal = FuzzAmount(in);
  Put<std::int64_t>(r, RT_BK_CONTROL_TOTAL, controlTotal);

  const std::string path = r.live[r.area.generation];
  const auto postings = [&] {
    std::string why;
    const std::string bytes = ReadFile(path);
    const auto records = rt::fuzz::WholeRecords(bytes, rt::fuzz::ExportKind::kBookkeeping, &why);
    Check(records.has_value(), "the day's file is not whole records", [&] { return why + Trace(); });
    const auto days = rt::fuzz::BookkeepingDays(*records);
    Check(days.size() == 1 && days[0].readable, "the day's file is not one day of readable postings", Trace);
    return days[0];
  };
  const auto balanced = [&](const char* when) {
    const rt::fuzz::Int128 sum = postings().hundredths * 100;
    const rt::fuzz::Int128 off = sum - controlTotal;
    Check(off >= -50 && off <= 50, "the day's postings do not sum to the control total rounded to cents", [&] {
      return std::string(when) + ": control total " + std::to_string(controlTotal) +
             " ten-thousandths, the postings sum to " + std::to_string(static_cast<long long>(postings().hundredths)) +
             " hundredths" + Trace();
    });
  };

  const std::size_t recordsBefore = postings().postings;
  const Snapshot beforeFooter = Take();
  const RtBoolean footer = Write(r, 2, false);
  const std::string footerLog = LogSince(beforeFooter);
  const std::size_t recordsAfter = postings().postings;
  Check(recordsAfter <= recordsBefore + 1, "a footer wrote more than one balancing line", Trace);
  const bool noDiff = footerLog.find("No diff tonight.") != std::string::npos;
  if (footer == 1 && (recordsAfter == recordsBefore + 1 || noDiff)) {
    balanced(noDiff ? "no difference found" : "after the balancing line");
    const Snapshot beforeSecond = Take();
    Write(r, 2, false);
    Check(LogSince(beforeSecond).find("Info \t: No diff tonight.") != std::string::npos,
          "a second footer after a balanced day did not log \"Info : No diff tonight.\"",
          [&] { return "log:\n" + LogSince(beforeSecond) + Trace(); });
    Check(postings().postings == recordsAfter, "a second footer after a balanced day wrote a line", Trace);
  }
  Close(r, false);
}

// SetInvoiceVars, OpenInvoiceFile, WriteInvoiceHeader, invoices,
// WriteInvoiceFooter, CloseInvoiceFile on one record and an open session.
void InvoiceRun(Input& in, Record& r) {
  World& w = TheWorld();
  FuzzFolder(in, r);
  Put<double>(r, RT_INV_BUSINESS_DATE, w.dates[in.Byte() % w.dates.size()]);
  std::uint32_t session = 0;
  const RtBoolean opened = OpenHostSession(&session);
  Result("OpenHostSession", opened);
  if (opened == 1) w.openSessions.push_back(session);
  SetVars(r, 0);
  if (Open(r, false) == 1) {
    Result("WriteInvoiceHeader", WriteInvoiceHeader(0));
    const int invoices = in.Byte() % 9;
    for (int i = 0; i < invoices; ++i) {
      FuzzInvoice(in, r);
      if (in.Byte() % 4 != 0) Put<std::uint32_t>(r, RT_INV_SESSION_STATE, session);
      const std::string path = r.live[r.area.generation];
      const std::string was = ReadFile(path);
      if (InvoiceLine(r, false) != 1 || Get<std::int32_t>(r, RT_INV_SKIP_KEY) == rt::host::kSkipInvoiceKey) continue;
      // One complete block, appended.
      const std::string is = ReadFile(path);
      Check(is.compare(0, was.size(), was) == 0, "an invoice line changed what the file held", Trace);
      std::string why;
      const auto block =
          rt::fuzz::WholeRecords(std::string_view(is).substr(was.size()), rt::fuzz::ExportKind::kInvoice, &why);
      Check(block.has_value(), "an invoice block is not whole records", [&] { return why + Trace(); });
      const auto& b = *block;
      bool complete = b.size() >= 5 && b[0] == "START" && b[1].starts_with("KP") && b[2].starts_with("HP") &&
                      b[3].starts_with("RU") && b.back() == "SLUT";
      for (std::size_t k = 4; complete && k + 1 < b.size(); ++k) complete = b[k].starts_with("RP");
      Check(complete, "an invoice line that returned True did not append one complete block", Trace);
    }
    Result("WriteInvoiceFooter", WriteInvoiceFooter(0));
    Close(r, false);
  }
  if (opened == 1) {
    Result("CloseHostSession", CloseHostSession(session));
    w.openSessions.erase(std::find(w.openSessions.begin(), w.openSessions.end(), session));
    w.closedSessions.push_back(session);
  }
}

// ---- One input ----------------------------------------------------------------

void AreaOperation(Input& in) {
  World& w = TheWorld();
  const std::uint8_t kind = in.Byte() % 5;
  Record& from = w.records[in.Byte() % w.records.size()];
  Record& to = w.records[in.Byte() % w.records.size()];
  std::uint8_t* area = &to.bytes[to.areaOffset];
  switch (kind) {
    case 0:  // zeroed, as a host that clears its record
      std::memset(area, 0, RT_FILE_AREA_SIZE);
      to.area = Area{};
      Calls().push_back("zero the area of " + to.name);
      break;
    case 1: {  // garbage, but never the library's own mark of a file
      const std::string garbage = in.Bytes(12);
      std::memcpy(area, garbage.data(), garbage.size());
      if (std::memcmp(area, "RTFILE01", 8) == 0) area[0] ^= 1;
      to.area = Area{};
      Calls().push_back("garbage in the area of " + to.name);
      break;
    }
    case 2:  // a copy of another record's area (or of its own)
      std::memmove(area, &from.bytes[from.areaOffset], RT_FILE_AREA_SIZE);
      to.area = from.area;
      Calls().push_back("copy the area of " + from.name + " to " + to.name);
      break;
    case 3: {  // kept for later
      World::Saved saved;
      std::memcpy(saved.bytes.data(), &from.bytes[from.areaOffset], RT_FILE_AREA_SIZE);
      saved.area = from.area;
      if (w.saved.size() < 8) w.saved.push_back(saved);
      Calls().push_back("save the area of " + from.name);
      break;
    }
    default: {  // an old copy put back
      if (w.saved.empty()) break;
      const World::Saved& saved = w.saved[in.Byte() % w.saved.size()];
      // Putting back the area of a file the record still holds open would
      // give the library that file again, as it must.
      const Record* owner = saved.area.owner >= 0 ? &w.records[saved.area.owner] : nullptr;
      if (owner == &to && to.live.count(saved.area.generation) != 0 && !(to.area == saved.area)) break;
      std::memcpy(area, saved.bytes.data(), RT_FILE_AREA_SIZE);
      to.area = saved.area;
      Calls().push_back("put back a saved area into " + to.name);
    }
  }
}

void FieldOperation(Input& in) {
  World& w = TheWorld();
  Record& r = w.records[in.Byte() % w.records.size()];
  switch (in.Byte() % 4) {
    case 0: FuzzFolder(in, r); break;
    case 1: Put<double>(r, RT_BK_BUSINESS_DATE, FuzzDays(in)); break;
    case 2:
      if (r.family == Family::kBookkeeping) Put<std::int64_t>(r, RT_BK_CONTROL_TOTAL, FuzzAmount(in));
      break;
    default:
      if (r.family == Family::kBookkeeping) r.bytes[RT_BK_DEPARTMENT_MODE] = in.Byte();
  }
}

void FaultOperation(Input& in) {
  auto& env = *TheWorld().env;
  switch (in.Byte() % 3) {
    case 0:  // the disk fills after n more bytes of export files
      env.writeFault = rt::platform::testing::FakeEnv::WriteFault{u"PIC", in.Int<std::uint16_t>() % 400u, false};
      Calls().push_back("disk full after " + std::to_string(env.writeFault->bytesBeforeFailure) + " bytes");
      break;
    case 1:  // the daily files cannot be read for the merge
      env.failReadFor = {u"PICB"};
      Calls().push_back("daily files unreadable");
      break;
    default:
      env.writeFault.reset();
      env.failReadFor.clear();
      Calls().push_back("faults cleared");
  }
}

void Run(Input& in) {
  World& w = TheWorld();
  auto bk = [&]() -> Record& { return w.records[in.Byte() % 2]; };
  auto inv = [&]() -> Record& { return w.records[2 + in.Byte() % 2]; };
  for (int step = 0; step < 48 && !in.Empty(); ++step) {
    switch (in.Byte() % 21) {
      case 0: {
        Record& r = bk();
        SetVars(r, in.Byte() % 3);
        break;
      }
      case 1: {
        Record& r = bk();
        Open(r, in.Byte() % 8 == 0);
        break;
      }
      case 2: {
        Record& r = bk();
        Write(r, 0, in.Byte() % 8 == 0);
        break;
      }
      case 3: {
        Record& r = bk();
        const bool nil = in.Byte() % 8 == 0;
        FuzzPosting(in, r);
        Write(r, 1, nil);
        break;
      }
      case 4: {
        Record& r = bk();
        Write(r, 2, in.Byte() % 8 == 0);
        break;
      }
      case 5: {
        Record& r = bk();
        Close(r, in.Byte() % 8 == 0);
        break;
      }
      case 6: {
        Record& r = inv();
        SetVars(r, in.Byte() % 3);
        break;
      }
      case 7: {
        Record& r = inv();
        Open(r, in.Byte() % 8 == 0);
        break;
      }
      case 8: {
        const RtBoolean result = WriteInvoiceHeader(in.Int<std::int32_t>());
        Result("WriteInvoiceHeader", result);
        Check(result == 1, "WriteInvoiceHeader returned False", Trace);
        break;
      }
      case 9: {
        Record& r = inv();
        const bool nil = in.Byte() % 8 == 0;
        FuzzInvoice(in, r);
        InvoiceLine(r, nil);
        break;
      }
      case 10: {
        const RtBoolean result = WriteInvoiceFooter(in.Int<std::int32_t>());
        Result("WriteInvoiceFooter", result);
        Check(result == 1, "WriteInvoiceFooter returned False", Trace);
        break;
      }
      case 11: {
        Record& r = inv();
        Close(r, in.Byte() % 8 == 0);
        break;
      }
      case 12: {
        const bool nil = in.Byte() % 8 == 0;
        std::uint32_t session = 0xDEADBEEF;
        const Snapshot before = Take();
        const RtBoolean result = OpenHostSession(nil ? nullptr : &session);
        Result("OpenHostSession", result);
        CheckEffects("OpenHostSession", before, Take(), -1, {}, false);
        if (nil) {
          Check(result == 0, "OpenHostSession with a nil address returned True", Trace);
        } else if (result == 1) {
          Check(session != 0 && std::count(w.openSessions.begin(), w.openSessions.end(), session) == 0,
                "OpenHostSession gave a reference that is zero or already open", Trace);
          w.openSessions.push_back(session);
        } else {
          Check(session == 0, "a failed OpenHostSession left a reference", Trace);
        }
        break;
      }
      case 13: {
        const std::uint32_t session = FuzzSession(in);
        const bool known = std::count(w.openSessions.begin(), w.openSessions.end(), session) != 0;
        const RtBoolean result = CloseHostSession(session);
        Result("CloseHostSession", result);
        if (!known) {
          Check(result == 0, "CloseHostSession of a reference the library did not hand out returned True", Trace);
        } else {
          Check(result == 1, "CloseHostSession of an open session returned False", Trace);
          w.openSessions.erase(std::find(w.openSessions.begin(), w.openSessions.end(), session));
          w.closedSessions.push_back(session);
        }
        break;
      }
      case 14: {
        const auto separator = in.Int<std::uint16_t>();
        const std::uint16_t result = GetDecSep(separator);
        Check(result == (separator == u',' ? u'.' : u','), "GetDecSep answered wrongly",
              [&] { return std::to_string(separator) + " -> " + std::to_string(result); });
        break;
      }
      case 15: {
        const auto ignored = in.Int<std::int32_t>();
        const Snapshot before = Take();
        RtBoolean results[] = {OpenCustomerFile(ignored), WriteCustomerHeader(ignored), WriteCustomerLine(ignored),
                               WriteCustomerFooter(ignored), CloseCustomerFile(ignored)};
        for (RtBoolean result : results) Check(result == 1, "a call of the customer family returned False");
        CheckEffects("the customer family", before, Take(), -1, {}, false);
        break;
      }
      case 16: AreaOperation(in); break;
      case 17: FieldOperation(in); break;
      case 18: FaultOperation(in); break;
      case 19: Night(in, bk()); break;
      default: InvoiceRun(in, inv()); break;
    }
  }
}

// Every export file whole records of its kind; every log line whole.
void CheckFiles() {
  const World& w = TheWorld();
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(w.exports, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_regular_file()) continue;
    const std::string name = it->path().filename().string();
    if (!name.starts_with("PIC")) continue;
    const auto kind = name.starts_with("PICI") ? rt::fuzz::ExportKind::kInvoice : rt::fuzz::ExportKind::kBookkeeping;
    std::string why;
    const std::string bytes = ReadFile(it->path());
    Check(rt::fuzz::WholeRecords(bytes, kind, &why).has_value(), "an export file holds something but whole records",
          [&] {
            return it->path().string() + ": " + why + "\nfile: \"" + rt::fuzz::Shown(bytes, 3000) + "\"" + Trace();
          });
  }
  const std::string log = ReadFile(w.logFile);
  std::size_t start = 0;
  while (start < log.size()) {
    const std::size_t end = log.find("\r\n", start);
    Check(end != std::string::npos, "the log ends inside a line", [&] { return rt::fuzz::Shown(log.substr(start)); });
    for (std::size_t i = start; i < end; ++i) {
      const auto c = static_cast<unsigned char>(log[i]);
      Check(c >= 32 || c == '\t', "a log line holds a control character",
            [&] { return rt::fuzz::Shown(log.substr(start, end - start)) + Trace(); });
    }
    start = end + 2;
  }
}

// Back to a library with nothing open and empty folders, as after a load.
void Reset() {
  World& w = TheWorld();
  rt::exporting::CloseAllExportFiles();
  rt::exporting::CloseAllHostSessions();
  rt::exporting::SetRunningSum(rt::tools::Currency());
  w.env->writeFault.reset();
  w.env->failReadFor.clear();
  w.env->messages.clear();
  w.openSessions.clear();
  w.closedSessions.clear();
  w.saved.clear();
  Calls().clear();
  std::error_code ignored;
  fs::remove_all(w.exports, ignored);
  fs::remove_all(w.logs, ignored);
  for (Record& r : w.records) {
    std::fill(r.bytes.begin(), r.bytes.end(), 0);
    r.area = Area{};
    r.live.clear();
    fs::create_directories(r.base);
    // A file where a folder is asked for.
    std::ofstream(r.base / "blocker") << "not a folder";
    PutShort(r, RT_BK_EXPORT_FOLDER, r.base.string());
    Put<double>(r, RT_BK_BUSINESS_DATE, w.dates[1]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reset();
  Input in(data, size);
  Run(in);
  CheckFiles();
  return 0;
}
