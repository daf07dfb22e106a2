/*
 * Binds one table-definition value to a statement parameter, choosing the parameter's type and
 * value from the value's own kind first and from the column's declared data type second. The
 * checks run in order and the first match returns, so a text value binds as text even for an
 * integer column.
 */
#include "framework/queries/table_bound/param_values.h"

#include <cmath>

#include "framework/queries/field_values.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework::table_bound {

namespace {

void Set(db::Param& param, db::FieldType type, db::Value value) {
  param.type = type;
  param.value = std::move(value);
}

}  // namespace

void SetParamValue(db::Param& AParam, StringView AFieldName, TFieldType ADataType, const Variant& AValue,
                   StringView AClassName) {
  // A NULL or unassigned value leaves the parameter exactly as it was, both its type and its
  // value.
  if (AValue.IsNull() || AValue.GetKind() == Variant::Kind::kUnassigned) return;
  if (const String* text = AValue.IfText()) return Set(AParam, db::FieldType::kText, db::Value::Text(*text));
  // A blob's content goes as it was written, like a text: byte for byte.
  if (const std::string* bytes = AValue.IfBlob()) return Set(AParam, db::FieldType::kBlob, db::Value::Blob(*bytes));
  const TFieldType type = ADataType;
  if (type == TFieldType::ftString || type == TFieldType::ftMemo || type == TFieldType::ftWideString)
    return Set(AParam, db::FieldType::kText, db::Value::Text(AValue.ToText()));
  if (type == TFieldType::ftSmallint || type == TFieldType::ftInteger || type == TFieldType::ftWord ||
      type == TFieldType::ftAutoInc || type == TFieldType::ftLargeint || type == TFieldType::ftByte)
    return Set(AParam, db::FieldType::kInteger, db::Value::Integer(VariantAsInteger(AValue)));
  if (type == TFieldType::ftBoolean)
    return Set(AParam, db::FieldType::kBoolean, db::Value::Boolean(VariantAsBoolean(AValue)));
  if (type == TFieldType::ftFloat || type == TFieldType::ftCurrency || type == TFieldType::ftBCD)
    return Set(AParam, db::FieldType::kCurrency, db::Value::Currency(VariantAsCurrency(AValue)));
  if (type == TFieldType::ftFMTBcd) {
    // An exact decimal: an amount stays an amount, anything else keeps the
    // digits a double holds rather than being cut to four decimals.
    if (const tools::Currency* amount = AValue.IfCurrency())
      return Set(AParam, db::FieldType::kCurrency, db::Value::Currency(*amount));
    // Any other kind of value for an FMT-BCD column goes as a double, not through the currency
    // conversion that BCD uses.
    return Set(AParam, db::FieldType::kFloat, db::Value::Float(VariantAsFloat(AValue)));
  }
  if (type == TFieldType::ftDate) {
    // Date-times count in days; trunc drops the time of day, so 45000.75 binds as 45000.
    return Set(AParam, db::FieldType::kDateTime, db::Value::DateTime(std::trunc(VariantAsDateTime(AValue))));
  }
  if (type == TFieldType::ftTime) {
    const double days = VariantAsDateTime(AValue);
    // Keeps only the fraction of a day: 45000.75 gives 0.75, and for -1.25 the difference -0.25
    // becomes 0.25 through fabs.
    return Set(AParam, db::FieldType::kDateTime, db::Value::DateTime(std::fabs(days - std::trunc(days))));
  }
  if (type == TFieldType::ftDateTime || type == TFieldType::ftTimeStamp)
    return Set(AParam, db::FieldType::kDateTime, db::Value::DateTime(VariantAsDateTime(AValue)));
  // Reached by any data type not handled above, such as ftUnknown, once the value was neither text
  // nor blob.
  throw EMorvaneException(
      AClassName, u"CreateParamSQL",
      u": Variant Field \"%s\" Value of type \"%s\" does not match the original Field DataType \"%s\"",
      {AFieldName, AValue.TypeName(), FieldTypeName(ADataType)});
}

}  // namespace rt::framework::table_bound
