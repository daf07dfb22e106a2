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

// Local wall-clock time, as the system's clock reads it.
struct LocalTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;

  int MillisecondsSinceMidnight() const {
    return ((hour * 60 + minute) * 60 + second) * 1000 + millisecond;
  }
};

struct DirEntry {
  String name;
  bool isDirectory = false;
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
  virtual std::unique_ptr<WritableFile> OpenWritableFile(const String& path, OpenMode mode) = 0;
  virtual std::string ReadWholeFile(const String& path) = 0;
  virtual void RemoveFile(const String& path) = 0;
  // Entries of every kind in folder whose names match pattern ('?' one
  // character, '*' any run: MatchesWildcard), sorted by name. A folder that cannot be read
  // yields no entries, as a failed search does.
  virtual std::vector<DirEntry> FindFiles(const String& folder, const String& pattern) = 0;

  // Code page and locale.
  virtual const AnsiCodec& Ansi() = 0;
  virtual String FullMonthName(int month) = 0;  // 1..12
  virtual String FormatLongTime(const LocalTime& time) = 0;

  // User interface. Neither may block an unattended run.
  virtual void ShowMessage(const String& text) = 0;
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
  std::optional<String> EnvironmentVariable(const String& name) override {
    return target_.EnvironmentVariable(name);
  }
  bool DirectoryExists(const String& path) override { return target_.DirectoryExists(path); }
  bool FileExists(const String& path) override { return target_.FileExists(path); }
  void CreateDirectories(const String& path) override { target_.CreateDirectories(path); }
  std::unique_ptr<WritableFile> OpenWritableFile(const String& path, OpenMode mode) override {
    return target_.OpenWritableFile(path, mode);
  }
  std::string ReadWholeFile(const String& path) override { return target_.ReadWholeFile(path); }
  void RemoveFile(const String& path) override { target_.RemoveFile(path); }
  std::vector<DirEntry> FindFiles(const String& folder, const String& pattern) override {
    return target_.FindFiles(folder, pattern);
  }
  const AnsiCodec& Ansi() override { return target_.Ansi(); }
  String FullMonthName(int month) override { return target_.FullMonthName(month); }
  String FormatLongTime(const LocalTime& time) override { return target_.FormatLongTime(time); }
  void ShowMessage(const String& text) override { target_.ShowMessage(text); }
  void ProcessMessages() override { target_.ProcessMessages(); }

 private:
  Env& target_;
};

}  // namespace rt::platform
