#pragma once
// Texts a record class binds to named parameters of its own select lines.
// The query writes its statement and its parameter list anew after every
// change, so the values are kept here and put back each time.

#include <vector>

#include "db/connection.h"
#include "platform/text.h"

namespace rt::framework {

class TBoundTexts {
 public:
  // Binds AValue to :AName from now on (a later value replaces it).
  void Bind(StringView AName, StringView AValue);
  // Forgets the texts whose names begin with APrefix; all of them by default.
  void Forget(StringView APrefix = {});
  // Gives each parameter of the list that has a kept text's name that text.
  void ApplyTo(std::vector<db::Param>& AParams) const;

 private:
  std::vector<db::Param> FTexts;
};

}  // namespace rt::framework
