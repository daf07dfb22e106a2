// The shared library as the night audit uses it: loaded at run time, every
// export looked up by name, records passed by address and by reference.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "export/RaindanceTarnholme.h"
#include "platform/testing/fake_env.h"
#include "tests/export/test_record.h"

namespace rt::testing {
namespace {

using platform::testing::ReadBytes;
using platform::testing::TempFolder;

// This is the whole set of defined dynamic symbols the library may have. The nm check compares it
// for equality, so an extra export fails the test as surely as a missing one.
const std::set<std::string> kExports = {"SetBookKeepingVars",
                                        "OpenBookKeepingFile",
                                        "WriteBookKeepingHeader",
                                        "WriteBookKeepingLine",
                                        "WriteBookKeepingFooter",
                                        "CloseBookKeepingFile",
                                        "GetDecSep",
                                        "SetInvoiceVars",
                                        "OpenInvoiceFile",
                                        "WriteInvoiceHeader",
                                        "WriteInvoiceLine",
                                        "WriteInvoiceFooter",
                                        "CloseInvoiceFile",
                                        "OpenCustomerFile",
                                        "WriteCustomerHeader",
                                        "WriteCustomerLine",
                                        "WriteCustomerFooter",
                                        "CloseCustomerFile",
                                        "OpenHostSession",
                                        "CloseHostSession"};

// Owns one dlopen handle and closes it in the destructor. Unloading at the end of a scope is what
// the unit-trace test relies on to see the stop lines.
class Library {
 public:
  // RTLD_NOW resolves every undefined symbol at load time, so a missing dependency shows up as a
  // failed construction rather than at the first call. RTLD_LOCAL keeps the exports out of the
  // global namespace, so they are reached only through Get.
  Library() : handle_(dlopen(RT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
  ~Library() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  bool Loaded() const { return handle_ != nullptr; }
  // The caller chooses F, and it must match the export's real signature, since the cast checks
  // nothing. A name that is not found gives a null pointer.
  template <typename F>
  F Get(const char* name) const {
    return reinterpret_cast<F>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};

// Runs the current folder elsewhere for the time of a test: the library logs there.
class InFolder {
 public:
  // The previous folder is saved before switching, and the destructor restores it, so later tests
  // run where they started. Declared before Library, an InFolder is destroyed after it, so the
  // library unloads and finishes its logging inside the temporary folder.
  explicit InFolder(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST(Library, ExportsExactlyTheEighteenFunctions) {
  // The pclose deleter closes the pipe on every way out of the test, including an ASSERT return.
  std::unique_ptr<FILE, int (*)(FILE*)> nm(popen("nm -D --defined-only '" RT_LIBRARY_PATH "'", "r"), pclose);
  ASSERT_NE(nm, nullptr);
  std::set<std::string> symbols;
  char line[512];
  while (std::fgets(line, sizeof line, nm.get()) != nullptr) {
    std::string text(line);
    // This strips the trailing line break. On a line made only of line breaks, npos + 1 wraps to 0
    // and the whole text is erased.
    text.erase(text.find_last_not_of("\r\n") + 1);
    // The symbol name is the last blank-separated column. With no blank, npos + 1 is 0 and the
    // whole line is taken.
    const std::size_t space = text.find_last_of(' ');
    std::string name = text.substr(space + 1);
    // A GNU symbol-version suffix such as "@@" plus a version is cut off, so only the bare name is
    // compared.
    if (name.find('@') != std::string::npos) name.erase(name.find('@'));
    symbols.insert(name);
  }
  EXPECT_EQ(symbols, kExports);

  Library library;
  ASSERT_TRUE(library.Loaded()) << dlerror();
  // Being listed by nm is not enough: each name must also resolve through dlsym in a loaded copy.
  for (const std::string& name : kExports) EXPECT_NE(library.Get<void*>(name.c_str()), nullptr) << name;
}

TEST(Library, RunsADayThroughItsExports) {
  TempFolder dir;
  InFolder cwd(dir.Path());
  Library library;
  ASSERT_TRUE(library.Loaded()) << dlerror();
  // Each export is looked up under the function-pointer type from the header. SetBookKeepingVars
  // and the footer take the record's Reference(); the others take Data().
  const auto setVars = library.Get<RtSetVarsFn>("SetBookKeepingVars");
  const auto open = library.Get<RtRecordFn>("OpenBookKeepingFile");
  const auto header = library.Get<RtRecordFn>("WriteBookKeepingHeader");
  const auto line = library.Get<RtRecordFn>("WriteBookKeepingLine");
  const auto footer = library.Get<RtRecordRefFn>("WriteBookKeepingFooter");
  const auto close = library.Get<RtRecordFn>("CloseBookKeepingFile");
  const auto decSep = library.Get<RtDecSepFn>("GetDecSep");
  const auto customer = library.Get<RtIgnoredFn>("WriteCustomerLine");

  using BK = BookKeepingOffsets;
  // The record is a raw buffer of kSize bytes, filled at the offsets the library reads.
  TestRecord record(BK::kSize);
  record.PutShortString(BK::kExportFolder, dir.Join("out"));
  record.Put<double>(BK::kBusinessDate, 41971.0);  // 28 November 2014
  record.PutShortString(BK::kExportAccountNumber, "3010");
  record.PutShortString(BK::kExportDepartmentNumber, "110");
  record.PutShortString(BK::kAccountText, "Logi");
  // 12345000 ten-thousandths is 1234.5000. It appears in the file below as 000000000123450, in
  // hundredths.
  record.Put<std::int64_t>(BK::kAmount, 12345000);
  record.Put<std::int64_t>(BK::kControlTotal, 12345000);

  // Freshly loaded, the running sum is zero even without SetBookKeepingVars.
  EXPECT_EQ(open(record.Data()), 1);
  EXPECT_EQ(header(record.Data()), 1);
  EXPECT_EQ(line(record.Data()), 1);
  EXPECT_EQ(footer(record.Reference()), 1);
  EXPECT_EQ(close(record.Data()), 1);
  // Called after the day, SetBookKeepingVars still succeeds and writes the field separator back
  // into the record.
  EXPECT_EQ(setVars(record.Reference(), 0), 1);
  EXPECT_EQ(record.ShortString(BK::kSeparator), "\",\"");
  EXPECT_EQ(decSep(u','), u'.');
  // A customer line with nothing opened still returns 1.
  EXPECT_EQ(customer(0), 1);

  // The daily file is PICB plus the business date as yyyymmdd. It holds an "A" header with the
  // date and one posting line, each ended with CRLF.
  EXPECT_EQ(ReadBytes(dir.Join("out/PICB20141128.TXT")),
            "A20141128\r\n21 3010  1100              Logi                          000000000123450+HO\r\n");
  // The log is named after this program, which has no extension here.
  bool found = false;
  // Every file in Logs must carry the program's name, and found makes sure at least one file was
  // there.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Join("Logs"))) {
    const std::string name = entry.path().filename();
    EXPECT_NE(name.find(".rt_library_tests.Txt"), std::string::npos) << name;
    const std::string log = ReadBytes(entry.path());
    EXPECT_NE(log.find("\tInfo \t: No diff tonight.\r\n"), std::string::npos) << log;
    found = true;
  }
  EXPECT_TRUE(found);
}

// 30 November is a month's last day, so closing also writes the monthly file. That file is named
// with the month as LC_TIME spells it.
TEST(Library, NamesTheMonthlyFileInTheLcTimeLocale) {
  TempFolder dir;
  InFolder cwd(dir.Path());
  const char* previous = std::getenv("LC_TIME");
  const std::string saved = previous ? previous : "";
  ::setenv("LC_TIME", "sv_SE.UTF-8", 1);
  const char* all = std::getenv("LC_ALL");
  const std::string savedAll = all ? all : "";
  ::unsetenv("LC_ALL");
  {
    // The inner scope unloads the library before the environment is put back.
    Library library;
    ASSERT_TRUE(library.Loaded()) << dlerror();
    using BK = BookKeepingOffsets;
    TestRecord record(BK::kSize);
    record.PutShortString(BK::kExportFolder, dir.Join("out"));
    record.Put<double>(BK::kBusinessDate, 41973.0);  // 30 November 2014, the month's last day
    EXPECT_EQ(library.Get<RtSetVarsFn>("SetBookKeepingVars")(record.Reference(), 0), 1);
    EXPECT_EQ(library.Get<RtRecordFn>("OpenBookKeepingFile")(record.Data()), 1);
    EXPECT_EQ(library.Get<RtRecordFn>("WriteBookKeepingHeader")(record.Data()), 1);
    EXPECT_EQ(library.Get<RtRecordFn>("CloseBookKeepingFile")(record.Data()), 1);
  }
  if (previous)
    ::setenv("LC_TIME", saved.c_str(), 1);
  else
    ::unsetenv("LC_TIME");
  // LC_ALL is set again only if it had a value before.
  if (all) ::setenv("LC_ALL", savedAll.c_str(), 1);
  // In sv_SE the month name is lower case, so the file is "PICBnovember2014.TXT".
  EXPECT_EQ(ReadBytes(dir.Join("out/PICBnovember2014.TXT")), "A20141130\r\n")
      << "needs the sv_SE.UTF-8 locale: run scripts/install-deps";
}

// The hotel settings' list declares two keys twice. Each load says so once,
// when its units start, in the day's log; no message box holds up the night.
TEST(Library, ReportsTheSettingsDeclaredTwiceOnceALoad) {
  TempFolder dir;
  InFolder cwd(dir.Path());
  // There are two loads with two calls each. The expected four reports mean two per load: the
  // second call in the same load adds nothing.
  for (int load = 1; load <= 2; ++load) {
    Library library;
    ASSERT_TRUE(library.Loaded()) << dlerror();
    TestRecord record(BookKeepingOffsets::kSize);
    EXPECT_EQ(library.Get<RtSetVarsFn>("SetBookKeepingVars")(record.Reference(), 0), 1);
    EXPECT_EQ(library.Get<RtSetVarsFn>("SetBookKeepingVars")(record.Reference(), 0), 1);
  }
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Join("Logs"))) log += ReadBytes(entry.path());
  std::vector<std::string> reports;
  // The log is split at CRLF. A last line without CRLF gives npos as end: substr takes the rest,
  // and start jumps to the end.
  for (std::size_t start = 0; start < log.size();) {
    const std::size_t end = log.find("\r\n", start);
    const std::string line = log.substr(start, end - start);
    // Only lines naming HotelSetupKL are kept, without their first tab-separated column.
    if (line.find("HotelSetupKL") != std::string::npos) reports.push_back(line.substr(line.find('\t') + 1));
    start = end == std::string::npos ? log.size() : end + 2;
  }
  const std::string realDelete =
      "Error \t: HotelSetupKL.initialization: A setting is present twice![13][13]"
      "RealDeleteTransactionUserID = RealDeleteTransactionUserID";
  const std::string allowComma =
      "Error \t: HotelSetupKL.initialization: A setting is present twice![13][13]"
      "AllowCommaInDebtorExportTextfields = AllowCommaInDebtorExportTextfields";
  EXPECT_EQ(reports, (std::vector<std::string>{realDelete, allowComma, realDelete, allowComma}));
}

// Loading alone must start nothing, and neither may GetDecSep. The first SetBookKeepingVars starts
// every unit in the listed order, ending with the export unit itself. Unloading stops them in
// exactly the reverse order.
TEST(Library, StartsItsUnitsAtTheFirstCallAndStopsThemInReverseAtUnload) {
  TempFolder dir;
  InFolder cwd(dir.Path());
  const std::string trace = dir.Join("units.txt");
  ::setenv("MORVANE_UNIT_TRACE", trace.c_str(), 1);
  {
    Library library;
    ASSERT_TRUE(library.Loaded()) << dlerror();
    EXPECT_FALSE(std::filesystem::exists(trace)) << "nothing starts inside the loader";
    EXPECT_EQ(library.Get<RtDecSepFn>("GetDecSep")(u','), u'.');
    EXPECT_FALSE(std::filesystem::exists(trace)) << "a call that does no work starts nothing";
    TestRecord record(BookKeepingOffsets::kSize);
    EXPECT_EQ(library.Get<RtSetVarsFn>("SetBookKeepingVars")(record.Reference(), 0), 1);
    EXPECT_EQ(
        ReadBytes(trace),
        "start FileCL\nstart DateTimeTL\nstart FileLog\nstart Poolable\nstart MorvaneBroadcaster\nstart SystemKL\nstart DbAdaptDBX\nstart MorvaneFX\nstart DataComponents\nstart TranslationTL\nstart FolioKL\nstart HotelSetupTL\nstart HotelSetupKL\nstart DataSetCL\nstart CustomerFX\nstart HotelSetupMX\nstart PersonnelFX\nstart PersonelAccessFX\nstart DepartmentFX\nstart CashBoxFX\nstart TerminalFX\nstart ColorCL\nstart IdentityFX\nstart ProjectCodesFX\nstart CountryFX\nstart NotificationSMX\nstart LoginSMX\nstart BaseX\n"
        "start Export_Economy_RaindanceTarnholme\n");
  }
  ::unsetenv("MORVANE_UNIT_TRACE");
  EXPECT_EQ(
      ReadBytes(trace),
      "start FileCL\nstart DateTimeTL\nstart FileLog\nstart Poolable\nstart MorvaneBroadcaster\nstart SystemKL\nstart DbAdaptDBX\nstart MorvaneFX\nstart DataComponents\nstart TranslationTL\nstart FolioKL\nstart HotelSetupTL\nstart HotelSetupKL\nstart DataSetCL\nstart CustomerFX\nstart HotelSetupMX\nstart PersonnelFX\nstart PersonelAccessFX\nstart DepartmentFX\nstart CashBoxFX\nstart TerminalFX\nstart ColorCL\nstart IdentityFX\nstart ProjectCodesFX\nstart CountryFX\nstart NotificationSMX\nstart LoginSMX\nstart BaseX\n"
      "start Export_Economy_RaindanceTarnholme\n"
      "stop Export_Economy_RaindanceTarnholme\nstop BaseX\nstop LoginSMX\nstop NotificationSMX\nstop CountryFX\nstop ProjectCodesFX\nstop IdentityFX\nstop ColorCL\nstop TerminalFX\nstop CashBoxFX\nstop DepartmentFX\nstop PersonelAccessFX\nstop PersonnelFX\nstop HotelSetupMX\nstop CustomerFX\nstop DataSetCL\nstop HotelSetupKL\nstop HotelSetupTL\nstop FolioKL\nstop TranslationTL\nstop DataComponents\nstop MorvaneFX\nstop DbAdaptDBX\nstop SystemKL\nstop MorvaneBroadcaster\nstop Poolable\nstop FileLog\n"
      "stop DateTimeTL\nstop FileCL\n");
}

}  // namespace
}  // namespace rt::testing
