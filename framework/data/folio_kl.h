#pragma once
// Unit FolioKL: the folio list's column descriptions. Their field names come
// from the Folios table's definition; their captions are language-dependent
// texts, read again when the language changes (the unit's handler in the
// shared reloader list).

#include <vector>

#include "framework/util/system_types.h"
#include "framework/util/translation_tl.h"

namespace rt::framework {

class TFolioKL {
 public:
  // One description per column of the Folios definition, in its order; made
  // at first use (not at start, which would build every table's definition
  // while the library loads).
  static const std::vector<TColumnProperty>& Columns();
  // Reads the captions again; the built-in language captions a column with
  // its field name.
  static void ReloadTexts();
};

class TFolioRAH final : public TRessourceArrayHandler {
 public:
  void ReloadTexts() override { TFolioKL::ReloadTexts(); }
};

class TFolioKLUnitController {
 public:
  // Registers TFolioRAH in the shared reloader list.
  static void Initialization();
  // Forgets the column descriptions (the reloader list frees the handler).
  static void Finalization();
};

}  // namespace rt::framework
