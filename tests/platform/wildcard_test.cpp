/*
 * Checks MatchesWildcard on file names. ? takes exactly one character and * any run, even an empty
 * one. Every other character, brackets and backslash included, must match literally and with the
 * same case.
 */
#include "platform/wildcard.h"

#include <gtest/gtest.h>

namespace rt::platform {
namespace {

TEST(MatchesWildcard, QuestionMarkIsOneCharacterAndStarAnyRun) {
  struct Case {
    String name;
    String pattern;
    bool matches;
  };
  // "abcbd" against "a*bd" needs the star to go on past the first b. "å" fills one ? because
  // matching counts characters, not encoded bytes.
  const Case cases[] = {
      {u"PICB20141201.TXT", u"PICB201412??.TXT", true},
      {u"PICB201412AB.TXT", u"PICB201412??.TXT", true},
      {u"PICB2014121.TXT", u"PICB201412??.TXT", false},
      {u"PICB201412123.TXT", u"PICB201412??.TXT", false},
      {u"picb20141201.txt", u"PICB201412??.TXT", false},
      {u"PICB20141201.TXT.bak", u"PICB201412??.TXT", false},
      {u"PICB2014120\u00E5.TXT", u"PICB201412??.TXT", true},  // one character, two bytes on disk
      {u"", u"*", true},
      {u"", u"?", false},
      {u"abc", u"*", true},
      {u"abc", u"a*c", true},
      {u"abc", u"a*b*c*", true},
      {u"abcbd", u"a*bd", true},
      {u"abcbe", u"a*bd", false},
      {u"[x]", u"[x]", true},
      {u"x", u"[x]", false},
      {u"a\\b", u"a\\b", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << ToUtf8(c.name) << " ~ " << ToUtf8(c.pattern);
  }
}

}  // namespace
}  // namespace rt::platform
