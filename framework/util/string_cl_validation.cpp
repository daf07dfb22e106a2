// TString: e-mail addresses, payment card numbers and EAN codes.
#include <algorithm>

#include "framework/util/payment_card_table.h"
#include "framework/util/string_cl.h"

namespace rt::framework {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The characters of an unquoted local part.
bool IsAtomChar(char16_t c) {
  // Besides the listed ASCII codes, this admits every code from 128 to 255, so such characters may
  // stand unquoted in the local part.
  return c == 33 || (c >= 35 && c <= 39) || c == 42 || c == 43 || c == 45 || IsDigit(c) || c == 61 || c == 63 ||
         (c >= 65 && c <= 90) || (c >= 94 && c <= 126) || (c >= 128 && c <= 255);
}

// ASCII letters and digits only. The period and hyphen of a domain are handled by the state
// machine, not here.
bool IsDomainChar(char16_t c) { return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// States of a single left-to-right pass: each character either moves the state on or rejects the
// address at once.
enum class MailState {
  kBegin,
  kAtom,
  kQuotedText,
  kQuotedChar,
  kAfterQuote,
  kLocalPeriod,
  kExpectingSubdomain,
  kSubdomain,
  kHyphen,
};

// The Luhn check of ISO/IEC 7812: every second digit from the right doubled.
bool LuhnValid(StringView digits) {
  int sum = 0;
  bool doubled = false;
  // Walks from the last digit. For "18" the 8 counts as 8 and the 1 doubles to 2, so the sum is 10
  // and the check passes.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    int digit = *it - u'0';
    if (doubled) {
      digit *= 2;
      // Same as adding the product's two digits: 7 doubles to 14, which counts as 5.
      if (digit > 9) digit -= 9;
    }
    sum += digit;
    doubled = !doubled;
  }
  return sum % 10 == 0;
}

}  // namespace

// Empty input ends in kBegin and fails. Two periods in a row fail because kLocalPeriod needs an
// atom character or a quote next.
bool TString::ValidEmailAddress(StringView emailAddress) {
  MailState state = MailState::kBegin;
  int subdomains = 1;
  for (const char16_t c : emailAddress) {
    switch (state) {
      case MailState::kBegin:
      case MailState::kLocalPeriod:
        if (IsAtomChar(c)) {
          state = MailState::kAtom;
        } else if (c == u'"') {
          state = MailState::kQuotedText;
        } else {
          return false;
        }
        break;
      case MailState::kAtom:
        if (c == u'@') {
          state = MailState::kExpectingSubdomain;
        } else if (c == u'.') {
          state = MailState::kLocalPeriod;
        } else if (!IsAtomChar(c)) {
          return false;
        }
        break;
      case MailState::kQuotedText:
        if (c == u'"') {
          state = MailState::kAfterQuote;
        } else if (c == u'\\') {
          state = MailState::kQuotedChar;
        } else if (c > 255 || c == u'\r') {
          return false;
        }
        break;
      // The character after a backslash is taken whatever it is, even a quote or a code above 255.
      case MailState::kQuotedChar: state = MailState::kQuotedText; break;
      case MailState::kAfterQuote:
        if (c == u'@') {
          state = MailState::kExpectingSubdomain;
        } else if (c == u'.') {
          state = MailState::kLocalPeriod;
        } else {
          return false;
        }
        break;
      case MailState::kExpectingSubdomain:
        if (!IsDomainChar(c)) return false;
        state = MailState::kSubdomain;
        break;
      case MailState::kSubdomain:
        if (c == u'.') {
          ++subdomains;
          state = MailState::kExpectingSubdomain;
        } else if (c == u'-') {
          state = MailState::kHyphen;
        } else if (!IsDomainChar(c)) {
          return false;
        }
        break;
      case MailState::kHyphen:
        if (IsDomainChar(c)) {
          // A label may hold inner hyphens, but one ending in a hyphen fails, because a period or
          // the end of input then meets kHyphen.
          state = MailState::kSubdomain;
        } else if (c != u'-') {
          return false;
        }
        break;
    }
  }
  return state == MailState::kSubdomain && subdomains >= 2;
}

// Spaces and hyphens are dropped before any check, and an empty result passes with an empty
// message. On success messageText holds the matched type's name; on failure it holds the reason
// after a fixed prefix.
bool TString::ValidCreditCard(StringView cardNumber, String& messageText) {
  String number;
  for (const char16_t c : cardNumber) {
    if (c != u' ' && c != u'-') number += c;
  }
  messageText.clear();
  if (number.empty()) return true;
  auto fail = [&](StringView reason) {
    messageText = String(u"Wrong creditcard number:\r\r") + String(reason);
    return false;
  };
  if (!std::all_of(number.begin(), number.end(), IsDigit)) return fail(u"Invalid characters in cardnumber!");
  const TPaymentCardType* type = FindPaymentCardType(number);
  if (type == nullptr) return fail(u"Unknown Card Type!");
  // The checks run in a fixed order, so a 30-digit number of a known type reports "Length is too
  // long!" before any other length or checksum test.
  if (number.size() > 28) return fail(u"Length is too long!");
  if (number.size() <= 11 || !type->AllowsLength(number.size())) return fail(u"Length is incorrect!");
  if (!LuhnValid(number)) return fail(u"Bad checksum!");
  messageText = type->name;
  return true;
}

bool TString::ValidEANNumber(StringView ean, int length) {
  return length >= 0 && ean.size() == static_cast<std::size_t>(length) && std::all_of(ean.begin(), ean.end(), IsDigit);
}

// Non-digits are dropped and only the last keep digits stay. The size test below counts the raw
// text, separators included. When there are at most keep digits, value is left as it was,
// non-digits and all.
bool TString::ValidateEAN(String& value, int validLength, bool forceStripPrefixChars) {
  // A length below 0 asks for no digits at all.
  const std::size_t keep = static_cast<std::size_t>(std::max(validLength, 0));
  if (value.size() < keep) return false;
  String digits;
  for (const char16_t c : value) {
    if (IsDigit(c)) digits += c;
  }
  if (digits.size() <= keep) return true;
  const StringView prefix = StringView(digits).substr(0, digits.size() - keep);
  const bool zerosOnly = prefix.find_first_not_of(u'0') == StringView::npos;
  // For keep 12, "0012345678905" becomes "012345678905". A leading 9 in place of the 0 fails
  // unless forceStripPrefixChars is set.
  if (!zerosOnly && !forceStripPrefixChars) return false;
  value = digits.substr(digits.size() - keep);
  return true;
}

}  // namespace rt::framework
