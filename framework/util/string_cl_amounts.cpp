// TString: amounts read from what a clerk types.
#include <optional>
#include <string>

#include "framework/util/format_settings.h"
#include "framework/util/string_cl.h"
#include "tools/currency_text.h"
#include "tools/text_helpers.h"

namespace rt::framework {
namespace {

using tools::Currency;
using tools::Trim;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads digits, minus signs and decimal separators as StrToCurr reads them
// with the given decimal separator: an optional minus, digits and at most one
// separator; any other character, or an amount beyond the Currency range,
// reads as nothing.
bool TryReadAmount(StringView text, char16_t decimalSeparator, Currency& value) {
  std::string plain;
  for (char16_t c : text) {
    if (c == decimalSeparator) {
      plain += '.';
    } else if (IsDigit(c) || c == u'-') {
      plain += static_cast<char>(c);
    } else {
      return false;
    }
  }
  try {
    const std::optional<Currency> read = tools::ParseCurrencyText(plain);
    if (!read) return false;
    value = *read;
    return true;
  } catch (const tools::CurrencyOverflow&) {
    return false;
  }
}

}  // namespace

Currency TString::ToCurrDef(StringView text, Currency defaultValue) {
  if (Trim(text).empty()) return defaultValue;
  const char16_t decimalSeparator = FormatSettings().DecimalSeparator;
  String kept;
  for (char16_t c : text) {
    if (c == u'-' || IsDigit(c) || c == decimalSeparator) kept += c;
  }
  Currency value;
  if (TryReadAmount(kept, decimalSeparator, value)) return value;
  if (TryReadAmount(kept, TFormatSettings::Danish().DecimalSeparator, value)) return value;
  return defaultValue;
}

Currency TString::ToCurr(StringView text) { return ToCurrDef(text, Currency()); }

void TString::ExtractCurrencyNumberAndCurrencyCode(StringView text, Currency& currencyValue, String& currencyCode) {
  const String trimmed = Trim(text);
  if (trimmed.empty()) return;
  currencyValue = Currency();
  currencyCode.clear();
  String amount;
  std::size_t i = 0;
  for (; i < trimmed.size(); ++i) {
    const char16_t c = trimmed[i];
    if (c == u'\u00A0') continue;  // a no-break space between groups of thousands
    if (!IsDigit(c) && c != u',' && c != u'-' && c != u'.') break;
    amount += c;
  }
  for (char16_t c : Trim(StringView(trimmed).substr(i))) {
    if (c != u' ') currencyCode += c;
  }
  if (!Trim(amount).empty()) currencyValue = ToCurr(amount);
}

}  // namespace rt::framework
