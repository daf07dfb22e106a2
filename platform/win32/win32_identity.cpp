// The identity parts of the Win32 environment: the module, the computer, the
// user, the remote desktop client and the process the code runs as, and the
// display it shows on.
#include <windows.h>

#include "platform/win32/win32_env.h"
#include "platform/win32/win32_text.h"

namespace rt::platform::win32 {

String Win32Env::ModulePath(const void* moduleHandle) { return ModuleFileName(const_cast<void*>(moduleHandle)); }

String Win32Env::ComputerName() {
  wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(buffer, &size)) return {};
  return FromWide(buffer, size);
}

String Win32Env::UserName() {
  std::wstring buffer(257, L'\0');
  DWORD size = static_cast<DWORD>(buffer.size());
  if (!GetUserNameW(buffer.data(), &size) || size == 0) return {};
  buffer.resize(size - 1);  // the count includes the terminating NUL
  return FromWide(buffer);
}

std::optional<String> Win32Env::RemoteSessionClientName() {
  DWORD session = 0;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &session) || session <= 1) return std::nullopt;
  // Loaded on demand: the DLL imports only what every Windows has.
  const HMODULE library = LoadLibraryW(L"wtsapi32.dll");
  if (library == nullptr) return std::nullopt;
  using QueryFn = BOOL(WINAPI*)(HANDLE, DWORD, int, LPWSTR*, DWORD*);
  using FreeFn = void(WINAPI*)(PVOID);
  const auto query =
      reinterpret_cast<QueryFn>(reinterpret_cast<void*>(GetProcAddress(library, "WTSQuerySessionInformationW")));
  const auto release = reinterpret_cast<FreeFn>(reinterpret_cast<void*>(GetProcAddress(library, "WTSFreeMemory")));
  std::optional<String> name;
  LPWSTR buffer = nullptr;
  DWORD bytes = 0;
  constexpr DWORD kCurrentSession = static_cast<DWORD>(-1);
  constexpr int kClientName = 10;
  if (query != nullptr && release != nullptr && query(nullptr, kCurrentSession, kClientName, &buffer, &bytes) &&
      buffer != nullptr) {
    name = FromWide(std::wstring(buffer));
    release(buffer);
  }
  FreeLibrary(library);
  return name;
}

std::uint32_t Win32Env::ProcessId() { return GetCurrentProcessId(); }

bool Win32Env::DebuggerAttached() { return IsDebuggerPresent() != FALSE; }

std::optional<int> Win32Env::DisplayColorDepth() {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return std::nullopt;
  return static_cast<int>(mode.dmBitsPerPel);
}

}  // namespace rt::platform::win32
