#include "export/export_file.h"

#include <cstring>
#include <unordered_map>

#include "export/RaindanceTarnholme.h"
#include "tools/folders.h"
#include "tools/text_helpers.h"

namespace rt::exporting {
namespace {

constexpr char kMark[8] = {'R', 'T', 'F', 'I', 'L', 'E', '0', '1'};

struct OpenFiles {
  std::unordered_map<std::uint32_t, std::unique_ptr<ExportFile>> byNumber;
  std::uint32_t lastNumber = 0;
};

OpenFiles& Files() {
  static OpenFiles files;
  return files;
}

std::uint32_t NumberIn(const std::uint8_t* area) {
  if (std::memcmp(area, kMark, sizeof kMark) != 0) return 0;
  std::uint32_t number = 0;
  std::memcpy(&number, area + sizeof kMark, sizeof number);
  return number;
}

}  // namespace

std::unique_ptr<ExportFile> ExportFile::Create(const String& path) {
  return std::make_unique<ExportFile>(path, platform::CurrentEnv().OpenWritableFile(path, platform::OpenMode::kReplace));
}

ExportFile::ExportFile(String path, std::unique_ptr<platform::WritableFile> file)
    : path_(std::move(path)), file_(std::move(file)) {}

void ExportFile::WriteRecord(std::string_view bytes) {
  if (damaged_) {
    throw platform::IoError("\"" + ToUtf8(path_) +
                            "\" holds part of a record that could not be removed; no further records are written");
  }
  try {
    file_->Append(bytes);
  } catch (...) {
    try {
      file_->Truncate(size_);
    } catch (...) {
      damaged_ = true;
    }
    throw;
  }
  size_ += bytes.size();
}

void ExportFile::Close() { file_->Close(); }

void FileArea::CloseAny() noexcept {
  OpenFiles& files = Files();
  if (auto it = files.byNumber.find(NumberIn(area_)); it != files.byNumber.end()) {
    std::unique_ptr<ExportFile> previous = std::move(it->second);
    files.byNumber.erase(it);
    try {
      previous->Close();
    } catch (...) {
      // Everything it holds was written whole; a failing close loses nothing more.
    }
  }
  std::memset(area_, 0, sizeof kMark + sizeof(std::uint32_t));
}

void FileArea::Attach(std::unique_ptr<ExportFile> file) {
  CloseAny();
  OpenFiles& files = Files();
  const std::uint32_t number = ++files.lastNumber;
  files.byNumber[number] = std::move(file);
  std::memcpy(area_, kMark, sizeof kMark);
  std::memcpy(area_ + sizeof kMark, &number, sizeof number);
}

ExportFile& FileArea::File() const {
  OpenFiles& files = Files();
  auto it = files.byNumber.find(NumberIn(area_));
  if (it == files.byNumber.end()) throw platform::IoError("File not open");
  return *it->second;
}

std::unique_ptr<ExportFile> FileArea::Detach() {
  OpenFiles& files = Files();
  auto it = files.byNumber.find(NumberIn(area_));
  if (it == files.byNumber.end()) throw platform::IoError("File not open");
  std::unique_ptr<ExportFile> file = std::move(it->second);
  files.byNumber.erase(it);
  std::memset(area_, 0, sizeof kMark + sizeof(std::uint32_t));
  return file;
}

void FileArea::OpenDailyFile(const String& folder, const String& path) {
  CloseAny();
  if (tools::HasVisibleText(folder)) tools::ForceDir(folder);
  Attach(ExportFile::Create(path));
}

void PrepareExportFiles() noexcept { Files(); }

void CloseAllExportFiles() noexcept {
  OpenFiles& files = Files();
  for (auto& [number, file] : files.byNumber) {
    try {
      file->Close();
    } catch (...) {
    }
  }
  files.byNumber.clear();
}

}  // namespace rt::exporting
