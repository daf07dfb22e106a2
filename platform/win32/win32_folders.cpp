// The folders of the Win32 environment: the temporary folder, the shell's
// special folders and the first fixed drive.
#include <windows.h>
#include <shlobj.h>

#include "platform/win32/win32_env.h"
#include "platform/win32/win32_text.h"

namespace rt::platform::win32 {

// GetTempPathW returns the path's length without its NUL, or the size it would need when the
// buffer is too small.
String Win32Env::TempDirectory() {
  wchar_t buffer[MAX_PATH + 2] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  // Zero means the call failed, and a count above MAX_PATH + 1 means the path did not fit, so the
  // buffer holds no path to return.
  if (n == 0 || n > MAX_PATH + 1) throw IoError("Cannot read the temporary folder: " + ErrorMessage(GetLastError()));
  // Trailing separators are cut, but never into a three-character root: "C:\Temp\" becomes
  // "C:\Temp", while "C:\" stays.
  String path = FromWide(buffer, n);
  while (path.size() > 3 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  return path;
}

std::optional<String> Win32Env::SpecialFolder(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  // The create flag is masked out, so asking never makes the folder. Any result other than S_OK,
  // S_FALSE included, gives no value.
  if (SHGetFolderPathW(nullptr, csidl & ~CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) {
    return std::nullopt;
  }
  return FromWide(std::wstring(buffer));
}

std::optional<String> Win32Env::FirstFixedDrive() {
  // Letters are tried from a: upward, so the lowest fixed drive wins. It comes back as its root
  // with the backslash, as "c:\".
  for (wchar_t letter = L'a'; letter <= L'z'; ++letter) {
    const wchar_t root[] = {letter, L':', L'\\', L'\0'};
    if (GetDriveTypeW(root) == DRIVE_FIXED) return FromWide(root, 3);
  }
  return std::nullopt;
}

}  // namespace rt::platform::win32
