/*
 * Maps the card link tables' shared columns and the owner table's key columns onto the owning
 * query. The shared columns use fixed names from the reservation link's definition. The two key
 * names come from the table definition at construction, and ChangePrimaryKeyNames may replace them
 * before GetPrimaryKey or SetPrimaryKey use them.
 */
#include "framework/data/access/card_xtab_access.h"

#include "framework/data/morvane_fx.h"

namespace rt::framework {

TCardXTabAccess::TCardXTabAccess(TExtQuery& Owner) : TTableAccess(Owner) {
  const TTableDef* def = Owner.TableDef();
  if (def == nullptr) return;
  int found = 0;
  // The loop stops after two key attributes, so any further key stays unnamed.
  for (int i = 0; i < def->Count() && found < 2; ++i) {
    const TAttribute& attribute = def->Items(i);
    if (!attribute.KeyField) continue;
    (found == 0 ? FPrimaryKeyFirst : FPrimaryKeySecond) = attribute.FieldName;
    ++found;
  }
}

// The link tables share these columns; ReservationCardXTab names them.
int TCardXTabAccess::FK_Card() const { return FExtQuery->GetAsInteger(TReservationCardXTabDef::FK_Card); }
void TCardXTabAccess::SetFK_Card(int Value) { FExtQuery->SetAsInteger(TReservationCardXTabDef::FK_Card, Value); }
int TCardXTabAccess::LogNumberCreate() const {
  return FExtQuery->GetAsInteger(TReservationCardXTabDef::LogNumberCreate);
}
void TCardXTabAccess::SetLogNumberCreate(int Value) {
  FExtQuery->SetAsInteger(TReservationCardXTabDef::LogNumberCreate, Value);
}
int TCardXTabAccess::LogNumberDelete() const {
  return FExtQuery->GetAsInteger(TReservationCardXTabDef::LogNumberDelete);
}
void TCardXTabAccess::SetLogNumberDelete(int Value) {
  FExtQuery->SetAsInteger(TReservationCardXTabDef::LogNumberDelete, Value);
}

// The card's kind comes with the card type's column, joined into the link's
// select text by the record class that needs it.
TCardType TCardXTabAccess::Type() const { return static_cast<TCardType>(FExtQuery->GetAsInteger(TCardTypeDef::Type_)); }

// Replaces both names, empty ones included, and later key access uses the new names.
void TCardXTabAccess::ChangePrimaryKeyNames(StringView APrimaryKeyFirst, StringView APrimaryKeySecond) {
  FPrimaryKeyFirst = String(APrimaryKeyFirst);
  FPrimaryKeySecond = String(APrimaryKeySecond);
}

int TCardXTabAccess::GetPrimaryKey(TPrimaryKey Ix) const { return FExtQuery->GetAsInteger(GetPrimaryKeyName(Ix)); }

void TCardXTabAccess::SetPrimaryKey(TPrimaryKey Ix, int Value) {
  FExtQuery->SetAsInteger(GetPrimaryKeyName(Ix), Value);
}

// Any index other than pkFirst selects the second name.
const String& TCardXTabAccess::GetPrimaryKeyName(TPrimaryKey Ix) const {
  return Ix == TPrimaryKey::pkFirst ? FPrimaryKeyFirst : FPrimaryKeySecond;
}

}  // namespace rt::framework
