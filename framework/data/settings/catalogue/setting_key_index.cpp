#include "framework/data/settings/catalogue/setting_key_index.h"

#include <bit>

#include "framework/util/text_case.h"

namespace rt::framework {

namespace {

// The key without the characters Trim removes at either end.
StringView Trimmed(StringView key) {
  std::size_t begin = 0;
  std::size_t end = key.size();
  while (begin < end && key[begin] <= u' ') ++begin;
  while (end > begin && key[end - 1] <= u' ') --end;
  return key.substr(begin, end - begin);
}

// The upper case AnsiSameText compares by; keys are ASCII but for rare ones.
inline char16_t Folded(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
  return UpperChar(c);
}

constexpr std::uint32_t kHashStart = 2166136261u;
// FNV-1a over the upper-cased characters, so that keys equal but for letter
// case meet in one slot.
inline std::uint32_t HashStep(std::uint32_t hash, char16_t folded) { return (hash ^ folded) * 16777619u; }

std::uint32_t FoldedHash(StringView trimmed) {
  std::uint32_t hash = kHashStart;
  for (const char16_t c : trimmed) hash = HashStep(hash, Folded(c));
  return hash;
}

}  // namespace

TSettingKeyIndex::TSettingKeyIndex(std::size_t expectedKeys) {
  // At most half full, so probes stay short.
  slots_.resize(std::bit_ceil(expectedKeys * 2 < 16 ? std::size_t{16} : expectedKeys * 2));
  // Keys of settings are short; one buffer holds them all.
  folded_.reserve(expectedKeys * 32);
}

std::size_t TSettingKeyIndex::Probe(StringView trimmed, std::uint32_t hash, bool folded) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.value < 0) return i;
    if (slot.hash != hash || slot.length != trimmed.size()) continue;
    const char16_t* stored = folded_.data() + slot.offset;
    bool same = true;
    for (std::size_t k = 0; k < trimmed.size() && same; ++k) {
      same = stored[k] == (folded ? trimmed[k] : Folded(trimmed[k]));
    }
    if (same) return i;
  }
}

std::optional<int> TSettingKeyIndex::FindOrAdd(StringView key, int value) {
  const StringView trimmed = Trimmed(key);
  // Folded once, straight into the buffer; taken back out when the key is known.
  const std::size_t offset = folded_.size();
  folded_.resize(offset + trimmed.size());
  char16_t* const folded = folded_.data() + offset;
  std::uint32_t hash = kHashStart;
  for (std::size_t k = 0; k < trimmed.size(); ++k) {
    folded[k] = Folded(trimmed[k]);
    hash = HashStep(hash, folded[k]);
  }
  const StringView foldedKey(folded, trimmed.size());
  std::size_t i = Probe(foldedKey, hash, true);
  if (slots_[i].value >= 0) {
    folded_.resize(offset);
    return slots_[i].value;
  }
  if ((count_ + 1) * 2 > slots_.size()) {
    Grow();
    i = Probe(foldedKey, hash, true);
  }
  slots_[i] = Slot{hash, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(trimmed.size()), value};
  ++count_;
  return std::nullopt;
}

std::optional<int> TSettingKeyIndex::Find(StringView key) const {
  const StringView trimmed = Trimmed(key);
  const Slot& slot = slots_[Probe(trimmed, FoldedHash(trimmed), false)];
  if (slot.value < 0) return std::nullopt;
  return slot.value;
}

void TSettingKeyIndex::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.value < 0) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].value >= 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace rt::framework
