/*
 * Answers questions about a user's departments and hotels from the table that links staff to
 * departments. Each static method builds a temporary instance on the default state, or on the
 * given one for Exists. It narrows that instance by properties or by SQL it writes, opens it, and
 * then either tests for rows or joins the values of one column.
 */
#include "framework/data/records/personel_departments_x_tab_fx.h"

#include "framework/data/records/integer_list.h"
#include "framework/queries/client/basic_client.h"

namespace rt::framework {

TPersonelDepartmentsXtabFX::TPersonelDepartmentsXtabFX(TComponent* AOwner)
    : TPersonelDepartmentsXtabFX(AOwner, nullptr) {}

TPersonelDepartmentsXtabFX::TPersonelDepartmentsXtabFX(TComponent* AOwner, TXState* AState)
    : TBasePersonelDepartmentsXtabFX(AOwner, AState, u"TPersonelDepartmentsXtabFX") {}

bool TPersonelDepartmentsXtabFX::GetDepartmentNumbers(int AUserIDNumber, String& DepartmentNumbers) {
  // Cleared first, so a false result always leaves it empty.
  DepartmentNumbers.clear();
  TPersonelDepartmentsXtabFX links(nullptr);
  const TMorvaneDef& def = MorvaneDef();
  const String departments = def.Departments().TableName();
  const String user(TPersonelDef::UserIDNumber);
  // Table and column names come from the definitions. The user number enters the text as a
  // formatted integer, not as a parameter.
  links.SelectSQL().Add(u"SELECT D." + String(TDepartmentsDef::DepartmentNumber) + u" FROM " + departments +
                        u" D  WITH (NOLOCK)");
  links.SelectSQL().Add(u"INNER JOIN " + def.PersonelDepartmentsXtab().TableName() + u" PDX ON PDX." +
                        String(TPersonelDepartmentsXtabDef::FK_Department) + u" = D." +
                        String(TDepartmentsDef::PK_Department));
  links.SelectSQL().Add(u"INNER JOIN " + def.Personel().TableName() + u" P ON P." + user + u" = PDX." +
                        String(TPersonelDepartmentsXtabDef::UserIDNumber));
  links.WhereSQL().Add(u"AND P." + user + u" = " + IntegerText(AUserIDNumber));
  // A null deletion mark counts as not deleted.
  links.WhereSQL().Add(u"AND IsNull(D." + String(TDepartmentsDef::MarkAsDeleted) + u", 0) = 0");
  links.Open();
  bool found = false;
  for (links.First(); !links.Eof(); links.Next()) {
    DepartmentNumbers += links.FieldByName(TDepartmentsDef::DepartmentNumber).AsString();
    found = true;
  }
  return found;
}

bool TPersonelDepartmentsXtabFX::Exists(TXState* AState, int AUserIDNumber, int APK_Department) {
  TPersonelDepartmentsXtabFX links(nullptr, AState);
  links.Properties->SetUserIDNumber(AUserIDNumber);
  // With 0 or below the department stays unset, and every department of the user matches.
  if (APK_Department > 0) links.Properties->SetFK_Department(APK_Department);
  links.Open();
  return !links.IsEmpty();
}

String TPersonelDepartmentsXtabFX::GetHotelNumbersFromUserIDNumber(int AUserIDNumber, bool IsCalyntraMaster) {
  TPersonelDepartmentsXtabFX links(nullptr);
  links.SelectSQL().Add(
      u"/*" + links.ClassName() +
      u".GetHotelNumbersFromUserIDNumber*/DECLARE @UserIdNumber INT SET @UserIdNumber = :UserIDNumber");
  // Only hotels that also have a customer row of type 7 with the same hotel number are listed.
  // DISTINCT keeps each hotel once however many departments or staff it has.
  links.SelectSQL().Add(
      u"SELECT DISTINCT C.HotelNumber FROM Personel P WITH (NOLOCK) INNER JOIN PersonelDepartmentsXTab PDX WITH "
      u"(NOLOCK) ON PDX.UserIDNumber = P.UserIDNumber AND (@UserIdNumber = 0 OR P.UserIdNumber = @UserIdNumber)INNER "
      u"JOIN Departments D WITH (NOLOCK) ON D.PK_Department = PDX.FK_Department INNER JOIN Customer C WITH (NOLOCK) ON "
      u"C.CustomerTypeNumber = 7 AND  C.HotelNumber = D.HotelNumber");
  links.Prepare();
  db::Param& user = links.ParamByName(TPersonelDepartmentsXtabDef::UserIDNumber);
  user.type = db::FieldType::kInteger;
  // A master user may log in wherever a department has staff.
  user.value = db::Value::Integer(IsCalyntraMaster ? 0 : AUserIDNumber);
  TBasicClient& client = links.Client();
  client.Open();
  String hotels;
  for (client.First(); !client.Eof(); client.Next()) {
    hotels += client.FieldValue(TCustomerDef::HotelNumber).AsString();
    hotels += u',';
  }
  // Drops the comma after the last hotel, so "1,3," becomes "1,3".
  if (!hotels.empty()) hotels.pop_back();
  return hotels;
}

bool TPersonelDepartmentsXtabFX::DepartmentBelongsToUser(int APK_DepartmentNumber, int APK_UserIDNumber) {
  TPersonelDepartmentsXtabFX links(nullptr);
  // Both keys are set, so this is Exists with a department above 0, on the default state.
  links.Properties->SetUserIDNumber(APK_UserIDNumber);
  links.Properties->SetFK_Department(APK_DepartmentNumber);
  links.Open();
  return !links.IsEmpty();
}

}  // namespace rt::framework
