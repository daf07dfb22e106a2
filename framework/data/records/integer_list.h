#pragma once
// Numbers that the record classes write into a statement's text (a caller's
// list of departments, the keys of a dataset's rows): only whole numbers in
// the range of Integer ever get there, written back in plain decimal, so no
// text from outside becomes part of a statement.

#include <optional>
#include <vector>

#include "db/value.h"
#include "platform/text.h"

namespace rt::framework {

// Blanks around it, an optional sign and decimal digits, within Integer's
// range; none otherwise.
std::optional<int> ParseInteger(StringView AText);

// The items of a comma-separated list as "1,2,3". An item that is not an
// integer fails with EMorvaneException "<class>.<operation>: '<item>' in the
// list '<list>' is not an integer".
String IntegerCSV(StringView AList, StringView AClassName, StringView AOperation);

// A value as Integer: an integer within range, or a text ParseInteger takes.
// Anything else (NULL, a fraction, another text) fails with
// EMorvaneException "<class>.<operation>: The value '<value>' is not an
// integer".
int IntegerOf(const db::Value& AValue, StringView AClassName, StringView AOperation);

// An integer in plain decimal.
String IntegerText(std::int64_t AValue);

}  // namespace rt::framework
