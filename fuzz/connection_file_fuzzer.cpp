// The connection file UserId.Sys: arbitrary bytes as the file's content, read
// by the section file reader from a real file and by the connection
// description of each kind of session.
//
// Checked besides crashes and sanitizer reports:
// - the file read from disk and the same text read from memory agree;
// - section names are trimmed and unique (without regard to case), keys are
//   found in any letter case, values are trimmed and hold no line end;
// - the sections and keys written back as a file read the same again;
// - a description either is refused with EMorvaneException, leaving the
//   collection as it was, or carries the file's server and database (the
//   embedded database's relative name taken beside the file), its login, and
//   shows no password in its masked parameters.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "framework/sessions/db_user.h"
#include "framework/sessions/name_value_list.h"
#include "framework/sessions/section_file.h"
#include "framework/util/morvane_exception.h"
#include "framework/util/text_case.h"
#include "fuzz/fuzz_check.h"
#include "platform/env.h"
#include "tools/ascii_case.h"
#include "tools/text_helpers.h"

namespace {

using rt::String;
using rt::StringView;
using rt::framework::AnsiSameText;
using rt::framework::TSectionFile;
using rt::fuzz::Check;
using rt::tools::UpperAscii;

// A folder of this process for the file, removed at exit.
struct Folder {
  Folder() {
    char pattern[] = "/tmp/rt-fuzz-connection-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) rt::fuzz::Fail("cannot make a temporary folder");
    path = made;
    file = path + "/UserId.Sys";
  }
  ~Folder() {
    unlink(file.c_str());
    rmdir(path.c_str());
  }
  std::string path, file;
};

const Folder& TheFolder() {
  static const Folder folder;
  return folder;
}

// The file's text as the reader decodes it: UTF-8 after a byte order mark,
// otherwise the ANSI code page.
String Decode(const std::string& bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return rt::FromUtf8(std::string_view(bytes).substr(3));
  return rt::platform::CurrentEnv().Ansi().Decode(bytes);
}

// Every text before an "=" on some line, trimmed: a superset of the keys.
std::vector<String> CandidateKeys(StringView text) {
  std::vector<String> keys;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    if (end == StringView::npos) end = text.size();
    const StringView line = text.substr(start, end - start);
    const std::size_t eq = line.find(u'=');
    if (eq != StringView::npos) {
      String key = rt::tools::Trim(line.substr(0, eq));
      bool known = key.empty();
      for (const String& k : keys) known = known || AnsiSameText(k, key);
      if (!known) keys.push_back(std::move(key));
    }
    start = end + 1;
  }
  return keys;
}

std::string Utf8(StringView text) { return rt::fuzz::Shown(rt::ToUtf8(text)); }

// What a reader can see of a file: its sections, and every candidate key's
// value in each.
struct Contents {
  std::vector<String> sections;
  std::vector<std::vector<std::pair<String, String>>> values;  // per section: key, value
  bool operator==(const Contents&) const = default;
};

constexpr char16_t kEnvironmentUser[] = u"fuzz-user";
constexpr char16_t kEnvironmentPassword[] = u"fuzz-secret";

// A value no file line can hold, so a missing key shows.
constexpr char16_t kMissing[] = u"\n(missing)";

Contents Read(const TSectionFile& file, const std::vector<String>& keys) {
  Contents contents;
  contents.sections = file.Sections();
  for (const String& section : contents.sections) {
    auto& values = contents.values.emplace_back();
    for (const String& key : keys) {
      const String value = file.ReadString(section, key, kMissing);
      Check((value != kMissing) == file.ValueExists(section, key), "ValueExists and ReadString disagree",
            [&] { return "section [" + Utf8(section) + "], key " + Utf8(key); });
      if (value != kMissing) values.emplace_back(key, value);
    }
  }
  return contents;
}

void CheckShape(const TSectionFile& file, const Contents& contents) {
  for (std::size_t i = 0; i < contents.sections.size(); ++i) {
    const String& name = contents.sections[i];
    Check(rt::tools::Trim(name) == name, "a section name is not trimmed", [&] { return Utf8(name); });
    Check(file.SectionExists(name) && file.SectionExists(UpperAscii(name)), "a listed section is not found",
          [&] { return Utf8(name); });
    for (std::size_t j = 0; j < i; ++j) {
      Check(!AnsiSameText(contents.sections[j], name), "a section is listed twice", [&] { return Utf8(name); });
    }
    for (const auto& entry : contents.values[i]) {
      const String& key = entry.first;
      const String& value = entry.second;
      const auto where = [&] { return "[" + Utf8(name) + "] " + Utf8(key) + "=" + Utf8(value); };
      Check(rt::tools::Trim(value) == value, "a value is not trimmed", where);
      Check(value.find_first_of(u"\r\n") == String::npos, "a value holds a line end", where);
      Check(file.ReadString(UpperAscii(name), UpperAscii(key), kMissing) == value,
            "a key reads differently in other letter case", where);
    }
  }
}

// The sections and keys written out again, as the installation would.
String Rewritten(const Contents& contents) {
  String text;
  for (std::size_t i = 0; i < contents.sections.size(); ++i) {
    text += u"[" + contents.sections[i] + u"]\r\n";
    for (const auto& [key, value] : contents.values[i]) text += key + u"=" + value + u"\r\n";
  }
  return text;
}

void CheckDescription(const TSectionFile& file, const String& fileName, rt::framework::TPoolType type) {
  using rt::framework::TDbUserSys;
  rt::framework::TDbUserCollection collection;
  TDbUserSys* item = nullptr;
  try {
    item = TDbUserSys::Create(collection, fileName, type);
  } catch (const rt::framework::EMorvaneException&) {
    Check(collection.Count() == 0 && collection.Index() == -1, "a refused description stays in the collection");
    return;
  }
  // A custom pool names its server elsewhere: the file cannot describe it.
  Check(type != rt::framework::TPoolType::ptCustom, "a custom pool's description was read from the file");
  Check(item != nullptr && collection.Count() == 1 && collection.Index() == 0 && collection.CurrentDbUser() == item,
        "the description read is not the collection's current one");

  const auto& params = item->Params();
  const auto where = [&] { return "parameters:\n" + Utf8(params.Text()); };
  StringView section = u"Database", serverKey = u"ServerName", databaseKey = u"DatabaseName";
  if (type == rt::framework::TPoolType::ptInterface) databaseKey = u"IntDatabaseName";
  if (type == rt::framework::TPoolType::ptMorvaneOnline) section = u"Online";
  const String server = file.ReadString(section, serverKey, u"");
  const String database = file.ReadString(section, databaseKey, u"");
  Check(!server.empty() && !database.empty(), "a description without server or database was accepted", where);
  Check(params.Value(rt::framework::kParamHostName) == server, "the server is not the file's", where);

  const String named = params.Value(rt::framework::kParamDatabase);
  const bool embedded = AnsiSameText(file.ReadString(u"Database", u"Driver", u""), u"sqlite");
  const bool relative =
      database[0] != u'/' && database[0] != u':' && !AnsiSameText(StringView(database).substr(0, 5), u"file:");
  if (embedded && relative) {
    const String beside = rt::FromUtf8(TheFolder().path) + u"/" + database;
    Check(named == beside, "the embedded database's relative name is not taken beside the file", where);
  } else {
    Check(named == database, "the database is not the file's", where);
  }
  // A file without a login takes the environment's (set at start-up).
  Check(params.Value(rt::framework::kParamUserName) == file.ReadString(u"Database", u"UserName", kEnvironmentUser),
        "the login is not the file's or the environment's", where);
  const String password = file.ReadString(u"Database", u"PassWord", kEnvironmentPassword);
  Check(params.Value(rt::framework::kParamPassword) == password, "the password is not the file's", where);
  for (StringView key : {StringView(rt::framework::kParamDriver), StringView(rt::framework::kParamOdbcDriver),
                         StringView(rt::framework::kParamDialect)}) {
    Check(params.Value(key) == file.ReadString(u"Database", key, u""), "a driver key is not the file's", where);
  }

  // Whatever prints the parameters shows every secret as the mask.
  const rt::framework::TNameValueList masked = rt::framework::TNameValueList::Split(params.MaskedText(), u'\n');
  for (std::size_t i = 0; i < masked.Count(); ++i) {
    String name = masked.Name(i);
    if (!rt::framework::IsSecretParamName(name)) continue;
    String value = masked.ValueFromIndex(i);
    if (!value.empty() && value.back() == u'\r') value.pop_back();
    Check(value == rt::framework::kMaskedSecret, "a secret parameter is not masked",
          [&] { return "masked:\n" + Utf8(params.MaskedText()); });
  }

  // Sync finds the description again and adds nothing.
  const int found = collection.Sync(params);
  Check(found == 0 && collection.Count() == 1, "Sync does not find the description it was given", where);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("MORVANE_DB_USER", rt::ToUtf8(kEnvironmentUser).c_str(), 1);
  setenv("MORVANE_DB_PASSWORD", rt::ToUtf8(kEnvironmentPassword).c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const Folder& folder = TheFolder();
  {
    std::ofstream out(folder.file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) rt::fuzz::Fail("cannot write the connection file");
  }
  const String fileName = rt::FromUtf8(folder.file);
  const TSectionFile fromDisk(fileName);
  const String text = Decode(bytes);
  const TSectionFile fromText = TSectionFile::FromText(text, fileName);

  // Every key of every section, as long as that stays cheap.
  std::vector<String> keys = CandidateKeys(text);
  if (keys.size() * fromDisk.Sections().size() > 4000) keys.resize(4000 / fromDisk.Sections().size());
  const Contents contents = Read(fromDisk, keys);
  Check(Read(fromText, keys) == contents, "the file read from disk differs from its text read in memory");
  CheckShape(fromDisk, contents);
  const String again = Rewritten(contents);
  Check(Read(TSectionFile::FromText(again), keys) == contents, "the sections and keys written back read differently",
        [&] { return "written back:\n" + Utf8(again); });

  for (auto type : {rt::framework::TPoolType::ptNormal, rt::framework::TPoolType::ptInterface,
                    rt::framework::TPoolType::ptMorvaneOnline, rt::framework::TPoolType::ptCustom}) {
    CheckDescription(fromDisk, fileName, type);
  }
  return 0;
}
