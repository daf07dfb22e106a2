// The shell and desktop parts of the Win32 environment: the stored
// environment, version resources, processes and windows, image lists, the
// recycle bin, the folder dialog, printing and the program for a document.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>
#include <winspool.h>

#include <cstdio>

#include "platform/win32/win32_env.h"
#include "platform/win32/win32_path.h"
#include "platform/win32/win32_text.h"

namespace rt::platform::win32 {
namespace {

// Converts text for a Win32 call. An embedded NUL is refused because the call would read the
// string only up to it.
std::wstring NativeText(const String& text) {
  if (text.find(u'\0') != String::npos) throw IoError("The text \"" + ToUtf8(text) + "\" holds a NUL character");
  return Wide(text);
}

// A function of a system DLL that the library does not import: loaded on
// first use and kept for the life of the process.
template <typename Fn>
Fn SystemProc(const wchar_t* library, const char* name) {
  // A DLL already in the process is reused without another load. Otherwise LoadLibraryW loads it,
  // and this code never frees that reference, so a returned pointer stays valid. A missing DLL or
  // export throws IoError naming the function.
  HMODULE module = GetModuleHandleW(library);
  if (module == nullptr) module = LoadLibraryW(library);
  FARPROC proc = module != nullptr ? GetProcAddress(module, name) : nullptr;
  if (proc == nullptr) throw IoError(std::string("Cannot find the system function ") + name);
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}

// The module holding this code (the library, once built as one).
HMODULE ThisModule() {
  HMODULE module = nullptr;
  // Asks for the module whose image holds this function's address. The unchanged-refcount flag
  // takes no reference, so nothing needs freeing. On failure the module stays null.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&ThisModule)), &module);
  return module;
}

// Reads one string value from a version-resource block by its sub-block path. An absent or empty
// entry gives an empty string.
std::wstring StringEntry(const std::vector<BYTE>& block, const wchar_t* subBlock) {
  using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
  const auto query = SystemProc<QueryFn>(L"version.dll", "VerQueryValueW");
  void* value = nullptr;
  UINT length = 0;
  if (!query(block.data(), subBlock, &value, &length) || value == nullptr || length == 0) return {};
  // The copied length may count terminating NULs, which the loop below cuts so only the characters
  // remain.
  std::wstring text(static_cast<const wchar_t*>(value), length);
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

// Owns one image list handle and destroys it when the object dies. Both calls reach comctl32
// through SystemProc at run time.
class Win32ImageList final : public ImageList {
 public:
  explicit Win32ImageList(HIMAGELIST list) : list_(list) {}
  ~Win32ImageList() override {
    using DestroyFn = BOOL(WINAPI*)(HIMAGELIST);
    try {
      SystemProc<DestroyFn>(L"comctl32.dll", "ImageList_Destroy")(list_);
    } catch (const IoError&) {
      // The list came from comctl32, so it is loaded; nothing to do otherwise.
    }
  }
  // The raw HIMAGELIST comes back as an integer, which AddBitmapResource casts back to a list
  // handle.
  std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(list_); }
  int Count() const override {
    using CountFn = int(WINAPI*)(HIMAGELIST);
    return SystemProc<CountFn>(L"comctl32.dll", "ImageList_GetImageCount")(list_);
  }

 private:
  HIMAGELIST list_;
};

// Browse-dialog callback. On initialization, when lParam carries a non-empty wide string, it
// selects that folder. TRUE in wParam says the lParam is a path, not an item list. The callback
// returns 0.
int CALLBACK SelectInitialFolder(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0 && *reinterpret_cast<const wchar_t*>(data) != L'\0') {
    SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
  }
  return 0;
}

// EnumWindows callback. lParam carries the vector to fill, and returning TRUE keeps the
// enumeration going to the last top-level window.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<WindowHandle>*>(list)->push_back(reinterpret_cast<WindowHandle>(window));
  return TRUE;
}

void RefuseQuote(const std::wstring& text, const char* what) {
  // The shell reads the printer's parameters back at the quotes.
  if (text.find(L'"') != std::wstring::npos) {
    throw IoError(std::string("The ") + what + " name \"" + ToUtf8(FromWide(text)) + "\" holds a quote");
  }
}

}  // namespace

// Writes the variable as a REG_SZ value under the user's key or the machine-wide Session Manager
// key, creating the key when missing. The running process's own environment is not touched here.
void Win32Env::StoreEnvironmentVariable(const String& name, const String& value, bool user) {
  const std::wstring wideName = NativeText(name);
  const std::wstring wideValue = NativeText(value);
  const HKEY root = user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  const wchar_t* path = user ? L"Environment" : L"System\\CurrentControlSet\\Control\\Session Manager\\Environment";
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS)
    throw IoError("Cannot open the environment's registry key: " + ErrorMessage(static_cast<DWORD>(rc)));
  // The byte count includes the terminating NUL: a value of "abc" stores 4 wide characters, 8
  // bytes.
  const DWORD bytes = static_cast<DWORD>((wideValue.size() + 1) * sizeof(wchar_t));
  rc = RegSetValueExW(key, wideName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wideValue.c_str()), bytes);
  // The key is closed before the result is checked, so a failed write doesn't leave it open.
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) {
    throw IoError("Cannot write the variable \"" + ToUtf8(name) + "\": " + ErrorMessage(static_cast<DWORD>(rc)));
  }
}

// Sets the variable for this process only. An empty name or one holding '=' is refused, since '='
// separates name from value in an environment block.
void Win32Env::SetProcessEnvironmentVariable(const String& name, const String& value) {
  const std::wstring wideName = NativeText(name);
  if (wideName.empty() || wideName.find(L'=') != std::wstring::npos) {
    throw IoError("\"" + ToUtf8(name) + "\" cannot name a variable");
  }
  if (!SetEnvironmentVariableW(wideName.c_str(), NativeText(value).c_str())) {
    throw IoError("Cannot set the variable \"" + ToUtf8(name) + "\": " + ErrorMessage(GetLastError()));
  }
}

// Returns nothing when the file has no version resource or it can't be read. Otherwise it fills
// the fixed version numbers and two string entries where present, leaving defaults in the rest.
std::optional<FileVersionInfo> Win32Env::FileVersion(const String& path) {
  using SizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
  using InfoFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
  using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
  const std::wstring file = NativeText(path);
  DWORD ignored = 0;
  // The second argument receives a value the call requires but this code does not use.
  const DWORD size = SystemProc<SizeFn>(L"version.dll", "GetFileVersionInfoSizeW")(file.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> block(size);
  if (!SystemProc<InfoFn>(L"version.dll", "GetFileVersionInfoW")(file.c_str(), 0, size, block.data())) {
    return std::nullopt;
  }
  const auto query = SystemProc<QueryFn>(L"version.dll", "VerQueryValueW");
  FileVersionInfo info;
  void* value = nullptr;
  UINT length = 0;
  // The root sub-block is the fixed info. The size check keeps a short block from being read past
  // its end.
  if (query(block.data(), L"\\", &value, &length) && value != nullptr && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // Example: dwFileVersionMS 0x00020005 gives major 2 and minor 5. The LS word splits the same
    // way into release and build.
    info.major = HIWORD(fixed->dwFileVersionMS);
    info.minor = LOWORD(fixed->dwFileVersionMS);
    info.release = HIWORD(fixed->dwFileVersionLS);
    info.build = LOWORD(fixed->dwFileVersionLS);
  }
  // The strings of the first language and code page the file lists.
  if (query(block.data(), L"\\VarFileInfo\\Translation", &value, &length) && value != nullptr && length >= 4) {
    // The translation table is a run of WORD pairs, language then code page; only the first pair
    // is used.
    const auto* pair = static_cast<const WORD*>(value);
    wchar_t language[16];
    // Each word prints as four upper-case hex digits: the pair 0x0001, 0x0002 gives "00010002".
    std::swprintf(language, 16, L"%04X%04X", pair[0], pair[1]);
    const std::wstring base = std::wstring(L"\\StringFileInfo\\") + language + L"\\";
    info.comments = FromWide(StringEntry(block, (base + L"Comments").c_str()));
    info.subVersionRevision = FromWide(StringEntry(block, (base + L"SubVersion Revision").c_str()));
  }
  return info;
}

// Walks a snapshot of all processes one entry at a time, keeping only each executable's file name
// without its folder. The snapshot handle is closed after the walk.
std::vector<ProcessInfo> Win32Env::Processes() {
  std::vector<ProcessInfo> list;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) throw IoError("Cannot list the processes: " + ErrorMessage(GetLastError()));
  PROCESSENTRY32W entry{};
  // dwSize must be set before Process32FirstW, or the call fails and the loop never runs.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    ProcessInfo info;
    info.processId = entry.th32ProcessID;
    info.parentProcessId = entry.th32ParentProcessID;
    info.threadCount = entry.cntThreads;
    std::wstring exe(entry.szExeFile);
    const std::size_t slash = exe.find_last_of(L"\\/");
    // "C:\x\app.exe" leaves "app.exe"; a bare name is kept as it is.
    if (slash != std::wstring::npos) exe.erase(0, slash + 1);
    info.exeFileName = FromWide(exe);
    list.push_back(std::move(info));
  }
  CloseHandle(snapshot);
  return list;
}

std::vector<WindowHandle> Win32Env::TopLevelWindows() {
  std::vector<WindowHandle> windows;
  // EnumWindows' own result is not checked: a failed enumeration returns the windows seen so far.
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

std::uint32_t Win32Env::WindowProcessId(WindowHandle window) {
  const HWND handle = reinterpret_cast<HWND>(window);
  // A null handle, or one that no longer names a window, gives 0. The thread ID that
  // GetWindowThreadProcessId returns is dropped.
  if (window == 0 || !IsWindow(handle)) return 0;
  DWORD process = 0;
  GetWindowThreadProcessId(handle, &process);
  return process;
}

void Win32Env::ForceForeground(WindowHandle window) {
  // The system gives the foreground only to the program that had the last
  // input: a click on a tiny window of our own, right under the cursor, makes
  // that us.
  static const wchar_t kClass[] = L"RtForegroundHelper";
  // The class is registered under the module holding this code, so that module must be the one
  // given here and to CreateWindowExW.
  const HINSTANCE instance = ThisModule();
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;  // in user32: never left dangling when the library unloads
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClass;
  // A later call finds the class already registered and reuses it. Any other registration failure
  // throws.
  if (!RegisterClassW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw IoError("Cannot register a window class: " + ErrorMessage(GetLastError()));
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  // A visible 1x1 topmost popup placed at the cursor, so the synthetic click lands on it.
  const HWND helper = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClass, L"", WS_POPUP | WS_VISIBLE, cursor.x,
                                      cursor.y, 1, 1, nullptr, nullptr, instance, nullptr);
  if (helper == nullptr) throw IoError("Cannot create a window: " + ErrorMessage(GetLastError()));
  INPUT clicks[2]{};
  clicks[0].type = INPUT_MOUSE;
  clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  clicks[1].type = INPUT_MOUSE;
  clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  // A full left click, down then up. SendInput's result is not checked.
  SendInput(2, clicks, sizeof(INPUT));
  SetForegroundWindow(reinterpret_cast<HWND>(window));
  // The helper goes away after the foreground request. The class stays registered for the next
  // call.
  DestroyWindow(helper);
}

std::unique_ptr<ImageList> Win32Env::CreateImageList(int width, int height) {
  using CreateFn = HIMAGELIST(WINAPI*)(int, int, UINT, int, int);
  // A 24-bit colour list that starts empty and grows 4 images at a time. The returned object takes
  // the handle and destroys it.
  const HIMAGELIST list = SystemProc<CreateFn>(L"comctl32.dll", "ImageList_Create")(width, height, ILC_COLOR24, 0, 4);
  if (list == nullptr) throw IoError("Cannot create an image list");
  return std::make_unique<Win32ImageList>(list);
}

// Loads the bitmap from the executable's module, not from this library. Returns false when no such
// resource exists, and throws when the list refuses it.
bool Win32Env::AddBitmapResource(ImageList& list, const String& name) {
  using AddFn = int(WINAPI*)(HIMAGELIST, HBITMAP, HBITMAP);
  using DeleteFn = BOOL(WINAPI*)(HGDIOBJ);
  const auto add = SystemProc<AddFn>(L"comctl32.dll", "ImageList_Add");
  const auto release = SystemProc<DeleteFn>(L"gdi32.dll", "DeleteObject");
  const std::wstring resource = NativeText(name);
  const auto bitmap = static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), resource.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (bitmap == nullptr) return false;
  const int index = add(reinterpret_cast<HIMAGELIST>(list.Handle()), bitmap, nullptr);
  // The bitmap is deleted right after the add, whether it worked or not.
  release(bitmap);
  if (index < 0) throw IoError("Cannot add the bitmap \"" + ToUtf8(name) + "\" to the image list");
  return true;
}

void Win32Env::MoveToRecycleBin(const String& path) {
  // The recycle bin wants a full name, and the operation a list of names
  // ended by an empty one.
  const std::wstring native = NativeText(path);
  // Called with size 0, GetFullPathNameW returns the length it needs, NUL included. The second
  // call fills the buffer and returns the length without the NUL, which the resize keeps.
  const DWORD size = GetFullPathNameW(native.c_str(), 0, nullptr, nullptr);
  if (native.empty() || size == 0)
    throw IoError("Cannot move \"" + ToUtf8(path) + "\" to the recycle bin: no such name");
  std::wstring full(size, L'\0');
  full.resize(GetFullPathNameW(native.c_str(), size, full.data(), nullptr));
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  // Trailing separators have already been cut, keeping a root such as "C:\", so the existence
  // check and the shell see a plain name.
  if (GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES) {
    throw IoError("Cannot move \"" + ToUtf8(path) + "\" to the recycle bin: " + ErrorMessage(GetLastError()));
  }
  // The extra NUL plus c_str's terminator give pFrom its required double-NUL end.
  full.push_back(L'\0');  // the string's own terminator makes the second
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = full.c_str();
  // No confirmation, progress or error dialogs appear; FOF_ALLOWUNDO sends the item to the recycle
  // bin instead of deleting it.
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  const int rc = SHFileOperationW(&operation);
  // An abort with rc 0 still fails. The code prints in hex, as 0x2 for rc 2.
  if (rc != 0 || operation.fAnyOperationsAborted) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%X", static_cast<unsigned>(rc));
    throw IoError("Cannot move \"" + ToUtf8(path) + "\" to the recycle bin: shell error " + code);
  }
}

// Shows the folder picker rooted at the computer's drives and owned by the active window. Returns
// nothing when the user cancels or the chosen item has no file-system path.
std::optional<String> Win32Env::BrowseForFolder(const String& caption, const String& initialFolder) {
  const std::wstring title = NativeText(caption);
  const std::wstring initial = NativeText(initialFolder);
  // The dialog needs COM; a thread that has it already keeps its own.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  PIDLIST_ABSOLUTE drives = nullptr;
  // If the lookup fails, drives stays null and the dialog's root is the desktop.
  SHGetFolderLocation(nullptr, CSIDL_DRIVES, nullptr, 0, &drives);
  BROWSEINFOW browse{};
  browse.hwndOwner = GetActiveWindow();
  browse.pidlRoot = drives;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  browse.lpfn = SelectInitialFolder;
  // The initial folder's string lives until the function returns, so it outlasts the modal dialog
  // whose callback reads it.
  browse.lParam = reinterpret_cast<LPARAM>(initial.c_str());
  std::optional<String> chosen;
  if (PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse)) {
    wchar_t folder[MAX_PATH] = {};
    if (SHGetPathFromIDListW(item, folder)) chosen = FromWide(std::wstring(folder));
    CoTaskMemFree(item);
  }
  CoTaskMemFree(drives);
  // Only a successful CoInitializeEx, S_FALSE included, is balanced. A failure such as another
  // threading mode leaves the thread's COM state as it was.
  if (SUCCEEDED(com)) CoUninitialize();
  return chosen;
}

// Prints through the shell's printto verb for the document's type. The printer, its driver and its
// port are passed in quotes as the verb's parameters.
void Win32Env::PrintDocument(const String& document, const String& printer) {
  using OpenFn = BOOL(WINAPI*)(LPWSTR, LPHANDLE, LPPRINTER_DEFAULTSW);
  using GetFn = BOOL(WINAPI*)(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD);
  using CloseFn = BOOL(WINAPI*)(HANDLE);
  std::wstring device = NativeText(printer);
  RefuseQuote(device, "printer");
  HANDLE handle = nullptr;
  if (device.empty() || !SystemProc<OpenFn>(L"winspool.drv", "OpenPrinterW")(device.data(), &handle, nullptr)) {
    throw IoError("Cannot open the printer \"" + ToUtf8(printer) + "\": " + ErrorMessage(GetLastError()));
  }
  const auto get = SystemProc<GetFn>(L"winspool.drv", "GetPrinterW");
  DWORD needed = 0;
  get(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  // The first GetPrinterW call only learns the size of the level-2 data; a size of zero means the
  // printer could not be read. The error is saved before ClosePrinter can change it.
  const BOOL read = needed > 0 && get(handle, 2, buffer.data(), needed, &needed);
  const DWORD readError = GetLastError();
  SystemProc<CloseFn>(L"winspool.drv", "ClosePrinter")(handle);
  if (!read) throw IoError("Cannot read the printer \"" + ToUtf8(printer) + "\": " + ErrorMessage(readError));
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  const std::wstring driver = info->pDriverName != nullptr ? info->pDriverName : L"";
  const std::wstring port = info->pPortName != nullptr ? info->pPortName : L"";
  RefuseQuote(driver, "driver");
  RefuseQuote(port, "port");
  // Example: printer P1, driver D and port LPT give "P1" "D" "LPT"; the quote checks keep each
  // part within its own quotes.
  const std::wstring parameters = L"\"" + device + L"\" \"" + driver + L"\" \"" + port + L"\"";
  const auto rc = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"printto", NativeText(document).c_str(), parameters.c_str(), nullptr, SW_HIDE));
  // ShellExecuteW returns a value above 32 on success; anything else is an error code.
  if (rc <= 32) {
    throw IoError("The shell refused to print \"" + ToUtf8(document) + "\": " + ErrorMessage(static_cast<DWORD>(rc)));
  }
}

std::optional<String> Win32Env::AssociatedProgram(const String& document) {
  wchar_t buffer[MAX_PATH] = {};
  // The document's own folder is the directory the shell searches with.
  const String folder = FolderOf(document);
  const auto result =
      reinterpret_cast<INT_PTR>(FindExecutableW(NativePath(document).c_str(), NativePath(folder).c_str(), buffer));
  // A result above 32 means success, and the buffer must also be non-empty to count.
  if (result <= 32 || buffer[0] == L'\0') return std::nullopt;
  return FromWide(std::wstring(buffer));
}

}  // namespace rt::platform::win32
