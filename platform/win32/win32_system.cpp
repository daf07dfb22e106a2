// The process, identity, file-management and program-start parts of the
// Win32 environment.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <random>

#include "platform/win32/win32_env.h"
#include "platform/win32/win32_text.h"

namespace rt::platform::win32 {
namespace {

// Converts a file name for a Win32 call, refusing an embedded NUL that would cut the name short.
std::wstring NativePath(const String& path) {
  if (path.find(u'\0') != String::npos) throw IoError("The name \"" + ToUtf8(path) + "\" holds a NUL character");
  return Wide(path);
}

// Each file error reads as the action, the quoted name, then the system's text for the code.
[[noreturn]] void ThrowError(const std::string& what, const String& path, DWORD code) {
  throw IoError(what + " \"" + ToUtf8(path) + "\": " + ErrorMessage(code));
}

[[noreturn]] void ThrowLastError(const std::string& what, const String& path) {
  ThrowError(what, path, GetLastError());
}

// "C:\a\b.txt" gives "C:\a", "C:\b.txt" keeps its root "C:\", "\b" gives "\", and "b.txt" gives
// ".".
String FolderOf(const String& path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  if (slash == String::npos) return u".";
  if (slash == 0 || (slash == 2 && path[1] == u':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

// Converts a UTC file time into local calendar fields, using the UTC fields as they are when the
// time-zone conversion fails. FileTimeToSystemTime's result is not checked.
LocalTime ToLocalTime(const FILETIME& utc) {
  SYSTEMTIME system{};
  SYSTEMTIME local{};
  FileTimeToSystemTime(&utc, &system);
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &system, &local)) local = system;
  return LocalTime{local.wYear,   local.wMonth,  local.wDay,         local.wHour,
                   local.wMinute, local.wSecond, local.wMilliseconds};
}

// One argument as CommandLineToArgvW and the C runtime read it back: in
// quotes when it holds blanks or quotes (or is empty); a quote escaped by a
// backslash, backslashes doubled only before a quote.
std::wstring QuoteArgument(const std::wstring& argument) {
  // abc comes back unchanged. An empty argument becomes "" so it still counts as one argument.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  // Each round takes a run of backslashes and then the character after it, so their treatment
  // depends on what follows.
  for (auto it = argument.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != argument.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == argument.end()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    // Before a quote, n backslashes become 2n + 1: the doubled ones stand for themselves and the
    // last escapes the quote. say "hi" becomes "say \"hi\"".
    if (*it == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted.push_back(*it);
  }
  quoted.push_back(L'"');
  return quoted;
}

// The program always in quotes, so a path with blanks is never split; the
// program name itself is read up to the next quote, with no escapes.
std::wstring CommandLine(const String& program, const std::vector<String>& arguments) {
  // Refuses an empty program name and one holding a quote, because the program is always wrapped
  // in quotes that cannot be escaped.
  if (program.empty()) throw IoError("Cannot start a program with no name");
  if (program.find(u'"') != String::npos) throw IoError("The program name \"" + ToUtf8(program) + "\" holds a quote");
  std::wstring line = L"\"" + NativePath(program) + L"\"";
  for (const String& argument : arguments) line += L" " + QuoteArgument(NativePath(argument));
  return line;
}

// Owns the process handle from CreateProcessW and closes it on destruction. Closing the handle
// does not end the program.
class Win32Child final : public ChildProcess {
 public:
  explicit Win32Child(HANDLE process) : process_(process) {}
  ~Win32Child() override { CloseHandle(process_); }

  // Returns the program's exit code once it ends, or nothing when timeoutMs passes; a negative
  // timeout waits forever. With processMessages the calling thread's messages are dispatched
  // meanwhile.
  std::optional<std::uint32_t> Wait(int timeoutMs, bool processMessages) override {
    // A negative timeout is clamped so the deadline sum stays valid. The deadline goes unused
    // then, since remaining stays INFINITE.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeoutMs, 0));
    bool quitSeen = false;
    WPARAM quitCode = 0;
    std::optional<std::uint32_t> result;
    while (true) {
      DWORD remaining = INFINITE;
      if (timeoutMs >= 0) {
        const ULONGLONG now = GetTickCount64();
        // The remaining time is recomputed each round, so message handling doesn't stretch the
        // timeout: with 500 ms and 200 spent dispatching, the next wait gets about 300.
        remaining = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
      }
      const DWORD status = processMessages ? MsgWaitForMultipleObjects(1, &process_, FALSE, remaining, QS_ALLINPUT)
                                           : WaitForSingleObject(process_, remaining);
      if (status == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        result = code;
        break;
      }
      if (status == WAIT_TIMEOUT) break;
      // WAIT_OBJECT_0 + 1 means input arrived in the queue rather than the process ending. Every
      // queued message is drained before waiting again.
      if (processMessages && status == WAIT_OBJECT_0 + 1) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
          // A quit message belongs to the host's loop: keep it and hand it
          // back after the wait instead of ending anything here.
          if (message.message == WM_QUIT) {
            quitSeen = true;
            quitCode = message.wParam;
            continue;
          }
          TranslateMessage(&message);
          DispatchMessageW(&message);
        }
        continue;
      }
      // Any other status, such as WAIT_FAILED, throws. The error is read first, and a held quit is
      // posted again so the host's loop still sees it.
      const DWORD error = GetLastError();
      if (quitSeen) PostQuitMessage(static_cast<int>(quitCode));
      throw IoError("Cannot wait for a program: " + ErrorMessage(error));
    }
    if (quitSeen) PostQuitMessage(static_cast<int>(quitCode));
    return result;
  }

  // Ends the program with exit code 1 and waits until it is gone, so a later Wait finds it
  // signalled. TerminateProcess's result is not checked.
  void Terminate() override {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, INFINITE);
  }

 private:
  HANDLE process_;
};

// Clears only the read-only bit and keeps the other attributes. A missing file, or one that isn't
// read-only, is left alone, and a failed clear is ignored.
void ClearReadOnly(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
}

// Deletes a folder's content and the folder; a junction is removed as a link,
// never followed.
void RemoveRecursively(const std::wstring& path, const String& shown) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError("Cannot delete", shown);
  // A read-only file or folder would refuse deletion, so the bit is cleared first.
  ClearReadOnly(path);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    if (!DeleteFileW(path.c_str())) ThrowLastError("Cannot delete", shown);
    return;
  }
  // A reparse-point folder such as a junction is not listed, so RemoveDirectoryW removes the link
  // and the target's files stay.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    WIN32_FIND_DATAW data{};
    const HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      // Names are collected and the search handle closed before recursing, so no search stays open
      // on a folder while its entries are deleted.
      std::vector<std::wstring> names;
      do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
      } while (FindNextFileW(find, &data));
      FindClose(find);
      // shown keeps the caller's name, so an error deep in the tree names the root that was asked
      // for.
      for (const std::wstring& name : names) RemoveRecursively(path + L"\\" + name, shown);
    }
  }
  // An empty folder, or one that could not be listed, still reaches RemoveDirectoryW, whose
  // failure throws.
  if (!RemoveDirectoryW(path.c_str())) ThrowLastError("Cannot delete", shown);
}

}  // namespace

String Win32Env::ModulePath(const void* moduleHandle) { return ModuleFileName(const_cast<void*>(moduleHandle)); }

String Win32Env::ComputerName() {
  wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  // On success size holds the name's length without the NUL.
  if (!GetComputerNameW(buffer, &size)) return {};
  return FromWide(buffer, size);
}

String Win32Env::UserName() {
  std::wstring buffer(257, L'\0');
  DWORD size = static_cast<DWORD>(buffer.size());
  // size goes in as the capacity, 257, and comes out as the characters written, NUL included; zero
  // counts as no name.
  if (!GetUserNameW(buffer.data(), &size) || size == 0) return {};
  buffer.resize(size - 1);  // the count includes the terminating NUL
  return FromWide(buffer);
}

std::optional<String> Win32Env::RemoteSessionClientName() {
  DWORD session = 0;
  // A failed lookup or a session ID of 0 or 1 returns nothing without loading the DLL.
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
  // Both exports must be found. The buffer goes back through WTSFreeMemory, and the library is
  // freed whatever the result.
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
  // dmSize must be set before the call; nullptr asks for the current display device.
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return std::nullopt;
  return static_cast<int>(mode.dmBitsPerPel);
}

String Win32Env::TempDirectory() {
  wchar_t buffer[MAX_PATH + 2] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
  if (n == 0 || n > MAX_PATH + 1) throw IoError("Cannot read the temporary folder: " + ErrorMessage(GetLastError()));
  // Trailing separators are cut, never into a root: "C:\Temp\" becomes "C:\Temp".
  String path = FromWide(buffer, n);
  while (path.size() > 3 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  return path;
}

std::optional<String> Win32Env::SpecialFolder(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  // The create flag is masked out, so asking never makes the folder.
  if (SHGetFolderPathW(nullptr, csidl & ~CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK) {
    return std::nullopt;
  }
  return FromWide(std::wstring(buffer));
}

std::optional<String> Win32Env::FirstFixedDrive() {
  // Letters are tried from a: upward; the first fixed drive comes back as its root, "c:\".
  for (wchar_t letter = L'a'; letter <= L'z'; ++letter) {
    const wchar_t root[] = {letter, L':', L'\\', L'\0'};
    if (GetDriveTypeW(root) == DRIVE_FIXED) return FromWide(root, 3);
  }
  return std::nullopt;
}

std::optional<FileStatus> Win32Env::StatPath(const String& path) {
  // An empty name, an embedded NUL or any failure to read the attributes gives nothing instead of
  // throwing.
  if (path.empty() || path.find(u'\0') != String::npos) return std::nullopt;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  FileStatus status;
  status.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Example: high 1 and low 5 give 4294967301 bytes.
  status.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  status.modified = ToLocalTime(data.ftLastWriteTime);
  return status;
}

// Creates an empty file named folder, prefix, four hex digits, extension, and returns its name;
// the file exists on return. An empty folder means the current directory.
String Win32Env::CreateUniqueFile(const String& folder, const String& prefix, const String& extension) {
  String dir = folder.empty() ? CurrentDirectory() : folder;
  if (dir.back() != u'\\' && dir.back() != u'/') dir += u'\\';
  std::random_device device;
  // The seed mixes random_device with the process ID and tick count, so processes starting
  // together tend to try different names.
  std::mt19937 random(device() ^ GetCurrentProcessId() ^ static_cast<unsigned>(GetTickCount64()));
  for (int attempt = 0; attempt < 1000; ++attempt) {
    wchar_t part[8];
    // random() & 0xFFFF gives 0 to 65535, printed as four hex digits: 0xAF becomes "00AF".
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
    // Only a name clash leads to another try; any other error throws at once. After 1000 clashes
    // the function throws as if the file exists.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) ThrowError("Cannot create a file in", dir, error);
  }
  ThrowError("Cannot create a file in", dir, ERROR_FILE_EXISTS);
}

// Copies into a temporary file in the target's folder, then renames it onto the target, so the
// target is either the old file or the whole new one. A folder as source is refused as access
// denied.
void Win32Env::CopyFileSafely(const String& source, const String& target, bool overwrite) {
  const std::wstring from = NativePath(source);
  const std::wstring to = NativePath(target);
  const DWORD sourceAttributes = GetFileAttributesW(from.c_str());
  if (sourceAttributes == INVALID_FILE_ATTRIBUTES) ThrowLastError("Cannot copy", source);
  if ((sourceAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) ThrowError("Cannot copy", source, ERROR_ACCESS_DENIED);
  // Without overwrite, an existing target is refused before any temporary file is made. The later
  // move also lacks the replace flag, so a file that appears meanwhile is kept too.
  if (!overwrite && GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) {
    ThrowError("Cannot copy onto", target, ERROR_FILE_EXISTS);
  }
  // The temporary file sits in the target's folder, so the final move is a rename within one
  // volume. CopyFileW with FALSE replaces the empty file CreateUniqueFile made.
  const String temp = CreateUniqueFile(FolderOf(target), u".rtcopy-", u".tmp");
  const std::wstring tempName = Wide(temp);
  DWORD error = 0;
  if (!CopyFileW(from.c_str(), tempName.c_str(), FALSE)) error = GetLastError();
  // Only a whole copy takes the target's name; the old target stays until then.
  if (error == 0) {
    // A read-only target would make the replacing move fail, so its bit is cleared first.
    if (overwrite) ClearReadOnly(to);
    // With write-through the call returns only after the move has been flushed.
    if (!MoveFileExW(tempName.c_str(), to.c_str(),
                     MOVEFILE_WRITE_THROUGH | (overwrite ? MOVEFILE_REPLACE_EXISTING : 0))) {
      error = GetLastError();
    }
  }
  if (error != 0) {
    // CopyFileW gives the temp the source's attributes, so a read-only source would block
    // DeleteFileW. The temp is removed on any failure, and the error thrown is the first one seen.
    ClearReadOnly(tempName);
    DeleteFileW(tempName.c_str());
    ThrowError("Cannot copy \"" + ToUtf8(source) + "\" to", target, error);
  }
}

void Win32Env::MovePath(const String& from, const String& to) {
  // MOVEFILE_COPY_ALLOWED lets a file move to another volume by copying and deleting. Without the
  // replace flag an existing target makes the call fail.
  if (!MoveFileExW(NativePath(from).c_str(), NativePath(to).c_str(), MOVEFILE_COPY_ALLOWED)) {
    ThrowLastError("Cannot move \"" + ToUtf8(from) + "\" to", to);
  }
}

void Win32Env::RemoveTree(const String& path) {
  // Trailing separators are cut, keeping a root such as "C:\", so child names are built with a
  // single separator.
  std::wstring native = NativePath(path);
  while (native.size() > 3 && (native.back() == L'\\' || native.back() == L'/')) native.pop_back();
  if (native.empty()) ThrowError("Cannot delete", path, ERROR_FILE_NOT_FOUND);
  RemoveRecursively(native, path);
}

bool Win32Env::FileLockedByOthers(const String& path) {
  // Tries an exclusive read-write open. Any failure other than not found counts as locked, access
  // denied included; a missing file counts as not locked.
  const HANDLE handle = CreateFileW(NativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
  }
  CloseHandle(handle);
  return false;
}

// Starts the program with the window state and console choice from how, inheriting no handles, and
// hands back an owner of the process handle.
std::unique_ptr<ChildProcess> Win32Env::StartProcess(const String& program, const std::vector<String>& arguments,
                                                     const ProcessStart& how) {
  std::wstring line = CommandLine(program, arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(how.showWindow);
  PROCESS_INFORMATION info{};
  const DWORD flags = NORMAL_PRIORITY_CLASS | (how.newConsole ? CREATE_NEW_CONSOLE : 0);
  // CreateProcessW may write into the command line, so line is a mutable local passed by data().
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &info)) {
    ThrowLastError("Cannot start", program);
  }
  // Only the process handle is kept; the thread handle is closed at once.
  CloseHandle(info.hThread);
  return std::make_unique<Win32Child>(info.hProcess);
}

// Runs the program hidden, with stdin from NUL and both stdout and stderr into one pipe. Reads
// until the pipe closes, then waits and returns the exit code.
std::uint32_t Win32Env::RunCapturingOutput(const String& program, const std::vector<String>& arguments,
                                           String& output) {
  std::wstring line = CommandLine(program, arguments);
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) ThrowLastError("Cannot start", program);
  // Only the write end stays inheritable, so the child gets just the handle it writes to.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  // A NUL handle that failed to open is passed as it is and closed only when valid.
  const HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = input;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION info{};
  const BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
  // The error is saved before the CloseHandle calls can change it.
  const DWORD startError = GetLastError();
  // The parent's copy of the write end is closed, so ReadFile ends once the child and any process
  // that inherited the end close theirs.
  CloseHandle(writeEnd);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!started) {
    CloseHandle(readEnd);
    ThrowError("Cannot start", program, startError);
  }
  CloseHandle(info.hThread);
  // All output is read before waiting, since a child that fills the pipe would block while this
  // thread waited for it to end.
  std::string bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(readEnd);
  // Console programs write in the OEM code page.
  output.clear();
  if (!bytes.empty()) {
    // The first call measures and the second converts. A failed measure gives size 0 and an empty
    // text.
    const int size = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    output = FromWide(text);
  }
  // The wait comes after the pipe has reported its end, so the exit code read next is final.
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  return code;
}

std::optional<String> Win32Env::AssociatedProgram(const String& document) {
  wchar_t buffer[MAX_PATH] = {};
  const String folder = FolderOf(document);
  // The document's own folder is the directory the shell searches with.
  const auto result =
      reinterpret_cast<INT_PTR>(FindExecutableW(NativePath(document).c_str(), NativePath(folder).c_str(), buffer));
  // A result above 32 means success, and the buffer must also be non-empty to count.
  if (result <= 32 || buffer[0] == L'\0') return std::nullopt;
  return FromWide(std::wstring(buffer));
}

}  // namespace rt::platform::win32
