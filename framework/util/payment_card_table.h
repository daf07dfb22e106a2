#pragma once
// The payment card types known by number prefix, for TString::ValidCreditCard.

#include <array>
#include <cstddef>

#include "platform/text.h"

namespace rt::framework {

struct TPaymentCardType {
  StringView prefix;
  StringView name;
  // The lengths a number of this type may have; none for a type whose
  // numbers are never valid.
  std::array<std::size_t, 2> lengths{};
  std::size_t lengthCount = 0;

  bool AllowsLength(std::size_t length) const;
};

// The 30 rows in their order; longer prefixes stand before the shorter ones
// that begin them.
extern const std::array<TPaymentCardType, 30> kPaymentCardTypes;

// The row that decides a card number's type: of every row whose prefix begins
// the number the last in table order, so the general type of a shorter prefix
// wins over a longer one ("4571..." is "VISA", not "VISA/Dankort"); nullptr
// when no row matches.
const TPaymentCardType* FindPaymentCardType(StringView number);

}  // namespace rt::framework
