#include "framework/data/morvane_schema.h"

namespace rt::framework {

namespace {

// Every money column is a currency attribute with ten decimals of precision.
constexpr std::int32_t kCurrencyPrecision = 10;

}  // namespace

void AddSchemaAttributes(TTableDef& table, const TSchemaAttribute* attributes) {
  for (const TSchemaAttribute* a = attributes; a->name != nullptr; ++a) {
    if (a->dataType == TFieldType::ftCurrency) {
      table.Add(a->name, true, kCurrencyPrecision, a->dataType, a->size, a->required, a->visible, a->keyField, 0, 0,
                a->keyNames, a->fKeyNames, a->fTableName, a->resultField);
    } else {
      table.Add(a->name, a->dataType, a->size, a->required, a->visible, a->keyField, 0, 0, a->keyNames, a->fKeyNames,
                a->fTableName, a->resultField);
    }
  }
}

}  // namespace rt::framework
