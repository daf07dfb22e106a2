#pragma once
// TString: the framework's toolbox for text, all class operations. Positions
// are 1-based, 0 meaning not found; a character is one UTF-16 code unit.
// Upper and lower casing and ordering are those of text_case.h.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/util/base_cl.h"
#include "framework/util/enum_set.h"
#include "framework/util/sys_char_set.h"
#include "framework/util/system_types.h"
#include "framework/util/text_format.h"
#include "framework/util/variant_value.h"
#include "platform/text.h"
#include "tools/currency.h"
#include "tools/date_helpers.h"

namespace rt::framework {

using ShortStringArray = std::vector<String>;

class TString : public TBaseCL {
 public:
  // --- Tokens and lists ---

  // The text of s before the first token; s loses it and the token. Without a
  // token the whole of s is returned and s becomes empty.
  static String ResolveNextToken(String& s, char16_t token);
  // The pieces between separators, empty ones included; none for empty text.
  static ShortStringArray Explode(StringView text, char16_t separator);
  static String Implode(const std::vector<String>& list, char16_t separator);
  // beginStr + item + endStr for each item, joined with separatorStr.
  static String ArrayToCSV(StringView separatorStr, StringView beginStr, StringView endStr,
                           const std::vector<String>& items);
  // emptyValue for an empty str; else the position of sep + subStr + sep in
  // str, both upper-cased. str already carries its enclosing separators.
  static int PosCSV(StringView subStr, StringView str, int emptyValue, StringView sep);
  // The smallest position of startValue + subStr + endValue over the start and
  // end values given (an array, or one value standing alone); 0 when none
  // occurs. Counts beyond an array's length are cut to its length.
  static int PosToken(StringView subStr, StringView str, int startCount, int endCount, const Variant& startValues,
                      const Variant& endValues, bool breakAfterFirstMatch);
  // The items that read as whole numbers of at least 0, in order.
  static String ValidNumberCSV(StringView value, char16_t separator);
  static String ReservationStatusToCSV(TReservationStatusSet statusSet);
  static String ReservationTypeToCSV(TReservationTypeSet typeSet);
  // The ordinals 0 to 31 of the members of a set held in `size` bytes (1, 2
  // or 4; any other size reads as empty), joined with ",".
  static String SetToCSV(std::uint64_t bits, int size);
  template <class E, int Count>
  static String SetToCSV(const EnumSet<E, Count>& set) {
    return SetToCSV(set.Bits(), Count <= 8 ? 1 : Count <= 16 ? 2 : Count <= 32 ? 4 : 0);
  }
  static String ConcatWithWildcard(StringView target, StringView source, StringView wildcard);
  // Whether every text occurs in aString, ignoring case; an empty text
  // occurs nowhere (as a search for it finds nothing).
  static bool TextInString(const std::vector<String>& texts, StringView aString);
  static bool IndexOf(StringView value, const std::vector<String>& array);
  static int StringArrayElementMaxLength(const std::vector<String>& array);
  static int CharacterCount(char16_t c, StringView text);
  static bool Unique(StringView text);
  static int CountPos(StringView subStr, StringView s);
  static int LastPos(StringView subStr, StringView s);

  // --- Tags ---
  static String TagAdd(StringView tag, StringView text);
  static bool TaggedToString(StringView tag, StringView taggedValue, String& text);

  // --- Cleaning ---
  static String StripBrackets(StringView text);
  static String StripInvalidFileChars(StringView value, StringView replaceChar);
  static String StripInvalidComponentNameChars(StringView value, StringView replaceChar);
  static bool ValidFileName(StringView fileName);
  static String StripInvalidChars(StringView text, StringView validChars, StringView replaceChar);
  static String StripInvalidChars(StringView text, StringView validChars, bool onlyLeading, char16_t leadingChar,
                                  StringView replaceChar);
  static String StripInvalidSQLChars(StringView value);
  static String StripHTMLTags(StringView html);
  static String StripRTFTags(StringView rtf);
  static String TrimTrailingLineFeed(StringView text);
  static String RightTrimChars(StringView s, StringView chars);
  static String FastKeepChars(StringView text, const TSysCharSet& chars);
  static bool ValidateString(StringView text, const TSysCharSet& validChars);
  static String QualifyString(StringView text);
  static String ExtractNumbers(StringView text);
  // A pattern text for SQL Server's LIKE.
  static String EscapeString(StringView text);
  // A value encoded for a URL query.
  static String ConvertParam(StringView param);
  static int CompareStr(String& str, StringView aStr, TCompareOptionSet options);

  // --- Formatting ---
  static String LeftPadStr(StringView text, char16_t c, int length);
  static String FormatNumber(std::int32_t number, int digits);
  static String FormatReferenceNumber(std::int32_t number);
  static String FormatGuestNumber(std::int32_t number);
  static String FormatCompleteNumber(std::int32_t referenceNumber, std::int32_t guestNumber, bool fullLength,
                                     char16_t c);
  static String LeadingZeros(int numDigits, std::int32_t value);
  static String AKIntToStrNoZero(std::int32_t value);
  // "#,##0" and, for decimals above 0, "." and that many "0"; halves round
  // away from zero.
  static String FormatPrice(std::uint8_t numberOfDecimalsInPrices, tools::Currency value,
                            const NumberSeparators& separators = {});
  static String FormatFullName(StringView format, StringView firstName, StringView lastName, StringView middleName);
  // The text lower-cased (AnsiLowerCase), then an ASCII letter at its start
  // or after a blank upper-cased: "hELLO wORLD" -> "Hello World"; a letter
  // beyond ASCII there stays lower-case.
  static String UpcaseFirstChar(StringView text);
  // The text trimmed, or "(Empty)".
  static String Empty(StringView text);
  static String VarToStrDef(const Variant& value, StringView defaultValue);
  static bool IsNumeric(StringView text);
  static String SmokerToStr(TSmokerStatus smoker);
  static TSmokerStatus StrToSmoker(StringView text);
  static String RemoveCountryCodeFromPhoneMask(StringView phoneMask);
  // A key filter for edit boxes: backspace, comma and digits pass, others become 0.
  static void NumKeyCommaOnly(char16_t& key);
  // 16 upper-case hexadecimal digits of a new GUID; empty when none can be made.
  static String GetGlobalUniqueIdentifier();
  // Random digits 0 to 8 (never 9).
  static String RandomNumbers(int length);
  static String RandomString(int length);

  // --- Validation and conversion ---
  // Each reads the process's format settings (format_settings.h) when called.

  // Lenient dates and times (string_cl_dates.cpp). A date of 0 means none.
  // QualifyDateTime of the text, read back as date and time; 0 when nothing
  // can be read.
  static tools::TDateTime ToDateTime(StringView date);
  // The text split at its first blank: QualifyDate of the date part (the
  // system date being today) and QualifyTime of the time part.
  static String QualifyDateTime(StringView dateTime);
  // The date read from the text ("15", "1503", "150314", "20140315", ...),
  // written with resultFormat or the short date format; empty when none.
  static String QualifyDate(tools::TDateTime systemDate, StringView date, StringView resultFormat);
  // The time read from the text ("9", "930", "09.30", ...) as hours and
  // minutes; empty when none. Leaves the process's short and long time
  // formats changed.
  static String QualifyTime(StringView time);
  // The time QualifyTime reads; -1.0 when none.
  static tools::TDateTime ToTime(StringView date);
  // A year of four digits; 51 to 99 in the 1900s, 1 to 50 in the 2000s.
  static String QualifyYear(StringView year);

  // Amounts (string_cl_amounts.cpp).
  // The amount in the text, signs and separators of thousands ignored;
  // defaultValue when there is none.
  static tools::Currency ToCurrDef(StringView text, tools::Currency defaultValue);
  static tools::Currency ToCurr(StringView text);
  // "1 234,50 SEK": the leading amount and the currency code after it. An
  // empty text changes neither.
  static void ExtractCurrencyNumberAndCurrencyCode(StringView text, tools::Currency& currencyValue,
                                                   String& currencyCode);

  // Validation (string_cl_validation.cpp).
  static bool ValidEmailAddress(StringView emailAddress);
  // Whether the number is one of a known card type, of its length and with
  // its check digit; messageText says why not, or names the type.
  static bool ValidCreditCard(StringView cardNumber, String& messageText);
  static bool ValidEANNumber(StringView ean, int length);
  // Whether the value holds an EAN of validLength digits; a longer one loses
  // its leading digits when they are zeros or forceStripPrefixChars is set.
  static bool ValidateEAN(String& value, int validLength, bool forceStripPrefixChars);

  // Base64 and the 7-bit alphabet (string_cl_mime.cpp).
  // Base64 of the size bytes at data; throws EMimeError.
  static String MIMEEncode(const void* data, int size);
  // The bytes of a Base64 text, the last `discard` of them padding that the
  // caller drops; characters outside the alphabet are skipped. Throws
  // EMimeError "Invalid Mime Code" for a text ending in "=" and one other
  // character.
  static std::vector<std::uint8_t> MIMEDeCode(StringView code, int& discard);
  // Each character as its code in the GSM 03.38 default alphabet; one not
  // in it as its low 8 bits.
  static std::string ConvertTo7Bit(StringView text);
};

}  // namespace rt::framework
