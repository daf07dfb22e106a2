#pragma once
// A read-only file of sections and keys, as the installation writes its
// connection file:
//
//   [Database]
//   ServerName=HOTELSRV\SQL2008
//   DatabaseName=Hotel
//
// Section names and keys compare without regard to case. Names and values
// are trimmed; lines starting with ";" or "#" are comments. A key that occurs
// twice in a section keeps its first value; a section that occurs twice adds
// its keys to the first.
//
// The file is in the ANSI code page (a file that starts with a UTF-8 byte
// order mark is read as UTF-8). It is read whole when the object is made,
// through the platform layer; a missing or unreadable file reads as empty.

#include <vector>

#include "platform/text.h"

namespace rt::framework {

class TSectionFile {
 public:
  // Reads the file.
  explicit TSectionFile(const String& fileName);
  // Reads the text of a file already in hand (for tests and callers that
  // have the bytes).
  static TSectionFile FromText(StringView text, const String& fileName = {});

  const String& FileName() const { return fileName_; }

  bool SectionExists(StringView section) const;
  bool ValueExists(StringView section, StringView key) const;
  // The key's value, or defaultValue when the section or key is missing.
  String ReadString(StringView section, StringView key, StringView defaultValue) const;
  // The sections' names in file order.
  std::vector<String> Sections() const;

 private:
  struct Entry {
    String key, value;
  };
  struct Section {
    String name;
    std::vector<Entry> entries;
  };

  TSectionFile() = default;
  void Parse(StringView text);
  const Section* FindSection(StringView name) const;

  String fileName_;
  std::vector<Section> sections_;
};

}  // namespace rt::framework
