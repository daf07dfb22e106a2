/*
 * Reads and writes per-hotel setting values. The static readers build SELECT texts from the table
 * definitions and read the first column of the first row through FirstValue. They take either the
 * general HotelSetup row or the hotel's value joined through HotelSetupValueXTab. The static
 * writers make a record object on the given state and insert or edit one HotelSetupValue row.
 */
#include "framework/data/settings/hotel_setup_value_fx.h"

#include <initializer_list>

#include "framework/data/records/integer_list.h"

namespace rt::framework {

namespace {

constexpr char16_t kClassName[] = u"THotelSetupValueFX";

// The pieces of a statement's text, in order.
String Text(std::initializer_list<StringView> APieces) {
  // e.g. Text({u"a", u"b"}) gives "ab"; no separator is added, so each piece carries its own
  // blanks.
  String text;
  for (StringView piece : APieces) text += piece;
  return text;
}

// The per-hotel values joined to their links, for one setting row and hotel.
String HotelValueJoin(int AHotelSetupNumber, int ACustomerNumber) {
  // Setting row 12 and hotel 5 end the text with "=12 AND " and "=5", narrowing the join to that
  // hotel's link for that row.
  const TMorvaneDef& def = MorvaneDef();
  return Text({u" FROM ", def.HotelSetupValue().TableName(), u"  WITH (NOLOCK) ", u"INNER JOIN ",
               def.HotelSetupValueXTab().TableName(), u"  WITH (NOLOCK) ON ", THotelSetupValueDef::PK_ValueNumber, u"=",
               THotelSetupValueXTabDef::FK_ValueNumber, u" ", u"AND ", THotelSetupValueXTabDef::HotelSetupNumber, u"=",
               IntegerText(AHotelSetupNumber), u" AND ", THotelSetupValueXTabDef::CustomerNumber, u"=",
               IntegerText(ACustomerNumber)});
}

// The first column of the first row; none without a row. A plain query: a
// failed read must not reconnect the state under its caller's transaction.
bool FirstValue(TXState* AState, const String& ASQL, db::Value& AValue) {
  TBaseQuery query(nullptr, AState);
  query.SQL().Add(ASQL);
  query.Open();
  // AValue stays untouched on an empty result, which the callers' untouched-when-none rule rests
  // on.
  if (query.IsEmpty()) return false;
  AValue = query.Fields(0).AsValue();
  return true;
}

}  // namespace

THotelSetupValueFX::THotelSetupValueFX(TComponent* AOwner) : THotelSetupValueFX(AOwner, nullptr) {}

THotelSetupValueFX::THotelSetupValueFX(TComponent* AOwner, TXState* AState)
    : TBaseHotelSetupValueFX(AOwner, AState, kClassName) {}

bool THotelSetupValueFX::GetValue(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, String& Value) {
  // Customer number 0 or -1 reads KeyValue from the general HotelSetup row; 7 reads hotel 7's own
  // value through the join.
  const String sql = ACustomerNumber <= 0
                         ? Text({u"/*", kClassName, u".GetValue*/SELECT ", THotelSetupDef::KeyValue, u" FROM ",
                                 MorvaneDef().HotelSetup().TableName(), u"  WITH (NOLOCK) ", u"WHERE ",
                                 THotelSetupDef::HotelSetUpNumber, u"=", IntegerText(AHotelSetupNumber)})
                         : Text({u"/*", kClassName, u".GetValue*/SELECT ", THotelSetupValueDef::KeyValue,
                                 HotelValueJoin(AHotelSetupNumber, ACustomerNumber)});
  db::Value value;
  if (!FirstValue(AState, sql, value)) return false;
  // A NULL value still counts as found and reads as an empty string.
  Value = value.IsNull() ? String() : value.AsString();
  return true;
}

bool THotelSetupValueFX::GetValueNumber(TXState* AState, int AHotelSetupNumber, int ACustomerNumber, int& ValueNumber) {
  // Always the join, even for customer numbers of 0 or below.
  const String sql = Text({u"/*", kClassName, u".GetValueNumber*/SELECT ", THotelSetupValueDef::PK_ValueNumber,
                           HotelValueJoin(AHotelSetupNumber, ACustomerNumber)});
  db::Value value;
  if (!FirstValue(AState, sql, value)) return false;
  ValueNumber = IntegerOf(value, kClassName, u"GetValueNumber");
  return true;
}

int THotelSetupValueFX::AppendValue(TXState* AState, StringView AKeyValue) {
  THotelSetupValueFX values(nullptr, AState);
  values.Insert();
  values.Properties->SetKeyValue(AKeyValue);
  values.ExecSQL(false, true);
  // Filled from the identity of the row just inserted.
  int key = 0;
  values.GetIdentity(key);
  return key;
}

bool THotelSetupValueFX::EditValue(TXState* AState, int AValueNumber, StringView AKeyValue) {
  THotelSetupValueFX values(nullptr, AState);
  // The key is set before Edit so the update targets that row; more than zero rows affected counts
  // as changed.
  values.Properties->SetPK_ValueNumber(AValueNumber);
  values.Edit();
  values.Properties->SetKeyValue(AKeyValue);
  return values.ExecSQL(false, true) > 0;
}

}  // namespace rt::framework
