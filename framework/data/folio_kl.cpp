/*
 * Builds the column list for the Folios table definition once, on first use, and keeps it in a
 * mutex-guarded global. It holds one entry per attribute, with Field, FieldName and Caption all
 * set to the attribute's name. Unit initialization frees any earlier list and adds a TFolioRAH to
 * the shared resource handler list; finalization frees the list again.
 */
#include "framework/data/folio_kl.h"

#include <memory>
#include <mutex>

#include "framework/data/morvane_fx.h"

namespace rt::framework {

namespace {

std::mutex g_columnsMutex;
// Under the mutex. A plain pointer: the units stop while the library's
// statics are destroyed, and this must still be there then.
std::vector<TColumnProperty>* g_columns = nullptr;

void FreeColumns() {
  delete g_columns;
  g_columns = nullptr;
}

void SetCaptions(std::vector<TColumnProperty>& columns) {
  for (TColumnProperty& column : columns) column.Caption = column.FieldName;
}

}  // namespace

const std::vector<TColumnProperty>& TFolioKL::Columns() {
  const std::lock_guard<std::mutex> lock(g_columnsMutex);
  if (g_columns == nullptr) {
    const TTableDef& folios = MorvaneDef().Folios();
    std::vector<TColumnProperty> columns;
    columns.reserve(static_cast<std::size_t>(folios.Count()));
    for (int i = 0; i < folios.Count(); ++i) {
      TColumnProperty column;
      column.Field = folios.Items(i).FieldName;
      column.FieldName = folios.Items(i).FieldName;
      columns.push_back(std::move(column));
    }
    SetCaptions(columns);
    // Callers keep a reference to this vector, which stays valid only until Finalization or a
    // later Initialization frees it.
    g_columns = new std::vector<TColumnProperty>(std::move(columns));
  }
  return *g_columns;
}

void TFolioKL::ReloadTexts() {
  const std::lock_guard<std::mutex> lock(g_columnsMutex);
  // Before the first Columns call there is no list, and this does nothing.
  if (g_columns != nullptr) SetCaptions(*g_columns);
}

void TFolioKLUnitController::Initialization() {
  {
    const std::lock_guard<std::mutex> lock(g_columnsMutex);
    FreeColumns();
  }
  TRessourceHandlerList::Shared().Add(std::make_unique<TFolioRAH>());
}

void TFolioKLUnitController::Finalization() {
  const std::lock_guard<std::mutex> lock(g_columnsMutex);
  FreeColumns();
}

}  // namespace rt::framework
