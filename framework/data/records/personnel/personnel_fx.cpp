/*
 * Builds the SQL text of the Personel record's selections and runs the class-level lookups on
 * users. Select operations only write SelectSQL, WhereSQL and the order into the instance, and a
 * later open runs them. Caller texts go through BindText into FBoundTexts, and CreateSQL puts them
 * back into the parameters each time the statement is rebuilt. Caller number lists go through
 * IntegerList before they reach the SQL text. The static operations either open short-lived
 * instances and queries or use the pooled Shared instance kept in gShared, which the destructor
 * and the unit controller clear.
 */
#include "framework/data/records/personnel/personnel_fx.h"

#include <optional>
#include <string>
#include <utility>

#include "framework/data/records/component_pool.h"
#include "framework/data/records/departments/department_fx.h"
#include "framework/data/records/integer_list.h"
#include "framework/data/records/state_bound_instance.h"
#include "framework/data/settings/hotel_setup_tx.h"
#include "framework/queries/client/basic_client.h"
#include "framework/queries/table_bound/where_clause.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"
#include "framework/util/text_case.h"
#include "platform/password_hash.h"

namespace rt::framework {

namespace {

// The class name also serves as the owner argument for the CSV helper and in the comment tags of
// the ad hoc queries.
constexpr char16_t kClassName[] = u"TPersonnelFX";
constexpr char16_t kSharedName[] = u"TPersonnelFX.Shared";
// This parameter name is used both in the WHERE line and in the BindText call, so the two must
// stay equal.
constexpr char16_t kLoginNameParam[] = u"LoginUserName";
// This is searched from the end of the stored value, so a user name that itself contains the
// marker still splits at the last one.
constexpr char16_t kMasterScheme[] = u":pbkdf2-sha256:";

using TSharedInstance = TStateBoundInstance<TPersonnelFX>;
// The slot for the pooled shared instance; the destructor and the unit controller reset it so it
// never points at a freed object.
TSharedInstance gShared;

// The table hint clause for the query's hint set; the select texts paste it between a table name
// and the next keyword.
String Hint(const TExtQuery& AQuery) { return table_bound::HintClause(AQuery.TableHintSet()); }

// Removes every '*' wherever it appears, so "Jo*n*" becomes "Jon", and the search then binds
// "Jon%".
String WithoutStars(StringView AText) {
  String text;
  for (char16_t c : AText)
    if (c != u'*') text += c;
  return text;
}

// Hands the list to HotelNumberCSV together with the column name, the class name and the operation
// name, and the result is pasted into IN (...) clauses.
String IntegerList(StringView AList, StringView AColumn, StringView AOperation) {
  return HotelNumberCSV(AList, AColumn, kClassName, AOperation);
}

// Binds an integer parameter by setting both its type and its value.
void BindInteger(TExtSQLQuery& AQuery, StringView AName, int AValue) {
  db::Param& param = AQuery.ParamByName(AName);
  param.type = db::FieldType::kInteger;
  param.value = db::Value::Integer(AValue);
}

String FullName(TExtSQLQuery& AQuery) {
  // An empty result gives a single space, not an empty string.
  if (AQuery.IsEmpty()) return u" ";
  const db::Value first = AQuery.FieldByName(TPersonelDef::FirstName).AsValue();
  const db::Value last = AQuery.FieldByName(TPersonelDef::LastName).AsValue();
  // Only the current (first) row is read, and a NULL part counts as empty: first "Ann" with a NULL
  // last name gives "Ann ".
  return (first.IsNull() ? String() : first.AsString()) + u" " + (last.IsNull() ? String() : last.AsString());
}

}  // namespace

// Only ordinals 0 to 8 are tested, in ascending order, and the set {1, 2} gives "1,2"; an empty
// set gives an empty string, so callers check Empty() before writing IN (...).
String PersonelTypeSetText(TPersonelTypeSet ASet) {
  String text;
  for (int ordinal = 0; ordinal <= 8; ++ordinal) {
    if (!ASet.Contains(static_cast<TUserType>(ordinal))) continue;
    if (!text.empty()) text += u',';
    text += IntegerText(ordinal);
  }
  return text;
}

// --- Construction ---

TPersonnelFX::TPersonnelFX(TComponent* AOwner) : TPersonnelFX(AOwner, nullptr) {}

TPersonnelFX::TPersonnelFX(TComponent* AOwner, TXState* AState) : TBasePersonelFX(AOwner, AState, kClassName) {}

// If this object is the pooled shared instance, the slot is cleared so that Shared() will not hand
// out a destroyed object.
TPersonnelFX::~TPersonnelFX() {
  if (gShared.instance == this) gShared.Clear();
}

// Marking the SQL as changed makes the next CreateSQL apply the binding.
void TPersonnelFX::BindText(StringView AName, StringView AValue) {
  FBoundTexts.Bind(AName, AValue);
  SetSqlChanged();
}

void TPersonnelFX::ForgetBoundTexts() { FBoundTexts.Forget(); }

// The changed flag is read before the base rebuild. The bound texts are put back only when a
// rebuild was due, because otherwise the parameters still hold them.
void TPersonnelFX::CreateSQL() {
  const bool changed = SqlChanged();
  TExtQuery::CreateSQL();
  if (changed) FBoundTexts.ApplyTo(Params());
}

// --- Login selections ---

void TPersonnelFX::ActiveUserLines() {
  // IsNull turns a NULL ActivePerson into active and a NULL MarkAsDeleted into not deleted. With a
  // LEFT OUTER JOIN, a user without a department row therefore still passes the Departments line.
  WhereSQL().Add(u"AND Isnull(Personel.ActivePerson,1) = 1");
  WhereSQL().Add(u"AND IsNull(Personel.MarkAsDeleted,0) = 0");
  WhereSQL().Add(u"AND IsNull(Departments.MarkAsDeleted,0) = 0");
}

// This replaces the whole select with Personel joined through PersonelDepartmentsXtab to
// Departments using the given join kind. It clears the WHERE lines before adding the active-user
// filter, so earlier filters are dropped.
void TPersonnelFX::LoginSelectText(StringView AFirstLine, StringView AJoin) {
  SelectSQL().Assign({String(AFirstLine) + Hint(*this),
                      String(AJoin) + u" PersonelDepartmentsXtab" + Hint(*this) +
                          u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber",
                      String(AJoin) + u" Departments" + Hint(*this) +
                          u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department"});
  WhereSQL().Clear();
  ActiveUserLines();
}

void TPersonnelFX::SelectPersonelForLogin(int AHotelNumber, TCentralOfficeType ACentralBookingType,
                                          TPersonelTypeSet APersonelTypeSet) {
  LoginSelectText(u"/*TPersonnelFX.SelectPersonelForLogin*/SELECT Personel.*, Departments.* FROM Personel",
                  u"INNER JOIN");
  // The hotel filter applies only to cotMPMS, and a department without a hotel is treated as hotel
  // 0.
  if (ACentralBookingType == TCentralOfficeType::cotMPMS)
    WhereSQL().Add(u"AND IsNull(Departments.HotelNumber, 0) = " + IntegerText(AHotelNumber));
  if (!APersonelTypeSet.Empty())
    WhereSQL().Add(u"AND UserTypeNumber IN (" + PersonelTypeSetText(APersonelTypeSet) + u")");
  SetCustomOrderBy(u"ORDER BY Personel.UserIdCode");
}

// The outer joins keep users who have no department, whereas SelectPersonelForLogin's inner joins
// drop them.
void TPersonnelFX::SelectUserForLogin() {
  LoginSelectText(u"/*TPersonnelFX.SelectUserForLogin*/SELECT Personel.*, Departments.* FROM Personel",
                  u"LEFT OUTER JOIN");
}

void TPersonnelFX::SelectUserForLogin(StringView AUserName, int AHotelNumber) {
  SelectUserForLogin();
  // Only a number of 0 or more adds the hotel filter, so -1 searches every hotel.
  if (AHotelNumber >= 0) WhereSQL().Add(u"AND Departments.HotelNumber = " + IntegerText(AHotelNumber));
  // The name is a parameter: whatever it holds is compared, never run.
  WhereSQL().Add(u"AND UPPER(Personel.UserIDCode) = :" + String(kLoginNameParam));
  BindText(kLoginNameParam, AnsiUpperCase(AUserName));
}

void TPersonnelFX::SelectUserForLogin(int AUserIDNumber, int AHotelNumber) {
  // The single hotel becomes a one-item list, so 5 goes on as "5" and takes the CSV path below.
  SelectUserForLogin(AUserIDNumber, IntegerText(AHotelNumber));
}

void TPersonnelFX::SelectUserForLogin(int AUserIDNumber, StringView AHotelNumberCSV) {
  // The list is checked before the statement is rebuilt, and an empty list leaves out the hotel
  // filter.
  const String hotels =
      AHotelNumberCSV.empty() ? String() : IntegerList(AHotelNumberCSV, u"HotelNumber", u"SelectUserForLogin");
  LoginSelectText(u"/*TPersonnelFX.SelectUserForLogin*/SELECT Personel.*, Departments.*  FROM Personel",
                  u"LEFT OUTER JOIN");
  if (!hotels.empty()) WhereSQL().Add(u"AND Departments.HotelNumber IN (" + hotels + u")");
  WhereSQL().Add(u"AND Personel.UserIDNumber = " + IntegerText(AUserIDNumber));
}

// This only adds a WHERE line and excludes user types 3 and 4, so it is called after a selection
// that set up the WHERE lines.
void TPersonnelFX::ExcludeAutoDayNight() { WhereSQL().Add(u"AND Personel.UserTypeNumber NOT IN (3,4)"); }

// --- Staff lists ---

void TPersonnelFX::SelectPersonelByDepartment() {
  // The :PK_Department parameter needs a field definition. When it is missing, one is added that
  // is copied from FK_HallNumber's definition.
  if (TableDef()->Exist(u"PK_Department") < 0)
    TableDef()->Add(TableDef()->GetItem(TPersonelDef::FK_HallNumber), u"PK_Department");
  SelectSQL().Clear();
  SelectSQL().Add(u"/*TPersonelFX.SelectPersonelByDepartment*/SELECT DISTINCT Personel.* FROM Personel" + Hint(*this));
  SelectSQL().Add(
      u"INNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON PersonelDepartmentsXTab.UserIdNumber = "
      u"Personel.UserIdNumber");
  SelectSQL().Add(
      u"INNER JOIN Departments  WITH (NOLOCK) ON Departments.PK_Department = :PK_Department AND "
      u"Departments.PK_Department = PersonelDepartmentsXTab.FK_Department");
  SetCustomOrderBy(u"ORDER BY Personel.UserIdCode");
  // This is the only department selection that prepares. The :PK_Department parameter is left for
  // the caller to set before opening.
  Prepare();
}

void TPersonnelFX::SelectPersonelByDepartment(int ADepartmentNumber) {
  SelectSQL().Clear();
  SelectSQL().Add(u"/*TPersonelFX.SelectPersonelByDepartment*/SELECT DISTINCT Personel.* FROM Personel" + Hint(*this));
  SelectSQL().Add(
      u"INNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON PersonelDepartmentsXTab.UserIdNumber = "
      u"Personel.UserIdNumber");
  // The department number is written into the join itself, so no parameter needs binding.
  SelectSQL().Add(u"INNER JOIN Departments  WITH (NOLOCK) ON Departments.PK_Department = " +
                  IntegerText(ADepartmentNumber) +
                  u" AND Departments.PK_Department = PersonelDepartmentsXTab.FK_Department");
  SetCustomOrderBy(u"ORDER BY Personel.UserIdCode");
}

// With UpgradeOnly set, the existing select is kept and only the list condition and the order are
// added. That condition is appended as "AND ...", so it joins the last ON clause and relies on
// alias d from an earlier build.
void TPersonnelFX::SelectPersonelByDepartment(StringView ADepartmentListCSV, bool UpgradeOnly) {
  const String list = ADepartmentListCSV.empty()
                          ? String()
                          : IntegerList(ADepartmentListCSV, u"PK_Department", u"SelectPersonelByDepartment");
  if (!UpgradeOnly) {
    SelectSQL().Clear();
    SelectSQL().Add(u"/*TPersonelFX.SelectPersonelByDepartment*/");
    SelectSQL().Add(u"SELECT DISTINCT Personel.* FROM Personel" + Hint(*this));
    SelectSQL().Add(u"  INNER JOIN PersonelDepartmentsXtab pd" + Hint(*this) +
                    u"ON pd.UserIDNumber = Personel.UserIDNumber");
    SelectSQL().Add(u"  INNER JOIN Departments d  WITH (NOLOCK) ON d.PK_Department = pd.FK_Department");
  }
  if (!list.empty()) SelectSQL().Add(u"  AND d.PK_Department IN (" + list + u")");
  SetCustomOrderBy(u"ORDER BY Personel.UserIdCode");
}

void TPersonnelFX::SelectPersonelByHotel(int AHotelNumber) {
  // The smCustom mode is added to the current modes rather than replacing them.
  TSelectModeSet mode = SelectMode();
  mode.Include(TSelectMode::smCustom);
  SetSelectMode(mode);
  SelectSQL().Clear();
  SelectSQL().Add(u"/*TPersonelFX.SelectPersonelByHotel*/");
  SelectSQL().Add(u"SELECT DISTINCT Personel.* FROM Personel " + Hint(*this));
  SelectSQL().Add(u"  INNER JOIN PersonelDepartmentsXtab" + Hint(*this) +
                  u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber");
  SelectSQL().Add(u"  INNER JOIN Departments" + Hint(*this) +
                  u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department");
  // The hotel number is part of the Departments join condition, not of a WHERE line.
  SelectSQL().Add(u"  AND Departments.HotelNumber =" + IntegerText(AHotelNumber));
  SetCustomOrderBy(u"ORDER BY Personel.UserIdCode");
}

void TPersonnelFX::SelectPersonelByCategoryGroup(StringView ACategoryGroupCSV) {
  // This list is not checked for emptiness first and always goes into IN (...).
  const String list = IntegerList(ACategoryGroupCSV, u"FK_CategoryGroupNumber", u"SelectPersonelByCategoryGroup");
  SelectSQL().Clear();
  SelectSQL().Add(
      u"/*TPersonnelFX.SelectPersonelByCategoryGroup*/SELECT DISTINCT Personel.* FROM Personel  WITH (NOLOCK)");
  SelectSQL().Add(
      u"INNER JOIN CategoryGroupPersonnelXTab cgp  WITH (NOLOCK) ON cgp.FK_UserIDNumber = Personel.UserIDNumber");
  SelectSQL().Add(u"  AND cgp.FK_CategoryGroupNumber IN (" + list + u")");
  SetCustomOrderBy(u"ORDER BY Personel.UserIdCode");
}

void TPersonnelFX::SelectUserForLetter(int aLogin) {
  SelectSQL().Assign({u"/*TPersonnelFX.SelectUserForLetter*/", u"SELECT Personel.*, Titles.* ",
                      u"FROM Personel WITH (NOLOCK) ",
                      u"  LEFT JOIN Titles WITH (NOLOCK) ON Titles.UserIdNumber = Personel.UserIdNumber ",
                      u"WHERE Personel.UserIdNumber = " + IntegerText(aLogin)});
}

// The list, active and type filters go into freshly cleared WHERE lines, and an empty list or set
// leaves out its filter.
void TPersonnelFX::SelectPersonelByPKDepartmentStr(StringView APKDepartmentStr, TPersonelTypeSet AUserTypeSet,
                                                   bool AOnlyActive) {
  const String list = APKDepartmentStr.empty()
                          ? String()
                          : IntegerList(APKDepartmentStr, u"PK_Department", u"SelectPersonelByPKDepartmentStr");
  SelectSQL().Assign(
      {u"/*TPersonelFX.SelectPersonelByPKDepartmentStr*/SELECT DISTINCT Personel.* FROM Personel" + Hint(*this),
       u"INNER JOIN PersonelDepartmentsXtab" + Hint(*this) +
           u"ON PersonelDepartmentsXtab.UserIDNumber = Personel.UserIDNumber",
       u"INNER JOIN Departments" + Hint(*this) +
           u"ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department"});
  WhereSQL().Clear();
  if (!list.empty()) WhereSQL().Add(u"AND Departments.PK_Department IN (" + list + u")");
  // Only ActivePerson is tested, and MarkAsDeleted is not checked here.
  if (AOnlyActive) WhereSQL().Add(u"AND ISNULL(ActivePerson,1) = 1");
  if (!AUserTypeSet.Empty()) WhereSQL().Add(u"AND UserTypeNumber IN (" + PersonelTypeSetText(AUserTypeSet) + u")");
  SetCustomOrderBy(u"ORDER BY Personel.UserIdCode");
}

void TPersonnelFX::SelectDefaultUISettingUserId(int AUserIDNumber, int AHotelNumber) {
  SelectSQL().Clear();
  SelectSQL().Add(u"/*TPersonnelFX.SelectDefaultUISettingUserId*/SELECT DISTINCT Personel.UserIdNumber FROM Personel" +
                  Hint(*this));
  SelectSQL().Add(u"INNER JOIN PersonelDepartmentsXtab " + Hint(*this) +
                  u" ON PersonelDepartmentsXtab.UserIdNumber = Personel.UserIdNumber --AND Personel.UserIdNUmber = " +
                  IntegerText(AUserIDNumber));
  SelectSQL().Add(
      u"INNER JOIN Departments " + Hint(*this) +
      u" ON Departments.PK_Department = PersonelDepartmentsXtab.FK_Department AND IsNull(HotelNumber, -1) = " +
      IntegerText(AHotelNumber));
  WhereSQL().Clear();
  // Only hotel-type users are kept, and ActiveUserLines then adds the active and not-deleted
  // conditions.
  WhereSQL().Add(u"AND UserTypeNumber = " + IntegerText(static_cast<int>(TUserType::utHotel)));
  ActiveUserLines();
}

// This adds lines to the current WHERE lines without clearing them.
void TPersonnelFX::SelectOnlyActive(bool AOrderBy) {
  WhereSQL().Add(u"AND IsNull(Personel.ActivePerson,1) = 1");
  WhereSQL().Add(u"AND IsNull(Personel.MarkAsDeleted,0) = 0");
  if (AOrderBy) SetCustomOrderBy(u"ORDER BY Personel.FirstName, Personel.LastName");
}

void TPersonnelFX::SelectOnlyActiveForUserChange() {
  SelectOnlyActive(false);
  // This keeps user types 1 and 2 on top of the active filter.
  WhereSQL().Add(u"AND (personel.UsertypeNumber = 1 or Personel.UsertypeNumber = 2)");
}

void TPersonnelFX::SelectTreaters() { WhereSQL().Add(u"AND Personel.FK_HallNumber IS NOT NULL"); }

void TPersonnelFX::SelectByPersonelTypeSet(TPersonelTypeSet APersonelTypeSet) {
  if (!APersonelTypeSet.Empty())
    WhereSQL().Add(u"AND UserTypeNumber IN (" + PersonelTypeSetText(APersonelTypeSet) + u")");
}

// With hotels given, the select is rebuilt and the search conditions become part of the
// PersonelDepartmentsXtab join. Without hotels, they replace the WHERE lines.
void TPersonnelFX::SelectForSearch(StringView AHotels, bool AShowInactive, StringView AFirstName, StringView ALastName,
                                   StringView AUserID, StringView VisibleFields) {
  static_cast<void>(VisibleFields);
  const String hotels = AHotels.empty() ? String() : IntegerList(AHotels, u"HotelNumber", u"SelectForSearch");
  // Texts bound by an earlier search are dropped so that CreateSQL does not put them back.
  ForgetBoundTexts();
  // Each text a "begins with" pattern bound as a parameter.
  std::vector<String> conditions;
  const std::pair<StringView, String> searches[] = {
      {TPersonelDef::FirstName, WithoutStars(AFirstName)},
      {TPersonelDef::LastName, WithoutStars(ALastName)},
      {TPersonelDef::UserIDCode, WithoutStars(AUserID)},
  };
  for (const auto& [column, text] : searches) {
    if (text.empty()) continue;
    // The parameter name is "Search" plus the column name, so each column gets its own parameter.
    const String param = u"Search" + String(column);
    conditions.push_back(u"AND Personel." + String(column) + u" LIKE :" + param);
    BindText(param, text + u"%");
  }
  if (!hotels.empty()) {
    SelectSQL().Clear();
    SelectSQL().Add(u"/*" + ClassName() + u".SelectForSearch*/ SELECT DISTINCT Personel.* FROM dbo.Personel" +
                    Hint(*this));
    SelectSQL().Add(
        u"INNER JOIN dbo.PersonelDepartmentsXtab WITH (NOLOCK) ON "
        u"Personel.UserIDNumber=PersonelDepartmentsXtab.UserIDNumber AND UserTypeNumber=1");
    for (const String& condition : conditions) SelectSQL().Add(u"  " + condition);
    SelectSQL().Add(u"INNER JOIN dbo.Departments WITH (NOLOCK) ON PK_Department=FK_Department AND HotelNumber IN (" +
                    hotels + u")");
  } else {
    WhereSQL().Clear();
    for (const String& condition : conditions) WhereSQL().Add(condition);
    // Both paths keep only user type 1.
    WhereSQL().Add(u"AND UserTypeNumber=1");
  }
  // Active filtering is always written to WHERE lines, even when the hotel path built the select.
  if (!AShowInactive) SelectOnlyActive(false);
}

void TPersonnelFX::SelectForReportAutomationSetup(TPersonelTypeSet APersonelTypeSet) {
  // The setting hsReportAutomationUserName2 goes with type 3 and hsReportAutomationUserName1 with
  // type 4, as the pairs below show.
  const String day = THotelSetupTX::Setting(TSetting::hsReportAutomationUserName2);
  const String night = THotelSetupTX::Setting(TSetting::hsReportAutomationUserName1);
  SelectSQL().Clear();
  SelectSQL().Add(u"/*TPersonnelFX.SelectForReportAutomationSetup*/SELECT");
  // Each of the three columns becomes a CASE that yields the bound setting for types 3 and 4 and
  // UserIdCode otherwise. The parameters are named, for example, RAFirstName3 and RAFirstName4.
  for (const char16_t* column : {u"UserIdCode", u"FirstName", u"LastName"}) {
    const String name(column);
    SelectSQL().Add(u"'" + name + u"' = CASE");
    // The configured names are values, bound, one parameter a place.
    for (const auto& [type, value] : {std::pair{3, day}, std::pair{4, night}}) {
      const String param = u"RA" + name + IntegerText(type);
      SelectSQL().Add(u"    WHEN UserTypeNumber = " + IntegerText(type) + u" THEN :" + param);
      BindText(param, value);
    }
    SelectSQL().Add(u"    ELSE UserIdCode");
    // After the last CASE, ", *" adds every Personel column after the three computed ones.
    SelectSQL().Add(name == u"LastName" ? u"  END, *" : u"  END,");
  }
  SelectSQL().Add(u"FROM Personel" + Hint(*this));
  WhereSQL().Clear();
  // An empty set adds no type filter.
  SelectByPersonelTypeSet(APersonelTypeSet);
}

// --- Class operations ---

int TPersonnelFX::UserIdNumberByType(TUserType AUserType) {
  // The lookup runs on the shared instance's client rows, and a NULL result gives -1.
  const db::Value number = Shared().Client().Lookup(
      TPersonelDef::UserTypeNumber, {db::Value::Integer(static_cast<int>(AUserType))}, TPersonelDef::UserIDNumber);
  return number.IsNull() ? -1 : static_cast<int>(number.AsInteger());
}

String TPersonnelFX::UserIDCodeNumber(int UserIDNumber) {
  const db::Value code = Shared().Client().Lookup(TPersonelDef::UserIDNumber, {db::Value::Integer(UserIDNumber)},
                                                  TPersonelDef::UserIDCode);
  // An unknown number gives an empty string.
  return code.IsNull() ? String() : code.AsString();
}

int TPersonnelFX::GetDefaultUISettingUserId(int AUserIDNumber, int AHotelNumber) {
  // A short-lived instance with no owner and no state runs the selection, and only its first row
  // is read.
  TPersonnelFX users(nullptr);
  users.SelectDefaultUISettingUserId(AUserIDNumber, AHotelNumber);
  users.Open();
  if (users.IsEmpty()) return -1;
  const db::Value number = users.FieldValue(u"UserIdNumber");
  return number.IsNull() ? -1 : static_cast<int>(number.AsInteger());
}

// A missing row, a NULL value, no scheme marker, an empty name part or a hash that does not parse
// all give mlsNoMatch. A matching name with a wrong password gives mlsUserNameMatch.
TMasterLoginState TPersonnelFX::MasterLoginCheck(StringView AUserName, StringView APassword) {
  TExtSQLQuery setting(nullptr, nullptr);
  setting.SQL().SetLines(
      {u"/*TPersonnelFX.MasterLoginCheck*/SELECT KeyValue FROM HotelSetup WITH (NOLOCK) WHERE "
       u"SEARCHKEY = :pSearchKey"});
  db::Param& key = setting.ParamByName(u"pSearchKey");
  key.type = db::FieldType::kText;
  key.value = db::Value::Text(kMasterLoginKey);
  setting.Open();
  if (setting.IsEmpty()) return TMasterLoginState::mlsNoMatch;
  const db::Value stored = setting.Fields(0).AsValue();
  if (stored.IsNull()) return TMasterLoginState::mlsNoMatch;
  const String value = stored.AsString();
  const std::size_t scheme = value.rfind(kMasterScheme);
  // A position of 0 means the name part is empty, which can never match.
  if (scheme == String::npos || scheme == 0) return TMasterLoginState::mlsNoMatch;
  // A malformed value is no master login at all, whatever its user name.
  const std::string hash = ToUtf8(StringView(value).substr(scheme + 1));
  if (!platform::IsPasswordHash(hash)) return TMasterLoginState::mlsNoMatch;
  // The name is compared case-insensitively against the text before the marker.
  if (AnsiUpperCase(StringView(value).substr(0, scheme)) != AnsiUpperCase(AUserName))
    return TMasterLoginState::mlsNoMatch;
  // The password, like the name, is compared without letter case: the hash
  // is made of its upper-case form.
  const bool match = platform::VerifyPassword(ToUtf8(AnsiUpperCase(APassword)), hash);
  return match ? TMasterLoginState::mlsFullMatch : TMasterLoginState::mlsUserNameMatch;
}

bool TPersonnelFX::IsMasterLogin(StringView AUserName, StringView APassword) {
  // Only a full match counts. A name match alone is not a master login.
  return MasterLoginCheck(AUserName, APassword) == TMasterLoginState::mlsFullMatch;
}

String TPersonnelFX::MasterLoginValue(StringView AUserName, StringView APassword) {
  // The password is upper-cased before hashing, as MasterLoginCheck does, so that the check can
  // verify it.
  return String(AUserName) + u":" + FromUtf8(platform::HashPassword(ToUtf8(AnsiUpperCase(APassword))));
}

int TPersonnelFX::GetLastWareGroupUsed(int AUserIDNumber) {
  TPersonnelFX user(nullptr);
  // The user number is set as a property before Open, and an empty result gives -1.
  user.Properties->SetUserIDNumber(AUserIDNumber);
  user.Open();
  if (user.IsEmpty()) return -1;
  return user.Properties->LastWareGroupNumber();
}

void TPersonnelFX::SetLastWareGroupUsed(TXState& AState, int AUserIDNumber, int AWareGroupNumber) {
  // This runs on the caller's state: it sets the key, switches to edit, changes the one property
  // and executes.
  TPersonnelFX user(nullptr, &AState);
  user.Properties->SetUserIDNumber(AUserIDNumber);
  user.Edit();
  user.Properties->SetLastWareGroupNumber(AWareGroupNumber);
  user.ExecSQL(false, true);
}

void TPersonnelFX::SetLanguageID(TXState& AState, int AUserIDNumber, int ALanguageID) {
  TPersonnelFX user(nullptr, &AState);
  user.Properties->SetUserIDNumber(AUserIDNumber);
  user.Edit();
  user.Properties->SetLanguageIDPrefered(ALanguageID);
  user.ExecSQL(false, true);
}

bool TPersonnelFX::ExistsUserIDNumber(int AUserIDNumber) {
  TExtSQLQuery count(nullptr, nullptr);
  // The count is bound as a parameter, and any row count above zero means the user exists.
  count.SQL().SetLines({u"/*" + count.ClassName() + u".ExistsUserIDCode*/",
                        u"SELECT COUNT(*) FROM Personel WITH (NOLOCK)", u"WHERE UserIDNumber = :pUserIDNumber"});
  BindInteger(count, u"pUserIDNumber", AUserIDNumber);
  count.Open();
  return count.Fields(0).AsInteger() > 0;
}

String TPersonnelFX::GetPersonnelFullname(int AHallID) {
  TExtSQLQuery names(nullptr, nullptr);
  names.SQL().SetLines({u"/*" + String(kClassName) + u".GetPersonnelFullname*/",
                        u"SELECT FirstName, LastName FROM PERSONEL WITH (NOLOCK)",
                        u"WHERE FK_HallNumber = :pFK_HallNumber"});
  // Only the first matching person's name is returned, and no match gives " ".
  BindInteger(names, u"pFK_HallNumber", AHallID);
  names.Open();
  return FullName(names);
}

String TPersonnelFX::GetPersonnelFullnameFromConferenceTypeNumber(int AConferenceTypeNumber) {
  TExtSQLQuery names(nullptr, nullptr);
  names.SQL().SetLines(
      {u"/*" + String(kClassName) + u".GetPersonnelFullnameFromConferenceTypeNumber*/",
       u"SELECT FirstName, LastName FROM Personel WITH (NOLOCK)",
       u"INNER JOIN CONFERENCEROOMS WITH (NOLOCK) ON CONFERENCEROOMS.ConferenceRoomNumber = PERSONEL.FK_HallNumber",
       u"WHERE CONFERENCEROOMS.ConferenceRoomTypeNumber = :pConferenceRoomTypeNumber"});
  BindInteger(names, u"pConferenceRoomTypeNumber", AConferenceTypeNumber);
  names.Open();
  return FullName(names);
}

TPersonnelFX& TPersonnelFX::Shared() {
  // The lambda does no extra setup on the pooled instance.
  return PooledStateBoundInstance(gShared, kClassName, kSharedName, u"Shared", [](TPersonnelFX&) {});
}

// --- The unit ---

void TPersonnelFXUnitController::Initialization() { gShared.Clear(); }

void TPersonnelFXUnitController::Finalization() {
  // The shared list is the pool's; the unit only forgets it.
  gShared.Clear();
}

}  // namespace rt::framework
