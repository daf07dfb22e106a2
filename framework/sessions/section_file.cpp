/*
 * Turns a file's bytes into text, splits that text once into sections of key-value entries, and
 * answers every read from those vectors. Both the constructor and FromText end in Parse; after
 * that nothing changes sections_, and each lookup is a linear, case-insensitive scan through
 * FindSection and then the section's entries.
 */
#include "framework/sessions/section_file.h"

#include <string>

#include "framework/util/text_case.h"
#include "platform/env.h"
#include "tools/text_helpers.h"

namespace rt::framework {
namespace {

using tools::Trim;

// Only an exact three-byte mark at the very start selects UTF-8, and the mark is dropped before
// decoding; any other text, empty or shorter ones included, goes through the environment's ANSI
// code page.
String DecodeFile(const std::string& bytes) {
  static constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
  if (bytes.compare(0, 3, kUtf8Bom) == 0) return FromUtf8(std::string_view(bytes).substr(3));
  return platform::CurrentEnv().Ansi().Decode(bytes);
}

}  // namespace

TSectionFile::TSectionFile(const String& fileName) : fileName_(fileName) {
  platform::Env& env = platform::CurrentEnv();
  std::string bytes;
  // A missing file leaves bytes empty, so Parse gets empty text and the object has no sections.
  if (env.FileExists(fileName)) {
    try {
      bytes = env.ReadWholeFile(fileName);
    } catch (const platform::IoError&) {
      // An unreadable file reads as an empty one: its keys are then missing,
      // which the reader reports with the names of the keys it needed.
      bytes.clear();
    }
  }
  Parse(DecodeFile(bytes));
}

TSectionFile TSectionFile::FromText(StringView text, const String& fileName) {
  TSectionFile file;
  file.fileName_ = fileName;
  file.Parse(text);
  return file;
}

void TSectionFile::Parse(StringView text) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t current = kNone;
  std::size_t start = 0;
  // The <= lets a last line with no break still be read. A line ends at CR or LF, and a CR
  // directly followed by LF counts as one break, so "a\r\nb" gives the lines "a" and "b". A
  // trailing break yields one more empty line, which is skipped.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == StringView::npos) end = text.size();
    const String line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (end < text.size() && text[end] == u'\r' && start < text.size() && text[start] == u'\n') ++start;

    if (line.empty() || line[0] == u';' || line[0] == u'#') continue;
    if (line[0] == u'[') {
      const std::size_t close = line.find(u']');
      // Without a closing bracket the rest of the line is the name, and text after ']' is ignored:
      // "[ Db ] x" gives "Db".
      const String name = Trim(StringView(line).substr(1, close == String::npos ? String::npos : close - 1));
      // A name already seen reselects that section; only a new name appends one.
      current = 0;
      while (current < sections_.size() && !AnsiSameText(sections_[current].name, name)) ++current;
      if (current == sections_.size()) sections_.push_back(Section{name, {}});
      continue;
    }
    if (current == kNone) continue;  // keys before the first section belong to none
    // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c".
    const std::size_t eq = line.find(u'=');
    if (eq == String::npos) continue;
    const String key = Trim(StringView(line).substr(0, eq));
    if (key.empty()) continue;
    bool known = false;
    std::vector<Entry>& entries = sections_[current].entries;
    // The scan does not stop at a match; it only decides whether the new entry is appended.
    for (const Entry& entry : entries) known = known || AnsiSameText(entry.key, key);
    if (!known) entries.push_back(Entry{key, Trim(StringView(line).substr(eq + 1))});
  }
}

const TSectionFile::Section* TSectionFile::FindSection(StringView name) const {
  for (const Section& section : sections_) {
    if (AnsiSameText(section.name, name)) return &section;
  }
  return nullptr;
}

bool TSectionFile::SectionExists(StringView section) const { return FindSection(section) != nullptr; }

bool TSectionFile::ValueExists(StringView section, StringView key) const {
  const Section* found = FindSection(section);
  if (found == nullptr) return false;
  for (const Entry& entry : found->entries) {
    if (AnsiSameText(entry.key, key)) return true;
  }
  return false;
}

String TSectionFile::ReadString(StringView section, StringView key, StringView defaultValue) const {
  const Section* found = FindSection(section);
  if (found != nullptr) {
    for (const Entry& entry : found->entries) {
      if (AnsiSameText(entry.key, key)) return entry.value;
    }
  }
  return String(defaultValue);
}

std::vector<String> TSectionFile::Sections() const {
  std::vector<String> names;
  for (const Section& section : sections_) names.push_back(section.name);
  return names;
}

}  // namespace rt::framework
