/*
 * Keeps named text values in one list and copies them into a query's parameter list: Bind adds or
 * replaces by name, Forget drops entries by name prefix, and ApplyTo writes type and value over
 * every parameter of the same name.
 */
#include "framework/data/records/bound_texts.h"

#include <algorithm>

namespace rt::framework {

void TBoundTexts::Bind(StringView AName, StringView AValue) {
  for (db::Param& param : FTexts) {
    // Names compare exactly, so at most one entry per name is kept.
    if (param.name == AName) {
      param.value = db::Value::Text(String(AValue));
      return;
    }
  }
  FTexts.push_back(
      db::Param{String(AName), db::FieldType::kText, db::ParamDirection::kInput, db::Value::Text(String(AValue))});
}

void TBoundTexts::Forget(StringView APrefix) {
  std::erase_if(FTexts, [&](const db::Param& p) { return StringView(p.name).starts_with(APrefix); });
}

void TBoundTexts::ApplyTo(std::vector<db::Param>& AParams) const {
  // Parameters with no kept text keep their own type and value.
  for (const db::Param& text : FTexts)
    for (db::Param& param : AParams)
      if (param.name == text.name) {
        param.type = text.type;
        param.value = text.value;
      }
}

}  // namespace rt::framework
