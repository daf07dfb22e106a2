/*
 * Implements the Windows environment: the one process-wide Win32Env, system error text, module
 * paths, file opening, reading and writing, folder search, registry and locale queries, and
 * message display and pumping. File access runs through a few helpers. NativePath refuses names
 * with a NUL, OpenRegular refuses non-disk files, folders and reparse points, ReadAllAndClose
 * drains and closes a handle, and ThrowLastError turns GetLastError into an IoError. A
 * Win32WritableFile owns the handle from OpenWritableFile until Close or destruction. The ANSI
 * codec is built once under a once_flag and then shared.
 */
#include "platform/win32/win32_env.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "platform/system_error.h"
#include "platform/win32/win32_code_page.h"
#include "platform/win32/win32_number_locale.h"
#include "platform/win32/win32_text.h"
#include "platform/win32/win32_time_locale.h"

namespace rt::platform {

// This is a function-local static, so the one environment is initialized once on the first call,
// even if several threads make that first call together.
Env& SystemEnv() {
  static win32::Win32Env env;
  return env;
}

std::string SystemErrorText(unsigned long code) { return win32::ErrorMessage(code); }

namespace win32 {

// Starts at MAX_PATH and doubles while the returned length fills the whole buffer, which is how
// truncation shows. For example, a 300-character path fails at 260 and fits at 520.
String ModuleFileName(void* module) {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(module), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) throw IoError("Cannot read a module's path: " + ErrorMessage(GetLastError()));
    if (n < buffer.size()) {
      buffer.resize(n);
      return FromWide(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string ErrorMessage(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // When the system has no text for the code, the number itself is shown instead.
  std::wstring text = n > 0 && buffer != nullptr ? std::wstring(buffer, n) : L"System error " + std::to_wstring(code);
  if (buffer != nullptr) LocalFree(buffer);
  // Trailing line breaks, blanks and full stops are cut so the text reads well after a colon
  // inside a longer message.
  while (!text.empty() &&
         (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  return ToUtf8(FromWide(text));
}

namespace {

// A NUL would cut the name short at the system call.
std::wstring NativePath(const String& path) {
  if (path.find(u'\0') != String::npos) throw IoError("The name \"" + ToUtf8(path) + "\" holds a NUL character");
  return Wide(path);
}

// The error code is read first, before building the message strings can change it.
[[noreturn]] void ThrowLastError(const std::string& what, const String& path) {
  const DWORD code = GetLastError();
  throw IoError(what + " \"" + ToUtf8(path) + "\": " + ErrorMessage(code));
}

// Writes go through the handle given by OpenWritableFile. After Close, every member throws through
// RequireOpen, and the destructor closes only a handle that is still open.
class Win32WritableFile final : public WritableFile {
 public:
  Win32WritableFile(HANDLE handle, String path) : handle_(handle), path_(std::move(path)) {}
  ~Win32WritableFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  void Append(std::string_view bytes) override {
    RequireOpen();
    while (!bytes.empty()) {
      DWORD written = 0;
      // WriteFile takes a DWORD length, so large buffers go in chunks of at most 1 GiB. A partial
      // write loops over the remainder.
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) ThrowLastError("Cannot write to", path_);
      bytes.remove_prefix(written);
    }
  }

  std::uint64_t Size() const override {
    RequireOpen();
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) ThrowLastError("Cannot read the size of", path_);
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  void Truncate(std::uint64_t size) override {
    RequireOpen();
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(size);
    // Moves the file pointer to the given size and ends the file there, so later appends continue
    // from the cut.
    if (!SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_)) {
      ThrowLastError("Cannot cut back", path_);
    }
  }

  void Close() override {
    RequireOpen();
    // The handle is marked closed before CloseHandle runs, so a failed close is not tried again by
    // the destructor.
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) ThrowLastError("Cannot close", path_);
  }

 private:
  void RequireOpen() const {
    if (handle_ == INVALID_HANDLE_VALUE) throw IoError("File not open: \"" + ToUtf8(path_) + "\"");
  }

  HANDLE handle_;
  String path_;
};

std::string ReadAllAndClose(HANDLE handle, const String& path) {
  std::string content;
  char buffer[65536];
  while (true) {
    DWORD n = 0;
    // The handle is closed first, then the read's error is restored, so the message reports the
    // read failure and not anything CloseHandle set.
    if (!ReadFile(handle, buffer, sizeof buffer, &n, nullptr)) {
      const DWORD code = GetLastError();
      CloseHandle(handle);
      SetLastError(code);
      ThrowLastError("Cannot read", path);
    }
    // A read of zero bytes marks the end of the file.
    if (n == 0) break;
    content.append(buffer, n);
  }
  CloseHandle(handle);
  return content;
}

// Export and log files are opened by name in folders others can write to: a
// link (any reparse point) planted at the name must not redirect the write
// or the read, and only a file on disk is written or read. The handle is
// opened on the reparse point itself, so nothing behind it is touched.
HANDLE OpenRegular(const String& path, DWORD access, DWORD share, DWORD disposition) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens the link itself rather than its target, so the attribute
  // checks below see the link and refuse it.
  const HANDLE handle = CreateFileW(NativePath(path).c_str(), access, share, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowLastError("Cannot open", path);
  BY_HANDLE_FILE_INFORMATION info{};
  const char* refusal = nullptr;
  // Pipes, consoles and devices are refused before the attribute checks run.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    refusal = "it is not a regular file";
  } else if (!GetFileInformationByHandle(handle, &info)) {
    const DWORD code = GetLastError();
    CloseHandle(handle);
    SetLastError(code);
    ThrowLastError("Cannot open", path);
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    refusal = "it is a link (a reparse point), which is not followed";
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    refusal = "it is not a regular file";
  }
  if (refusal != nullptr) {
    CloseHandle(handle);
    throw IoError("Cannot open \"" + ToUtf8(path) + "\": " + refusal);
  }
  return handle;
}

DWORD Attributes(const String& path) {
  // An empty name or a name with a NUL counts as missing rather than throwing, so the Exists
  // checks simply return false.
  if (path.empty() || path.find(u'\0') != String::npos) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(Wide(path).c_str());
}

}  // namespace

LocalTime Win32Env::Now() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  return LocalTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

void Win32Env::SleepMilliseconds(int ms) {
  if (ms > 0) Sleep(static_cast<DWORD>(ms));
}

String Win32Env::CurrentDirectory() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  // The first call's size counts the terminating NUL and the second call's n does not, so the
  // resize drops the NUL.
  std::wstring buffer(size, L'\0');
  const DWORD n = GetCurrentDirectoryW(size, buffer.data());
  if (n == 0) throw IoError("Cannot read the current folder: " + ErrorMessage(GetLastError()));
  buffer.resize(n);
  return FromWide(buffer);
}

String Win32Env::MainModulePath() { return ModuleFileName(nullptr); }

String Win32Env::LibraryModulePath() {
  HMODULE module = nullptr;
  // Finds the module that contains SystemEnv's code, which is this library. The unchanged-refcount
  // flag means no module reference needs releasing.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&SystemEnv), &module)) {
    throw IoError("Cannot find the library's own module: " + ErrorMessage(GetLastError()));
  }
  return ModuleFileName(module);
}

std::optional<String> Win32Env::EnvironmentVariable(const String& name) {
  const std::wstring wideName = NativePath(name);
  const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  // A size of zero means no value could be read, so the result is empty. The size counts the
  // terminating NUL, which the resize to n drops.
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD n = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  value.resize(n);
  return FromWide(value);
}

bool Win32Env::DirectoryExists(const String& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Win32Env::FileExists(const String& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void Win32Env::CreateDirectories(const String& path) {
  std::wstring native = NativePath(path);
  while (native.size() > 3 && (native.back() == L'\\' || native.back() == L'/')) native.pop_back();
  if (native.empty()) throw IoError("Cannot create a folder with no name");
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(native), ec);
  // Success requires a folder that actually exists at the path. When none exists but no error code
  // came back, ERROR_DIRECTORY supplies the message.
  if (ec || !DirectoryExists(path)) {
    throw IoError("Cannot create folder \"" + ToUtf8(path) +
                  "\": " + (ec ? ErrorMessage(static_cast<unsigned long>(ec.value())) : ErrorMessage(ERROR_DIRECTORY)));
  }
}

std::unique_ptr<WritableFile> Win32Env::OpenWritableFile(const String& path, OpenMode mode) {
  // Opened before it is emptied, so that a reparse point is refused untouched.
  const HANDLE handle = OpenRegular(path, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS);
  LARGE_INTEGER zero{};
  // OPEN_ALWAYS leaves the pointer at the start, so Replace cuts the file to zero there. Append
  // moves the pointer to the end, so writes follow the old content.
  const bool placed =
      mode == OpenMode::kReplace ? SetEndOfFile(handle) != 0 : SetFilePointerEx(handle, zero, nullptr, FILE_END) != 0;
  if (!placed) {
    const DWORD code = GetLastError();
    CloseHandle(handle);
    SetLastError(code);
    ThrowLastError("Cannot open", path);
  }
  return std::make_unique<Win32WritableFile>(handle, path);
}

std::string Win32Env::ReadRegularFile(const String& path) {
  // This variant refuses links, folders and devices. ReadWholeFile below opens any existing path
  // without those checks.
  return ReadAllAndClose(OpenRegular(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING), path);
}

std::string Win32Env::ReadWholeFile(const String& path) {
  const HANDLE handle = CreateFileW(NativePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowLastError("Cannot read", path);
  return ReadAllAndClose(handle, path);
}

void Win32Env::RemoveFile(const String& path) {
  if (!DeleteFileW(NativePath(path).c_str())) ThrowLastError("Cannot delete", path);
}

std::vector<DirEntry> Win32Env::FindFiles(const String& folder, const String& pattern) {
  std::vector<DirEntry> entries;
  // A NUL in the folder or the pattern gives an empty list rather than an error.
  if (folder.find(u'\0') != String::npos || pattern.find(u'\0') != String::npos) return entries;
  String search = folder;
  // A separator is added only when one is missing. An empty folder leaves the pattern relative to
  // the current folder.
  if (!search.empty() && search.back() != u'\\' && search.back() != u'/') search += u'\\';
  search += pattern;
  WIN32_FIND_DATAW data{};
  const HANDLE find = FindFirstFileW(Wide(search).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring name = data.cFileName;
    // The "." and ".." entries the system returns are skipped.
    if (name == L"." || name == L"..") continue;
    entries.push_back({FromWide(name), (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  // The sort uses String's < operator, so the final order follows code unit values and is
  // case-sensitive, whatever order the search produced.
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

bool Win32Env::LocalMachineKeyExists(const String& subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(subKey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

const AnsiCodec& Win32Env::Ansi() {
  // call_once builds the codec on the first call from any thread. Every later call returns that
  // same object.
  std::call_once(codecOnce_, [this] {
    auto codec = MakeAnsiCodec(CP_ACP);
    // A multi-byte system code page cannot hold fixed-width records; the
    // hotel's files are Windows-1252.
    codec_.emplace(codec ? std::move(*codec) : Windows1252Codec());
  });
  return *codec_;
}

String Win32Env::FullMonthName(int month) { return Win32TimeLocale(L"").FullMonthName(month); }

String Win32Env::FormatLongTime(const LocalTime& time) { return Win32TimeLocale(L"").FormatLongTime(time); }

LocaleDateTimeFormats Win32Env::DateTimeFormats() { return Win32TimeLocale(L"").DateTimeFormats(); }

LocaleNumberFormats Win32Env::NumberFormats() { return NumberFormatsOf(L""); }

// With no owner window, MB_TASKMODAL disables the thread's top-level windows while the box is
// shown.
void Win32Env::ShowMessage(const String& text) { MessageBoxW(nullptr, Wide(text).c_str(), L"", MB_OK | MB_TASKMODAL); }

void Win32Env::ShowNotice(const String& text) {
  // Every notice goes to the debugger output first. The copy for standard error follows.
  const std::wstring line = L"[message] " + Wide(text) + L"\r\n";
  OutputDebugStringW(line.c_str());
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  // A console receives the UTF-16 text through WriteConsoleW. If standard error is a file or pipe,
  // or that call fails, UTF-8 bytes are written instead.
  if (GetFileType(error) == FILE_TYPE_CHAR &&
      WriteConsoleW(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) {
    return;
  }
  // Redirected: UTF-8, as the POSIX build writes it.
  const std::string bytes = ToUtf8(FromWide(line));
  WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void Win32Env::ProcessMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // The quit is reposted and pumping stops at once, so the host's loop still receives it.
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace win32
}  // namespace rt::platform
