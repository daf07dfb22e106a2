#pragma once
// TCardXTabAccess (unit BaseCardXTabFX): the columns every card link table
// shares (PersonnelCardXTab, CustomerCardXTab, FolioCardXTab,
// ReservationCardXTab), named after ReservationCardXTab's definition, and the
// owner table's own key columns by position.

#include "framework/data/access/table_access.h"

namespace rt::framework {

// The kind of a card. Only the unknown kind and the staff login card are
// used here; the other kinds belong to the card module and are numbered
// ctKind<n> after their value.
enum class TCardType : int {
  ctUnknown = 0,
  ctKind1 = 1,
  ctKind2 = 2,
  ctKind3 = 3,
  ctLogin = 4,
  ctKind5 = 5,
  ctKind6 = 6,
  ctKind7 = 7,
  ctKind8 = 8,
  ctKind9 = 9,
  ctKind10 = 10,
  ctKind11 = 11,
  ctKind12 = 12,
};

enum class TPrimaryKey : int { pkFirst, pkSecond };

class TCardXTabAccess final : public TTableAccess {
 public:
  // Takes the names of the first two key attributes of the owner's table
  // definition, in its order; the second stays empty for a single key, and
  // both without a definition.
  explicit TCardXTabAccess(TExtQuery& Owner);

  String ClassName() const override { return u"TCardXTabAccess"; }

  int FK_Card() const;
  void SetFK_Card(int Value);
  int LogNumberCreate() const;
  void SetLogNumberCreate(int Value);
  int LogNumberDelete() const;
  void SetLogNumberDelete(int Value);
  // The column Type read as an integer; it has no setter.
  TCardType Type() const;

  void ChangePrimaryKeyNames(StringView APrimaryKeyFirst, StringView APrimaryKeySecond);
  int GetPrimaryKey(TPrimaryKey Ix) const;
  void SetPrimaryKey(TPrimaryKey Ix, int Value);
  const String& GetPrimaryKeyName(TPrimaryKey Ix) const;

 private:
  String FPrimaryKeyFirst;
  String FPrimaryKeySecond;
};

}  // namespace rt::framework
