#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/fake_env.h"
#include "platform/win32/win32_code_page.h"
#include "platform/win32/win32_env.h"
#include "platform/win32/win32_time_locale.h"

namespace rt::platform::win32 {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

class Win32EnvTest : public ::testing::Test {
 protected:
  String P(const std::string& name) const { return FromUtf8(dir.Join(name)); }
  Win32Env env;
  TempFolder dir;
};

TEST_F(Win32EnvTest, CreatesFoldersAndWritesReplacesAppendsAndCutsBack) {
  env.CreateDirectories(P("a/b/c"));
  EXPECT_TRUE(env.DirectoryExists(P("a\\b\\c")));
  WriteBytes(dir.Join("file"), "x");
  EXPECT_THROW(env.CreateDirectories(P("file/sub")), IoError);

  auto file = env.OpenWritableFile(P("a\\f.txt"), OpenMode::kReplace);
  file->Append("one\r\n");
  file->Append("two\r\n");
  EXPECT_EQ(file->Size(), 10u);
  file->Truncate(5);
  file->Append("2\r\n");
  file->Close();
  auto appending = env.OpenWritableFile(P("a\\f.txt"), OpenMode::kAppend);
  appending->Append("three\r\n");
  appending->Close();
  EXPECT_EQ(ReadBytes(dir.Join("a/f.txt")), "one\r\n2\r\nthree\r\n");
  EXPECT_EQ(env.ReadWholeFile(P("a\\f.txt")), "one\r\n2\r\nthree\r\n");
  EXPECT_THROW(env.ReadWholeFile(P("a")), IoError);  // a folder
  env.RemoveFile(P("a\\f.txt"));
  EXPECT_FALSE(env.FileExists(P("a\\f.txt")));
  EXPECT_THROW(env.OpenWritableFile(P("a") + String(1, u'\0') + u"x", OpenMode::kReplace), IoError);
}

TEST_F(Win32EnvTest, FindFilesReturnsEveryKindOfEntrySortedByName) {
  for (const char* name : {"PICB20141203.TXT", "PICB20141201.TXT", "PICB201412AB.TXT", "PICB20141101.TXT"}) {
    WriteBytes(dir.Join(name), "");
  }
  std::filesystem::create_directory(dir.Join("PICB20141231.TXT"));
  std::vector<std::pair<String, bool>> names;
  for (const DirEntry& e : env.FindFiles(dir.PathText(), u"PICB201412??.TXT")) names.emplace_back(e.name, e.isDirectory);
  const std::vector<std::pair<String, bool>> expected = {
      {u"PICB20141201.TXT", false}, {u"PICB20141203.TXT", false}, {u"PICB20141231.TXT", true},
      {u"PICB201412AB.TXT", false}};
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(env.FindFiles(P("no-such-folder"), u"*").empty());
}

TEST_F(Win32EnvTest, KnowsTheProcessAndItsClock) {
  EXPECT_NE(ToUtf8(env.MainModulePath()).find("rt_platform_tests.exe"), std::string::npos);
  EXPECT_EQ(env.LibraryModulePath(), env.MainModulePath());  // linked into the program here
  EXPECT_FALSE(env.CurrentDirectory().empty());
  SetEnvironmentVariableW(L"RT_TEST_VARIABLE", L"v\u00E5");
  EXPECT_EQ(env.EnvironmentVariable(u"RT_TEST_VARIABLE"), String(u"v\u00E5"));
  EXPECT_EQ(env.EnvironmentVariable(u"RT_TEST_NO_SUCH_VARIABLE"), std::nullopt);
  const LocalTime t = env.Now();
  EXPECT_GE(t.year, 2000);
  EXPECT_LT(t.millisecond, 1000);
}

TEST(Win32TimeLocale, MonthNamesAndLongTimeFollowTheLocale) {
  EXPECT_EQ(Win32TimeLocale(L"sv-SE").FullMonthName(11), u"november");
  EXPECT_EQ(Win32TimeLocale(L"en-US").FullMonthName(11), u"November");
  LocalTime t{2014, 11, 30, 2, 13, 45, 0};
  EXPECT_EQ(Win32TimeLocale(L"sv-SE").FormatLongTime(t), u"02:13:45");
  EXPECT_EQ(Win32TimeLocale(L"en-US").FormatLongTime(t), u"2:13:45 AM");
}

TEST(Win32CodePage, BuildsSingleByteCodePagesOnly) {
  const auto codec1250 = MakeAnsiCodec(1250);
  ASSERT_TRUE(codec1250);
  EXPECT_EQ(codec1250->Decode("\x8A"), u"\u0160");
  EXPECT_FALSE(MakeAnsiCodec(65001));  // UTF-8
  EXPECT_FALSE(MakeAnsiCodec(932));    // lead bytes
}

TEST(Win32MessagePump, PutsAQuitMessageBackForTheHost) {
  Win32Env env;
  PostQuitMessage(7);
  env.ProcessMessages();
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 7u);
}

}  // namespace
}  // namespace rt::platform::win32
