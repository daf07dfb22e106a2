#pragma once
// Unit TranslationTL: the text reloaders a change of language walks. Each unit
// with language-dependent texts registers one handler, which reads that unit's
// texts again.

#include <memory>
#include <vector>

namespace rt::framework {

class TRessourceArrayHandler {
 public:
  virtual ~TRessourceArrayHandler() = default;
  virtual void ReloadTexts() = 0;
};

class TRessourceHandlerList {
 public:
  // The one list, made on first use.
  static TRessourceHandlerList& Shared();
  // Reloads every registered unit's texts, in the order they registered.
  static void ChangeLanguage();

  // The list owns the handler from now on.
  void Add(std::unique_ptr<TRessourceArrayHandler> handler);
  int Count() const { return static_cast<int>(handlers_.size()); }

 private:
  std::vector<std::unique_ptr<TRessourceArrayHandler>> handlers_;
};

class TTranslationTLUnitController {
 public:
  static void Initialization();  // no list yet
  static void Finalization();    // frees the list and the handlers in it
};

}  // namespace rt::framework
