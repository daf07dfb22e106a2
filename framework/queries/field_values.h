#pragma once
// The small conversions between the query layer's two value kinds: the
// database's typed values (db::Value) in rows and parameters, and the
// framework's variants in table definitions; and the ";"-separated field
// name lists that locates and relations take.

#include <vector>

#include "db/value.h"
#include "framework/queries/query_types.h"
#include "framework/util/variant_value.h"
#include "platform/text.h"

namespace rt::framework {

// The names of a ";"-separated list, each trimmed; empty names are dropped.
std::vector<String> SplitFieldNames(StringView ANames);

// Whether a field's value matches a located value: both NULL, or equal as
// text without regard to case.
bool SameFieldValue(const db::Value& AField, const db::Value& AValue);

// A variant as a database value: NULL and nothing give NULL; an amount, a
// date-time and a blob keep their kind; an array has no database value
// (EMorvaneException).
db::Value VariantToValue(const Variant& AValue);
// A database value as a variant: NULL gives the NULL variant; an amount, a
// date-time and a blob keep their kind.
Variant ValueToVariant(const db::Value& AValue);

// A variant read as one type, as the host platform converts variants: NULL,
// nothing and an array fail with EVariantTypeCastError; a text that does not
// read as the type fails with the database layer's ConversionError.
std::int64_t VariantAsInteger(const Variant& AValue);
double VariantAsFloat(const Variant& AValue);
tools::Currency VariantAsCurrency(const Variant& AValue);  // rounded to four decimals
bool VariantAsBoolean(const Variant& AValue);
db::TDateTime VariantAsDateTime(const Variant& AValue);

// Time stamps and date-times: the blank time stamp is the date-time 0; a
// time stamp that is no calendar day fails with tools::InvalidDate.
TSQLTimeStamp DateTimeToSQLTimeStamp(db::TDateTime AValue);
db::TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& AValue);

}  // namespace rt::framework
