#pragma once
// Settings whose value is a secret (the mail account's password, FTP, SMS
// and overbooking passwords, ...): their values never go into the database
// log, a settings change log row, a log line or an exception text; "*****"
// stands there instead. The setting's own row keeps its value.
//
// The rule is the key's: a text setting whose key names a password as the
// platform knows such names ("pwd", "passwd", "password", any letter case)
// or names a secret ("secret"). Settings of other kinds (a Boolean that
// allows password changes, an integer that is a password's least length)
// hold no secret and are logged as they are.

#include "framework/data/settings/catalogue/setting_declarations.h"
#include "platform/text.h"

namespace rt::framework {

bool IsSecretSettingKey(StringView AKey);
bool IsSecretSetting(const TSettingRecord& ARecord);

// The value as a log may show it: masked for a secret setting.
String LoggedSettingValue(const TSettingRecord& ARecord, StringView AValue);

// Remembers a secret setting's value with the platform, so that whatever the
// library writes later masks it. Values shorter than four characters are not
// remembered (masking every "1" of every message would spoil them all); the
// settings layer masks those itself where it writes them.
void RememberSettingSecret(const TSettingRecord& ARecord, StringView AValue);

// Inside a catch block: raises the exception being handled again, of the
// same kind, with every form of ASecret in its message masked; unchanged
// when the message does not hold it or ASecret is empty.
[[noreturn]] void RethrowMaskingSecret(StringView ASecret);

}  // namespace rt::framework
