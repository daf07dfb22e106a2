#include "framework/data/morvane_fx.h"

#include <memory>
#include <utility>

#include "framework/data/morvane_schema.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework {
namespace {
TMorvaneDef* g_morvaneDef = nullptr;

// The body of every definition's constructor, kept out of line: 317 inlined
// copies would only make this unit slow to compile.
[[gnu::noinline]] void BuildDefinition(TTableDef& table, const char16_t* tableName,
                                       const TSchemaAttribute* attributes) {
  table.SetTableName(tableName);
  AddSchemaAttributes(table, attributes);
}
}  // namespace

#define RT_TABLE_BEGIN(Table, Class) \
  Class::Class() { BuildDefinition(*this, u"" #Table, schema::k##Table##Attributes); }
#include "schema/hotel_schema.inc"
#undef RT_TABLE_BEGIN

namespace {

using TDefinitionFactory = TTableDef* (*)();

// Plain functions rather than a template per class keep this unit quick to compile.
#define RT_TABLE_BEGIN(Table, Class) []() -> TTableDef* { return new Class(); },
const TDefinitionFactory kFactories[] = {
#include "schema/hotel_schema.inc"
};
#undef RT_TABLE_BEGIN

}  // namespace

TMorvaneDef::TMorvaneDef() {
  // In the member order, so each accessor's position holds its own class.
  for (const TDefinitionFactory create : kFactories) Add(std::unique_ptr<TTableDef>(create()));
}

#include "schema/hotel_schema_undef.inc"

TMorvaneDef::~TMorvaneDef() = default;

const TMorvaneDef& MorvaneDef() {
  if (g_morvaneDef == nullptr) {
    throw EMorvaneException(u"TMorvaneDef", u"MorvaneDef",
                            u"The table definitions are not built: unit MorvaneFX has not started");
  }
  return *g_morvaneDef;
}

bool MorvaneDefAvailable() { return g_morvaneDef != nullptr; }

void TMorvaneFXUnitController::Initialization() {
  if (g_morvaneDef == nullptr) g_morvaneDef = new TMorvaneDef();
}

void TMorvaneFXUnitController::Finalization() { delete std::exchange(g_morvaneDef, nullptr); }

}  // namespace rt::framework
