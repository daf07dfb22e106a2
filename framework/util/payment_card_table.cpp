/*
 * Defines the table of card number prefixes with their type names and allowed number lengths, and
 * the lookup that picks a row for a number. The Row overloads build each entry with zero, one or
 * two lengths. AllowsLength reads only the first lengthCount of them.
 */
#include "framework/util/payment_card_table.h"

namespace rt::framework {
namespace {

constexpr StringView kEnRoute = u"enRoute";
constexpr StringView kDiners = u"Diners Club/Carte Blanche";
constexpr StringView kAmex = u"American Express";
constexpr StringView kMastercard = u"Mastercard";
constexpr StringView kMastercardEurocard = u"Mastercard/Eurocard";
constexpr StringView kIrishLaser = u"Irish laser";

// With no lengths lengthCount is 0, so AllowsLength is false for every length.
constexpr TPaymentCardType Row(StringView prefix, StringView name) { return {prefix, name, {}, 0}; }
constexpr TPaymentCardType Row(StringView prefix, StringView name, std::size_t length) {
  // The unused second slot holds 0 but is never read, since lengthCount is 1.
  return {prefix, name, {length, 0}, 1};
}
constexpr TPaymentCardType Row(StringView prefix, StringView name, std::size_t length1, std::size_t length2) {
  return {prefix, name, {length1, length2}, 2};
}

}  // namespace

bool TPaymentCardType::AllowsLength(std::size_t length) const {
  // Example: a row built with 13 and 16 accepts 16 and rejects 15.
  for (std::size_t i = 0; i < lengthCount; ++i) {
    if (lengths[i] == length) return true;
  }
  return false;
}

const std::array<TPaymentCardType, 30> kPaymentCardTypes = {
    Row(u"2014", kEnRoute),
    Row(u"2149", kEnRoute),
    Row(u"300", kDiners, 14),
    Row(u"301", kDiners, 14),
    Row(u"302", kDiners, 14),
    Row(u"303", kDiners, 14),
    Row(u"304", kDiners, 14),
    Row(u"305", kDiners, 14),
    Row(u"34", kAmex, 15),
    Row(u"361480", u"Diners Club (DK)", 14),
    Row(u"36", kDiners, 14),
    Row(u"3747", u"American Express (DK)", 15),
    Row(u"37", kAmex, 15),
    Row(u"38", kDiners, 14),
    Row(u"4571", u"VISA/Dankort", 13, 16),
    Row(u"417500", u"VISA Electron (DK)", 13, 16),
    Row(u"4", u"VISA", 13, 16),
    Row(u"5019", u"Dankort", 13, 16),
    Row(u"5100", kMastercardEurocard, 16),
    Row(u"51", kMastercard, 16),
    Row(u"52", kMastercard, 16),
    Row(u"53", kMastercard, 16),
    Row(u"541303", kMastercardEurocard, 16),
    Row(u"54", kMastercard, 16),
    Row(u"55", kMastercard, 16),
    Row(u"6011", u"Discover", 16),
    Row(u"6304", kIrishLaser, 16, 19),
    Row(u"6706", kIrishLaser, 16, 19),
    Row(u"6771", kIrishLaser, 16, 19),
    Row(u"6709", kIrishLaser, 16, 19),
};

const TPaymentCardType* FindPaymentCardType(StringView number) {
  const TPaymentCardType* found = nullptr;
  for (const TPaymentCardType& row : kPaymentCardTypes) {
    // There is no early return: every row is tested and a later match overwrites an earlier one,
    // so "4571..." ends on the "4" row. An empty number matches no row and gives nullptr.
    if (number.starts_with(row.prefix)) found = &row;
  }
  return found;
}

}  // namespace rt::framework
