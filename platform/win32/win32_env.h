#pragma once
// The system environment of the Windows build.

#include <mutex>
#include <optional>

#include "platform/env.h"

namespace rt::platform::win32 {

class Win32Env final : public Env {
 public:
  LocalTime Now() override;
  void SleepMilliseconds(int ms) override;

  String CurrentDirectory() override;
  String MainModulePath() override;
  String LibraryModulePath() override;
  std::optional<String> EnvironmentVariable(const String& name) override;

  bool DirectoryExists(const String& path) override;
  bool FileExists(const String& path) override;
  void CreateDirectories(const String& path) override;
  std::unique_ptr<WritableFile> OpenWritableFile(const String& path, OpenMode mode) override;
  std::string ReadWholeFile(const String& path) override;
  std::string ReadRegularFile(const String& path) override;
  void RemoveFile(const String& path) override;
  // The system's own search (its '?' and '*' rules, case-insensitive, every
  // kind of entry), sorted by name as NTFS returns them.
  std::vector<DirEntry> FindFiles(const String& folder, const String& pattern) override;

  String ModulePath(const void* moduleHandle) override;
  String ComputerName() override;
  String UserName() override;
  // The remote desktop client's name (through wtsapi32, loaded on demand).
  std::optional<String> RemoteSessionClientName() override;
  std::uint32_t ProcessId() override;
  bool DebuggerAttached() override;
  std::optional<int> DisplayColorDepth() override;
  WindowFrameMetrics FrameMetrics() override;
  bool InitializeCom() override;
  void UninitializeCom() override;
  String TempDirectory() override;
  std::optional<String> SpecialFolder(int csidl) override;
  std::optional<String> FirstFixedDrive() override;

  std::optional<FileStatus> StatPath(const String& path) override;
  String CreateUniqueFile(const String& folder, const String& prefix, const String& extension) override;
  void CopyFileSafely(const String& source, const String& target, bool overwrite) override;
  void MovePath(const String& from, const String& to) override;
  void RemoveTree(const String& path) override;
  // Opening for reading and writing without sharing fails on a sharing
  // violation or a lock.
  bool FileLockedByOthers(const String& path) override;

  // CreateProcessW with a command line quoted by the CommandLineToArgvW rules.
  std::unique_ptr<ChildProcess> StartProcess(const String& program, const std::vector<String>& arguments,
                                             const ProcessStart& how) override;
  std::uint32_t RunCapturingOutput(const String& program, const std::vector<String>& arguments,
                                   String& output) override;
  // FindExecutableW.
  std::optional<String> AssociatedProgram(const String& document) override;

  // Shell and desktop (win32_shell.cpp). version.dll, comctl32.dll, gdi32.dll
  // and winspool.drv are loaded on first use, so the DLL's import table
  // stays with the system DLLs it already names.
  // The registry: HKCU "Environment" or HKLM "...\Session Manager\Environment".
  void StoreEnvironmentVariable(const String& name, const String& value, bool user) override;
  void SetProcessEnvironmentVariable(const String& name, const String& value) override;
  std::optional<FileVersionInfo> FileVersion(const String& path) override;
  // A toolhelp snapshot.
  std::vector<ProcessInfo> Processes() override;
  std::vector<WindowHandle> TopLevelWindows() override;
  std::uint32_t WindowProcessId(WindowHandle window) override;
  void ForceForeground(WindowHandle window) override;
  std::unique_ptr<ImageList> CreateImageList(int width, int height) override;
  bool AddBitmapResource(ImageList& list, const String& name) override;
  // SHFileOperationW with undo.
  void MoveToRecycleBin(const String& path) override;
  // SHBrowseForFolderW, with COM started around it when the thread has none.
  std::optional<String> BrowseForFolder(const String& caption, const String& initialFolder) override;
  // The "printto" verb with the printer's device, driver and port.
  void PrintDocument(const String& document, const String& printer) override;

  // RegOpenKeyExW under HKEY_LOCAL_MACHINE for reading.
  bool LocalMachineKeyExists(const String& subKey) override;

  // The system's ANSI code page.
  const AnsiCodec& Ansi() override;
  // The user's locale.
  String FullMonthName(int month) override;
  String FormatLongTime(const LocalTime& time) override;
  LocaleDateTimeFormats DateTimeFormats() override;
  LocaleNumberFormats NumberFormats() override;

  // A modal message box with an OK button.
  void ShowMessage(const String& text) override;
  void ShowNotice(const String& text) override;
  // Dispatches the thread's pending window messages. A quit message is put
  // back for the host's own loop instead of being swallowed here.
  void ProcessMessages() override;

 private:
  std::once_flag codecOnce_;
  std::optional<AnsiCodec> codec_;
};

}  // namespace rt::platform::win32
