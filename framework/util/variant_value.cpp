/*
 * Holds one loosely typed value in a std::variant whose alternative index doubles as the Kind, and
 * turns it into text or a kind name for messages. ToText dispatches on the kind: integers go to
 * FormatText, floats to FloatToText, and date-times to a local formatter that pads each calendar
 * field. Elements gives a read-only view of an array's members. EVariantTypeCastError builds its
 * message once and keeps it both as the exception text and as a String.
 */
#include "framework/util/variant_value.h"

#include "framework/util/morvane_exception.h"
#include "framework/util/text_format.h"
#include "tools/date_helpers.h"

namespace rt::framework {

namespace {

// Two digits, or three for milliseconds, with leading zeros.
void AppendPadded(String& text, int value, int width) {
  // Shorter numbers get zeros in front, so 7 at width 2 gives "07" and 5 at width 3 gives "005";
  // longer numbers are kept whole.
  String digits = FromAscii(std::to_string(value));
  if (static_cast<int>(digits.size()) < width) text.append(static_cast<std::size_t>(width) - digits.size(), u'0');
  text += digits;
}

String DateTimeText(double days) {
  platform::LocalTime time;
  try {
    // The conversion throws for a day count that has no calendar date, so the fallback below still
    // shows the value.
    time = tools::ToLocalTime(days);
  } catch (const tools::InvalidDate&) {
    // No calendar day (NaN, beyond the year 9999): the number itself.
    return FloatToText(days);
  }
  String text;
  AppendPadded(text, time.year, 4);
  text += u'-';
  AppendPadded(text, time.month, 2);
  text += u'-';
  AppendPadded(text, time.day, 2);
  text += u' ';
  AppendPadded(text, time.hour, 2);
  text += u':';
  AppendPadded(text, time.minute, 2);
  text += u':';
  AppendPadded(text, time.second, 2);
  // Milliseconds of 250 add ".250"; a whole second ends the text at the seconds field.
  if (time.millisecond != 0) {
    text += u'.';
    AppendPadded(text, time.millisecond, 3);
  }
  return text;
}

}  // namespace

const std::vector<Variant>& Variant::Elements() const {
  // A static empty vector lets non-array values return a reference that stays valid for the whole
  // program.
  static const std::vector<Variant> kNone;
  const auto* elements = std::get_if<std::vector<Variant>>(&value_);
  return elements != nullptr ? *elements : kNone;
}

String Variant::ToText() const {
  switch (GetKind()) {
    case Kind::kUnassigned:
    case Kind::kNull: return String();
    case Kind::kBoolean: return std::get<bool>(value_) ? u"True" : u"False";
    case Kind::kInteger: return FormatText(u"%d", {std::get<std::int64_t>(value_)});
    case Kind::kFloat: return FloatToText(std::get<double>(value_));
    case Kind::kText: return std::get<String>(value_);
    // Breaks out of the switch to the throw below, since an array is the only kind without a text.
    case Kind::kArray: break;
    case Kind::kCurrency: return FromAscii(std::get<tools::Currency>(value_).ToString());
    case Kind::kDateTime: return DateTimeText(std::get<DateTimeBox>(value_).days);
    case Kind::kBlob: {
      // Byte for character, as a blob read into a string: never fails, so
      // error messages that list values can always be written.
      const std::string& bytes = std::get<BlobBox>(value_).bytes;
      String text;
      text.reserve(bytes.size());
      for (unsigned char c : bytes) text += static_cast<char16_t>(c);
      return text;
    }
  }
  throw EMorvaneException(u"Variant", u"ToText", u"An array of values cannot be read as text");
}

String Variant::TypeName() const {
  switch (GetKind()) {
    case Kind::kUnassigned: return u"Empty";
    case Kind::kNull: return u"Null";
    case Kind::kBoolean: return u"Boolean";
    case Kind::kInteger: {
      const std::int64_t value = std::get<std::int64_t>(value_);
      // 2147483647 reads as "Integer" and 2147483648 as "Int64".
      return value >= INT32_MIN && value <= INT32_MAX ? u"Integer" : u"Int64";
    }
    case Kind::kFloat: return u"Double";
    case Kind::kText: return u"UnicodeString";
    case Kind::kArray: return u"Array";
    case Kind::kCurrency: return u"Currency";
    case Kind::kDateTime: return u"Date";
    case Kind::kBlob: return u"Blob";
  }
  return u"Unknown";
}

// The base is built first, so what() already holds the UTF-8 message when message_ decodes it back
// into a String.
EVariantTypeCastError::EVariantTypeCastError(StringView fromType, StringView toType)
    : std::runtime_error(
          ToUtf8(u"Could not convert variant of type (" + String(fromType) + u") into type (" + String(toType) + u")")),
      message_(FromUtf8(what())) {}

}  // namespace rt::framework
