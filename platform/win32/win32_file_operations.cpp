// The file operations of the Win32 environment beyond reading and writing:
// status, unique files, safe copies, moves, removal of trees and locks.
#include <windows.h>

#include <random>

#include "platform/win32/win32_env.h"
#include "platform/win32/win32_path.h"
#include "platform/win32/win32_text.h"

namespace rt::platform::win32 {
namespace {

// Converts a UTC file time to the local time zone. If that conversion fails, the UTC fields are
// used as they are.
LocalTime ToLocalTime(const FILETIME& utc) {
  SYSTEMTIME system{};
  SYSTEMTIME local{};
  FileTimeToSystemTime(&utc, &system);
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &system, &local)) local = system;
  return LocalTime{local.wYear,   local.wMonth,  local.wDay,         local.wHour,
                   local.wMinute, local.wSecond, local.wMilliseconds};
}

// The read-only flag is dropped before a delete or replace. A failure here is ignored and surfaces
// at the delete that follows.
void ClearReadOnly(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
}

// Deletes a folder's content and the folder; a junction is removed as a link,
// never followed.
void RemoveRecursively(const std::wstring& path, const String& shown) {
  // A missing entry throws. The caller's original path, shown, appears in the message at every
  // depth of the recursion.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError("Cannot delete", shown);
  ClearReadOnly(path);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    if (!DeleteFileW(path.c_str())) ThrowLastError("Cannot delete", shown);
    return;
  }
  // A folder that is a reparse point is not enumerated, so nothing behind a junction is deleted.
  // RemoveDirectoryW then removes only the link.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      // Names are collected and the search handle is closed before recursing, so no search handle
      // stays open on a folder while it is emptied.
      std::vector<std::wstring> names;
      do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
      } while (FindNextFileW(find, &data));
      FindClose(find);
      for (const std::wstring& name : names) RemoveRecursively(path + L"\\" + name, shown);
    }
  }
  if (!RemoveDirectoryW(path.c_str())) ThrowLastError("Cannot delete", shown);
}

}  // namespace

std::optional<FileStatus> Win32Env::StatPath(const String& path) {
  if (path.empty() || path.find(u'\0') != String::npos) return std::nullopt;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  FileStatus status;
  status.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  status.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  status.modified = ToLocalTime(data.ftLastWriteTime);
  return status;
}

String Win32Env::CreateUniqueFile(const String& folder, const String& prefix, const String& extension) {
  // An empty folder means the current folder. The check below then reads the last character to
  // decide on a separator.
  String dir = folder.empty() ? CurrentDirectory() : folder;
  if (dir.back() != u'\\' && dir.back() != u'/') dir += u'\\';
  std::random_device device;
  // The random generator's seed mixes device randomness, the process id and the tick count.
  std::mt19937 random(device() ^ GetCurrentProcessId() ^ static_cast<unsigned>(GetTickCount64()));
  for (int attempt = 0; attempt < 1000; ++attempt) {
    wchar_t part[8];
    // The name part is four hex digits taken from the low 16 bits. For example, 0x3A7F1C2B gives
    // 1C2B, and the name becomes dir + prefix + 1C2B + extension.
    swprintf(part, 8, L"%04X", static_cast<unsigned>(random() & 0xFFFFu));
    const String name = dir + prefix + FromWide(std::wstring(part)) + extension;
    // CREATE_NEW: the name is ours only when this call made the file.
    const HANDLE handle =
        CreateFileW(NativePath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
      return name;
    }
    const DWORD error = GetLastError();
    // Only a name collision leads to another try; any other error throws at once. After 1000
    // collisions the final line reports ERROR_FILE_EXISTS.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) ThrowError("Cannot create a file in", dir, error);
  }
  ThrowError("Cannot create a file in", dir, ERROR_FILE_EXISTS);
}

void Win32Env::CopyFileSafely(const String& source, const String& target, bool overwrite) {
  const std::wstring from = NativePath(source);
  const std::wstring to = NativePath(target);
  const DWORD sourceAttributes = GetFileAttributesW(from.c_str());
  if (sourceAttributes == INVALID_FILE_ATTRIBUTES) ThrowLastError("Cannot copy", source);
  // A folder as the source is refused as access denied, before any temporary file is created.
  if ((sourceAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) ThrowError("Cannot copy", source, ERROR_ACCESS_DENIED);
  // Without overwrite, an existing target is refused up front. The later MoveFileExW call, lacking
  // REPLACE_EXISTING, would also refuse one that appeared in between.
  if (!overwrite && GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) {
    ThrowError("Cannot copy onto", target, ERROR_FILE_EXISTS);
  }
  const String temp = CreateUniqueFile(FolderOf(target), u".rtcopy-", u".tmp");
  const std::wstring tempName = Wide(temp);
  DWORD error = 0;
  // CopyFileW writes over the empty placeholder that CreateUniqueFile made, which is allowed
  // because the fail-if-exists argument is FALSE.
  if (!CopyFileW(from.c_str(), tempName.c_str(), FALSE)) error = GetLastError();
  // Only a whole copy takes the target's name; the old target stays until then.
  if (error == 0) {
    if (overwrite) ClearReadOnly(to);
    if (!MoveFileExW(tempName.c_str(), to.c_str(),
                     MOVEFILE_WRITE_THROUGH | (overwrite ? MOVEFILE_REPLACE_EXISTING : 0))) {
      error = GetLastError();
    }
  }
  if (error != 0) {
    // On any failure, the temporary file loses its read-only flag, since CopyFileW copies the
    // source's attributes, and is deleted. A failed move leaves the target untouched.
    ClearReadOnly(tempName);
    DeleteFileW(tempName.c_str());
    ThrowError("Cannot copy \"" + ToUtf8(source) + "\" to", target, error);
  }
}

void Win32Env::MovePath(const String& from, const String& to) {
  // MOVEFILE_COPY_ALLOWED lets a move to another volume fall back to copying and then deleting the
  // source.
  if (!MoveFileExW(NativePath(from).c_str(), NativePath(to).c_str(), MOVEFILE_COPY_ALLOWED)) {
    ThrowLastError("Cannot move \"" + ToUtf8(from) + "\" to", to);
  }
}

void Win32Env::RemoveTree(const String& path) {
  std::wstring native = NativePath(path);
  while (native.size() > 3 && (native.back() == L'\\' || native.back() == L'/')) native.pop_back();
  if (native.empty()) ThrowError("Cannot delete", path, ERROR_FILE_NOT_FOUND);
  RemoveRecursively(native, path);
}

bool Win32Env::FileLockedByOthers(const String& path) {
  const HANDLE handle = CreateFileW(NativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Any open failure other than a missing file or path, for example access denied, counts as
    // locked.
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
  }
  CloseHandle(handle);
  // The probing handle is closed at once. A successful exclusive open means no one else has the
  // file open.
  return false;
}

}  // namespace rt::platform::win32
