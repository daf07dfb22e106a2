#pragma once
// The system environment of the POSIX build.

#include <mutex>
#include <optional>

#include "platform/env.h"

namespace rt::platform::posix {

class PosixEnv final : public Env {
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
  std::vector<DirEntry> FindFiles(const String& folder, const String& pattern) override;

  String ModulePath(const void* moduleHandle) override;
  // uname's node name.
  String ComputerName() override;
  // The password database's name for the effective user, else $USER.
  String UserName() override;
  // No remote desktop sessions here.
  std::optional<String> RemoteSessionClientName() override { return std::nullopt; }
  std::uint32_t ProcessId() override;
  // A tracer shows in /proc/self/status.
  bool DebuggerAttached() override;
  std::optional<int> DisplayColorDepth() override { return std::nullopt; }
  WindowFrameMetrics FrameMetrics() override { return {}; }
  bool InitializeCom() override { return false; }
  void UninitializeCom() override {}
  // $TMPDIR, else /tmp.
  String TempDirectory() override;
  // The XDG base and user folders and the FHS folders nearest to the shell's.
  std::optional<String> SpecialFolder(int csidl) override;
  std::optional<String> FirstFixedDrive() override { return std::nullopt; }

  std::optional<FileStatus> StatPath(const String& path) override;
  String CreateUniqueFile(const String& folder, const String& prefix, const String& extension) override;
  void CopyFileSafely(const String& source, const String& target, bool overwrite) override;
  void MovePath(const String& from, const String& to) override;
  void RemoveTree(const String& path) override;
  // An open-file-description lock held by anyone else on the file.
  bool FileLockedByOthers(const String& path) override;

  // posix_spawn: a program name without '/' is looked up in PATH.
  std::unique_ptr<ChildProcess> StartProcess(const String& program, const std::vector<String>& arguments,
                                             const ProcessStart& how) override;
  std::uint32_t RunCapturingOutput(const String& program, const std::vector<String>& arguments,
                                   String& output) override;
  // xdg-open, the desktop's documented way to open a document, when installed.
  std::optional<String> AssociatedProgram(const String& document) override;

  // Shell and desktop (posix_shell.cpp). There is no persistent user or
  // machine environment, no windows (a process id stands in for a window),
  // no resources, no folder dialog and no printing shell: those throw
  // Unsupported. Processes come from /proc; the recycle bin is the
  // freedesktop.org trash of the home folder.
  void StoreEnvironmentVariable(const String& name, const String& value, bool user) override;
  void SetProcessEnvironmentVariable(const String& name, const String& value) override;
  // ELF files carry no version resource.
  std::optional<FileVersionInfo> FileVersion(const String& /*path*/) override { return std::nullopt; }
  std::vector<ProcessInfo> Processes() override;
  std::vector<WindowHandle> TopLevelWindows() override;
  std::uint32_t WindowProcessId(WindowHandle window) override;
  void ForceForeground(WindowHandle window) override;
  std::unique_ptr<ImageList> CreateImageList(int width, int height) override;
  bool AddBitmapResource(ImageList& list, const String& name) override;
  void MoveToRecycleBin(const String& path) override;
  std::optional<String> BrowseForFolder(const String& caption, const String& initialFolder) override;
  void PrintDocument(const String& document, const String& printer) override;

  // No registry here.
  bool LocalMachineKeyExists(const String& /*subKey*/) override { return false; }

  // Windows-1252, or the code page MORVANE_ANSI_CODEPAGE names; read once.
  const AnsiCodec& Ansi() override;
  // From the LC_TIME locale of the environment at the time of the call.
  String FullMonthName(int month) override;
  String FormatLongTime(const LocalTime& time) override;
  LocaleDateTimeFormats DateTimeFormats() override;
  LocaleNumberFormats NumberFormats() override;

  // A message box has nobody to answer it here: the text goes to standard
  // error as one line and the call returns at once.
  void ShowMessage(const String& text) override;
  void ShowNotice(const String& text) override;
  // No window messages on POSIX.
  void ProcessMessages() override {}

 private:
  std::once_flag codecOnce_;
  std::optional<AnsiCodec> codec_;
};

}  // namespace rt::platform::posix
