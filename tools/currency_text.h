#pragma once
// Currency as decimal text: the one reader and the one writer of every layer
// (values read from text, driver DECIMAL and NUMERIC columns, parameters sent
// as text, messages).

#include <optional>
#include <string>
#include <string_view>

#include "tools/currency.h"

namespace rt::tools {

// Reads a decimal text as Currency, in exact decimal arithmetic (no detour
// through a binary floating-point value):
//
//   [blanks] [+|-] (digits [. [digits]] | . digits) [(e|E) [+|-] digits] [blanks]
//
// where blanks are spaces, tabs, CRs and LFs ("12", " -1234.5 ", "+.5",
// "7.", "1.5E+2", "-2e-5"). Nothing else is a number: no thousands
// separators, no decimal comma, no hexadecimal, no "inf" or "nan", no
// trailing text ("12abc").
//
// More than four decimals round to the nearest ten-thousandth, ties to even
// ("0.00005" -> 0, "0.00015" -> 0.0002, "-0.00025" -> -0.0002; "0.000050001"
// -> 0.0001): the rule of Currency::FromExtended, so a text rounds as the same
// number does when it comes as a floating-point value that holds it exactly,
// and the rule of the other Currency roundings of the database layer (a
// Currency read as an integer). The sign goes with the magnitude, so a value
// rounds to the same magnitude whatever its sign; "-0" and "-0.00001" are 0.
//
// Returns nothing when the text is not a number of that form. Throws
// CurrencyOverflow when it is one but its rounded value lies outside the
// Currency range, -922337203685477.5808 .. 922337203685477.5807 (so
// "1e400" overflows while "1e-400" is 0, and "0e999" is 0).
std::optional<Currency> ParseCurrencyText(std::string_view text);

// "-1234.5": the whole number, then the decimals with the trailing zeros
// dropped down to `minimumDecimals` (0..4; std::invalid_argument otherwise),
// and no "." when there are none:
//   0: the shortest text, "-1234.5", "12" (Currency::ToString);
//   2: money, "1234.50", "1.055", "-0.0001";
//   4: four fixed decimals, "-1234.5000" (parameters sent to a server as text).
// ParseCurrencyText reads each of them back exactly.
std::string FormatCurrencyText(Currency value, int minimumDecimals = 0);

}  // namespace rt::tools
