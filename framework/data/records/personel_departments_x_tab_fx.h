#pragma once
// Unit PersonelDepartmentsXtabFX: the record class of the table
// PersonelDepartmentsXtab, which gives staff members their departments, and
// through them the hotels a user may log in at.

#include "framework/data/records/base_personel_departments_xtab_fx.h"

namespace rt::framework {

class TPersonelDepartmentsXtabFX : public TBasePersonelDepartmentsXtabFX {
 public:
  explicit TPersonelDepartmentsXtabFX(TComponent* AOwner);
  TPersonelDepartmentsXtabFX(TComponent* AOwner, TXState* AState);

  String ClassName() const override { return u"TPersonelDepartmentsXtabFX"; }

  // The department numbers of the user's departments that are not deleted,
  // one after the other without a separator; whether there was one.
  static bool GetDepartmentNumbers(int AUserIDNumber, String& DepartmentNumbers);
  // Whether the user has the department (any department for 0 or below), on
  // AState (the default state when none).
  static bool Exists(TXState* AState, int AUserIDNumber, int APK_Department);
  // The hotels where the user has a department with staff, as "1,3"; with
  // IsCalyntraMaster every such hotel, whoever the user. Empty for none.
  static String GetHotelNumbersFromUserIDNumber(int AUserIDNumber, bool IsCalyntraMaster);
  static bool DepartmentBelongsToUser(int APK_DepartmentNumber, int APK_UserIDNumber);
};

}  // namespace rt::framework
