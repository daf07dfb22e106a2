/*
 * Checks TSectionFile, which reads sectioned "key=value" text, first from an in-memory string and
 * then from files on disk. The first test covers case-insensitive section and key lookup, trimmed
 * names and values, comment lines, lines before any section, and the first of a repeated key
 * winning. The second test decodes the same text from a code-page file and from a marked UTF-8
 * file, and opens a missing file.
 */
#include "framework/sessions/section_file.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_env.h"

namespace rt::framework {
namespace {

using platform::testing::TempFolder;
using platform::testing::WriteBytes;

TEST(SectionFileTest, ReadsSectionsAndKeysWhateverTheirCaseAndSpacing) {
  // The text mixes CRLF, bare LF and bare CR line endings, so every case below also shows that
  // each kind ends a line.
  const TSectionFile file = TSectionFile::FromText(
      u"orphan=ignored\r\n"
      u"; comment=no\r\n"
      u"[Database]\r\n"
      u"  ServerName =  SRV\\SQL  \r\n"
      u"DatabaseName=Hotel=Main\n"
      u"servername=second value ignored\n"
      u"# comment=no\n"
      u"[ Online ]\r"
      u"ServerName=WEB\r"
      u"[database]\n"
      u"UserName=audit\n"
      u"Empty=\n");
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;
  };
  // The first two cases look up with other casing than the text. Only the first "=" splits a line,
  // so "Hotel=Main" keeps its second "=". "<default>" comes back where the key, the section or the
  // line was never read.
  const Case cases[] = {
      {u"Database", u"ServerName", u"SRV\\SQL"},
      {u"DATABASE", u"databasename", u"Hotel=Main"},
      {u"Online", u"ServerName", u"WEB"},
      {u"Database", u"UserName", u"audit"},  // a repeated section adds its keys
      {u"Database", u"Empty", u""},
      {u"Database", u"Missing", u"<default>"},
      {u"Nowhere", u"ServerName", u"<default>"},
      {u"Database", u"orphan", u"<default>"},
      {u"Database", u"; comment", u"<default>"},
  };
  for (const Case& c : cases) {
    // Labels a failure with the section and key of the case that failed.
    SCOPED_TRACE(ToUtf8(String(c.section) + u"/" + c.key));
    EXPECT_EQ(file.ReadString(c.section, c.key, u"<default>"), c.expected);
  }
  EXPECT_TRUE(file.ValueExists(u"database", u"EMPTY"));
  EXPECT_FALSE(file.ValueExists(u"Online", u"DatabaseName"));
  // Each section is listed once, in the spelling first seen: "[database]" merges into "Database",
  // and "[ Online ]" is trimmed.
  EXPECT_EQ(file.Sections(), (std::vector<String>{u"Database", u"Online"}));
}

TEST(SectionFileTest, AFileIsDecodedFromTheAnsiCodePageOrFromUtf8WithAMark) {
  TempFolder tmp;
  platform::testing::FakeEnv env;
  platform::ScopedEnv scoped(env);
  WriteBytes(tmp.Join("ansi.ini"), "[S]\nK=Sm\xF6rg\xE5s\n");
  WriteBytes(tmp.Join("utf8.ini"), "\xEF\xBB\xBF[S]\nK=Sm\xC3\xB6rg\xC3\xA5s\n");
  EXPECT_EQ(TSectionFile(FromUtf8(tmp.Join("ansi.ini"))).ReadString(u"S", u"K", u""), u"Sm\u00F6rg\u00E5s");
  EXPECT_EQ(TSectionFile(FromUtf8(tmp.Join("utf8.ini"))).ReadString(u"S", u"K", u""), u"Sm\u00F6rg\u00E5s");
  // A file that does not exist raises nothing here and reads as having no sections.
  const TSectionFile missing(FromUtf8(tmp.Join("missing.ini")));
  EXPECT_TRUE(missing.Sections().empty());
}

}  // namespace
}  // namespace rt::framework
