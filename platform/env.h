#pragma once
// Everything the library needs from the operating system, behind one
// interface: the clock, the process, the file system, the code page, the
// locale and the user interface. Module code reaches the system only through
// CurrentEnv(), so tests can put a fake in its place (ScopedEnv).
//
// File and folder names are library strings; each implementation maps them to
// its own path encoding (UTF-8 on POSIX). Failures are thrown as IoError with a
// message that names the path and the system's reason.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ansi_codec.h"
#include "platform/text.h"

namespace rt::platform {

// Separator the library puts between a folder and a name.
#if defined(_WIN32)
inline constexpr char16_t kPathDelimiter = u'\\';
#else
inline constexpr char16_t kPathDelimiter = u'/';
#endif

class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;  // message in UTF-8
};

// The platform has no such facility (no windows, no resources, no printing
// shell on POSIX). Kept apart from IoError so that a caller that turns a
// failure into false never turns a missing facility into one.
class Unsupported : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;  // the reason, in UTF-8
};

// Local wall-clock time, as the system's clock reads it.
struct LocalTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;

  int MillisecondsSinceMidnight() const { return ((hour * 60 + minute) * 60 + second) * 1000 + millisecond; }
};

// The locale's date and time formats in the framework's pattern letters:
// d, M, y for the date; h or H, m, s and AMPM for the time ("yyyy-MM-dd",
// "HH:mm:ss", "h:mm:ss AMPM").
struct LocaleDateTimeFormats {
  String shortDate;
  char16_t dateSeparator = u'/';
  String longTime;
  String shortTime;
};

// The desktop's window frame (width and height of the sizing border) and
// caption height, in pixels.
struct WindowFrameMetrics {
  int frameWidth = 0;
  int frameHeight = 0;
  int captionHeight = 0;
};

// The locale's separators of numbers: the decimal separator and the one
// between groups of thousands.
struct LocaleNumberFormats {
  char16_t decimalSeparator = u'.';
  char16_t thousandSeparator = u',';
};

struct DirEntry {
  String name;
  bool isDirectory = false;
};

// What a file system entry is, as far as the library asks.
struct FileStatus {
  bool isDirectory = false;
  std::uint64_t size = 0;
  LocalTime modified;  // local time of the last write
};

// One running process, as the system's process list gives it.
struct ProcessInfo {
  std::uint32_t processId = 0;
  std::uint32_t parentProcessId = 0;
  std::uint32_t threadCount = 0;
  String exeFileName;  // without its folder
};

// A top-level window. POSIX has no windows: there a process id stands in
// for the window of that process.
using WindowHandle = std::uintptr_t;

// What a file's version resource tells.
struct FileVersionInfo {
  std::uint16_t major = 0, minor = 0, release = 0, build = 0;
  String comments;            // "Comments" of the first language listed
  String subVersionRevision;  // "SubVersion Revision" of that language
};

// Equally sized images for a window's list and tree views (an image list of
// the common controls), owned by the object.
class ImageList {
 public:
  virtual ~ImageList() = default;
  virtual std::uintptr_t Handle() const = 0;
  virtual int Count() const = 0;
};

// A program started by StartProcess.
class ChildProcess {
 public:
  // Without a wait the program runs on; nothing is left behind when it ends.
  virtual ~ChildProcess() = default;
  // Waits up to timeoutMs milliseconds (negative: no limit) and gives the exit
  // code, or nothing when the time ran out. With processMessages the calling
  // thread's window messages keep flowing while it waits; a quit message seen
  // then is put back for the host's own loop once the wait ends.
  virtual std::optional<std::uint32_t> Wait(int timeoutMs, bool processMessages) = 0;
  // Ends the program at once (for a caller that gives up on it).
  virtual void Terminate() = 0;
};

// How a started program shows itself; only Windows has windows to show.
struct ProcessStart {
  int showWindow = 1;  // a ShowWindow code: 0 hidden, 1 normal
  bool newConsole = false;
};

enum class OpenMode {
  kReplace,  // create, or cut an existing file to empty
  kAppend,   // create when missing, write at the end
};

// A file open for writing. Every Append goes straight to the system, so after
// it returns the bytes are in the file (no buffer of our own to lose).
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual void Append(std::string_view bytes) = 0;
  virtual std::uint64_t Size() const = 0;
  // Cuts the file back to the given size; later appends continue there.
  virtual void Truncate(std::uint64_t size) = 0;
  virtual void Close() = 0;
};

class Env {
 public:
  virtual ~Env() = default;

  // Clock.
  virtual LocalTime Now() = 0;
  virtual void SleepMilliseconds(int ms) = 0;

  // Process.
  virtual String CurrentDirectory() = 0;
  virtual String MainModulePath() = 0;     // the host executable, not this library
  virtual String LibraryModulePath() = 0;  // the module holding this code (the library, once built as one)
  virtual std::optional<String> EnvironmentVariable(const String& name) = 0;

  // Files and folders.
  virtual bool DirectoryExists(const String& path) = 0;
  virtual bool FileExists(const String& path) = 0;
  // Creates the folder and every missing parent; succeeds when it exists.
  virtual void CreateDirectories(const String& path) = 0;
  // Opens a regular file for writing. A link at the path's last part (a
  // reparse point on Windows) is refused, never followed, and so is anything
  // that is not a regular file (a folder, a device, a pipe): a name planted
  // in a folder the library writes to cannot redirect the write or hold it up.
  virtual std::unique_ptr<WritableFile> OpenWritableFile(const String& path, OpenMode mode) = 0;
  virtual std::string ReadWholeFile(const String& path) = 0;
  // Reads a regular file whose name is not a link, with the refusals of
  // OpenWritableFile.
  virtual std::string ReadRegularFile(const String& path) = 0;
  virtual void RemoveFile(const String& path) = 0;
  // Entries of every kind in folder whose names match pattern ('?' one
  // character, '*' any run: MatchesWildcard), sorted by name. A folder that cannot be read
  // yields no entries, as a failed search does.
  virtual std::vector<DirEntry> FindFiles(const String& folder, const String& pattern) = 0;

  // The file of a loaded module (a handle of the system's dynamic loader);
  // nullptr is the host program.
  virtual String ModulePath(const void* moduleHandle) = 0;

  // Who and where this process is.
  virtual String ComputerName() = 0;  // empty when it cannot be read
  virtual String UserName() = 0;      // empty when it cannot be read
  // The client's name when the process runs in a remote desktop session.
  virtual std::optional<String> RemoteSessionClientName() = 0;
  virtual std::uint32_t ProcessId() = 0;
  virtual bool DebuggerAttached() = 0;
  // Bits per pixel of the display; nothing where the platform has no display.
  virtual std::optional<int> DisplayColorDepth() = 0;
  // All 0 where the platform draws no windows.
  virtual WindowFrameMetrics FrameMetrics() = 0;
  // COM for the calling thread, apartment-threaded. True when the thread has
  // it now (also when it had it already): one UninitializeCom on the same
  // thread balances it. False when the thread runs COM in another model, and
  // on platforms without COM.
  virtual bool InitializeCom() = 0;
  virtual void UninitializeCom() = 0;
  // The folder for temporary files, without a trailing delimiter.
  virtual String TempDirectory() = 0;
  // The path of a shell special folder, by its Windows CSIDL number, without
  // creating it; nothing when the platform has no such folder.
  virtual std::optional<String> SpecialFolder(int csidl) = 0;
  // The first fixed drive's root ("c:\\"); nothing where there are no drives.
  virtual std::optional<String> FirstFixedDrive() = 0;

  // More on files. StatPath gives nothing for a missing entry.
  virtual std::optional<FileStatus> StatPath(const String& path) = 0;
  // Creates a new, empty file folder/<prefix><unique part><extension> that did
  // not exist before and returns its full name.
  virtual String CreateUniqueFile(const String& folder, const String& prefix, const String& extension) = 0;
  // Copies a file. The copy is written beside the target under a temporary
  // name and renamed over it only when whole, so a failed copy never costs the
  // old target. Without overwrite an existing target is refused.
  virtual void CopyFileSafely(const String& source, const String& target, bool overwrite) = 0;
  // Moves or renames a file or folder; never over an existing target.
  virtual void MovePath(const String& from, const String& to) = 0;
  // Deletes a file, or a folder with everything in it.
  virtual void RemoveTree(const String& path) = 0;
  // True when another opener holds the file so that it cannot be opened
  // for reading and writing on its own.
  virtual bool FileLockedByOthers(const String& path) = 0;

  // Programs. The program and each argument reach the new process as they
  // are: no shell, no splitting at blanks.
  virtual std::unique_ptr<ChildProcess> StartProcess(const String& program, const std::vector<String>& arguments,
                                                     const ProcessStart& how) = 0;
  // Runs a program hidden and collects what it writes to standard output and
  // standard error until it ends (decoded from the console's code page: UTF-8
  // on POSIX, the OEM code page on Windows); gives its exit code.
  virtual std::uint32_t RunCapturingOutput(const String& program, const std::vector<String>& arguments,
                                           String& output) = 0;
  // The program the system opens a document with; nothing when none is known.
  virtual std::optional<String> AssociatedProgram(const String& document) = 0;

  // Shell and desktop. Where the platform has no such facility these throw
  // Unsupported; a failure of the facility itself is an IoError.
  // Writes a variable into the user's or the machine's persistent
  // environment, creating the store when missing.
  virtual void StoreEnvironmentVariable(const String& name, const String& value, bool user) = 0;
  // Sets a variable in this process's own environment.
  virtual void SetProcessEnvironmentVariable(const String& name, const String& value) = 0;
  // A file's version resource; nothing when the file has none.
  virtual std::optional<FileVersionInfo> FileVersion(const String& path) = 0;
  // The running processes in the system's order.
  virtual std::vector<ProcessInfo> Processes() = 0;
  // The top-level windows in the system's order.
  virtual std::vector<WindowHandle> TopLevelWindows() = 0;
  // The process owning a window; 0 for no window.
  virtual std::uint32_t WindowProcessId(WindowHandle window) = 0;
  // Brings a window to the foreground even when another program has it.
  virtual void ForceForeground(WindowHandle window) = 0;
  virtual std::unique_ptr<ImageList> CreateImageList(int width, int height) = 0;
  // Adds the host program's bitmap resource of that name; false when it has none.
  virtual bool AddBitmapResource(ImageList& list, const String& name) = 0;
  // Moves a file or a folder with everything in it to the user's recycle bin.
  virtual void MoveToRecycleBin(const String& path) = 0;
  // The shell's modal folder dialog over the computer's drives, with the
  // initial folder selected; nothing when the user cancels.
  virtual std::optional<String> BrowseForFolder(const String& caption, const String& initialFolder) = 0;
  // Hands a document to the shell for printing on a named printer.
  virtual void PrintDocument(const String& document, const String& printer) = 0;

  // Registry. Whether a key exists under the local-machine root (the
  // process's own view of it); POSIX has no registry and finds none.
  virtual bool LocalMachineKeyExists(const String& subKey) = 0;

  // Code page and locale.
  virtual const AnsiCodec& Ansi() = 0;
  virtual String FullMonthName(int month) = 0;  // 1..12
  virtual String FormatLongTime(const LocalTime& time) = 0;
  virtual LocaleDateTimeFormats DateTimeFormats() = 0;
  virtual LocaleNumberFormats NumberFormats() = 0;

  // User interface. Neither may block an unattended run.
  virtual void ShowMessage(const String& text) = 0;
  // A message that never waits for anyone, for problems found while a night
  // runs unattended: on standard error, and on Windows also to a debugger.
  virtual void ShowNotice(const String& text) = 0;
  virtual void ProcessMessages() = 0;
};

// The environment in force: the system's own unless a test replaced it.
Env& CurrentEnv();
// The system's own environment (POSIX or Win32), created on first use and
// destroyed with the library's other static objects.
Env& SystemEnv();

// Puts an environment in force for the lifetime of this object.
class ScopedEnv {
 public:
  explicit ScopedEnv(Env& env);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  Env* previous_;
};

// Forwards every call to a target; derive and override what must differ.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env& target) : target_(target) {}
  Env& Target() const { return target_; }

  LocalTime Now() override { return target_.Now(); }
  void SleepMilliseconds(int ms) override { target_.SleepMilliseconds(ms); }
  String CurrentDirectory() override { return target_.CurrentDirectory(); }
  String MainModulePath() override { return target_.MainModulePath(); }
  String LibraryModulePath() override { return target_.LibraryModulePath(); }
  std::optional<String> EnvironmentVariable(const String& name) override { return target_.EnvironmentVariable(name); }
  bool DirectoryExists(const String& path) override { return target_.DirectoryExists(path); }
  bool FileExists(const String& path) override { return target_.FileExists(path); }
  void CreateDirectories(const String& path) override { target_.CreateDirectories(path); }
  std::unique_ptr<WritableFile> OpenWritableFile(const String& path, OpenMode mode) override {
    return target_.OpenWritableFile(path, mode);
  }
  std::string ReadWholeFile(const String& path) override { return target_.ReadWholeFile(path); }
  std::string ReadRegularFile(const String& path) override { return target_.ReadRegularFile(path); }
  void RemoveFile(const String& path) override { target_.RemoveFile(path); }
  std::vector<DirEntry> FindFiles(const String& folder, const String& pattern) override {
    return target_.FindFiles(folder, pattern);
  }
  String ModulePath(const void* moduleHandle) override { return target_.ModulePath(moduleHandle); }
  String ComputerName() override { return target_.ComputerName(); }
  String UserName() override { return target_.UserName(); }
  std::optional<String> RemoteSessionClientName() override { return target_.RemoteSessionClientName(); }
  std::uint32_t ProcessId() override { return target_.ProcessId(); }
  bool DebuggerAttached() override { return target_.DebuggerAttached(); }
  std::optional<int> DisplayColorDepth() override { return target_.DisplayColorDepth(); }
  WindowFrameMetrics FrameMetrics() override { return target_.FrameMetrics(); }
  bool InitializeCom() override { return target_.InitializeCom(); }
  void UninitializeCom() override { target_.UninitializeCom(); }
  String TempDirectory() override { return target_.TempDirectory(); }
  std::optional<String> SpecialFolder(int csidl) override { return target_.SpecialFolder(csidl); }
  std::optional<String> FirstFixedDrive() override { return target_.FirstFixedDrive(); }
  std::optional<FileStatus> StatPath(const String& path) override { return target_.StatPath(path); }
  String CreateUniqueFile(const String& folder, const String& prefix, const String& extension) override {
    return target_.CreateUniqueFile(folder, prefix, extension);
  }
  void CopyFileSafely(const String& source, const String& target, bool overwrite) override {
    target_.CopyFileSafely(source, target, overwrite);
  }
  void MovePath(const String& from, const String& to) override { target_.MovePath(from, to); }
  void RemoveTree(const String& path) override { target_.RemoveTree(path); }
  bool FileLockedByOthers(const String& path) override { return target_.FileLockedByOthers(path); }
  std::unique_ptr<ChildProcess> StartProcess(const String& program, const std::vector<String>& arguments,
                                             const ProcessStart& how) override {
    return target_.StartProcess(program, arguments, how);
  }
  std::uint32_t RunCapturingOutput(const String& program, const std::vector<String>& arguments,
                                   String& output) override {
    return target_.RunCapturingOutput(program, arguments, output);
  }
  std::optional<String> AssociatedProgram(const String& document) override {
    return target_.AssociatedProgram(document);
  }
  void StoreEnvironmentVariable(const String& name, const String& value, bool user) override {
    target_.StoreEnvironmentVariable(name, value, user);
  }
  void SetProcessEnvironmentVariable(const String& name, const String& value) override {
    target_.SetProcessEnvironmentVariable(name, value);
  }
  std::optional<FileVersionInfo> FileVersion(const String& path) override { return target_.FileVersion(path); }
  std::vector<ProcessInfo> Processes() override { return target_.Processes(); }
  std::vector<WindowHandle> TopLevelWindows() override { return target_.TopLevelWindows(); }
  std::uint32_t WindowProcessId(WindowHandle window) override { return target_.WindowProcessId(window); }
  void ForceForeground(WindowHandle window) override { target_.ForceForeground(window); }
  std::unique_ptr<ImageList> CreateImageList(int width, int height) override {
    return target_.CreateImageList(width, height);
  }
  bool AddBitmapResource(ImageList& list, const String& name) override { return target_.AddBitmapResource(list, name); }
  void MoveToRecycleBin(const String& path) override { target_.MoveToRecycleBin(path); }
  std::optional<String> BrowseForFolder(const String& caption, const String& initialFolder) override {
    return target_.BrowseForFolder(caption, initialFolder);
  }
  void PrintDocument(const String& document, const String& printer) override {
    target_.PrintDocument(document, printer);
  }
  bool LocalMachineKeyExists(const String& subKey) override { return target_.LocalMachineKeyExists(subKey); }
  const AnsiCodec& Ansi() override { return target_.Ansi(); }
  String FullMonthName(int month) override { return target_.FullMonthName(month); }
  String FormatLongTime(const LocalTime& time) override { return target_.FormatLongTime(time); }
  LocaleDateTimeFormats DateTimeFormats() override { return target_.DateTimeFormats(); }
  LocaleNumberFormats NumberFormats() override { return target_.NumberFormats(); }
  void ShowMessage(const String& text) override { target_.ShowMessage(text); }
  void ShowNotice(const String& text) override { target_.ShowNotice(text); }
  void ProcessMessages() override { target_.ProcessMessages(); }

 private:
  Env& target_;
};

}  // namespace rt::platform
