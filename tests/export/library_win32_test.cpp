// The DLL as the night audit uses it: loaded with LoadLibrary, every export
// found by its ordinal, records passed by address and by reference.

#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "export/RaindanceTarnholme.h"
#include "platform/testing/fake_env.h"
#include "tests/export/test_record.h"

namespace rt::testing {
namespace {

using platform::testing::ReadBytes;
using platform::testing::TempFolder;

// The DLL is looked for beside the running test executable, whose path GetModuleFileNameW gives
// for a null module.
std::wstring LibraryPath() {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  return (std::filesystem::path(exe).parent_path() / L"Export_Economy_RaindanceTarnholme.dll").wstring();
}

// Owns one LoadLibraryW module and frees it in the destructor, so scopes control when the DLL
// unloads.
class Library {
 public:
  Library() : module_(LoadLibraryW(LibraryPath().c_str())) {}
  ~Library() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  bool Loaded() const { return module_ != nullptr; }
  template <typename F>
  F ByOrdinal(int ordinal) const {
    // MAKEINTRESOURCEA turns the ordinal into a pointer-sized value with zero high bits.
    // GetProcAddress reads such a value as an ordinal rather than as a name.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, MAKEINTRESOURCEA(ordinal))));
  }
  FARPROC ByName(const char* name) const { return GetProcAddress(module_, name); }

 private:
  HMODULE module_;
};

// names is indexed by ordinal. Ordinals 0 and 1 have no export, and 1 and 22 must resolve to
// nothing.
TEST(Library, EveryExportIsAtItsOrdinalUnderItsName) {
  Library library;
  ASSERT_TRUE(library.Loaded()) << GetLastError();
  const char* names[] = {nullptr,
                         nullptr,
                         "CloseCustomerFile",
                         "WriteCustomerFooter",
                         "WriteCustomerLine",
                         "WriteCustomerHeader",
                         "OpenCustomerFile",
                         "CloseInvoiceFile",
                         "WriteInvoiceFooter",
                         "WriteInvoiceLine",
                         "WriteInvoiceHeader",
                         "OpenInvoiceFile",
                         "SetInvoiceVars",
                         "GetDecSep",
                         "CloseBookKeepingFile",
                         "WriteBookKeepingFooter",
                         "WriteBookKeepingLine",
                         "WriteBookKeepingHeader",
                         "OpenBookKeepingFile",
                         "SetBookKeepingVars",
                         "OpenHostSession",
                         "CloseHostSession"};
  // Looking an export up by ordinal and by name must give the same address, so each ordinal is
  // bound to the name listed for it.
  for (int ordinal = 2; ordinal <= 21; ++ordinal) {
    SCOPED_TRACE(names[ordinal]);
    const FARPROC byOrdinal = library.ByOrdinal<FARPROC>(ordinal);
    ASSERT_NE(byOrdinal, nullptr);
    EXPECT_EQ(byOrdinal, library.ByName(names[ordinal]));
  }
  EXPECT_EQ(library.ByOrdinal<FARPROC>(1), nullptr);
  EXPECT_EQ(library.ByOrdinal<FARPROC>(22), nullptr);
}

// Here SetBookKeepingVars runs first, and the date is a month's last day, so the close also merges
// the monthly file. The current folder is restored only after the library scope, so the DLL
// unloads and logs inside the temporary folder.
TEST(Library, RunsADayThroughItsOrdinals) {
  TempFolder dir;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  {
    Library library;
    ASSERT_TRUE(library.Loaded()) << GetLastError();
    const auto setVars = library.ByOrdinal<RtSetVarsFn>(19);
    const auto open = library.ByOrdinal<RtRecordFn>(18);
    const auto header = library.ByOrdinal<RtRecordFn>(17);
    const auto line = library.ByOrdinal<RtRecordFn>(16);
    const auto footer = library.ByOrdinal<RtRecordRefFn>(15);
    const auto close = library.ByOrdinal<RtRecordFn>(14);
    const auto decSep = library.ByOrdinal<RtDecSepFn>(13);
    const auto customer = library.ByOrdinal<RtIgnoredFn>(4);

    using BK = BookKeepingOffsets;
    TestRecord record(BK::kSize);
    record.PutShortString(BK::kExportFolder, dir.Join("out"));
    record.Put<double>(BK::kBusinessDate, 41973.0);  // 30 November 2014: the merge runs too
    record.PutShortString(BK::kExportAccountNumber, "3010");
    record.PutShortString(BK::kExportDepartmentNumber, "110");
    // The byte 0xE5 must reach the file unchanged. The text field is padded by bytes: "Logi \xE5"
    // takes six of its thirty places, where "Logi" takes four.
    record.PutShortString(BK::kAccountText, "Logi \xE5");
    record.Put<std::int64_t>(BK::kAmount, 12345000);
    record.Put<std::int64_t>(BK::kControlTotal, 12345000);

    EXPECT_EQ(setVars(record.Reference(), 0), 1);
    EXPECT_EQ(record.ShortString(BK::kSeparator), "\",\"");
    EXPECT_EQ(open(record.Data()), 1);
    EXPECT_EQ(header(record.Data()), 1);
    EXPECT_EQ(line(record.Data()), 1);
    EXPECT_EQ(footer(record.Reference()), 1);
    EXPECT_EQ(close(record.Data()), 1);
    EXPECT_EQ(decSep(u','), u'.');
    EXPECT_EQ(customer(0), 1);
  }
  std::filesystem::current_path(previous);

  const std::string day =
      "A20141130\r\n21 3010  1100              Logi \xE5                        000000000123450+HO\r\n";
  EXPECT_EQ(ReadBytes(dir.Join("out/PICB20141130.TXT")), day);
  bool monthly = false;
  // The only other file in out must be the monthly one. It is named in upper or lower case after
  // the system's month name, and it holds just this one day's file.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Join("out"))) {
    const std::string name = entry.path().filename().string();
    if (name != "PICB20141130.TXT") {
      EXPECT_TRUE(name == "PICBNovember2014.TXT" || name == "PICBnovember2014.TXT") << name;
      EXPECT_EQ(ReadBytes(entry.path().string()), day);
      monthly = true;
    }
  }
  EXPECT_TRUE(monthly);
  // The log file is named after the local date as yyyymmdd, followed by the program's name.
  const std::string log = ReadBytes(dir.Join("Logs/") + [] {
    SYSTEMTIME st;
    GetLocalTime(&st);
    char date[16];
    std::snprintf(date, sizeof date, "%04u%02u%02u", st.wYear, st.wMonth, st.wDay);
    return std::string(date);
  }() + ".rt_library_tests.Txt");
  EXPECT_NE(log.find("\tInfo \t: No diff tonight.\r\n"), std::string::npos) << log;
}

TEST(Library, StartsItsUnitsAtTheFirstCallAndStopsThemInReverseAtUnload) {
  TempFolder dir;
  const std::string trace = dir.Join("units.txt");
  // The trace file is given through the process environment before the DLL loads.
  SetEnvironmentVariableW(L"MORVANE_UNIT_TRACE", std::filesystem::path(trace).wstring().c_str());
  {
    Library library;
    ASSERT_TRUE(library.Loaded()) << GetLastError();
    EXPECT_FALSE(std::filesystem::exists(trace)) << "nothing starts inside the loader";
    EXPECT_EQ(library.ByOrdinal<RtDecSepFn>(13)(u','), u'.');
    EXPECT_FALSE(std::filesystem::exists(trace)) << "a call that does no work starts nothing";
    TestRecord record(BookKeepingOffsets::kSize);
    EXPECT_EQ(library.ByOrdinal<RtSetVarsFn>(19)(record.Reference(), 0), 1);
    EXPECT_EQ(
        ReadBytes(trace),
        "start FileCL\nstart DateTimeTL\nstart FileLog\nstart Poolable\nstart MorvaneBroadcaster\nstart SystemKL\nstart DbAdaptDBX\nstart MorvaneFX\nstart DataComponents\nstart TranslationTL\nstart FolioKL\nstart HotelSetupTL\nstart HotelSetupKL\nstart DataSetCL\nstart CustomerFX\nstart HotelSetupMX\nstart PersonnelFX\nstart PersonelAccessFX\nstart DepartmentFX\nstart CashBoxFX\nstart TerminalFX\nstart ColorCL\nstart IdentityFX\nstart ProjectCodesFX\nstart CountryFX\nstart NotificationSMX\nstart LoginSMX\nstart BaseX\n"
        "start Export_Economy_RaindanceTarnholme\n");
  }
  // A null value removes the variable again.
  SetEnvironmentVariableW(L"MORVANE_UNIT_TRACE", nullptr);
  EXPECT_EQ(
      ReadBytes(trace),
      "start FileCL\nstart DateTimeTL\nstart FileLog\nstart Poolable\nstart MorvaneBroadcaster\nstart SystemKL\nstart DbAdaptDBX\nstart MorvaneFX\nstart DataComponents\nstart TranslationTL\nstart FolioKL\nstart HotelSetupTL\nstart HotelSetupKL\nstart DataSetCL\nstart CustomerFX\nstart HotelSetupMX\nstart PersonnelFX\nstart PersonelAccessFX\nstart DepartmentFX\nstart CashBoxFX\nstart TerminalFX\nstart ColorCL\nstart IdentityFX\nstart ProjectCodesFX\nstart CountryFX\nstart NotificationSMX\nstart LoginSMX\nstart BaseX\n"
      "start Export_Economy_RaindanceTarnholme\n"
      "stop Export_Economy_RaindanceTarnholme\nstop BaseX\nstop LoginSMX\nstop NotificationSMX\nstop CountryFX\nstop ProjectCodesFX\nstop IdentityFX\nstop ColorCL\nstop TerminalFX\nstop CashBoxFX\nstop DepartmentFX\nstop PersonelAccessFX\nstop PersonnelFX\nstop HotelSetupMX\nstop CustomerFX\nstop DataSetCL\nstop HotelSetupKL\nstop HotelSetupTL\nstop FolioKL\nstop TranslationTL\nstop DataComponents\nstop MorvaneFX\nstop DbAdaptDBX\nstop SystemKL\nstop MorvaneBroadcaster\nstop Poolable\nstop FileLog\n"
      "stop DateTimeTL\nstop FileCL\n");
}

}  // namespace
}  // namespace rt::testing
