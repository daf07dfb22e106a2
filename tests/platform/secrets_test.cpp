// Secrets in texts: which keys name a password, the forms a password takes
// in a connection text, and the masking of both.

#include "platform/secrets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rt::platform {
namespace {

// Each name is checked after trimming blanks and tabs at both ends and ignoring case. A name
// counts as secret when it holds PWD, PASSWORD or PASSWD anywhere, so "Login_Pwd" and "OldPasswd"
// count. A blank or underscore inside the word breaks it, so "Pass Word", "P W D" and "Pass_wd" do
// not count, and neither does the empty name.
TEST(SecretKeyName, IsPwdOrHoldsPasswordInAnyCaseAndBlanks) {
  struct Case {
    StringView name;
    bool secret;
  };
  const Case cases[] = {
      {u"PWD", true},         {u"pwd", true},    {u"Password", true},   {u"PassWord", true},
      {u" PassWord ", true},  {u"\tPWD ", true}, {u"Login_Pwd", true},  {u"DbPassWord", true},
      {u"OLDPASSWORD", true}, {u"UID", false},   {u"User_Name", false}, {u"Pass Word", false},
      {u"P W D", false},      {u"", false},      {u"DRIVER", false},    {u"passwrd", false},
      {u"PASSWD", true},      {u"Passwd", true}, {u"OldPasswd", true},  {u"Pass_wd", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSecretKeyName(c.name), c.secret) << ToUtf8(c.name);
}

// SecretForms lists the braced form with every } doubled, then the doubled form without braces,
// then the value itself. For example, "a}b}}c" doubles to "a}}b}}}}c" (9 characters) and braces to
// "{a}}b}}}}c}" (11). When doubling changes nothing, as for "plain" or "{x;y", only two forms
// remain, and an empty value has none.
TEST(SecretForms, AreBracedDoubledAndPlainLongestFirst) {
  struct Case {
    StringView value;
    std::vector<String> forms;
  };
  const std::vector<Case> cases = {
      {u"a}b}}c", {u"{a}}b}}}}c}", u"a}}b}}}}c", u"a}b}}c"}},
      {u"plain", {u"{plain}", u"plain"}},  // nothing to double: the doubled form is the value
      {u"{x;y", {u"{{x;y}", u"{x;y"}},
      {u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SecretForms(c.value), c.forms) << ToUtf8(c.value);
}

// A plain value ends at a semicolon or line break, and a braced value ends at its first unpaired
// }. An unclosed brace hides the rest of the text, and blanks after the value stay. Password keys
// are found in the text as it was, so a secret masked inside a key still leaves it a key.
// Overlapping secrets merge into one mask.
TEST(MaskSecretText, HidesPasswordKeysInEveryFormAndTheSecretsThemselves) {
  struct Case {
    const char* what;
    StringView text;
    std::vector<String> secrets;
    StringView expected;
  };
  const std::vector<Case> cases = {
      {"a plain value runs to the next semicolon", u"UID=u;PWD=hush;SERVER=s", {}, u"UID=u;PWD=#;SERVER=s"},
      {"a plain value ends at a line break", u"Password=hush\r\nHostName=db", {}, u"Password=#\r\nHostName=db"},
      {"a braced value runs to its closing brace, }} inside", u"PWD={a;b}}c};UID=u", {}, u"PWD=#;UID=u"},
      {"blanks around the key and after the =", u"x; PassWord = {a}}b} ;y", {}, u"x; PassWord = # ;y"},
      {"any key holding password or pwd",
       u"DbPassword=1;Login_PWD=2;OldPwd=3",
       {},
       u"DbPassword=#;Login_PWD=#;OldPwd=#"},
      {"the key runs back to the last delimiter",
       u"[Driver]Login failed, Password=x (28000)",
       {},
       u"[Driver]Login failed, Password=#"},
      {"a brace never closed hides the rest", u"PWD={open;UID=u", {}, u"PWD=#"},
      {"an = inside a braced value is no key", u"PWD={a=b;pwd=c};UID=u", {}, u"PWD=#;UID=u"},
      {"other keys keep their values",
       u"DRIVER={SQL Server};UID=night;DATABASE=Hotel",
       {},
       u"DRIVER={SQL Server};UID=night;DATABASE=Hotel"},
      {"an empty value stays empty", u"PWD=;UID=u", {}, u"PWD=;UID=u"},
      {"the secret as it is, anywhere",
       u"Login failed with a}b;c for night",
       {u"a}b;c"},
       u"Login failed with # for night"},
      {"the secret braced, under a label of its own",
       u"Credential={a}}b;c} refused",
       {u"a}b;c"},
       u"Credential=# refused"},
      {"the secret doubled without braces", u"seen a}}b;c here", {u"a}b;c"}, u"seen # here"},
      {"a secret inside a key still leaves the key a password key", u"xPassword=y", {u"ss"}, u"xPa#word=#"},
      {"overlapping secrets are hidden whole", u"1 xabcdef 2", {u"xab", u"abcdef"}, u"1 # 2"},
      {"a secret that looks like the mask", u"a star * here", {u"*"}, u"a star # here"},
      {"every occurrence", u"xx and xx", {u"xx"}, u"# and #"},
      {"non-ASCII letters", u"Lösen=Öre; pwd=Åsa", {u"Öre"}, u"Lösen=#; pwd=#"},
  };
  // The case's description goes into the failure message, so the case that failed is named.
  for (const Case& c : cases) {
    EXPECT_EQ(MaskSecretText(c.text, c.secrets, u"#"), c.expected) << c.what;
  }
}

// RememberSecret keeps state between calls, because the later MaskKnownSecrets calls get no secret
// list. Remembering the same value twice still gives one mask per occurrence. A value of only
// blanks is not kept, so "a \t b" stays as it is.
TEST(KnownSecrets, AreMaskedOnceRememberedButBlankValuesAreNot) {
  const String secret = u"Kn0wn}Secret;{x";
  const String text = u"echo {Kn0wn}}Secret;{x} and Kn0wn}Secret;{x and Kn0wn}}Secret;{x";
  EXPECT_EQ(MaskKnownSecrets(text), text) << "nothing is known before it is remembered";
  RememberSecret(secret);
  RememberSecret(secret);
  RememberSecret(u" \t ");
  // All three forms in the text (braced with a doubled brace, as it is, and doubled without
  // braces) are each replaced by the default mask "*****".
  EXPECT_EQ(MaskKnownSecrets(text), u"echo ***** and ***** and *****");
  EXPECT_EQ(MaskKnownSecrets(u"a \t b"), u"a \t b");
  // A mask passed in replaces the default "*****".
  EXPECT_EQ(MaskKnownSecrets(u"Kn0wn}Secret;{x", u"~"), u"~");
  // The key rule applies also without any known secret in the text.
  EXPECT_EQ(MaskKnownSecrets(u"PWD=other"), u"PWD=*****");
}

}  // namespace
}  // namespace rt::platform
