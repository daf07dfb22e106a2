#include "framework/util/variant_value.h"

#include "framework/util/morvane_exception.h"
#include "framework/util/text_format.h"

namespace rt::framework {

const std::vector<Variant>& Variant::Elements() const {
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
    case Kind::kArray: break;
  }
  throw EMorvaneException(u"Variant", u"ToText", u"An array of values cannot be read as text");
}

}  // namespace rt::framework
