#pragma once
// Unit CardFX: the record class of the table Card, one row per card that was
// read (its text in CardString). Card texts come from outside and are only
// ever bound as statement parameters.

#include "framework/data/records/base_card_fx.h"

namespace rt::framework {

class TCardFX : public TBaseCardFX {
 public:
  explicit TCardFX(TComponent* AOwner);
  TCardFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TCardFX"; }

  // Inserts the card on aState; its new key.
  static int CardAdd(TXState& aState, StringView aCardString, int aLogNumber);
  // Whether a card has that text; PK_Card its key, 0 when none has.
  static bool CardExist(StringView aCardString, int& PK_Card);
  static void CardUpdate(TXState& aState, int PK_Card, StringView aCardString);
  // The card's text; empty and false when there is no such card.
  static bool GetCardString(int PK_Card, String& CardString);
  // The newest card whose text carries the card number as a staff card
  // writes it (blank at both ends, "tpbc", the number after "^" or "& " and
  // before "?"); empty and false when there is none.
  static bool GetCardStringByCardNo(StringView aCardNo, String& CardString);
};

}  // namespace rt::framework
