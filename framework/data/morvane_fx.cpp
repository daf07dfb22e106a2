#include "framework/data/morvane_fx.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "framework/data/morvane_schema.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework {
namespace {
// Built at the first use after the unit started, not when it starts: the
// 317 definitions (and freeing them) were most of what the units' start-up
// and ending cost, and the export's calls never read them.
std::mutex g_morvaneDefMutex;
bool g_morvaneFXStarted = false;  // under the mutex
std::atomic<TMorvaneDef*> g_morvaneDef{nullptr};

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
  if (const TMorvaneDef* def = g_morvaneDef.load(std::memory_order_acquire)) return *def;
  const std::lock_guard<std::mutex> lock(g_morvaneDefMutex);
  if (!g_morvaneFXStarted) {
    throw EMorvaneException(u"TMorvaneDef", u"MorvaneDef",
                            u"The table definitions are not built: unit MorvaneFX has not started");
  }
  TMorvaneDef* def = g_morvaneDef.load(std::memory_order_relaxed);
  if (def == nullptr) {
    def = new TMorvaneDef();
    g_morvaneDef.store(def, std::memory_order_release);
  }
  return *def;
}

bool MorvaneDefAvailable() {
  const std::lock_guard<std::mutex> lock(g_morvaneDefMutex);
  return g_morvaneFXStarted;
}

void TMorvaneFXUnitController::Initialization() {
  const std::lock_guard<std::mutex> lock(g_morvaneDefMutex);
  g_morvaneFXStarted = true;
}

void TMorvaneFXUnitController::Finalization() {
  const std::lock_guard<std::mutex> lock(g_morvaneDefMutex);
  g_morvaneFXStarted = false;
  delete g_morvaneDef.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace rt::framework
