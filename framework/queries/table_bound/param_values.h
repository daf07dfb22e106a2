#pragma once
// A statement parameter set from a table definition's value by the
// attribute's data type, as a table-bound query binds its values.

#include "db/connection.h"
#include "framework/data/data_classes.h"
#include "framework/util/variant_value.h"
#include "platform/text.h"

namespace rt::framework::table_bound {

// Nothing for NULL (or nothing). A text value is always bound as text, a
// blob as its bytes.
// Otherwise by data type: texts as text; the integer types and bytes as
// integers; Booleans; floats rounded to four decimals and amounts as
// currency (a BCD or FMT-BCD column alike); dates, times, date-times and
// time stamps as date-times. Any other type fails with EMorvaneException
// "<class>.CreateParamSQL: : Variant Field "<field>" Value of type "<kind>"
// does not match the original Field DataType "<type>"".
void SetParamValue(db::Param& AParam, StringView AFieldName, TFieldType ADataType, const Variant& AValue,
                   StringView AClassName);

}  // namespace rt::framework::table_bound
