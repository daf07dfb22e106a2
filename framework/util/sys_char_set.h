#pragma once
// A set of characters 0 to 255; a character above 255 is never a member.

#include <bitset>
#include <initializer_list>

namespace rt::framework {

class TSysCharSet {
 public:
  TSysCharSet() = default;
  TSysCharSet(std::initializer_list<char16_t> members) {
    for (char16_t c : members) Include(c);
  }
  // Every character from first to last.
  TSysCharSet& IncludeRange(char16_t first, char16_t last) {
    for (unsigned c = first; c <= last && c < 256; ++c) bits_.set(c);
    return *this;
  }
  TSysCharSet& Include(char16_t c) {
    if (c < 256) bits_.set(c);
    return *this;
  }
  bool Contains(char16_t c) const { return c < 256 && bits_.test(c); }

 private:
  std::bitset<256> bits_;
};

}  // namespace rt::framework
