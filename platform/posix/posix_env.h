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
  void RemoveFile(const String& path) override;
  std::vector<DirEntry> FindFiles(const String& folder, const String& pattern) override;

  // Windows-1252, or the code page MORVANE_ANSI_CODEPAGE names; read once.
  const AnsiCodec& Ansi() override;
  // From the LC_TIME locale of the environment at the time of the call.
  String FullMonthName(int month) override;
  String FormatLongTime(const LocalTime& time) override;

  // A message box has nobody to answer it here: the text goes to standard
  // error as one line and the call returns at once.
  void ShowMessage(const String& text) override;
  // No window messages on POSIX.
  void ProcessMessages() override {}

 private:
  std::once_flag codecOnce_;
  std::optional<AnsiCodec> codec_;
};

}  // namespace rt::platform::posix
