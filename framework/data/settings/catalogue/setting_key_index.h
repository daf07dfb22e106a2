#pragma once
// Finds settings by key text as the hotel system compares keys: without the
// blanks and control characters at either end, and ignoring letter case
// (AnsiSameText). One hash lookup instead of a walk over every declaration.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/text.h"

namespace rt::framework {

class TSettingKeyIndex {
 public:
  explicit TSettingKeyIndex(std::size_t expectedKeys = 0);

  // The value stored under a key equal to `key`; when there is none, stores
  // `value` under it and gives nothing. The first value stored under a key
  // stays its value.
  std::optional<int> FindOrAdd(StringView key, int value);
  std::optional<int> Find(StringView key) const;
  std::size_t Size() const { return count_; }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t offset = 0;  // of the key's upper-cased text in folded_
    std::uint32_t length = 0;
    std::int32_t value = -1;  // -1: free
  };

  // The slot holding the key, or the free slot where it would go; `folded`:
  // the key is upper-cased already.
  std::size_t Probe(StringView trimmed, std::uint32_t hash, bool folded) const;
  void Grow();

  std::u16string folded_;  // the upper-cased keys, one after the other
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace rt::framework
