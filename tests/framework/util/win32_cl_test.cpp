#include "framework/util/win32_cl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#if !defined(_WIN32)  // POSIX: the process's own ids
#include <unistd.h>
#endif

#include "framework/util/morvane_exception.h"
#include "framework/util/text_case.h"
#include "platform/testing/fake_env.h"

namespace rt::framework {
namespace {

using platform::ScopedEnv;
using platform::testing::FakeEnv;
using platform::testing::TempFolder;

// A desktop whose processes and windows the test sets.
class ScriptedDesktop : public platform::EnvWrapper {
 public:
  // Starts from the system's Env, so any call not overridden here still reaches the real system.
  ScriptedDesktop() : EnvWrapper(platform::SystemEnv()) {}
  std::vector<platform::ProcessInfo> processes;
  std::vector<platform::WindowHandle> windows;
  // Maps each window to the id of its owning process; a window missing from the map is owned by
  // process 0.
  std::map<platform::WindowHandle, std::uint32_t> owners;
  std::vector<platform::ProcessInfo> Processes() override { return processes; }
  std::vector<platform::WindowHandle> TopLevelWindows() override { return windows; }
  std::uint32_t WindowProcessId(platform::WindowHandle window) override {
    const auto owner = owners.find(window);
    return owner == owners.end() ? 0 : owner->second;
  }
};

TEST(Win32CLTerminal, NamesTheSessionByLoginRemoteClientComputerOrDefault) {
  struct Case {
    String login;
    std::optional<String> remoteClient;
    String computer;
    String expected;
  };
  // The cases trace the order of choice. A non-empty login wins unchanged, trailing space
  // included. Otherwise a remote client that is neither blank nor "localhost" is used, trimmed and
  // upper-cased. Otherwise the computer name is used, trimmed and upper-cased. If that is empty
  // too, the result is DEFAULT.
  const Case cases[] = {
      {u"Kassa 3 ", u"CLIENT", u"host", u"Kassa 3 "},       // a login terminal stands as it is
      {u"", u"  recep\u00E4 ", u"host", u"RECEP\u00C4"},    // remote client, trimmed and upper-cased
      {u"", u"localhost", u"night-audit", u"NIGHT-AUDIT"},  // the local host is no client
      {u"", u"   ", u" pc17 ", u"PC17"},                    // a blank client name neither
      {u"", std::nullopt, u"srv", u"SRV"},
      {u"", std::nullopt, u"", u"DEFAULT"},
  };
  for (const Case& c : cases) {
    // A fresh FakeEnv for each case keeps one case's client or computer name from reaching the
    // next.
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
  // Once a library module path is set, GetModuleName reports it rather than the main program's
  // path.
  EXPECT_EQ(TWin32CL::GetModuleName(), u"/opt/hotel/lib.so");
}

TEST(Win32CLColorDepth, ReadsTheDisplayOrFailsByName) {
  FakeEnv env;
  ScopedEnv scoped(env);
  try {
    // A FakeEnv with no colour depth set has no display, and the call must throw rather than
    // return a number.
    TWin32CL::GetColorDepth();
    FAIL() << "no display must be an error";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(), u"TWin32CL.GetColorDepth: There is no display on this platform");
  }
  env.colorDepth = 24;
  // Once the depth is set, it is passed through unchanged.
  EXPECT_EQ(TWin32CL::GetColorDepth(), 24);
}

TEST(Win32CLEnvironment, ExpandsSetVariablesAndKeepsTheRest) {
  // d is the platform's own path delimiter, so the first case's expected path matches on every
  // system.
  const String d(1, platform::kPathDelimiter);
#if defined(_WIN32)  // Windows: the test sets the variable the system's way
  // The variable must be in the process environment before the cases are expanded.
  _putenv_s("RT_FS_HOME", "/srv/hotel");
#else
  ::setenv("RT_FS_HOME", "/srv/hotel", 1);
#endif
  // Only %NAME% pairs whose variable is set are replaced, each time they occur. An unset name, a
  // lone % and an empty %% stay as written, and empty input stays empty.
  const std::pair<String, String> cases[] = {
      {u"%RT_FS_HOME%" + d + u"Logs", u"/srv/hotel" + d + u"Logs"},
      {u"a%RT_FS_HOME%b%RT_FS_HOME%", u"a/srv/hotelb/srv/hotel"},
      {u"%RT_FS_NOT_SET%\\x", u"%RT_FS_NOT_SET%\\x"},
      {u"100%", u"100%"},
      {u"%%", u"%%"},
      {u"", u""},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(TWin32CL::ExpandEnvironmentVars(input), expected) << ToUtf8(input);
}

TEST(Win32CLWriteAccess, ProbesTheFolderAndLeavesNothingBehind) {
  TempFolder dir;
  // Access is probed at the given path; the next check shows the probe leaves nothing in the
  // folder.
  EXPECT_TRUE(TWin32CL::HasWriteAccess(FromUtf8(dir.Join("any-name.txt"))));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  // A path whose folder does not exist gives false, and the folder is not created to make the
  // probe succeed.
  EXPECT_FALSE(TWin32CL::HasWriteAccess(FromUtf8(dir.Join("missing/any-name.txt"))));
}

TEST(Win32CLTempPath, EndsWithTheDelimiter) {
  const String path = TWin32CL::TempPath();
  ASSERT_FALSE(path.empty());
  // Callers can append a file name straight after the delimiter; with the delimiter removed, the
  // path must be an existing folder.
  EXPECT_EQ(path.back(), platform::kPathDelimiter);
  EXPECT_TRUE(platform::SystemEnv().DirectoryExists(path.substr(0, path.size() - 1)));
}

TEST(Win32CLEnvironment, StoresTheVariableThenSetsItInTheProcess) {
  // Both the user and the machine store are tried; the user flag must arrive unchanged in the
  // stored entry.
  for (const bool user : {true, false}) {
    FakeEnv env;
    ScopedEnv scoped(env);
    EXPECT_TRUE(TWin32CL::SetEnvironmentVariable(u"HOTEL_HOME", u"D:\\Hotel", user));
    // Exactly one stored write per call, and one process write alongside it.
    ASSERT_EQ(env.storedVariables.size(), 1u);
    EXPECT_EQ(env.storedVariables[0].name, u"HOTEL_HOME");
    EXPECT_EQ(env.storedVariables[0].value, u"D:\\Hotel");
    EXPECT_EQ(env.storedVariables[0].user, user);
    EXPECT_EQ(env.processVariables, (std::vector<std::pair<String, String>>{{u"HOTEL_HOME", u"D:\\Hotel"}}));
  }
  FakeEnv env;
  // When the stored write fails, the call returns false and leaves the process environment alone,
  // so the stored write comes first.
  env.storedEnvironmentFails = true;
  ScopedEnv scoped(env);
  EXPECT_FALSE(TWin32CL::SetEnvironmentVariable(u"HOTEL_HOME", u"D:\\Hotel", true));
  EXPECT_TRUE(env.processVariables.empty());  // nothing changed
}

TEST(Win32CLProcesses, FindTheOwnerOfAWindowAndTheWindowOfAProgram) {
  ScriptedDesktop desktop;
  // Each entry lists the id, the parent id, the thread count and the file name, as the assertions
  // on process 812 show.
  desktop.processes = {{4, 0, 90, u"System"},
                       {700, 4, 3, u"explorer.exe"},
                       {812, 700, 12, u"NightAudit.exe"},
                       {900, 700, 1, u"notepad.exe"}};
  desktop.windows = {0x10, 0x20, 0x30, 0x40};
  // NightAudit.exe owns two windows, 0x30 and 0x40; explorer.exe and notepad.exe own one each;
  // System owns none.
  desktop.owners = {{0x10, 700}, {0x20, 900}, {0x30, 812}, {0x40, 812}};
  ScopedEnv scoped(desktop);
  // 0x40 is owned by 812, and that id is found in the process list with all of its fields.
  const TProcessEntry audit = TWin32CL::ProcessEntryFromHandle(0x40);
  EXPECT_EQ(audit.ProcessID, 812u);
  EXPECT_EQ(audit.ParentProcessID, 700u);
  EXPECT_EQ(audit.Threads, 12u);
  EXPECT_EQ(audit.ExeFile, u"NightAudit.exe");
  EXPECT_EQ(TWin32CL::ProcessEntryFromHandle(0x99).ExeFile, u"notepad.exe");  // the last one examined

  // Names are compared without regard to case, and windows are searched in their listed order, so
  // the first window owned by the process is returned.
  const std::pair<String, TWindowHandle> cases[] = {
      {u"nightaudit.EXE", 0x30},  // the first of its windows, in any case
      {u"NOTEPAD.EXE", 0x20},
      {u"System", 0},  // a process without a window
      {u"missing.exe", 0},
  };
  for (const auto& [name, window] : cases) EXPECT_EQ(TWin32CL::HandleFromExeFileName(name), window) << ToUtf8(name);

  // With no processes listed, lookups in both directions come back empty, even though the windows
  // and their owners remain.
  desktop.processes.clear();
  EXPECT_EQ(TWin32CL::ProcessEntryFromHandle(0x40).ProcessID, 0u);
  EXPECT_EQ(TWin32CL::ProcessEntryFromHandle(0x40).ExeFile, u"");
  EXPECT_EQ(TWin32CL::HandleFromExeFileName(u"notepad.exe"), 0u);
}

TEST(Win32CLVersion, AFileWithoutVersionInformationGivesZeros) {
  TempFolder dir;
  // A text file without a version resource and a path that does not exist both read as all-zero
  // parts and empty texts.
  const String plain = FromUtf8(dir.Join("plain.txt"));
  platform::testing::WriteBytes(dir.Join("plain.txt"), "no resources here");
  std::vector<String> files = {plain, FromUtf8(dir.Join("missing.exe"))};
#if !defined(_WIN32)  // POSIX: executables carry no version resource
  files.push_back(platform::SystemEnv().MainModulePath());
#endif
  for (const String& file : files) {
    const TVersionNumber version = TWin32CL::GetFileVersion(file);
    EXPECT_EQ(version.V1 + version.V2 + version.V3 + version.V4, 0) << ToUtf8(file);
    EXPECT_EQ(version.Comments, u"");
    EXPECT_EQ(version.SubVersionRevision, u"");
  }
}

#if !defined(_WIN32)  // POSIX: a process id stands for a window
// The name part of a path.
String NameOf(const String& path) { return path.substr(path.rfind(u'/') + 1); }

TEST(Win32CLProcesses, OwnProcessFromProcFileSystem) {
  // ExeFile must hold only the name part of the main module path.
  const String ownName = NameOf(platform::SystemEnv().MainModulePath());
  // On POSIX the process id serves as the window handle, so this process's own entry can be looked
  // up.
  const auto pid = static_cast<TWindowHandle>(::getpid());
  const TProcessEntry own = TWin32CL::ProcessEntryFromHandle(pid);
  EXPECT_EQ(own.ProcessID, static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(own.ParentProcessID, static_cast<std::uint32_t>(::getppid()));
  EXPECT_GE(own.Threads, 1u);
  EXPECT_EQ(own.ExeFile, ownName);

  // The upper-cased name must still find a handle, and that handle must read back as this program.
  const TWindowHandle found = TWin32CL::HandleFromExeFileName(AnsiUpperCase(ownName));
  ASSERT_NE(found, 0u);
  EXPECT_TRUE(AnsiSameText(TWin32CL::ProcessEntryFromHandle(found).ExeFile, ownName));
  EXPECT_EQ(TWin32CL::HandleFromExeFileName(u"rt-no-such-program"), 0u);
}

TEST(Win32CLUnsupported, WindowsResourcesAndTheStoredEnvironmentFailByName) {
  // An image list that holds nothing, enough to make the call that must fail on this platform.
  class NoImages : public platform::ImageList {
   public:
    std::uintptr_t Handle() const override { return 0; }
    int Count() const override { return 0; }
  } images;
  // Each call is paired with the exact message it must throw; the message names the method.
  const std::pair<String, std::function<void()>> cases[] = {
      {u"TWin32CL.SetEnvironmentVariable: There is no persistent user or machine environment on this platform",
       [] { TWin32CL::SetEnvironmentVariable(u"RT_FS_STORED", u"x", true); }},
      {u"TWin32CL.ForceForegroundWindow: There are no windows on this platform",
       [] { TWin32CL::ForceForegroundWindow(static_cast<TWindowHandle>(::getpid())); }},
      {u"TWin32CL.LoadImagesFromRessource: Programs carry no bitmap resources on this platform",
       [&] { TWin32CL::LoadImagesFromRessource(images, {u"LOGO"}); }},
  };
  for (const auto& [message, call] : cases) {
    try {
      call();
      // Reached only if the call returned; printing the expected message shows which case did.
      ADD_FAILURE() << ToUtf8(message);
    } catch (const EMorvaneException& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
  EXPECT_EQ(::getenv("RT_FS_STORED"), nullptr);  // not set in the process either
}
#endif

}  // namespace
}  // namespace rt::framework
