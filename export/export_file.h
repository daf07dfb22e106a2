#pragma once
// An open export file, and the host record's file area that holds it from the
// open call to the close call.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace rt::exporting {

// Writes whole records: a record is handed to the system in one piece, and a
// record that fails half-way is cut off again, so the file never holds part
// of a line. If even that cut fails, the file is marked damaged and refuses
// every later record rather than continue a broken line.
class ExportFile {
 public:
  // Creates the file, replacing any file of that name; a link at that name
  // is refused, never followed.
  static std::unique_ptr<ExportFile> Create(const String& path);

  ExportFile(String path, std::unique_ptr<platform::WritableFile> file);

  const String& Path() const { return path_; }
  std::uint64_t Size() const { return size_; }
  // Writes one record, its fields in the code page, and its CR LF. A byte
  // below 32 inside the fields is written as a blank: a line break in a text
  // would split the record and could forge whole records. The record is in
  // the file when this returns; on an exception it is not.
  void WriteRecord(std::string_view fields);
  // Writes records that already end in CR LF, as they are. On a failure the
  // file keeps the whole records that reached it, and nothing after them.
  void WriteLines(std::string_view lines);
  void Close();

 private:
  void RequireUndamaged() const;
  // Cuts the file back to `keep` bytes after a failed write.
  void CutBack(std::uint64_t keep) noexcept;

  String path_;
  std::unique_ptr<platform::WritableFile> file_;
  std::uint64_t size_ = 0;
  bool damaged_ = false;
  std::string record_;  // the record being written, kept to save an allocation per record
};

// The 730-byte area a host record reserves for the open file. It holds a mark
// and the number of a file the module keeps open; only numbers the module
// handed out in this load and not yet closed lead to a file, and only from
// the area the file was opened in: a zeroed or stale area, or a byte copy of
// an open area elsewhere in memory, reads as "not open" and never leads to a
// wrong file.
class FileArea {
 public:
  explicit FileArea(std::uint8_t* area) : area_(area) {}

  // Closes the file the area holds, if any, and leaves the area closed.
  void CloseAny() noexcept;
  // Keeps the file in the area; a file the area still held is closed first.
  void Attach(std::unique_ptr<ExportFile> file);
  // The open file; throws "File not open" when there is none.
  ExportFile& File() const;
  // Takes the file out of the area, leaving it closed.
  std::unique_ptr<ExportFile> Detach();
  // Creates a day's file anew, replacing any file of that name, and keeps
  // it. Whatever the area held is closed first, so a failed open leaves no
  // earlier file for the next calls to write into. The folder is made when
  // it names one; whether that worked shows in the file's creation.
  void OpenDailyFile(const String& folder, const String& path);

 private:
  std::uint8_t* area_;
};

// Creates the table of open files now, so that it outlives the unload.
void PrepareExportFiles() noexcept;
// Closes every file still open; the library's unload runs this.
void CloseAllExportFiles() noexcept;

}  // namespace rt::exporting
