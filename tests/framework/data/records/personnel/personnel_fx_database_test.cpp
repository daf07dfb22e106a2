// The personnel and access-right record classes on a real embedded hotel
// database, through each backend this build has: the login selections with
// hostile login names, the search, the staff lookups and writes, the
// report-automation names from the settings, the master login stored as a
// salted hash in the settings table, and the access rights.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/drivers.h"
#include "db/error.h"
#include "framework/data/records/component_pool.h"
#include "framework/data/records/departments/department_fx.h"
#include "framework/data/records/personnel/personel_access_fx.h"
#include "framework/data/records/personnel/personnel_fx.h"
#include "framework/data/settings/catalogue/setting_declarations.h"
#include "framework/data/settings/hotel_setup_fx.h"
#include "framework/data/settings/hotel_setup_mx.h"
#include "framework/queries/client/basic_client.h"
#include "framework/queries/schema/data_set_cl.h"
#include "framework/sessions/state_collection.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/broadcaster.h"
#include "platform/password_hash.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/data/test_hotel_database.h"
#include "tests/framework/sessions/adapter_test_support.h"

namespace rt::framework {
namespace {

using platform::testing::TempFolder;
using testing::Backend;

// Runs every test once per backend the build provides, each on a freshly seeded database in its
// own temporary folder.
class PersonnelFXDatabaseTest : public ::testing::TestWithParam<Backend> {
 protected:
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  void SetUp() override {
    scopedEnv_.emplace(env_);
    TDataSetCLUnitController::Initialization();
    db_ = testing::MakeTestHotelDatabase(GetParam(), File(), folder_.Join("UserId.Sys"));
    // Without a database, SetUp returns before the seeding, the remaining controllers and Init.
    if (db_ == nullptr) return;
    // In the seed, department 3 is deleted. Anna sits in departments 1 and 2 of hotels 1 and 2.
    // Bosse has NULL activity and deletion flags. Jonas is inactive. HOTEL1 is the only user of
    // type 7. The doubled quote stores "Night's robot" with one quote.
    for (const char16_t* sql : {
             u"INSERT INTO Departments (PK_Department, DepartmentNumber, Name, HotelNumber, MarkAsDeleted) VALUES "
             u"(1, '1', 'Reception', 1, 0), (2, '2', 'Bar', 2, 0), (3, '3', 'Closed', 1, 1)",
             u"INSERT INTO Personel (UserIDNumber, UserIDCode, PASSWD, FirstName, LastName, ActivePerson, "
             u"MarkAsDeleted, UserTypeNumber, FK_HallNumber, LastWareGroupNumber, LanguageIDPrefered) VALUES "
             u"(1, 'Anna', 'pw1', 'Joanna', 'Berg', 1, 0, 1, NULL, 4, 0),"
             u"(2, 'BOSSE', 'pw2', 'Bo', 'Ek', NULL, NULL, 2, 10, NULL, 0),"
             u"(3, 'DAY', NULL, 'Auto', 'Day', 1, 0, 3, NULL, NULL, 0),"
             u"(4, 'NIGHT', NULL, 'Auto', 'Night', 1, 0, 4, NULL, NULL, 0),"
             u"(5, 'GONE', 'pw5', 'Jonas', 'Old', 0, 0, 1, NULL, NULL, 0),"
             u"(6, 'HOTEL1', NULL, 'Hotel', 'One', 1, 0, 7, NULL, NULL, 0)",
             u"INSERT INTO PersonelDepartmentsXtab (UserIDNumber, FK_Department) VALUES "
             u"(1, 1), (1, 2), (2, 2), (5, 1), (6, 1), (3, 3)",
             u"INSERT INTO PersonelAccess (UserIdNumber, AreaNumber, AreaFunctionNumber, Access) VALUES "
             u"(1, 0, 0, 2), (1, 0, 1, 0), (2, 0, 0, 1)",
             u"INSERT INTO ConferenceRooms (ConferenceRoomNumber, ConferenceRoomTypeNumber) VALUES (10, 5)",
             u"INSERT INTO HotelSetup (HotelSetUpNumber, SEARCHKEY, KeyValue) VALUES "
             u"(1, 'ReportAutomationUserName1', 'Night''s robot'), (2, 'ReportAutomationUserName2', 'Day robot')",
         })
      db_->Execute(sql);
    TPoolableUnitController::Initialization();
    TMorvaneBroadcasterUnitController::Initialization();
    THotelSetupKLUnitController::Initialization();
    THotelSetupFXUnitController::Initialization();
    THotelSetupMXUnitController::Initialization();
    TPersonnelFXUnitController::Initialization();
    TPersonelAccessFXUnitController::Initialization();
    TDepartmentFXUnitController::Initialization();
    // Given the same UserId.Sys path that MakeTestHotelDatabase received above.
    StateCollection()->Init(TPoolType::ptNormal, FromUtf8(folder_.Join("UserId.Sys")), u"");
  }
  // Finalizes every controller SetUp brought up, DataSetCL last, then leaves the fake environment.
  void TearDown() override {
    TDepartmentFXUnitController::Finalization();
    TPersonelAccessFXUnitController::Finalization();
    TPersonnelFXUnitController::Finalization();
    THotelSetupMXUnitController::Finalization();
    THotelSetupFXUnitController::Finalization();
    THotelSetupKLUnitController::Finalization();
    TPoolableUnitController::Finalization();
    TMorvaneBroadcasterUnitController::Finalization();
    TDataSetCLUnitController::Finalization();
    scopedEnv_.reset();
  }

  std::string File() const { return folder_.Join("hotel.db"); }
  // Turns each row into one text with its columns joined by "|" and null spelled "NULL", e.g. (1,
  // 4, 0) gives "1|4|0".
  std::vector<std::string> Texts(StringView sql) {
    std::vector<std::string> texts;
    for (const auto& row : db_->Execute(sql).rows.rows) {
      std::string line;
      for (std::size_t i = 0; i < row.size(); ++i)
        line += (i ? "|" : "") + (row[i].IsNull() ? "NULL" : ToUtf8(row[i].AsString()));
      texts.push_back(line);
    }
    return texts;
  }
  static std::vector<int> Users(TPersonnelFX& q) {
    std::vector<int> users;
    // One entry per row with duplicates kept, which is how a user in two departments shows up
    // twice.
    for (q.First(); !q.Eof(); q.Next()) users.push_back(static_cast<int>(q.FieldValue(u"UserIDNumber").AsInteger()));
    return users;
  }
  // The test's own values, quotes doubled, in the settings row.
  void StoreMasterLogin(StringView AValue) {
    String quoted;
    // Doubling each quote keeps the value a single literal in the insert below.
    for (char16_t c : AValue) quoted += c == u'\'' ? String(u"''") : String(1, c);
    // Deleting first leaves exactly one MasterLoginHash row after every call.
    db_->Execute(u"DELETE FROM HotelSetup WHERE SEARCHKEY = 'MasterLoginHash'");
    db_->Execute(u"INSERT INTO HotelSetup (HotelSetUpNumber, SEARCHKEY, KeyValue) VALUES (9, 'MasterLoginHash', '" +
                 quoted + u"')");
  }

  platform::testing::FakeEnv env_;
  std::optional<platform::ScopedEnv> scopedEnv_;
  TempFolder folder_;
  std::unique_ptr<db::Connection> db_;
};

TEST_P(PersonnelFXDatabaseTest, TheLoginNameMatchesWhateverItsCaseAndTheHotel) {
  TPersonnelFX q(nullptr);
  // The lower-case "anna" matches the stored 'Anna'.
  q.SelectUserForLogin(u"anna", -1);
  q.Open();
  EXPECT_EQ(Users(q), (std::vector<int>{1, 1})) << "one row per department, every hotel";
  TPersonnelFX two(nullptr);
  two.SelectUserForLogin(u"ANNA", 2);
  two.Open();
  EXPECT_EQ(Users(two), (std::vector<int>{1}));
  TPersonnelFX byNumber(nullptr);
  // For the number overload, -1 gives no rows for user 2, whose only department is in hotel 2.
  byNumber.SelectUserForLogin(2, -1);
  byNumber.Open();
  EXPECT_TRUE(byNumber.IsEmpty()) << "hotel -1 has no department";
}

// A quote, a comment and a sub-select in the login name: bound, they find
// nobody and change nothing.
TEST_P(PersonnelFXDatabaseTest, AHostileLoginNameFindsNobodyAndChangesNothing) {
  // A snapshot taken before the hostile names, compared after them to show that no row changed.
  const std::vector<std::string> before = Texts(u"SELECT UserIDNumber, UserIDCode, PASSWD FROM Personel ORDER BY 1");
  // Each name holds a quote with a comment, an extra condition, a sub-select or a second
  // statement. Bound as a value, it matches no UserIDCode.
  for (const char16_t* name :
       {u"x' OR '1'='1", u"anna' --", u"anna'/*", u"' OR UserIDCode = (SELECT MIN(UserIDCode) FROM Personel) --",
        u"'; DELETE FROM Personel; --"}) {
    TPersonnelFX q(nullptr);
    q.SelectUserForLogin(name, -1);
    q.Open();
    EXPECT_TRUE(q.IsEmpty()) << ToUtf8(name);
  }
  EXPECT_EQ(Texts(u"SELECT UserIDNumber, UserIDCode, PASSWD FROM Personel ORDER BY 1"), before);
}

TEST_P(PersonnelFXDatabaseTest, SearchAndStaffLists) {
  TPersonnelFX search(nullptr);
  search.SelectForSearch(u"", false, u"J*o", u"", u"", u"");
  search.Open();
  // With the flag false, Jonas, whose ActivePerson is 0, is left out.
  EXPECT_EQ(Users(search), (std::vector<int>{1})) << "Joanna; Jonas is inactive";
  TPersonnelFX inactive(nullptr);
  inactive.SelectForSearch(u"1", true, u"Jo", u"", u"", u"");
  inactive.Open();
  // With the flag true, "Jo" finds Joanna and Jonas, the only first names starting with Jo.
  EXPECT_EQ(Users(inactive).size(), 2u);
  TPersonnelFX hostile(nullptr);
  hostile.SelectForSearch(u"", true, u"' OR 1=1 --", u"", u"", u"");
  hostile.Open();
  EXPECT_TRUE(hostile.IsEmpty());

  TPersonnelFX login(nullptr);
  // In hotel 1, users 1 and 5 are ordinary but 5 is inactive, and user 6 has type 7, so only user
  // 1 is left.
  login.SelectPersonelForLogin(1, TCentralOfficeType::cotMPMS, {TUserType::utOrdinary});
  login.Open();
  EXPECT_EQ(Users(login), (std::vector<int>{1}));
  TPersonnelFX byHotel(nullptr);
  byHotel.SelectPersonelByHotel(2);
  byHotel.Open();
  EXPECT_EQ(Users(byHotel), (std::vector<int>{1, 2}));
  TPersonnelFX byDepartment(nullptr);
  byDepartment.SelectPersonelByDepartment();
  // The department key is set after the selection and before Open, because Open sends it as a
  // parameter.
  byDepartment.SetAsInteger(u"PK_Department", 2);
  byDepartment.Open();
  EXPECT_EQ(Users(byDepartment), (std::vector<int>{1, 2}));
}

TEST_P(PersonnelFXDatabaseTest, LookupsAndWrites) {
  EXPECT_EQ(TPersonnelFX::UserIdNumberByType(TUserType::utAutoNight), 4);
  // A user type that no row has gives -1.
  EXPECT_EQ(TPersonnelFX::UserIdNumberByType(TUserType::utVellan), -1);
  EXPECT_EQ(TPersonnelFX::UserIDCodeNumber(2), u"BOSSE");
  EXPECT_EQ(TPersonnelFX::UserIDCodeNumber(99), u"");
  EXPECT_EQ(TPersonnelFX::GetDefaultUISettingUserId(1, 1), 6);
  EXPECT_EQ(TPersonnelFX::GetDefaultUISettingUserId(1, 2), -1);
  EXPECT_EQ(TPersonnelFX::GetLastWareGroupUsed(1), 4);
  EXPECT_EQ(TPersonnelFX::GetLastWareGroupUsed(99), -1);
  EXPECT_TRUE(TPersonnelFX::ExistsUserIDNumber(5));
  EXPECT_FALSE(TPersonnelFX::ExistsUserIDNumber(99));
  // 10 is Bosse's FK_HallNumber, not a user number. 11 matches nobody, which leaves only the
  // joining blank.
  EXPECT_EQ(TPersonnelFX::GetPersonnelFullname(10), u"Bo Ek");
  EXPECT_EQ(TPersonnelFX::GetPersonnelFullname(11), u" ");
  // Room type 5 leads to room 10 and from there to Bosse.
  EXPECT_EQ(TPersonnelFX::GetPersonnelFullnameFromConferenceTypeNumber(5), u"Bo Ek");
  // The writes go through a state of their own, which is dropped before the direct read of the
  // table below.
  TXState& writer = TXState::Get(u"PersonnelFXTest.Writer", nullptr, true);
  TPersonnelFX::SetLastWareGroupUsed(writer, 2, 12);
  TPersonnelFX::SetLanguageID(writer, 2, 3);
  TXState::Drop(&writer, true);
  // User 1 keeps its seeded values. User 2 now has ware group 12 and language 3.
  EXPECT_EQ(Texts(u"SELECT UserIDNumber, LastWareGroupNumber, LanguageIDPrefered FROM Personel WHERE "
                  u"LastWareGroupNumber IS NOT NULL ORDER BY 1"),
            (std::vector<std::string>{"1|4|0", "2|12|3"}));
}

TEST_P(PersonnelFXDatabaseTest, ReportAutomationNamesAreBoundFromTheSettings) {
  TPersonnelFX q(nullptr);
  q.SelectForReportAutomationSetup({TUserType::utAutoDay, TUserType::utAutoNight});
  q.Open();
  EXPECT_EQ(Users(q), (std::vector<int>{3, 4}));
  // The names are parameters of the statement, as the settings hold them.
  std::vector<std::string> bound;
  // The parameters are read from the query itself, in the order it bound them.
  for (const db::Param& p : q.Params()) bound.push_back(ToUtf8(p.name + u"=" + p.value.AsString()));
  // "Night's robot" comes through with a single quote: the doubling was only the seed's quoting,
  // and the value is bound, not written into the text.
  EXPECT_EQ(bound, (std::vector<std::string>{"RAUserIdCode3=Day robot", "RAUserIdCode4=Night's robot",
                                             "RAFirstName3=Day robot", "RAFirstName4=Night's robot",
                                             "RALastName3=Day robot", "RALastName4=Night's robot"}));
}

TEST_P(PersonnelFXDatabaseTest, TheMasterLoginIsTheInstallationsSaltedHash) {
  // With no MasterLoginHash row, nothing matches, not even two empty texts.
  EXPECT_EQ(TPersonnelFX::MasterLoginCheck(u"", u""), TMasterLoginState::mlsNoMatch) << "no setting, no master";
  const String salt = FromUtf8(platform::Base64Encode(platform::Bytes(16, 7)));
  // The password is hashed in upper case with a salt of sixteen bytes of 7 and 1000 iterations.
  // The cases show the check ignores the case of both user name and password.
  const String hash = FromUtf8(platform::Base64Encode(
      platform::Pbkdf2HmacSha256("SESAM-OPEN", platform::Bytes(16, 7), 1000, platform::kPasswordHashBytes)));
  // The stored value has five fields split by colons: user, method, iterations, salt and hash.
  StoreMasterLogin(u"Överste:pbkdf2-sha256:1000:" + salt + u":" + hash);
  const struct {
    const char16_t* user;
    const char16_t* password;
    TMasterLoginState state;
  } cases[] = {
      {u"överste", u"Sesam-Open", TMasterLoginState::mlsFullMatch},
      {u"ÖVERSTE", u"Sesam-Open", TMasterLoginState::mlsFullMatch},
      {u"Överste", u"sesam-open", TMasterLoginState::mlsFullMatch},
      {u"Överste", u"Sesam-Ope", TMasterLoginState::mlsUserNameMatch},
      {u"Överste", u"", TMasterLoginState::mlsUserNameMatch},
      {u"Overste", u"Sesam-Open", TMasterLoginState::mlsNoMatch},
      {u"Överste:pbkdf2-sha256", u"Sesam-Open", TMasterLoginState::mlsNoMatch},
      {u"", u"Sesam-Open", TMasterLoginState::mlsNoMatch},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TPersonnelFX::MasterLoginCheck(c.user, c.password), c.state)
        << ToUtf8(c.user) << " " << ToUtf8(c.password);
  EXPECT_TRUE(TPersonnelFX::IsMasterLogin(u"överste", u"Sesam-Open"));
  EXPECT_FALSE(TPersonnelFX::IsMasterLogin(u"överste", u"Sesam-Ope"));

  // A value made by the setting's own maker serves too.
  const String made = TPersonnelFX::MasterLoginValue(u"Chief", u"pw with: colon");
  // The made value does not hold the password text.
  EXPECT_EQ(made.find(u"colon"), String::npos);
  StoreMasterLogin(made);
  // A password containing ": " still matches, so the maker's output parses back.
  EXPECT_EQ(TPersonnelFX::MasterLoginCheck(u"CHIEF", u"PW WITH: COLON"), TMasterLoginState::mlsFullMatch);

  // A bare name, two fields, an empty user, too-short salt and hash, and another method name each
  // give no match. A throw would make EXPECT_EQ fail instead.
  for (const char16_t* malformed :
       {u"Chief", u"Chief:secret", u":pbkdf2-sha256:1000:", u"Chief:pbkdf2-sha256:1000:AAAA:AAAA",
        u"Chief:pbkdf2-sha1:1000:AAAAAAAAAAAAAAAAAAAAAA==:AAAA"}) {
    StoreMasterLogin(malformed);
    EXPECT_EQ(TPersonnelFX::MasterLoginCheck(u"Chief", u"secret"), TMasterLoginState::mlsNoMatch) << ToUtf8(malformed);
  }
}

TEST_P(PersonnelFXDatabaseTest, AccessRightsOfTheLoadedUser) {
  TPersonelAccessFX& access = TPersonelAccessFX::Shared();
  EXPECT_EQ(&access, &TPersonelAccessFX::Shared());
  // The static checks below read whichever user was loaded last into this shared object.
  access.LoadAccessForUser(1);
  EXPECT_EQ(TPersonelAccessFX::CheckAccessCustomerForm(TChosenType::ctGuest), TAccessLevel::alNoAccess);
  EXPECT_EQ(TPersonelAccessFX::CheckAccessCustomerForm(TChosenType::ctContactPerson), TAccessLevel::alReadOnly);
  EXPECT_EQ(TPersonelAccessFX::CheckAccessCustomerForm(TChosenType::ctCompany), TAccessLevel::alReadWrite);
  access.LoadAccessForUser(2);
  EXPECT_EQ(TPersonelAccessFX::CheckAccessCustomerForm(TChosenType::ctGuest), TAccessLevel::alReadWrite);
  TPersonelAccessFX max(nullptr);
  // The area 0 rows seeded hold functions 0 and 1, so the maximum read back is 1.
  max.SelectMaxAreaFunctionNumber(0, 1);
  max.Open();
  EXPECT_EQ(max.FieldValue(u"MaxAreaNumber").AsInteger(), 1);
}

// The backend's name becomes the suffix of each test's name, so it must be unique and use only
// letters, digits and underscores, as gtest requires.
std::string NameOf(const ::testing::TestParamInfo<Backend>& backend) { return backend.param.name; }

INSTANTIATE_TEST_SUITE_P(Backends, PersonnelFXDatabaseTest, ::testing::ValuesIn(testing::Backends()), NameOf);

}  // namespace
}  // namespace rt::framework
