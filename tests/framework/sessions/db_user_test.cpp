/*
 * Tests how TDbUserSys::Create finds and reads the connection file and how TDbUserCollection keeps
 * and selects database descriptions. A fixture builds an installation under a temporary folder and
 * points the scoped environment's main and library module paths into it, so the search beside the
 * host program, beside the library, in their parent and under MORVANE_HOME is steered by writing
 * or removing files. Create either adds a description and makes it current, returns null when no
 * file is found but a description is already current, or throws and leaves the collection's count
 * and current description as they were. Further tests cover the pool type's choice of section and
 * keys, login from file or environment, password masking, driver keys and the log entry.
 */
#include "framework/sessions/db_user.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/sessions/session_exceptions.h"
#include "framework/util/file_log.h"
#include "framework/util/morvane_exception.h"
#include "platform/secrets.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/sessions/session_test_support.h"

namespace rt::framework {
namespace {

using platform::testing::TempFolder;
using platform::testing::WriteBytes;
using ::testing::HasSubstr;
using ::testing::Not;

// The smallest file Create accepts for ptNormal: a server and a database in [Database], with CRLF
// line ends.
constexpr char kMinimalFile[] = "[Database]\r\nServerName=SRV\r\nDatabaseName=Hotel\r\n";

// Turns a UTF-8 path into the String the code under test reports; on Windows forward slashes
// become backslashes so comparisons with reported file names match.
String Delimited(const std::string& utf8Path) {
  String path = FromUtf8(utf8Path);
#if defined(_WIN32)
  for (char16_t& c : path) {
    if (c == u'/') c = u'\\';
  }
#endif
  return path;
}

// The host program sits in <tmp>/app/bin, the library in <tmp>/app/lib.
class DbUserTest : public ::testing::Test {
 protected:
  // Only the folders are created, not the modules; they give the host folder app/bin, the library
  // folder app/lib and their common parent app, plus home for MORVANE_HOME.
  void SetUp() override {
    std::filesystem::create_directories(tmp.Join("app/bin"));
    std::filesystem::create_directories(tmp.Join("app/lib"));
    std::filesystem::create_directories(tmp.Join("home"));
    env.mainModulePath = Delimited(tmp.Join("app/bin/NightAudit.exe"));
    env.libraryModulePath = Delimited(tmp.Join("app/lib/Export_Economy_RaindanceTarnholme.so"));
  }

  // The path Create should report when it reads the file beside the host program.
  String HostFile() const { return Delimited(tmp.Join("app/bin/UserId.Sys")); }

  TempFolder tmp;
  testing::SessionEnv env;
  // Installs env for the fixture's lifetime; declared after env, so it is destroyed before env.
  platform::ScopedEnv scoped{env};
  TDbUserCollection users;
};

// All four candidates exist, yet the host folder's file is read and its path reported.
TEST_F(DbUserTest, TheFileBesideTheHostProgramWinsOverTheOthers) {
  WriteBytes(tmp.Join("app/bin/UserId.Sys"), "[Database]\nServerName=HOST\nDatabaseName=FromHost\n");
  WriteBytes(tmp.Join("app/lib/UserId.Sys"), "[Database]\nServerName=LIB\nDatabaseName=FromLibrary\n");
  WriteBytes(tmp.Join("app/UserId.Sys"), "[Database]\nServerName=PARENT\nDatabaseName=FromParent\n");
  WriteBytes(tmp.Join("home/UserId.Sys"), "[Database]\nServerName=HOME\nDatabaseName=FromHome\n");
  env.variables[u"MORVANE_HOME"] = Delimited(tmp.Join("home"));

  TDbUserSys* user = TDbUserSys::Create(users, u"", TPoolType::ptNormal);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->DatabaseName(), u"FromHost");
  EXPECT_EQ(user->IniUserID().FileName(), HostFile());
}

// Each row removes the better candidates, so the next one must be found.
TEST_F(DbUserTest, TheCandidatesAreTriedInTheirOrder) {
  struct Case {
    const char* file;
    const char16_t* expectedDatabase;
  };
  const Case cases[] = {
      {"app/lib/UserId.Sys", u"FromLibrary"},
      {"app/UserId.Sys", u"FromParent"},
      {"home/UserId.Sys", u"FromHome"},
  };
  env.variables[u"MORVANE_HOME"] = Delimited(tmp.Join("home"));
  for (const Case& c : cases) {
    WriteBytes(tmp.Join(c.file), std::string("[Database]\nServerName=S\nDatabaseName=") + ToUtf8(c.expectedDatabase));
  }
  // Each pass uses a fresh collection and then deletes the file just found, so the next pass must
  // find the best one left: library, then parent, then MORVANE_HOME.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TDbUserCollection fresh;
    TDbUserSys* user = TDbUserSys::Create(fresh, u"", TPoolType::ptNormal);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->DatabaseName(), c.expectedDatabase);
    std::filesystem::remove(tmp.Join(c.file));
  }
}

// Only the library folder holds a file, so that location can only come from libraryModulePath.
TEST_F(DbUserTest, TheLibraryFolderComesFromTheModuleThatHoldsTheLibrary) {
  WriteBytes(tmp.Join("app/lib/UserId.Sys"), kMinimalFile);
  TDbUserSys* user = TDbUserSys::Create(users, u"", TPoolType::ptNormal);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->IniUserID().FileName(), Delimited(tmp.Join("app/lib/UserId.Sys")));
}

// With no file in any place and no current description, Create throws EGeneralError and adds
// nothing; index -1 means no description is current.
TEST_F(DbUserTest, NoFileAndNoDescriptionIsAnErrorNamingThePlacesSearched) {
  env.variables[u"MORVANE_HOME"] = Delimited(tmp.Join("home"));
  try {
    TDbUserSys::Create(users, u"", TPoolType::ptNormal);
    FAIL() << "no error";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(),
              u"TDbUserSys.Create.GetDbUserFilePath: UserID.sys file not found in folder, parent folder or "
              u"'MORVANE_HOME' Env var!");
  }
  EXPECT_EQ(users.Count(), 0);
  EXPECT_EQ(users.Index(), -1);
}

// When no file is found but a description is already current, Create returns null instead of
// throwing and that description stays current.
TEST_F(DbUserTest, NoFileWithACurrentDescriptionAddsNothing) {
  TNameValueList params;
  params.Add(u"HostName=SRV");
  users.Sync(params);
  EXPECT_EQ(TDbUserSys::Create(users, u"", TPoolType::ptNormal), nullptr);
  EXPECT_EQ(users.Count(), 1);
  EXPECT_EQ(users.Index(), 0);
}

// A named file that does not exist reads as empty rather than failing the search, so the
// required-information check fails and shows empty HostName and Database.
TEST_F(DbUserTest, AGivenFileThatDoesNotExistReadsAsEmptyAndFailsForItsMissingServer) {
  const String missing = Delimited(tmp.Join("nowhere/UserId.Sys"));
  try {
    TDbUserSys::Create(users, missing, TPoolType::ptNormal);
    FAIL() << "no error";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(), u"TDbUserSys.Create: Required UserId.Sys information is missing!\r(HostName=; Database=)");
  }
  EXPECT_EQ(users.Count(), 0);
  EXPECT_EQ(users.Index(), -1);
  EXPECT_EQ(users.CurrentDbUser(), nullptr);
}

// The message shows the HostName that was read but not the file's password, and the description
// synced earlier stays the only one and current.
TEST_F(DbUserTest, AMissingDatabaseNamesTheServerAndKeepsTheEarlierDescriptionCurrent) {
  TNameValueList params;
  params.Add(u"HostName=OTHER");
  users.Sync(params);
  WriteBytes(tmp.Join("app/bin/UserId.Sys"), "[Database]\nServerName=SRV\nPassWord=Secret1\n");
  try {
    TDbUserSys::Create(users, HostFile(), TPoolType::ptNormal);
    FAIL() << "no error";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(),
              u"TDbUserSys.Create: Required UserId.Sys information is missing!\r(HostName=SRV; Database=)");
  }
  EXPECT_EQ(users.Count(), 1);
  ASSERT_NE(users.CurrentDbUser(), nullptr);
  EXPECT_EQ(users.CurrentDbUser()->ServerName(), u"OTHER");
}

// ServerName and DatabaseName drop the surrounding brackets while Params keeps the values as
// written.
TEST_F(DbUserTest, BracketsLeaveTheServerNameButStayInTheParameter) {
  WriteBytes(tmp.Join("app/bin/UserId.Sys"), "[Database]\nServerName=[HOTELSRV\\SQL2008]\nDatabaseName=[Hotel]\n");
  TDbUserSys* user = TDbUserSys::Create(users, u"", TPoolType::ptNormal);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->ServerName(), u"HOTELSRV\\SQL2008");
  EXPECT_EQ(user->DatabaseName(), u"Hotel");
  EXPECT_EQ(user->Params().Value(u"HostName"), u"[HOTELSRV\\SQL2008]");
  EXPECT_EQ(user->Params().Value(u"Database"), u"[Hotel]");
}

TEST_F(DbUserTest, ThePoolTypeChoosesTheSectionAndKeys) {
  WriteBytes(tmp.Join("app/bin/UserId.Sys"),
             "[Database]\nServerName=MAIN\nDatabaseName=Hotel\nIntDatabaseName=HotelInterface\n"
             "[Online]\nServerName=WEB\nDatabaseName=HotelOnline\n");
  struct Case {
    TPoolType type;
    const char16_t* server;
    const char16_t* database;
  };
  const Case cases[] = {
      {TPoolType::ptNormal, u"MAIN", u"Hotel"},
      {TPoolType::ptInterface, u"MAIN", u"HotelInterface"},
      {TPoolType::ptMorvaneOnline, u"WEB", u"HotelOnline"},
  };
  // ptNormal reads ServerName and DatabaseName from [Database], ptInterface takes IntDatabaseName
  // instead, ptMorvaneOnline reads [Online]; each new description is current at index 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    TDbUserCollection fresh;
    TDbUserSys* user = TDbUserSys::Create(fresh, u"", c.type);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->ServerName(), c.server);
    EXPECT_EQ(user->DatabaseName(), c.database);
    EXPECT_EQ(fresh.Index(), 0);
  }
  // The custom kinds read neither name, so the file cannot describe them.
  for (TPoolType type : {TPoolType::ptCustom, TPoolType::ptNoHistory}) {
    TDbUserCollection fresh;
    // Create throws and the collection stays empty for both kinds.
    EXPECT_THROW(TDbUserSys::Create(fresh, u"", type), EMorvaneException);
    EXPECT_EQ(fresh.Count(), 0);
  }
}

TEST_F(DbUserTest, SectionsAndKeysIgnoreLetterCaseAndTheFileIsInTheAnsiCodePage) {
  // 0xE5 is "å" in Windows-1252.
  WriteBytes(tmp.Join("app/bin/UserId.Sys"),
             "; hotel\r\n[DATABASE]\r\n  servername = SRV \r\ndatabasename=H\xE5tel\r\n");
  // The leading ; line is skipped and spaces around keys and values are trimmed, so servername =
  // SRV gives SRV.
  TDbUserSys* user = TDbUserSys::Create(users, u"", TPoolType::ptNormal);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->ServerName(), u"SRV");
  EXPECT_EQ(user->DatabaseName(), u"H\u00E5tel");
}

// With neither file keys nor MORVANE_DB_USER and MORVANE_DB_PASSWORD, User_Name and Password are
// left out of Params; the variables then fill them, and keys in the file win over the variables.
TEST_F(DbUserTest, TheLoginComesFromTheFileOrElseFromTheEnvironment) {
  WriteBytes(tmp.Join("app/bin/UserId.Sys"), kMinimalFile);
  {
    TDbUserSys* user = TDbUserSys::Create(users, u"", TPoolType::ptNormal);
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(user->Params().HasName(u"User_Name"));  // no default configured: empty
    EXPECT_FALSE(user->Params().HasName(u"Password"));
  }
  env.variables[u"MORVANE_DB_USER"] = u"night";
  env.variables[u"MORVANE_DB_PASSWORD"] = u"Env-Secret";
  {
    TDbUserCollection fresh;
    TDbUserSys* user = TDbUserSys::Create(fresh, u"", TPoolType::ptNormal);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Params().Value(u"User_Name"), u"night");
    EXPECT_EQ(user->Params().Value(u"Password"), u"Env-Secret");
  }
  WriteBytes(tmp.Join("app/bin/UserId.Sys"), std::string(kMinimalFile) + "UserName=audit\r\nPassWord=File-Secret\r\n");
  {
    TDbUserCollection fresh;
    TDbUserSys* user = TDbUserSys::Create(fresh, u"", TPoolType::ptNormal);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Params().Value(u"User_Name"), u"audit");
    EXPECT_EQ(user->Params().Value(u"Password"), u"File-Secret");
  }
}

TEST_F(DbUserTest, ThePasswordReadIsMaskedInEveryMessageFromThenOn) {
  struct Case {
    const char* source;
    std::string fileKeys;
    String environment;
    String password;
  };
  const Case cases[] = {
      {"file", "PassWord=Read}From;File\r\n", u"", u"Read}From;File"},
      {"environment", "", u"Read}From;Environment", u"Read}From;Environment"},
  };
  // The message passes unchanged before Create; once Create has read the password, from the file
  // or from MORVANE_DB_PASSWORD, MaskKnownSecrets replaces it with five asterisks. The file case
  // sets the variable empty so only the file supplies it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    WriteBytes(tmp.Join("app/bin/UserId.Sys"), std::string(kMinimalFile) + c.fileKeys);
    env.variables[u"MORVANE_DB_PASSWORD"] = c.environment;
    const String message = u"refused: " + c.password;
    EXPECT_EQ(platform::MaskKnownSecrets(message), message);
    TDbUserCollection fresh;
    ASSERT_NE(TDbUserSys::Create(fresh, u"", TPoolType::ptNormal), nullptr);
    EXPECT_EQ(platform::MaskKnownSecrets(message), u"refused: *****");
  }
}

TEST_F(DbUserTest, DriverKeysBecomeParametersAndAnEmbeddedDatabaseLiesBesideTheFile) {
  struct Case {
    const char* extra;
    const char* databaseName;
    String expectedDatabase;
  };
  const String folder = Delimited(tmp.Join("app/bin/"));
  const Case cases[] = {
      {"Driver=sqlite\n", "hotel.db", folder + u"hotel.db"},
      {"Driver=SQLite\n", "data/hotel.db", folder + u"data/hotel.db"},
      {"Driver=sqlite\n", ":memory:", u":memory:"},
      {"Driver=odbc\nOdbcDriver=FreeTDS\n", "hotel.db", u"hotel.db"},
      {"", "Hotel", u"Hotel"},
  };
  // For driver sqlite in any letter case a relative DatabaseName is joined to the file's folder,
  // so data/hotel.db becomes app/bin/data/hotel.db; :memory: is kept, and odbc or no driver leaves
  // the name as written.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    WriteBytes(tmp.Join("app/bin/UserId.Sys"),
               std::string("[Database]\nServerName=local\nDatabaseName=") + c.databaseName + "\n" + c.extra);
    TDbUserCollection fresh;
    TDbUserSys* user = TDbUserSys::Create(fresh, u"", TPoolType::ptNormal);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Params().Value(u"Database"), c.expectedDatabase);
  }
  // An absolute path is kept unchanged, and Driver, Dialect and OdbcDriver are copied into Params
  // as given.
  const String absolute = Delimited(tmp.Join("elsewhere/hotel.db"));
  WriteBytes(tmp.Join("app/bin/UserId.Sys"),
             "[Database]\nServerName=local\nDriver=sqlite\nDialect=sqlite\n"
             "OdbcDriver=SQLite3\nDatabaseName=" +
                 ToUtf8(absolute) + "\n");
  TDbUserSys* user = TDbUserSys::Create(users, u"", TPoolType::ptNormal);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->Params().Value(u"Database"), absolute);
  EXPECT_EQ(user->Params().Value(u"Driver"), u"sqlite");
  EXPECT_EQ(user->Params().Value(u"Dialect"), u"sqlite");
  EXPECT_EQ(user->Params().Value(u"OdbcDriver"), u"SQLite3");
}

// Keeps the parameter lists the framework log is handed.
class CapturingLog : public TFileLog {
 public:
  // Owns each captured parameter list.
  std::vector<std::unique_ptr<TParameterList>> lists;

 protected:
  // Parameter lists are released from the unique_ptr before being kept, so lists becomes their
  // sole owner; any other message is freed when message goes out of scope.
  void Deliver(TLogEntryType, int, std::unique_ptr<TLogMessage> message) override {
    if (auto* list = dynamic_cast<TParameterList*>(message.get())) {
      message.release();
      lists.emplace_back(list);
    }
  }
};

// The logger is installed only around Create, so exactly one info entry is caught: the file read
// and the pool type as the integer 2 for ptMorvaneOnline, with no third parameter that could carry
// the password.
TEST_F(DbUserTest, AnInstalledLoggerIsToldWhichFileWasReadAndNoSecret) {
  WriteBytes(tmp.Join("app/bin/UserId.Sys"),
             std::string(kMinimalFile) + "PassWord=File-Secret\n[Online]\nServerName=WEB\nDatabaseName=Online\n");
  CapturingLog log;
  TFileLogUnitController::Initialization();
  InstallSharedFileLog(&log);
  TDbUserSys* user = TDbUserSys::Create(users, u"", TPoolType::ptMorvaneOnline);
  InstallSharedFileLog(nullptr);
  ASSERT_NE(user, nullptr);
  ASSERT_EQ(log.lists.size(), 1u);
  const TParameterList& list = *log.lists[0];
  EXPECT_EQ(list.EntryType, TLogEntryType::letInfo);
  EXPECT_EQ(list.Style, TParamPrintStyle::ppsBasic2);
  EXPECT_EQ(list.Text, u"TDbUserSys.Create.GetDbUserFilePath");
  ASSERT_EQ(list.ParamNameArray.size(), 2u);
  EXPECT_EQ(list.ParamNameArray[0], u"DbUserFileName");
  EXPECT_EQ(list.ParamNameArray[1], u"PoolType");
  ASSERT_EQ(list.ConstArray.size(), 2u);
  EXPECT_EQ(list.ConstArray[0].Get<TVarKind::vtUnicodeString>(), HostFile());
  EXPECT_EQ(list.ConstArray[1].Get<TVarKind::vtInteger>(), 2);
}

// Sync returns the index it selects and makes it current; the two lists differ only in Database,
// so the second is added at 1.
TEST(DbUserCollectionTest, SyncSelectsAMatchingDescriptionOrAddsOne) {
  TDbUserCollection users;
  TNameValueList first;
  first.Add(u"HostName=SRV");
  first.Add(u"Database=Hotel");
  first.Add(u"User_Name=audit");
  TNameValueList second = first;
  second.SetValue(u"Database", u"Archive");
  EXPECT_EQ(users.Sync(first), 0);
  EXPECT_EQ(users.Sync(second), 1);
  EXPECT_EQ(users.Index(), 1);

  struct Case {
    std::vector<const char16_t*> lines;
    int expectedIndex;
    int expectedCount;
  };
  const Case cases[] = {
      {{u"HostName=SRV", u"Database=Hotel"}, 0, 2},  // a subset with equal values selects
      {{u"database=Archive"}, 1, 2},                 // names ignore case
      {{u"Database=hotel"}, 2, 3},                   // values do not
      {{u"HostName=SRV", u"Database=Other"}, 3, 4},  // one differing value adds
      {{}, 0, 4},                                    // the empty list selects the first
  };
  // The rows run in order on one collection, so each expected count includes descriptions added by
  // earlier rows.
  for (const Case& c : cases) {
    TNameValueList params;
    for (const char16_t* line : c.lines) params.Add(line);
    SCOPED_TRACE(ToUtf8(params.Text()));
    EXPECT_EQ(users.Sync(params), c.expectedIndex);
    EXPECT_EQ(users.Index(), c.expectedIndex);
    EXPECT_EQ(users.Count(), c.expectedCount);
  }
  // A description added by Sync has no file sections, unlike one made by Create.
  EXPECT_EQ(users.Item(3).Params().Value(u"Database"), u"Other");
  EXPECT_EQ(users.Item(3).Sections(), nullptr);
}

// On an empty collection the empty list has nothing to select, so Sync adds an empty description
// at 0 and makes it current.
TEST(DbUserCollectionTest, SyncOfAnEmptyListOnAnEmptyCollectionAddsAnEmptyDescription) {
  TDbUserCollection users;
  EXPECT_EQ(users.CurrentDbUser(), nullptr);
  EXPECT_EQ(users.Sync(TNameValueList()), 0);
  ASSERT_NE(users.CurrentDbUser(), nullptr);
  EXPECT_TRUE(users.CurrentDbUser()->Params().Empty());
  EXPECT_EQ(users.CurrentDbUser()->ServerName(), u"");
  EXPECT_EQ(users.CurrentDbUser()->DatabaseName(), u"");
}

}  // namespace
}  // namespace rt::framework
