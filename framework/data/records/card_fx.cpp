/*
 * The Card record class with static helpers, each working on its own temporary TCardFX: CardAdd
 * inserts a row and returns its identity, CardUpdate rewrites a card string by key, CardExist and
 * GetCardString look a card up by string or by key, and GetCardStringByCardNo searches card
 * strings for a card number through LIKE patterns.
 */
#include "framework/data/records/card_fx.h"

#include <memory>

namespace rt::framework {

TCardFX::TCardFX(TComponent* AOwner) : TCardFX(AOwner, nullptr) {}

TCardFX::TCardFX(TComponent* AOwner, TXState* AState) : TBaseCardFX(AOwner, AState, u"TCardFX") {}

int TCardFX::CardAdd(TXState& aState, StringView aCardString, int aLogNumber) {
  // Writes run on the caller's state; the lookups below pass none.
  TCardFX card(nullptr, &aState);
  card.Insert();
  card.Properties->SetCardString(aCardString);
  card.Properties->SetLogNumber(aLogNumber);
  card.ExecSQL(false, true);
  // Returned as GetIdentity leaves it, starting from 0.
  int key = 0;
  card.GetIdentity(key);
  return key;
}

bool TCardFX::CardExist(StringView aCardString, int& PK_Card) {
  TCardFX card(nullptr);
  card.Properties->SetCardString(aCardString);
  card.Open();
  if (card.IsEmpty()) {
    // On a miss the caller gets 0 together with false.
    PK_Card = 0;
    return false;
  }
  PK_Card = card.Properties->PK_Card();
  return true;
}

void TCardFX::CardUpdate(TXState& aState, int PK_Card, StringView aCardString) {
  TCardFX card(nullptr, &aState);
  card.Properties->SetPK_Card(PK_Card);
  card.Edit();
  card.Properties->SetCardString(aCardString);
  card.ExecSQL(false, true);
}

bool TCardFX::GetCardString(int PK_Card, String& CardString) {
  // Cleared first, so a miss always leaves it empty.
  CardString.clear();
  TCardFX card(nullptr);
  card.Properties->SetPK_Card(PK_Card);
  card.Open();
  if (card.IsEmpty()) return false;
  CardString = card.Properties->CardString();
  return true;
}

bool TCardFX::GetCardStringByCardNo(StringView aCardNo, String& CardString) {
  CardString.clear();
  TCardFX card(nullptr);
  // A wildcard in the number stands for itself.
  String number;
  // Each LIKE wildcard character and the escape sign itself get a '!' before them, to suit ESCAPE
  // '!': e.g. 12%3 becomes 12!%3.
  for (const char16_t c : aCardNo) {
    if (c == u'!' || c == u'%' || c == u'_' || c == u'[') number += u'!';
    number += c;
  }
  card.SelectSQL().Add(u"/*" + card.ClassName() +
                       u".GetCardStringByCardNo*/ SELECT CardString FROM dbo.Card WITH (NOLOCK)");
  // All conditions must hold: the pattern ' % ', tpbc in either case, and the escaped number after
  // a caret or after an ampersand and blank; ESCAPE applies only to those last two.
  card.WhereSQL().Add(
      u"AND CardString LIKE :BlankEnds AND (CardString LIKE :MarkLower OR CardString LIKE :MarkUpper) AND "
      u"(CardString LIKE :CaretNumber ESCAPE '!' OR CardString LIKE :AmpersandNumber ESCAPE '!')");
  // Descending LogNumber, so First yields the match with the highest LogNumber.
  card.SetCustomOrderBy(u"order by LogNumber desc");
  card.Prepare();
  const auto bind = [&card](StringView name, String pattern) {
    db::Param& param = card.ParamByName(name);
    param.type = db::FieldType::kText;
    param.value = db::Value::Text(std::move(pattern));
  };
  bind(u"BlankEnds", u" % ");
  bind(u"MarkLower", u"%tpbc%");
  bind(u"MarkUpper", u"%TPBC%");
  // For card number 1234 this gives %^1234?%, and the next line gives %& 1234?%.
  bind(u"CaretNumber", u"%^" + number + u"?%");
  bind(u"AmpersandNumber", u"%& " + number + u"?%");
  card.Open();
  if (card.IsEmpty()) return false;
  card.First();
  // Read by field name, as this select returns only CardString.
  CardString = card.FieldByName(TCardDef::CardString).AsString();
  return true;
}

}  // namespace rt::framework
