/*
 * Converts the driver's value forms to and from the framework's: decimal text to Currency, and
 * date-times to and from ODBC timestamps, with failures raised as ConversionError.
 */
#include "db/odbc/odbc_values.h"

#include <optional>

#include "db/error.h"
#include "tools/currency_text.h"
#include "tools/date_helpers.h"

namespace rt::db::odbc {

tools::Currency DecimalToCurrency(const std::string& text) {
  try {
    // An empty result means unreadable text and an overflow means out of range; each gets its own
    // message.
    if (const std::optional<tools::Currency> value = tools::ParseCurrencyText(text)) return *value;
  } catch (const tools::CurrencyOverflow&) {
    throw ConversionError("'" + text + "' is out of the Currency range");
  }
  throw ConversionError("'" + text + "' is not a valid decimal");
}

SQL_TIMESTAMP_STRUCT ToTimestamp(TDateTime value) {
  const platform::LocalTime t = tools::ToLocalTime(value);
  SQL_TIMESTAMP_STRUCT ts{};
  ts.year = static_cast<SQLSMALLINT>(t.year);
  ts.month = static_cast<SQLUSMALLINT>(t.month);
  ts.day = static_cast<SQLUSMALLINT>(t.day);
  ts.hour = static_cast<SQLUSMALLINT>(t.hour);
  ts.minute = static_cast<SQLUSMALLINT>(t.minute);
  ts.second = static_cast<SQLUSMALLINT>(t.second);
  // The timestamp fraction is in nanoseconds, so 123 ms becomes 123'000'000.
  ts.fraction = static_cast<SQLUINTEGER>(t.millisecond) * 1'000'000u;
  return ts;
}

TDateTime FromTimestamp(const SQL_TIMESTAMP_STRUCT& ts) {
  platform::LocalTime t;
  t.year = ts.year;
  t.month = ts.month;
  t.day = ts.day;
  t.hour = ts.hour;
  t.minute = ts.minute;
  t.second = ts.second;
  // Rounds to the nearest millisecond: 2'500'000 gives 3, while 999'600'000 would give 1000 and is
  // held at 999 to stay within the same second.
  t.millisecond = static_cast<int>((ts.fraction + 500'000u) / 1'000'000u);
  if (t.millisecond > 999) t.millisecond = 999;
  try {
    return tools::ToDateTime(t);
  } catch (const tools::InvalidDate&) {
    throw ConversionError("The driver gave an invalid date");
  }
}

}  // namespace rt::db::odbc
