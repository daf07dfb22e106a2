#pragma once
// The start-up check of the catalogue, made while compiling. The catalogue is
// constant data, so which of its keys meet is known before the library ever
// loads; at load the unit only words and reports the findings. Building the
// table at load would cost more instructions than the whole library's load
// may (see the night speed bench, row 4).
//
// Every row declares its own member (the rows are made from the member list),
// so rows can only meet by their keys: trimmed and compared ignoring letter
// case, as the start-up check compares them at run time.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace rt::framework::catalogue {

struct TKeyPair {
  int first;   // the earlier row
  int second;  // the later row
};

struct TKeyFindings {
  static constexpr int kCapacity = 32;
  std::array<TKeyPair, kCapacity> pairs{};
  int count = 0;
  bool overflow = false;     // more pairs than kCapacity
  bool beyondAscii = false;  // a key that only the run-time check can compare
};

constexpr StringView TrimmedKey(StringView key) {
  std::size_t begin = 0;
  std::size_t end = key.size();
  while (begin < end && key[begin] <= u' ') ++begin;
  while (end > begin && key[end - 1] <= u' ') --end;
  return key.substr(begin, end - begin);
}

constexpr char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; }

constexpr bool SameAsciiKey(StringView a, StringView b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (AsciiUpper(a[k]) != AsciiUpper(b[k])) return false;
  }
  return true;
}

constexpr std::uint32_t AsciiKeyHash(StringView key) {
  std::uint32_t hash = 2166136261u;
  for (const char16_t c : key) hash = (hash ^ AsciiUpper(c)) * 16777619u;
  return hash;
}

// Every pair of rows i before j whose keys meet, ordered by i, then j: the
// order of a walk over every pair. One pass through a hash table, so that it
// stays within what a compiler evaluates.
template <std::size_t Count>
constexpr TKeyFindings FindKeysDeclaredTwice(const std::array<StringView, Count>& keys) {
  constexpr std::size_t kSlots = [] {
    std::size_t slots = 16;
    while (slots < Count * 2) slots *= 2;
    return slots;
  }();
  TKeyFindings findings;
  std::array<int, kSlots> slots{};
  for (int& slot : slots) slot = -1;
  // The rows of one key, linked from its first row.
  std::array<int, Count> nextOfKey{};
  std::array<int, Count> lastOfKey{};
  for (std::size_t j = 0; j < Count; ++j) {
    const StringView key = TrimmedKey(keys[j]);
    for (const char16_t c : key) findings.beyondAscii = findings.beyondAscii || c >= 0x80;
    nextOfKey[j] = -1;
    lastOfKey[j] = static_cast<int>(j);
    std::size_t i = AsciiKeyHash(key) & (kSlots - 1);
    while (slots[i] >= 0 && !SameAsciiKey(TrimmedKey(keys[static_cast<std::size_t>(slots[i])]), key)) {
      i = (i + 1) & (kSlots - 1);
    }
    if (slots[i] < 0) {
      slots[i] = static_cast<int>(j);
      continue;
    }
    const auto first = static_cast<std::size_t>(slots[i]);
    for (int earlier = slots[i]; earlier >= 0; earlier = nextOfKey[static_cast<std::size_t>(earlier)]) {
      if (findings.count == TKeyFindings::kCapacity) {
        findings.overflow = true;
        break;
      }
      findings.pairs[static_cast<std::size_t>(findings.count++)] = {earlier, static_cast<int>(j)};
    }
    nextOfKey[static_cast<std::size_t>(lastOfKey[first])] = static_cast<int>(j);
    lastOfKey[first] = static_cast<int>(j);
  }
  // Found by the later row; the walk names them by the earlier one first.
  for (int a = 1; a < findings.count; ++a) {
    const TKeyPair pair = findings.pairs[static_cast<std::size_t>(a)];
    int b = a;
    for (; b > 0; --b) {
      const TKeyPair before = findings.pairs[static_cast<std::size_t>(b - 1)];
      if (before.first < pair.first || (before.first == pair.first && before.second < pair.second)) break;
      findings.pairs[static_cast<std::size_t>(b)] = before;
    }
    findings.pairs[static_cast<std::size_t>(b)] = pair;
  }
  return findings;
}

}  // namespace rt::framework::catalogue
