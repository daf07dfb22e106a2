// The Windows side of TWin32CL and TFileCL against the real system: windows
// of the test's own, the test program's resources, the registry.
#include <windows.h>
// The system's name for its own function would replace ours below.
#undef SetEnvironmentVariable

#include <gtest/gtest.h>

#include "framework/util/file_cl.h"
#include "framework/util/morvane_exception.h"
#include "framework/util/text_case.h"
#include "framework/util/win32_cl.h"
#include "platform/testing/fake_env.h"

namespace rt::framework {
namespace {

// Copies each wchar_t unit into a String one for one, so text from the system can be compared with
// the library's strings.
String Wide16(const std::wstring& text) { return String(text.begin(), text.end()); }

// Keeps the part after the last slash or backslash; with neither present, npos + 1 wraps to 0 and
// the whole path is kept.
String OwnExeName() {
  const String self = platform::SystemEnv().MainModulePath();
  return self.substr(self.find_last_of(u"\\/") + 1);
}

// The test program's folder with its trailing separator, joined with name, for files that sit
// beside the tests.
String BesideTheTests(const String& name) {
  const String self = platform::SystemEnv().MainModulePath();
  return self.substr(0, self.find_last_of(u"\\/") + 1) + name;
}

// A hidden top-level window of the test's own.
class HiddenWindow {
 public:
  // Registers a class on DefWindowProcW and creates a 10 by 10 overlapped window that is never
  // shown; the window exists only so its handle can be looked up.
  HiddenWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"RtFilesSystemTestWindow";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, windowClass.lpszClassName, L"test", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
    // When creation fails, error_ holds GetLastError for the skip message and Get returns null.
    if (window_ == nullptr) error_ = GetLastError();
  }
  ~HiddenWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
  }
  HiddenWindow(const HiddenWindow&) = delete;
  HiddenWindow& operator=(const HiddenWindow&) = delete;
  HWND Get() const { return window_; }
  // Reinterprets the HWND as the library's handle type, so TWin32CL calls can take the test's own
  // window.
  TWindowHandle Handle() const { return reinterpret_cast<TWindowHandle>(window_); }
  DWORD Error() const { return error_; }

 private:
  HWND window_ = nullptr;
  DWORD error_ = 0;
};

// The system's process list with a window the test names for its own
// process: works where no window can be made.
class OwnWindowDesktop : public platform::EnvWrapper {
 public:
  // Only a key: the wrapper answers for it, and no real window with this handle needs to exist.
  static constexpr platform::WindowHandle kWindow = 0x4711;
  OwnWindowDesktop() : EnvWrapper(platform::SystemEnv()) {}
  // Listing only kWindow and naming this process as its owner lets the real process list be
  // searched where no window can be made.
  std::vector<platform::WindowHandle> TopLevelWindows() override { return {kWindow}; }
  std::uint32_t WindowProcessId(platform::WindowHandle window) override {
    // Any other handle is owned by process 0.
    return window == kWindow ? GetCurrentProcessId() : 0;
  }
};

TEST(Win32CLDesktop, TheProcessListHoldsThisProgram) {
  OwnWindowDesktop desktop;
  platform::ScopedEnv scoped(desktop);
  // Goes from kWindow to this process's id through WindowProcessId, then finds that id in the real
  // process list.
  const TProcessEntry own = TWin32CL::ProcessEntryFromHandle(OwnWindowDesktop::kWindow);
  EXPECT_EQ(own.ProcessID, GetCurrentProcessId());
  EXPECT_TRUE(AnsiSameText(own.ExeFile, OwnExeName())) << ToUtf8(own.ExeFile);
  EXPECT_GE(own.Threads, 1u);
  // The upper-cased name still finds the window, so the lookup by file name ignores case.
  EXPECT_EQ(TWin32CL::HandleFromExeFileName(AnsiUpperCase(OwnExeName())), OwnWindowDesktop::kWindow);
  EXPECT_EQ(TWin32CL::HandleFromExeFileName(u"rt-no-such-program.exe"), 0u);
}

TEST(Win32CLDesktop, WindowsAndTheirProcesses) {
  // Checked before any window of the test exists; a name with no process gives handle 0.
  EXPECT_EQ(TWin32CL::HandleFromExeFileName(u"rt-no-such-program.exe"), 0u);
  const HiddenWindow window;
  if (window.Get() == nullptr) {
    // Wine without a display has no graphics driver for windows.
    GTEST_SKIP() << "no window can be created here (error " << window.Error() << ")";
  }
  // The handle of the test's own window must lead back to this process and its file name.
  const TProcessEntry own = TWin32CL::ProcessEntryFromHandle(window.Handle());
  EXPECT_EQ(own.ProcessID, GetCurrentProcessId());
  EXPECT_TRUE(AnsiSameText(own.ExeFile, OwnExeName())) << ToUtf8(own.ExeFile);

  // A lookup by the test program's name must find some window of this process; the next line
  // checks its owner rather than the exact handle.
  const TWindowHandle found = TWin32CL::HandleFromExeFileName(AnsiUpperCase(OwnExeName()));
  ASSERT_NE(found, 0u);
  EXPECT_EQ(TWin32CL::ProcessEntryFromHandle(found).ProcessID, GetCurrentProcessId());
  EXPECT_TRUE(TWin32CL::ForceForegroundWindow(window.Handle()));
}

TEST(Win32CLDesktop, VersionResources) {
  const TVersionNumber own = TWin32CL::GetFileVersion(platform::SystemEnv().MainModulePath());
  // The test program's version resource is expected to read 1.2.3.4.
  EXPECT_EQ((std::vector<int>{own.V1, own.V2, own.V3, own.V4}), (std::vector<int>{1, 2, 3, 4}));
  // The texts of the first language listed, not of the first block.
  EXPECT_EQ(own.Comments, u"Byggd f\u00F6r filtesterna");
  EXPECT_EQ(own.SubVersionRevision, u"r4711");

  // The library built beside the tests takes its version from the project's version macros, with 0
  // as the fourth part, and it has no comment text.
  const TVersionNumber library = TWin32CL::GetFileVersion(BesideTheTests(u"Export_Economy_RaindanceTarnholme.dll"));
  EXPECT_EQ((std::vector<int>{library.V1, library.V2, library.V3, library.V4}),
            (std::vector<int>{RT_PROJECT_VERSION_MAJOR, RT_PROJECT_VERSION_MINOR, RT_PROJECT_VERSION_PATCH, 0}));
  EXPECT_EQ(library.Comments, u"");
}

TEST(Win32CLDesktop, BitmapResourcesOfTheProgram) {
  const std::unique_ptr<platform::ImageList> images = platform::SystemEnv().CreateImageList(2, 2);
  // The same bitmap name given twice loads two images: names are not merged.
  TWin32CL::LoadImagesFromRessource(*images, {u"RT_TEST_BITMAP", u"RT_TEST_BITMAP"});
  EXPECT_EQ(images->Count(), 2);
  try {
    // A missing name throws with the name quoted in the message, and the two images already loaded
    // stay, so the count is still 2.
    TWin32CL::LoadImagesFromRessource(*images, {u"RT_NO_SUCH_BITMAP"});
    FAIL() << "a missing resource must be an error";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(), u"TWin32CL.LoadImagesFromRessource: No bitmap resource \"RT_NO_SUCH_BITMAP\"");
  }
  EXPECT_EQ(images->Count(), 2);
}

TEST(Win32CLDesktop, UserEnvironmentGoesToTheRegistryAndTheProcess) {
  const wchar_t* name = L"RT_FS_TEST_VARIABLE";
  // true asks for the user's stored environment, which the test reads back from
  // HKEY_CURRENT_USER\Environment.
  ASSERT_TRUE(TWin32CL::SetEnvironmentVariable(Wide16(name), u"D:\\Hotel \u00C5", true));
  wchar_t stored[64] = {};
  DWORD bytes = sizeof stored;
  // The value is read into stored before the cleanup and checked only after it, so a failed
  // assertion cannot leave the variable in the user's registry.
  const LONG rc = RegGetValueW(HKEY_CURRENT_USER, L"Environment", name, RRF_RT_REG_SZ, nullptr, stored, &bytes);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueW(key, name);  // leave the prefix as it was
    RegCloseKey(key);
  }
  ASSERT_EQ(rc, ERROR_SUCCESS);
  EXPECT_EQ(Wide16(stored), u"D:\\Hotel \u00C5");
  wchar_t inProcess[64] = {};
  // The same value must also be in this process's environment, so one call sets both places.
  GetEnvironmentVariableW(name, inProcess, 64);
  EXPECT_EQ(Wide16(inProcess), u"D:\\Hotel \u00C5");
}

}  // namespace
}  // namespace rt::framework
