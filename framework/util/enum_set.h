#pragma once
// A set of the values of an enumeration whose ordinals run from 0 to Count-1,
// as the host platform's set types hold them: one bit per ordinal.

#include <cstdint>
#include <initializer_list>

namespace rt::framework {

template <class E, int Count>
class EnumSet {
  static_assert(Count > 0 && Count <= 64, "an enumeration of at most 64 values");

 public:
  static constexpr int kCount = Count;

  constexpr EnumSet() = default;
  constexpr EnumSet(std::initializer_list<E> members) {
    for (E member : members) Include(member);
  }

  constexpr EnumSet& Include(E member) {
    if (Valid(member)) bits_ |= Bit(member);
    return *this;
  }
  constexpr EnumSet& Exclude(E member) {
    if (Valid(member)) bits_ &= ~Bit(member);
    return *this;
  }
  constexpr bool Contains(E member) const { return Valid(member) && (bits_ & Bit(member)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  // Bit n stands for ordinal n.
  constexpr std::uint64_t Bits() const { return bits_; }

  constexpr bool operator==(const EnumSet&) const = default;

 private:
  static constexpr bool Valid(E member) {
    return static_cast<long long>(member) >= 0 && static_cast<long long>(member) < Count;
  }
  static constexpr std::uint64_t Bit(E member) { return std::uint64_t{1} << static_cast<unsigned>(member); }

  std::uint64_t bits_ = 0;
};

}  // namespace rt::framework
