/*
 * Decides by kind and key which settings hold secrets, and keeps their values out of logs and
 * exception texts. LoggedSettingValue masks for logs, and RememberSettingSecret hands long enough
 * values to the platform's masking. RethrowMaskingSecret rebuilds a handled exception with its
 * message masked.
 */
#include "framework/data/settings/setting_secrets.h"

#include <exception>
#include <stdexcept>

#include "db/error.h"
#include "framework/sessions/name_value_list.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/util/text_case.h"
#include "platform/secrets.h"

namespace rt::framework {

namespace {

// e.g. "abcd" is remembered, "abc" is not.
constexpr std::size_t kLeastRememberedLength = 4;

// The framework's exceptions rebuilt around a finished message.
template <class Base>
class Masked : public Base {
 public:
  // Passes the already masked text through Base's PreparedMessage constructor, so the message is
  // kept as given.
  explicit Masked(String message) : Base(typename Base::PreparedMessage{}, std::move(message)) {}
};

String Mask(StringView AText, StringView ASecret) {
  return platform::MaskSecretText(AText, {String(ASecret)}, kMaskedSecret);
}

}  // namespace

bool IsSecretSettingKey(StringView AKey) {
  // e.g. a key "MailSecretToken" matches by its upper-cased "SECRET".
  return platform::IsSecretKeyName(AKey) || AnsiUpperCase(AKey).find(u"SECRET") != String::npos;
}

bool IsSecretSetting(const TSettingRecord& ARecord) {
  // Only text and unknown kinds can be secret, whatever the key says.
  const bool text = ARecord.Kind == TSettingKind::skString || ARecord.Kind == TSettingKind::skUnknown;
  return text && IsSecretSettingKey(ARecord.SearchKey);
}

String LoggedSettingValue(const TSettingRecord& ARecord, StringView AValue) {
  return IsSecretSetting(ARecord) ? String(kMaskedSecret) : String(AValue);
}

void RememberSettingSecret(const TSettingRecord& ARecord, StringView AValue) {
  if (AValue.size() >= kLeastRememberedLength && IsSecretSetting(ARecord)) platform::RememberSecret(AValue);
}

void RethrowMaskingSecret(StringView ASecret) {
  const std::exception_ptr current = std::current_exception();
  try {
    throw;
  } catch (const std::exception& e) {
    const String text = FromUtf8(e.what());
    // First pass: with no secret, or when masking leaves the text as it is, the original object is
    // raised again unchanged, as is anything not derived from std::exception.
    if (ASecret.empty() || Mask(text, ASecret) == text) std::rethrow_exception(current);
  } catch (...) {
    std::rethrow_exception(current);
  }
  // Second pass: handlers are tried in order, so a type listed earlier wins; anything not matched
  // earlier becomes an EGeneralError with the masked text.
  try {
    throw;
  } catch (const ERangeError& e) {
    throw ERangeError(Mask(e.Message(), ASecret));
  } catch (const EGeneralError& e) {
    throw EGeneralError(Mask(e.Message(), ASecret));
  } catch (const EBrokenConnectionException& e) {
    throw Masked<EBrokenConnectionException>(Mask(e.Message(), ASecret));
  } catch (const EMorvaneException& e) {
    throw Masked<EMorvaneException>(Mask(e.Message(), ASecret));
  } catch (const db::ConversionError& e) {
    // Database errors keep their native code; only the text is masked.
    throw db::ConversionError(ToUtf8(Mask(FromUtf8(e.what()), ASecret)), e.NativeCode());
  } catch (const db::DbError& e) {
    throw db::DbError(ToUtf8(Mask(FromUtf8(e.what()), ASecret)), e.NativeCode());
  } catch (const std::exception& e) {
    throw EGeneralError(Mask(FromUtf8(e.what()), ASecret));
  }
}

}  // namespace rt::framework
