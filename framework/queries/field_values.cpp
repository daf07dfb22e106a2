/*
 * Converts between database values and the framework's variants, splits ";"-separated field lists
 * and maps SQL time stamps to date-times. Typed variant reads go through VariantToValue and then
 * db::Value's accessors, so the conversion rules are those of the database layer. Time stamps pass
 * through the platform's local-time fields, millisecond fractions included.
 */
#include "framework/queries/field_values.h"

#include "framework/util/morvane_exception.h"
#include "tools/ascii_case.h"
#include "tools/date_helpers.h"
#include "tools/text_helpers.h"

namespace rt::framework {

std::vector<String> SplitFieldNames(StringView ANames) {
  std::vector<String> names;
  std::size_t pos = 0;
  // Looping while pos is at most the size also handles a trailing piece. For example, "a; ;b;"
  // gives {"a","b"}, and an empty string gives an empty vector.
  while (pos <= ANames.size()) {
    std::size_t end = ANames.find(u';', pos);
    if (end == StringView::npos) end = ANames.size();
    String name = tools::Trim(ANames.substr(pos, end - pos));
    if (!name.empty()) names.push_back(std::move(name));
    pos = end + 1;
  }
  return names;
}

bool SameFieldValue(const db::Value& AField, const db::Value& AValue) {
  // One NULL and one non-NULL never match.
  if (AField.IsNull() || AValue.IsNull()) return AField.IsNull() && AValue.IsNull();
  // The comparison is on text, so Integer 5 and Text "5" match.
  return tools::SameText(AField.AsString(), AValue.AsString());
}

db::Value VariantToValue(const Variant& AValue) {
  switch (AValue.GetKind()) {
    case Variant::Kind::kUnassigned:
    case Variant::Kind::kNull: return db::Value();
    case Variant::Kind::kBoolean: return db::Value::Boolean(*AValue.IfBoolean());
    case Variant::Kind::kInteger: return db::Value::Integer(*AValue.IfInteger());
    case Variant::Kind::kFloat: return db::Value::Float(*AValue.IfFloat());
    case Variant::Kind::kText: return db::Value::Text(*AValue.IfText());
    // An array falls out of the switch to the throw below.
    case Variant::Kind::kArray: break;
    case Variant::Kind::kCurrency: return db::Value::Currency(*AValue.IfCurrency());
    case Variant::Kind::kDateTime: return db::Value::DateTime(*AValue.IfDateTime());
    case Variant::Kind::kBlob: return db::Value::Blob(*AValue.IfBlob());
  }
  throw EMorvaneException(u"TVariant", u"AsValue", u"An array has no database value");
}

Variant ValueToVariant(const db::Value& AValue) {
  switch (AValue.Type()) {
    // An unknown type stands for NULL.
    case db::FieldType::kUnknown: return Variant::Null();
    case db::FieldType::kInteger: return Variant(AValue.AsInteger());
    case db::FieldType::kFloat: return Variant(AValue.AsFloat());
    // Amounts, date-times and blobs keep their kind: read back as a double
    // or as text they would lose digits, their date type or their bytes.
    case db::FieldType::kCurrency: return Variant::Currency(AValue.AsCurrency());
    case db::FieldType::kText: return Variant(AValue.AsString());
    case db::FieldType::kDateTime: return Variant::DateTime(AValue.AsDateTime());
    case db::FieldType::kBoolean: return Variant(AValue.AsBoolean());
    case db::FieldType::kBlob: return Variant::Blob(AValue.AsBlob());
  }
  // Reached only for a type outside the listed cases.
  return Variant::Null();
}

namespace {

// The database value of a variant that has one of its own; NULL, nothing
// and arrays cannot be read as a type.
db::Value Convertible(const Variant& AValue, StringView AType) {
  switch (AValue.GetKind()) {
    case Variant::Kind::kUnassigned:
    case Variant::Kind::kNull:
    // NULL, nothing and arrays fail with the requested type's name before any conversion is
    // attempted.
    case Variant::Kind::kArray: throw EVariantTypeCastError(AValue.TypeName(), AType);
    default: return VariantToValue(AValue);
  }
}

}  // namespace

std::int64_t VariantAsInteger(const Variant& AValue) { return Convertible(AValue, u"Integer").AsInteger(); }

double VariantAsFloat(const Variant& AValue) { return Convertible(AValue, u"Double").AsFloat(); }

tools::Currency VariantAsCurrency(const Variant& AValue) { return Convertible(AValue, u"Currency").AsCurrency(); }

bool VariantAsBoolean(const Variant& AValue) { return Convertible(AValue, u"Boolean").AsBoolean(); }

db::TDateTime VariantAsDateTime(const Variant& AValue) { return Convertible(AValue, u"Date").AsDateTime(); }

TSQLTimeStamp DateTimeToSQLTimeStamp(db::TDateTime AValue) {
  const platform::LocalTime time = tools::ToLocalTime(AValue);
  TSQLTimeStamp stamp;
  stamp.year = static_cast<std::int16_t>(time.year);
  stamp.month = static_cast<std::uint16_t>(time.month);
  stamp.day = static_cast<std::uint16_t>(time.day);
  stamp.hour = static_cast<std::uint16_t>(time.hour);
  stamp.minute = static_cast<std::uint16_t>(time.minute);
  stamp.second = static_cast<std::uint16_t>(time.second);
  // Fractions hold milliseconds, not a finer unit.
  stamp.fractions = static_cast<std::uint32_t>(time.millisecond);
  return stamp;
}

db::TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& AValue) {
  // A stamp equal to a default-constructed one gives 0 without being checked as a calendar day.
  if (AValue == TSQLTimeStamp{}) return 0;
  platform::LocalTime time;
  time.year = AValue.year;
  time.month = AValue.month;
  time.day = AValue.day;
  time.hour = AValue.hour;
  time.minute = AValue.minute;
  time.second = AValue.second;
  // Fractions are read back as milliseconds, matching DateTimeToSQLTimeStamp.
  time.millisecond = static_cast<int>(AValue.fractions);
  return tools::ToDateTime(time);
}

}  // namespace rt::framework
