/*
 * Keeps the export files that host records hold open, and writes to them one record at a time. A
 * host record's file area stores only an 8-byte mark and a number. A process-wide table maps that
 * number to the ExportFile and to the address of the area that opened it, and EntryOf accepts an
 * area only when mark, number and address all agree. Attach hands out a new number each time, so a
 * closed or copied area never leads to a later file. ExportFile tracks how many bytes it has
 * written, so a failed append can be truncated back to the last whole record; if that truncation
 * fails, the file marks itself damaged.
 */
#include "export/export_file.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "tools/folders.h"
#include "tools/text_helpers.h"

namespace rt::exporting {
namespace {

constexpr char kMark[8] = {'R', 'T', 'F', 'I', 'L', 'E', '0', '1'};
// Twelve bytes: the mark, then the 4-byte number. These are the only bytes of the area that are
// ever written or cleared.
constexpr std::size_t kAreaHeader = sizeof kMark + sizeof(std::uint32_t);

struct OpenFile {
  std::unique_ptr<ExportFile> file;
  // The area the file was opened in: a copy of the area's bytes elsewhere
  // carries the same number but does not lead to the file.
  const std::uint8_t* area = nullptr;
};

struct OpenFiles {
  std::unordered_map<std::uint32_t, OpenFile> byNumber;
  // Numbers start at 1 and are not reused in this load, so a zeroed area (number 0) or a stale one
  // matches no entry.
  std::uint32_t lastNumber = 0;
};

OpenFiles& Files() {
  static OpenFiles files;
  return files;
}

// The area's entry in the table; end() unless the area is the one the file
// was opened in.
std::unordered_map<std::uint32_t, OpenFile>::iterator EntryOf(const std::uint8_t* area) {
  OpenFiles& files = Files();
  if (std::memcmp(area, kMark, sizeof kMark) != 0) return files.byNumber.end();
  std::uint32_t number = 0;
  std::memcpy(&number, area + sizeof kMark, sizeof number);
  auto it = files.byNumber.find(number);
  // Matching the stored address as well means a byte copy of an open area, which carries a valid
  // number, reads as "not open".
  if (it == files.byNumber.end() || it->second.area != area) return files.byNumber.end();
  return it;
}

}  // namespace

std::unique_ptr<ExportFile> ExportFile::Create(const String& path) {
  return std::make_unique<ExportFile>(path,
                                      platform::CurrentEnv().OpenWritableFile(path, platform::OpenMode::kReplace));
}

ExportFile::ExportFile(String path, std::unique_ptr<platform::WritableFile> file)
    : path_(std::move(path)), file_(std::move(file)) {}

void ExportFile::RequireUndamaged() const {
  if (damaged_) {
    throw platform::IoError("\"" + ToUtf8(path_) +
                            "\" holds part of a record that could not be removed; no further records are written");
  }
}

void ExportFile::CutBack(std::uint64_t keep) noexcept {
  try {
    file_->Truncate(keep);
    // size_ follows the file only when the cut succeeds; if Truncate throws, size_ keeps its old
    // value and damaged_ makes every later write refuse.
    size_ = keep;
  } catch (...) {
    damaged_ = true;
  }
}

void ExportFile::WriteRecord(std::string_view fields) {
  RequireUndamaged();
  record_.assign(fields);
  // Control bytes become blanks before CR LF is added, so the record's own ending is the only line
  // break it contains.
  std::replace_if(
      record_.begin(), record_.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }, ' ');
  record_ += "\r\n";
  try {
    file_->Append(record_);
  } catch (...) {
    // size_ still holds the length before this record, so the cut removes exactly the bytes the
    // failed append left behind.
    CutBack(size_);
    throw;
  }
  size_ += record_.size();
}

void ExportFile::WriteLines(std::string_view lines) {
  RequireUndamaged();
  const std::uint64_t before = size_;
  try {
    file_->Append(lines);
  } catch (...) {
    // Keep the whole lines that reached the file: a full disk takes what
    // fits. Should the file not tell its size, nothing of this write stays.
    std::uint64_t keep = before;
    try {
      const std::uint64_t now = file_->Size();
      // Example: before is 100, three 10-byte lines were handed over, and the file now holds 125
      // bytes. reached is 25, the last CR LF within it starts at 18, and keep becomes 120, which
      // keeps the first two lines.
      const std::uint64_t reached = now > before ? std::min<std::uint64_t>(now - before, lines.size()) : 0;
      const std::size_t end = lines.substr(0, static_cast<std::size_t>(reached)).rfind("\r\n");
      if (end != std::string_view::npos) keep = before + end + 2;
    } catch (...) {}
    CutBack(keep);
    throw;
  }
  size_ += lines.size();
}

void ExportFile::Close() { file_->Close(); }

void FileArea::CloseAny() noexcept {
  OpenFiles& files = Files();
  if (auto it = EntryOf(area_); it != files.byNumber.end()) {
    // The entry leaves the table before Close runs, so a close that throws still leaves the area
    // closed.
    std::unique_ptr<ExportFile> previous = std::move(it->second.file);
    files.byNumber.erase(it);
    try {
      previous->Close();
    } catch (...) {
      // Everything it holds was written whole; a failing close loses nothing more.
    }
  }
  // Cleared even when no entry matched, so a stale or copied area also reads as closed afterwards.
  std::memset(area_, 0, kAreaHeader);
}

void FileArea::Attach(std::unique_ptr<ExportFile> file) {
  CloseAny();
  OpenFiles& files = Files();
  const std::uint32_t number = ++files.lastNumber;
  // The area's own address is stored with the file, for EntryOf to compare.
  files.byNumber[number] = OpenFile{std::move(file), area_};
  std::memcpy(area_, kMark, sizeof kMark);
  std::memcpy(area_ + sizeof kMark, &number, sizeof number);
}

ExportFile& FileArea::File() const {
  auto it = EntryOf(area_);
  if (it == Files().byNumber.end()) throw platform::IoError("File not open");
  return *it->second.file;
}

std::unique_ptr<ExportFile> FileArea::Detach() {
  OpenFiles& files = Files();
  auto it = EntryOf(area_);
  if (it == files.byNumber.end()) throw platform::IoError("File not open");
  std::unique_ptr<ExportFile> file = std::move(it->second.file);
  files.byNumber.erase(it);
  std::memset(area_, 0, kAreaHeader);
  return file;
}

void FileArea::OpenDailyFile(const String& folder, const String& path) {
  CloseAny();
  // An empty or blank folder is not created; a folder that cannot be made then shows up as
  // Create's failure.
  if (tools::HasVisibleText(folder)) tools::ForceDir(folder);
  Attach(ExportFile::Create(path));
}

void PrepareExportFiles() noexcept { Files(); }

void CloseAllExportFiles() noexcept {
  OpenFiles& files = Files();
  for (auto& [number, open] : files.byNumber) {
    try {
      open.file->Close();
    } catch (...) {}
  }
  // Host areas are not zeroed here, but since numbers are not reused, those areas read as closed
  // once their entries are gone.
  files.byNumber.clear();
}

}  // namespace rt::exporting
