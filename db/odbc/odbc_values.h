#pragma once
// Values in the forms the driver reads and writes them that are not plain
// numbers: Currency from decimal text, date-times as timestamp structures.
// Parameter binding and column reading both use them.

#include <string>

#include "db/odbc/odbc_handle.h"
#include "db/value.h"
#include "tools/currency.h"

namespace rt::db::odbc {

// A driver's decimal text (as drivers give DECIMAL and NUMERIC) as Currency,
// read by tools::ParseCurrencyText (blanks around and exponent forms
// allowed; more than four decimals round to nearest, ties to even). Throws
// ConversionError for any other text or a value beyond Currency's range.
// (Currency goes to the driver as tools::FormatCurrencyText(value, 4).)
tools::Currency DecimalToCurrency(const std::string& text);

// The date-time as a timestamp, to the millisecond; throws
// tools::InvalidDate for a value that is no date.
SQL_TIMESTAMP_STRUCT ToTimestamp(TDateTime value);
// The timestamp as a date-time, rounded to the millisecond; throws
// ConversionError for a timestamp that is no date.
TDateTime FromTimestamp(const SQL_TIMESTAMP_STRUCT& ts);

}  // namespace rt::db::odbc
