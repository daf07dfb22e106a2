#include "framework/util/win32_cl.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/util/morvane_exception.h"
#include "platform/testing/fake_env.h"

namespace rt::framework {
namespace {

using platform::ScopedEnv;
using platform::testing::FakeEnv;
using platform::testing::TempFolder;

TEST(Win32CLTerminal, NamesTheSessionByLoginRemoteClientComputerOrDefault) {
  struct Case {
    String login;
    std::optional<String> remoteClient;
    String computer;
    String expected;
  };
  const Case cases[] = {
      {u"Kassa 3 ", u"CLIENT", u"host", u"Kassa 3 "},            // a login terminal stands as it is
      {u"", u"  recep\u00E4 ", u"host", u"RECEP\u00C4"},         // remote client, trimmed and upper-cased
      {u"", u"localhost", u"night-audit", u"NIGHT-AUDIT"},       // the local host is no client
      {u"", u"   ", u" pc17 ", u"PC17"},                         // a blank client name neither
      {u"", std::nullopt, u"srv", u"SRV"},
      {u"", std::nullopt, u"", u"DEFAULT"},
  };
  for (const Case& c : cases) {
    FakeEnv env;
    env.remoteSessionClient = c.remoteClient;
    env.computerName = c.computer;
    ScopedEnv scoped(env);
    EXPECT_EQ(TWin32CL::GetTerminal(c.login), c.expected) << ToUtf8(c.computer);
  }
}

TEST(Win32CLNames, ComeFromTheSystem) {
  EXPECT_FALSE(TWin32CL::GetCompName().empty());
  EXPECT_FALSE(TWin32CL::GetUser().empty());
  // Linked into the test program, the module is the program itself.
  EXPECT_EQ(TWin32CL::GetModuleName(), platform::SystemEnv().MainModulePath());
  FakeEnv env;
  env.libraryModulePath = u"/opt/hotel/lib.so";
  ScopedEnv scoped(env);
  EXPECT_EQ(TWin32CL::GetModuleName(), u"/opt/hotel/lib.so");
}

TEST(Win32CLColorDepth, ReadsTheDisplayOrFailsByName) {
  FakeEnv env;
  ScopedEnv scoped(env);
  try {
    TWin32CL::GetColorDepth();
    FAIL() << "no display must be an error";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(), u"TWin32CL.GetColorDepth: There is no display on this platform");
  }
  env.colorDepth = 24;
  EXPECT_EQ(TWin32CL::GetColorDepth(), 24);
}

TEST(Win32CLEnvironment, ExpandsSetVariablesAndKeepsTheRest) {
  const String d(1, platform::kPathDelimiter);
#if defined(_WIN32)  // Windows: the test sets the variable the system's way
  _putenv_s("RT_FS_HOME", "/srv/hotel");
#else
  ::setenv("RT_FS_HOME", "/srv/hotel", 1);
#endif
  const std::pair<String, String> cases[] = {
      {u"%RT_FS_HOME%" + d + u"Logs", u"/srv/hotel" + d + u"Logs"},
      {u"a%RT_FS_HOME%b%RT_FS_HOME%", u"a/srv/hotelb/srv/hotel"},
      {u"%RT_FS_NOT_SET%\\x", u"%RT_FS_NOT_SET%\\x"},
      {u"100%", u"100%"},
      {u"%%", u"%%"},
      {u"", u""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(TWin32CL::ExpandEnvironmentVars(input), expected) << ToUtf8(input);
}

TEST(Win32CLWriteAccess, ProbesTheFolderAndLeavesNothingBehind) {
  TempFolder dir;
  EXPECT_TRUE(TWin32CL::HasWriteAccess(FromUtf8(dir.Join("any-name.txt"))));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  EXPECT_FALSE(TWin32CL::HasWriteAccess(FromUtf8(dir.Join("missing/any-name.txt"))));
}

TEST(Win32CLTempPath, EndsWithTheDelimiter) {
  const String path = TWin32CL::TempPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), platform::kPathDelimiter);
  EXPECT_TRUE(platform::SystemEnv().DirectoryExists(path.substr(0, path.size() - 1)));
}

}  // namespace
}  // namespace rt::framework
