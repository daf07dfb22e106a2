#pragma once
// A hash for maps keyed by text that are looked up with a view of it, so a
// lookup need not copy the text into a key first.

#include <cstddef>
#include <functional>

#include "platform/text.h"

namespace rt::tools {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(StringView text) const { return std::hash<StringView>{}(text); }
};

}  // namespace rt::tools
