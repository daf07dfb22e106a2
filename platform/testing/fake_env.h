#pragma once
// An environment for tests: the real file system underneath, with a clock, a
// current folder, a host path, a locale and a user interface under the test's
// control, and faults that can be switched on for writes and reads.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"

namespace rt::platform::testing {

class FakeEnv : public EnvWrapper {
 public:
  FakeEnv();

  // Clock: a fixed time that moves only when the test moves it, or when the
  // library sleeps.
  LocalTime now;
  LocalTime Now() override;
  void SleepMilliseconds(int ms) override;
  int sleepCalls = 0;
  void Advance(int ms);

  String currentDirectory;
  String mainModulePath = u"/opt/hotel/NightAudit.exe";
  String CurrentDirectory() override { return currentDirectory; }
  String MainModulePath() override { return mainModulePath; }
  String libraryModulePath = u"/opt/hotel/Export_Economy_RaindanceTarnholme.so";
  String LibraryModulePath() override { return libraryModulePath; }

  // Identity: when set, the name the fake reports; a remote session client
  // makes the fake run in a remote desktop session.
  std::optional<String> computerName;
  std::optional<String> remoteSessionClient;
  String ComputerName() override { return computerName ? *computerName : Target().ComputerName(); }
  std::optional<String> RemoteSessionClientName() override {
    return remoteSessionClient ? remoteSessionClient : Target().RemoteSessionClientName();
  }
  // Display: nothing unless a test sets a depth.
  std::optional<int> colorDepth;
  std::optional<int> DisplayColorDepth() override { return colorDepth; }
  WindowFrameMetrics frameMetrics;
  WindowFrameMetrics FrameMetrics() override { return frameMetrics; }
  // COM: whether a thread may have it, and how many starts are not yet undone.
  bool comAvailable = true;
  int comStarts = 0;
  bool InitializeCom() override {
    if (comAvailable) ++comStarts;
    return comAvailable;
  }
  void UninitializeCom() override { --comStarts; }

  // Locale: English month names and a 24-hour HH:MM:SS long time by default.
  std::vector<String> monthNames;
  std::function<String(const LocalTime&)> longTime;
  // A Swedish locale's formats unless the test sets others.
  LocaleDateTimeFormats dateTimeFormats{u"yyyy-MM-dd", u'-', u"HH:mm:ss", u"HH:mm"};
  String FullMonthName(int month) override;
  String FormatLongTime(const LocalTime& time) override;
  LocaleDateTimeFormats DateTimeFormats() override;
  // A Swedish locale's separators unless the test sets others.
  LocaleNumberFormats numberFormats{u',', u'\u00A0'};
  LocaleNumberFormats NumberFormats() override { return numberFormats; }

  // Registry: the local-machine keys that exist (compared without regard to
  // case, as the registry does); none unless a test adds them.
  std::vector<String> localMachineKeys;
  bool LocalMachineKeyExists(const String& subKey) override;

  // Code page: Windows-1252 unless a test sets another.
  std::optional<AnsiCodec> codec;
  const AnsiCodec& Ansi() override;

  // User interface.
  std::vector<String> messages;
  int processMessagesCalls = 0;
  void ShowMessage(const String& text) override { messages.push_back(text); }
  std::vector<String> notices;
  void ShowNotice(const String& text) override { notices.push_back(text); }
  void ProcessMessages() override { ++processMessagesCalls; }

  // Shell. The stored environment, the folder dialog and printing never reach
  // the system from a fake: writes and requests are recorded and answered as
  // the test sets. With recordRecycling the recycle bin is recorded too.
  struct StoredVariable {
    String name, value;
    bool user = false;
  };
  std::vector<StoredVariable> storedVariables;
  bool storedEnvironmentFails = false;  // the store cannot be opened
  std::vector<std::pair<String, String>> processVariables;
  void StoreEnvironmentVariable(const String& name, const String& value, bool user) override;
  void SetProcessEnvironmentVariable(const String& name, const String& value) override {
    processVariables.emplace_back(name, value);
  }
  std::optional<String> folderChoice;                     // the user's answer; nothing: cancelled
  std::vector<std::pair<String, String>> folderRequests;  // caption, initial folder
  std::optional<String> BrowseForFolder(const String& caption, const String& initialFolder) override {
    folderRequests.emplace_back(caption, initialFolder);
    return folderChoice;
  }
  std::vector<String> printers;                          // the known printers; others cannot be opened
  std::vector<std::pair<String, String>> printRequests;  // document, printer
  void PrintDocument(const String& document, const String& printer) override;
  bool recordRecycling = false;
  std::vector<String> recycled;
  void MoveToRecycleBin(const String& path) override;

  // Faults. A write fault lets `bytesBeforeFailure` more bytes reach files
  // whose path contains `pathPart`, writes whatever part of an append fits
  // (as a full disk does), then fails every later append; `failTruncate` also
  // refuses to cut a file back.
  struct WriteFault {
    String pathPart;
    std::uint64_t bytesBeforeFailure = 0;
    bool failTruncate = false;
  };
  std::optional<WriteFault> writeFault;
  // A one-time fault for sweeps over a whole run: the Nth operation of its
  // kind, counted over the files whose path contains `pathPart`, fails.
  //   kOpen      the open fails;
  //   kWrite     the write puts half of its bytes in the file, then fails
  //              (a full disk);
  //   kTruncate  the write puts nothing in the file and fails, and so does
  //              every cut back after it (a device that stopped working);
  //   kClose     the file is closed, but the close reports a failure;
  //   kRead      reading the file fails.
  // With failAt 0 the operations are only counted, so that a first run
  // tells a sweep how many there are.
  enum class FileOperation { kOpen, kWrite, kTruncate, kClose, kRead };
  struct OperationFault {
    FileOperation operation = FileOperation::kWrite;
    int failAt = 0;  // 1-based
    String pathPart;
  };
  std::optional<OperationFault> operationFault;
  int operationsCounted = 0;   // of the fault's kind, so far
  bool truncatesFail = false;  // set once a kTruncate fault has fired

  std::vector<String> failOpenFor;    // path parts whose opening fails
  std::vector<String> failReadFor;    // path parts whose reading fails
  std::vector<String> failCreateFor;  // path parts whose folders cannot be created

  // Whether the operation now made on `path` is the one the fault fails.
  bool OperationFails(FileOperation operation, const String& path);

  std::unique_ptr<WritableFile> OpenWritableFile(const String& path, OpenMode mode) override;
  std::string ReadWholeFile(const String& path) override;
  std::string ReadRegularFile(const String& path) override;
  void CreateDirectories(const String& path) override;

 private:
  class FaultyFile;
  class SweptFile;
};

// Sets (or, with nullptr, removes) a variable of the process's real
// environment for the life of the object, and puts the old value back.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(const char* name, const char* value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  static void Set(const char* name, const char* value);
  std::string name_;
  std::optional<std::string> old_;
};

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }  // UTF-8, no trailing '/'
  String PathText() const { return FromUtf8(path_); }
  std::string Join(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Whole-file helpers for assertions and fixtures (bytes, no conversion).
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

}  // namespace rt::platform::testing
