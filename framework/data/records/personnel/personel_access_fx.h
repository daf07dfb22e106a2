#pragma once
// Unit PersonelAccessFX: the record class of the table PersonelAccess, a
// user's access level per program part and function. It loads one user's
// rows and answers access questions: rights restrict, and a function
// without a row is fully open.

#include "framework/data/records/base_personel_access_fx.h"
#include "framework/data/records/customer_fx.h"
#include "framework/util/personel_types.h"
#include "framework/util/system_types.h"

namespace rt::framework {

class TPersonelAccessFX : public TBasePersonelAccessFX {
 public:
  explicit TPersonelAccessFX(TComponent* AOwner);
  TPersonelAccessFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TPersonelAccessFX"; }

  // The user's rows on the client; for the user already loaded only a
  // rewind.
  void LoadAccessForUser(int AUserIDNumber);
  // The loaded user's level for the function; alReadWrite without a row or
  // with a NULL level. Fails with EGeneralError when nothing is loaded.
  TAccessLevel HasAccess(int AAreaFunctionNumber, TProgramPart AAreaNumber);
  TAccessLevel HasAccess(int AAreaFunctionNumber, TSelectorAreaFunctions AAreaNumber);
  void SelectMaxAreaFunctionNumber(int AAreaNumber, int AUserID);
  int UserIDNumber() const { return FUserIDNumber; }

  // --- Class operations ---
  // The function's display name; empty for a part without a name table or
  // a number outside it.
  static String GetAreaFunctionName(int AAreaFunctionNumber, TProgramPart AAreaNumber);
  // One instance on the default state, not opened, kept until the unit ends.
  static TPersonelAccessFX& Shared();
  static TProgramPart SelectorAreaToProgramPart(TSelectorAreaFunctions AArea);
  static TSelectorAreaFunctions ProgramPartToSelectorArea(TProgramPart AArea);
  // Shared's level for the customer form of that type in ppMarketing.
  static TAccessLevel CheckAccessCustomerForm(TChosenType aGuestType);

 private:
  int FUserIDNumber = -1;
};

class TPersonelAccessFXUnitController {
 public:
  // No shared instance yet.
  static void Initialization();
  // Frees the shared instance.
  static void Finalization();
};

}  // namespace rt::framework
