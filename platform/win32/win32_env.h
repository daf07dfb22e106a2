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
  void RemoveFile(const String& path) override;
  // The system's own search (its '?' and '*' rules, case-insensitive, every
  // kind of entry), sorted by name as NTFS returns them.
  std::vector<DirEntry> FindFiles(const String& folder, const String& pattern) override;

  // The system's ANSI code page.
  const AnsiCodec& Ansi() override;
  // The user's locale.
  String FullMonthName(int month) override;
  String FormatLongTime(const LocalTime& time) override;

  // A modal message box with an OK button.
  void ShowMessage(const String& text) override;
  // Dispatches the thread's pending window messages. A quit message is put
  // back for the host's own loop instead of being swallowed here.
  void ProcessMessages() override;

 private:
  std::once_flag codecOnce_;
  std::optional<AnsiCodec> codec_;
};

}  // namespace rt::platform::win32
