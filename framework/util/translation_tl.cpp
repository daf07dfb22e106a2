#include "framework/util/translation_tl.h"

#include <utility>

namespace rt::framework {

namespace {

// A plain pointer: the units stop while the library's statics are destroyed,
// and this must still be there then.
TRessourceHandlerList* g_list = nullptr;

void FreeList() {
  delete g_list;
  g_list = nullptr;
}

}  // namespace

TRessourceHandlerList& TRessourceHandlerList::Shared() {
  if (g_list == nullptr) g_list = new TRessourceHandlerList();
  return *g_list;
}

void TRessourceHandlerList::ChangeLanguage() {
  if (g_list == nullptr) return;
  for (const auto& handler : g_list->handlers_) handler->ReloadTexts();
}

void TRessourceHandlerList::Add(std::unique_ptr<TRessourceArrayHandler> handler) {
  if (handler) handlers_.push_back(std::move(handler));
}

void TTranslationTLUnitController::Initialization() { FreeList(); }

void TTranslationTLUnitController::Finalization() { FreeList(); }

}  // namespace rt::framework
