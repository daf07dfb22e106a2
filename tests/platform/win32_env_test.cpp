/*
 * Checks Win32Env against the real system: files and folders in a temporary folder, directory
 * search, process, environment and clock facts, locale formats, ANSI code pages, the message pump
 * and child processes. The fixture's P turns a name under the folder into the String path the env
 * takes. Results are read back through the testing helpers or direct Win32 calls, so the env is
 * compared with the system itself.
 */
#include <windows.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/fake_env.h"
#include "platform/win32/win32_code_page.h"
#include "platform/win32/win32_env.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_time_locale.h"

namespace rt::platform::win32 {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// gtest builds a new fixture for each TEST_F, so every test gets its own empty folder and env.
class Win32EnvTest : public ::testing::Test {
 protected:
  // Join is given forward slashes here while tests also pass backslashes, so both separators reach
  // the env.
  String P(const std::string& name) const { return FromUtf8(dir.Join(name)); }
  Win32Env env;
  TempFolder dir;
};

TEST_F(Win32EnvTest, CreatesFoldersAndWritesReplacesAppendsAndCutsBack) {
  env.CreateDirectories(P("a/b/c"));
  EXPECT_TRUE(env.DirectoryExists(P("a\\b\\c")));
  WriteBytes(dir.Join("file"), "x");
  // A path that runs through an existing file cannot become a folder, and this fails with IoError.
  EXPECT_THROW(env.CreateDirectories(P("file/sub")), IoError);

  auto file = env.OpenWritableFile(P("a\\f.txt"), OpenMode::kReplace);
  file->Append("one\r\n");
  file->Append("two\r\n");
  // 10 bytes are "one\r\n" and "two\r\n" at 5 each. Truncate(5) keeps only "one\r\n", so the next
  // append replaces the second line.
  EXPECT_EQ(file->Size(), 10u);
  file->Truncate(5);
  file->Append("2\r\n");
  file->Close();
  // kAppend keeps the 8 bytes already written and adds after them.
  auto appending = env.OpenWritableFile(P("a\\f.txt"), OpenMode::kAppend);
  appending->Append("three\r\n");
  appending->Close();
  EXPECT_EQ(ReadBytes(dir.Join("a/f.txt")), "one\r\n2\r\nthree\r\n");
  EXPECT_EQ(env.ReadWholeFile(P("a\\f.txt")), "one\r\n2\r\nthree\r\n");
  EXPECT_THROW(env.ReadWholeFile(P("a")), IoError);  // a folder
  env.RemoveFile(P("a\\f.txt"));
  EXPECT_FALSE(env.FileExists(P("a\\f.txt")));
  // A NUL inside the path makes the open fail with IoError.
  EXPECT_THROW(env.OpenWritableFile(P("a") + String(1, u'\0') + u"x", OpenMode::kReplace), IoError);
}

// The 11 in PICB20141101 fails the 12 in the pattern, so that file is left out. The folder that
// matches comes back with isDirectory true. The expected list is in name order, not the order of
// creation.
TEST_F(Win32EnvTest, FindFilesReturnsEveryKindOfEntrySortedByName) {
  for (const char* name : {"PICB20141203.TXT", "PICB20141201.TXT", "PICB201412AB.TXT", "PICB20141101.TXT"}) {
    WriteBytes(dir.Join(name), "");
  }
  std::filesystem::create_directory(dir.Join("PICB20141231.TXT"));
  std::vector<std::pair<String, bool>> names;
  for (const DirEntry& e : env.FindFiles(dir.PathText(), u"PICB201412??.TXT"))
    names.emplace_back(e.name, e.isDirectory);
  const std::vector<std::pair<String, bool>> expected = {{u"PICB20141201.TXT", false},
                                                         {u"PICB20141203.TXT", false},
                                                         {u"PICB20141231.TXT", true},
                                                         {u"PICB201412AB.TXT", false}};
  EXPECT_EQ(names, expected);
  // A missing folder yields an empty list, not an exception.
  EXPECT_TRUE(env.FindFiles(P("no-such-folder"), u"*").empty());
}

TEST_F(Win32EnvTest, KnowsTheProcessAndItsClock) {
  EXPECT_NE(ToUtf8(env.MainModulePath()).find("rt_platform_tests.exe"), std::string::npos);
  EXPECT_EQ(env.LibraryModulePath(), env.MainModulePath());  // linked into the program here
  EXPECT_FALSE(env.CurrentDirectory().empty());
  // The variable is set through Win32 directly, so the env must read the process's own
  // environment, with a non-ASCII value intact.
  SetEnvironmentVariableW(L"RT_TEST_VARIABLE", L"v\u00E5");
  EXPECT_EQ(env.EnvironmentVariable(u"RT_TEST_VARIABLE"), String(u"v\u00E5"));
  // A variable that is not set gives nullopt, unlike an empty value.
  EXPECT_EQ(env.EnvironmentVariable(u"RT_TEST_NO_SUCH_VARIABLE"), std::nullopt);
  const LocalTime t = env.Now();
  EXPECT_GE(t.year, 2000);
  // The clock can only be checked against loose bounds.
  EXPECT_LT(t.millisecond, 1000);
}

// Month 11 gives November, so months count from one. Swedish pads the hour to 02, while US English
// leaves 2 and adds AM.
TEST(Win32TimeLocale, MonthNamesAndLongTimeFollowTheLocale) {
  EXPECT_EQ(Win32TimeLocale(L"sv-SE").FullMonthName(11), u"november");
  EXPECT_EQ(Win32TimeLocale(L"en-US").FullMonthName(11), u"November");
  LocalTime t{2014, 11, 30, 2, 13, 45, 0};
  EXPECT_EQ(Win32TimeLocale(L"sv-SE").FormatLongTime(t), u"02:13:45");
  EXPECT_EQ(Win32TimeLocale(L"en-US").FormatLongTime(t), u"2:13:45 AM");
}

// The short times equal what ShortTimeFrom gives for these long times, and the US long time shows
// AMPM where Windows writes tt.
TEST(Win32TimeLocale, DateAndTimeFormatsFollowTheLocale) {
  const LocaleDateTimeFormats sv = Win32TimeLocale(L"sv-SE").DateTimeFormats();
  EXPECT_EQ(sv.shortDate, u"yyyy-MM-dd");
  EXPECT_EQ(sv.dateSeparator, u'-');
  EXPECT_EQ(sv.longTime, u"HH:mm:ss");
  EXPECT_EQ(sv.shortTime, u"HH:mm");
  const LocaleDateTimeFormats us = Win32TimeLocale(L"en-US").DateTimeFormats();
  EXPECT_EQ(us.shortDate, u"M/d/yyyy");
  EXPECT_EQ(us.dateSeparator, u'/');
  EXPECT_EQ(us.longTime, u"h:mm:ss AMPM");
  EXPECT_EQ(us.shortTime, u"h:mm AMPM");
}

// MakeAnsiCodec gives nothing for UTF-8 (65001) or a code page with lead bytes (932). For 1250 it
// decodes byte 0x8A to U+0160.
TEST(Win32CodePage, BuildsSingleByteCodePagesOnly) {
  const auto codec1250 = MakeAnsiCodec(1250);
  ASSERT_TRUE(codec1250);
  EXPECT_EQ(codec1250->Decode("\x8A"), u"\u0160");
  EXPECT_FALSE(MakeAnsiCodec(65001));  // UTF-8
  EXPECT_FALSE(MakeAnsiCodec(932));    // lead bytes
}

// After ProcessMessages, the quit posted earlier must still be in the thread's queue with exit
// code 7, so the host's own loop can see it.
TEST(Win32MessagePump, PutsAQuitMessageBackForTheHost) {
  Win32Env env;
  PostQuitMessage(7);
  env.ProcessMessages();
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
}

TEST_F(Win32EnvTest, CopiesMovesAndSeesLocks) {
  WriteBytes(dir.Join("source"), "new");
  WriteBytes(dir.Join("target"), "old");
  // With false, an existing target makes the copy throw, and a missing source throws too. In both
  // cases the target keeps "old".
  EXPECT_THROW(env.CopyFileSafely(P("source"), P("target"), false), IoError);
  EXPECT_THROW(env.CopyFileSafely(P("missing"), P("target"), true), IoError);
  EXPECT_EQ(ReadBytes(dir.Join("target")), "old");
  env.CopyFileSafely(P("source"), P("target"), true);
  EXPECT_EQ(ReadBytes(dir.Join("target")), "new");
  // MovePath does not replace an existing target, so moving onto "target" fails before the move to
  // "moved" succeeds.
  EXPECT_THROW(env.MovePath(P("source"), P("target")), IoError);
  env.MovePath(P("source"), P("moved"));
  EXPECT_FALSE(Exists(dir.Join("source")));

  EXPECT_FALSE(env.FileLockedByOthers(P("moved")));
  // Share mode 0 opens the file without sharing, so FileLockedByOthers reports true until the
  // handle is closed.
  const HANDLE held = CreateFileW(Wide(P("moved")).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(env.FileLockedByOthers(P("moved")));
  CloseHandle(held);
  EXPECT_FALSE(env.FileLockedByOthers(P("moved")));

  std::filesystem::create_directories(dir.Join("tree/sub"));
  WriteBytes(dir.Join("tree/sub/f"), "");
  // The read-only file inside must not stop RemoveTree from removing the whole tree.
  SetFileAttributesW(Wide(P("tree/sub/f")).c_str(), FILE_ATTRIBUTE_READONLY);
  env.RemoveTree(P("tree"));
  EXPECT_FALSE(Exists(dir.Join("tree")));
}

TEST(Win32Process, AQuitMessageWhileWaitingIsKeptForTheHost) {
  Win32Env env;
  PostQuitMessage(9);
  // This test program is started again with a filter that matches no test, so it only lists and
  // exits with 0. The quit posted before waiting must still be in the queue afterwards.
  auto child = env.StartProcess(env.MainModulePath(), {u"--gtest_list_tests", u"--gtest_filter=None"}, ProcessStart{0});
  EXPECT_EQ(child->Wait(-1, true), std::optional<std::uint32_t>(0u));
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 9u);
  // A program that does not exist fails at start with IoError.
  EXPECT_THROW(env.StartProcess(u"C:\\no such\\program.exe", {}, ProcessStart{}), IoError);
}

TEST(Win32System, KnowsWhoAndWhereItIs) {
  Win32Env env;
  EXPECT_EQ(env.ProcessId(), GetCurrentProcessId());
  EXPECT_FALSE(env.ComputerName().empty());
  EXPECT_FALSE(env.UserName().empty());
  EXPECT_EQ(env.ModulePath(nullptr), env.MainModulePath());
  const HDC screen = GetDC(nullptr);
  // The expected depth is read from the screen's device context, which is released afterwards.
  EXPECT_EQ(env.DisplayColorDepth(), std::optional<int>(GetDeviceCaps(screen, BITSPIXEL)));
  ReleaseDC(nullptr, screen);
  wchar_t appData[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData), S_OK);
  EXPECT_EQ(env.SpecialFolder(CSIDL_LOCAL_APPDATA), FromWide(std::wstring(appData)));
  // The machine must have a fixed drive, and the returned root is checked with GetDriveTypeW.
  const std::optional<String> drive = env.FirstFixedDrive();
  ASSERT_TRUE(drive);
  EXPECT_EQ(GetDriveTypeW(Wide(*drive).c_str()), static_cast<UINT>(DRIVE_FIXED));
}

}  // namespace
}  // namespace rt::platform::win32
