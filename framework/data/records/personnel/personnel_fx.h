#pragma once
// Unit PersonnelFX: the record class of the table Personel, the users of the
// system (staff, automatic users, system users), with the selections the
// login, the staff lists and the search need, the master login check and
// small lookups.
//
// Select operations prepare the next open and do not open. Numbers from
// callers that go into a statement's text are integers (lists of them are
// checked item by item before anything is written); texts from callers (a
// login name, search texts, settings' values) are bound as parameters. The
// column PASSWD is a secret: the query layer masks it wherever parameters
// are written out.
//
// There is no built-in master login. An installation may store one in the
// hotel settings table, row "MasterLoginHash": the user name and a salted
// hash of the password, "<user name>:pbkdf2-sha256:<iterations>:<salt>:<hash>"
// (see platform/password_hash.h and MasterLoginValue). Without that row, or
// with a row that is not of that form, nobody is the master.

#include <vector>

#include "db/value.h"
#include "framework/data/records/base_personel_fx.h"
#include "framework/data/records/bound_texts.h"
#include "framework/util/personel_types.h"
#include "framework/util/system_types.h"

namespace rt::framework {

class TPersonnelFX : public TBasePersonelFX {
 public:
  // The settings row of the master login.
  static constexpr const char16_t* kMasterLoginKey = u"MasterLoginHash";

  explicit TPersonnelFX(TComponent* AOwner);
  TPersonnelFX(TComponent* AOwner, TXState* AState);
  ~TPersonnelFX() override;

  String ClassName() const override { return u"TPersonnelFX"; }

  // The base statement, then the texts the select operations bind, which a
  // rebuilt statement would otherwise lose.
  void CreateSQL() override;

  // --- Login selections ---
  void SelectPersonelForLogin(int AHotelNumber, TCentralOfficeType ACentralBookingType,
                              TPersonelTypeSet APersonelTypeSet);
  void SelectUserForLogin();
  // The name is bound (upper case); a hotel number below 0 takes every hotel.
  void SelectUserForLogin(StringView AUserName, int AHotelNumber);
  void SelectUserForLogin(int AUserIDNumber, int AHotelNumber);
  // AHotelNumberCSV: integers.
  void SelectUserForLogin(int AUserIDNumber, StringView AHotelNumberCSV);
  void ExcludeAutoDayNight();

  // --- Staff lists ---
  void SelectPersonelByDepartment();
  void SelectPersonelByDepartment(int ADepartmentNumber);
  // ADepartmentListCSV: integers.
  void SelectPersonelByDepartment(StringView ADepartmentListCSV, bool UpgradeOnly);
  void SelectPersonelByHotel(int AHotelNumber);
  // ACategoryGroupCSV: integers.
  void SelectPersonelByCategoryGroup(StringView ACategoryGroupCSV);
  void SelectUserForLetter(int aLogin);
  // APKDepartmentStr: integers.
  void SelectPersonelByPKDepartmentStr(StringView APKDepartmentStr, TPersonelTypeSet AUserTypeSet, bool AOnlyActive);
  void SelectDefaultUISettingUserId(int AUserIDNumber, int AHotelNumber);
  void SelectOnlyActive(bool AOrderBy);
  void SelectOnlyActiveForUserChange();
  void SelectTreaters();
  void SelectByPersonelTypeSet(TPersonelTypeSet APersonelTypeSet);
  // AHotels: integers; the search texts, without "*", are bound as
  // "<text>%" patterns. VisibleFields is not used.
  void SelectForSearch(StringView AHotels, bool AShowInactive, StringView AFirstName, StringView ALastName,
                       StringView AUserID, StringView VisibleFields);
  // The report-automation names of the automatic users, bound.
  void SelectForReportAutomationSetup(TPersonelTypeSet APersonelTypeSet);

  // --- Class operations ---
  static int UserIdNumberByType(TUserType AUserType);
  static String UserIDCodeNumber(int UserIDNumber);
  static int GetDefaultUISettingUserId(int AUserIDNumber, int AHotelNumber);
  static TMasterLoginState MasterLoginCheck(StringView AUserName, StringView APassword);
  static bool IsMasterLogin(StringView AUserName, StringView APassword);
  static int GetLastWareGroupUsed(int AUserIDNumber);
  static void SetLastWareGroupUsed(TXState& AState, int AUserIDNumber, int AWareGroupNumber);
  static void SetLanguageID(TXState& AState, int AUserIDNumber, int ALanguageID);
  static bool ExistsUserIDNumber(int AUserIDNumber);
  static String GetPersonnelFullname(int AHallID);
  static String GetPersonnelFullnameFromConferenceTypeNumber(int AConferenceTypeNumber);
  // Every user, pooled under "TPersonnelFX.Shared", open on the client;
  // never freed by its users.
  static TPersonnelFX& Shared();

  // The master login's settings value for a user name and password: the
  // name, ":" and a new salted hash. The password is not kept.
  static String MasterLoginValue(StringView AUserName, StringView APassword);

 private:
  void LoginSelectText(StringView AFirstLine, StringView AJoin);
  void ActiveUserLines();
  void BindText(StringView AName, StringView AValue);
  void ForgetBoundTexts();

  TBoundTexts FBoundTexts;
};

// The ordinals of a user type set, ascending, joined by ",".
String PersonelTypeSetText(TPersonelTypeSet ASet);

// Unit PersonnelFX's start and end: the shared list is none at start; it
// belongs to the pool, so the end only forgets it.
class TPersonnelFXUnitController {
 public:
  static void Initialization();
  static void Finalization();
};

}  // namespace rt::framework
