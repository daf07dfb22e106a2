/*
 * The base query of the card link tables: its access object is made lazily over the query and
 * freed before it, and its card-text search runs the select hook, adds a CardString filter,
 * prepares, binds and opens the client.
 */
#include "framework/data/records/base_card_xtab_fx.h"

#include "framework/data/morvane_fx.h"
#include "framework/queries/client/basic_client.h"

namespace rt::framework {

TBaseCardXTabFX::TBaseCardXTabFX(TComponent* AOwner) : TBaseCardXTabFX(AOwner, nullptr, u"TBaseCardXTabFX") {}

TBaseCardXTabFX::TBaseCardXTabFX(TComponent* AOwner, TXState* AState)
    : TBaseCardXTabFX(AOwner, AState, u"TBaseCardXTabFX") {}

TBaseCardXTabFX::TBaseCardXTabFX(TComponent* AOwner, TXState* AState, StringView AClassName)
    : TExtQuery(AOwner, AState, AClassName) {}

// The access object goes before the query it reaches.
TBaseCardXTabFX::~TBaseCardXTabFX() { FProperties.reset(); }

TCardXTabAccess& TBaseCardXTabFX::Properties() {
  if (FProperties == nullptr) FProperties = std::make_unique<TCardXTabAccess>(*this);
  return *FProperties;
}

void TBaseCardXTabFX::PrepareCardStringSelect() { ClearSQL(false); }

void TBaseCardXTabFX::OpenByCardString(StringView CardString) {
  PrepareCardStringSelect();
  const String column = String(TCardDef::CardString);
  // The column is qualified with Card's table name, so the hook must have joined Card; the line
  // reads "AND Card.CardString = :CardString".
  WhereSQL().Add(u"AND " + MorvaneDef().Card().TableName() + u"." + column + u" = :" + column);
  Prepare();
  ParamByName(column).value = db::Value::Text(String(CardString));
  Client().Open();
}

}  // namespace rt::framework
