#pragma once
// Passwords in texts. The library hands a password to a database driver
// inside a connection text, and drivers echo that text in their messages:
// as given, braced, escaped, under labels of their own. This unit knows which
// keys name a password and every form a value takes in a connection text,
// and it keeps the secret values this process has read or handed to a
// driver, so that whatever leaves the library (log lines, message boxes) is
// masked against all of them. It sits in the lowest layer so that every
// layer above can register what it reads and mask what it writes.

#include <vector>

#include "platform/text.h"

namespace rt::platform {

// What a masked secret reads as in the library's messages.
inline constexpr char16_t kSecretMask[] = u"*****";

// Whether a key names a password: trimmed of blanks, in any letter case, it
// contains "pwd", "passwd" or "password" ("PWD", "Password", " PassWord ",
// "Login_Pwd", the staff table's "PASSWD").
bool IsSecretKeyName(StringView name);

// The forms a value takes in a connection text, longest first, each once:
// braced ("{" + the value with every "}" doubled + "}"), with its "}"
// doubled but without the braces, and as it is. None for an empty value.
std::vector<String> SecretForms(StringView value);

// The text with the value of every password key and every form of each of
// the secrets replaced by mask (a run of masked characters by one mask).
// A key is what stands between an "=" and the ";", "=", brace or line break
// before it; blanks around it and after the "=" do not count. Its value is
// braced when it opens with "{" and then runs to the closing "}" ("}}"
// stands for one "}"; a brace never closed runs to the end of the text),
// otherwise it runs to the next ";" or line break.
String MaskSecretText(StringView text, const std::vector<String>& secrets, StringView mask);

// Creates the store of remembered secrets now, so that it is destroyed only
// after whatever is created later: the library calls this at load, so that
// its unload still masks. Its first use creates it too; once it is
// destroyed, nothing more is remembered.
void PrepareSecretStore() noexcept;

// Remembers a secret for MaskKnownSecrets, for the rest of the load. A
// value without a visible character is not remembered: masking every blank
// of every message would hide nothing and spoil them all.
void RememberSecret(StringView value);

// MaskSecretText with every remembered secret.
String MaskKnownSecrets(StringView text, StringView mask = kSecretMask);

}  // namespace rt::platform
