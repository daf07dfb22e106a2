/*
 * Tests the daily log writer against a fake environment that supplies the clock, working folder,
 * program path, locale time text and injected open and write failures. Each line goes to
 * Logs/<yyyymmdd>.<host name>.Txt as "- time,ms", a tab, then the body and CRLF. A failure becomes
 * a shown message or a notice instead of an exception. Further tests cover deleting old dated logs
 * and taking the host's log name from the program path.
 */
#include "tools/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/fake_env.h"
#include "tools/date_helpers.h"

namespace rt::tools {
namespace {

using platform::testing::Exists;
using platform::testing::FakeEnv;
using platform::testing::ReadBytes;
using platform::testing::TempFolder;
using platform::testing::WriteBytes;

// Each test runs in a fresh temporary folder with a fixed program path and the clock at 2014-11-30
// 02:13:45.007.
class LogFileTest : public ::testing::Test {
 protected:
  // Members are built in declaration order (dir, env, then scoped), so env exists when scoped
  // takes it. The fields set in the body still count, because the logger reads the environment at
  // each call.
  LogFileTest() : scoped(env) {
    env.currentDirectory = dir.PathText();
    env.mainModulePath = u"C:\\Hotel\\Program\\NightAudit.exe";
    env.now = platform::LocalTime{2014, 11, 30, 2, 13, 45, 7};
  }
  // Expected path of a day's log; the defaults are the fixture's date and program name.
  std::string LogPath(const std::string& date = "20141130", const std::string& name = "NightAudit") const {
    return dir.Join("Logs/" + date + "." + name + ".Txt");
  }

  TempFolder dir;
  FakeEnv env;
  platform::ScopedEnv scoped;
};

TEST_F(LogFileTest, WritesOneLineInTheDailyFileOfTheHost) {
  LogError(u"Info : No diff tonight.");
  env.now.millisecond = 123;
  env.now.second = 46;
  LogError(u"Error : Cannot write RaindanceTarnholme Line. - Disk full: drive D");
  // Milliseconds are printed without padding (",7", ",123"), and a tab is put before the first
  // colon of the message.
  EXPECT_EQ(ReadBytes(LogPath()),
            "- 02:13:45,7\tInfo \t: No diff tonight.\r\n"
            "- 02:13:46,123\tError \t: Cannot write RaindanceTarnholme Line. - Disk full: drive D\r\n");
}

TEST_F(LogFileTest, BodySplitsAtTheFirstColonAndEscapesControlCharacters) {
  struct Case {
    String message;
    std::string body;
  };
  // Control characters other than tab become their decimal code in brackets. Latin-1 letters are
  // written as single bytes, not UTF-8. An empty message still writes the time prefix.
  const Case cases[] = {
      {u"no colon here", "no colon here"},
      {u": starts with a colon", "\t: starts with a colon"},
      {u"a: b: c", "a\t: b: c"},
      {u"two\r\nlines", "two[13][10]lines"},
      {u"tab\tstays", "tab\tstays"},
      {u"bell\a and \x1F", "bell[07] and [31]"},
      {u"Kr\u00E5ngla: \u00E5\u00E4\u00F6", "Kr\xE5ngla\t: \xE5\xE4\xF6"},
      {u"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.message));
    // Removing the folder each round leaves the file holding only this case's line.
    std::filesystem::remove_all(dir.Join("Logs"));
    LogError(c.message);
    EXPECT_EQ(ReadBytes(LogPath()), "- 02:13:45,7\t" + c.body + "\r\n");
  }
}

TEST_F(LogFileTest, TheLongTimeFormatComesFromTheLocale) {
  // The locale's text replaces only the hours, minutes and seconds; the milliseconds are still
  // appended after the comma.
  env.longTime = [](const platform::LocalTime&) { return String(u"2:13:45 AM"); };
  LogError(u"x");
  EXPECT_EQ(ReadBytes(LogPath()), "- 2:13:45 AM,7\tx\r\n");
}

TEST_F(LogFileTest, TheDateIsTheClocksAtTheMomentOfWriting) {
  // The file name comes from the clock at the moment of writing, so lines either side of midnight
  // land in different files.
  env.now = platform::LocalTime{2014, 11, 30, 23, 59, 59, 999};
  LogError(u"late");
  env.now = platform::LocalTime{2014, 12, 1, 0, 0, 5, 0};
  LogError(u"early");
  EXPECT_EQ(ReadBytes(LogPath("20141130")), "- 23:59:59,999\tlate\r\n");
  EXPECT_EQ(ReadBytes(LogPath("20141201")), "- 00:00:05,0\tearly\r\n");
}

TEST_F(LogFileTest, LogErrorAndShowAlsoShowsTheMessageAsGiven) {
  LogErrorAndShow(u"Error : Cannot Initiate Account Info from end module. - x\ny");
  ASSERT_EQ(env.messages.size(), 1u);
  EXPECT_EQ(env.messages[0], u"Error : Cannot Initiate Account Info from end module. - x\ny");
  // The dialog shows the raw text, while the file gets the colon split and the LF written as [10].
  EXPECT_EQ(ReadBytes(LogPath()), "- 02:13:45,7\tError \t: Cannot Initiate Account Info from end module. - x[10]y\r\n");
}

TEST_F(LogFileTest, AFolderThatCannotBeCreatedIsShownAndTheLineDropped) {
  // A plain file at the folder's name makes the folder impossible to create. The one message
  // starts " Cannot Create Logfile! " and names the path, and the blocking file keeps its bytes.
  WriteBytes(dir.Join("Logs"), "a file where the folder should be");
  LogError(u"lost");
  ASSERT_EQ(env.messages.size(), 1u);
  EXPECT_EQ(env.messages[0].rfind(u" Cannot Create Logfile! ", 0), 0u) << ToUtf8(env.messages[0]);
  EXPECT_NE(env.messages[0].find(u"Logs"), String::npos);
  EXPECT_EQ(ReadBytes(dir.Join("Logs")), "a file where the folder should be");
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedNeverReachesTheCaller) {
  // A failed open is swallowed: no exception, no file and no message beyond the one
  // LogErrorAndShow shows itself.
  env.failOpenFor = {u"20141130.NightAudit.Txt"};
  EXPECT_NO_THROW(LogError(u"lost"));
  EXPECT_NO_THROW(LogErrorAndShow(u"shown"));
  EXPECT_FALSE(Exists(LogPath()));
  EXPECT_EQ(env.messages.size(), 1u);  // only the one LogErrorAndShow asked for
}

TEST_F(LogFileTest, ALogThatCannotBeWrittenIsSaidOnceUntilItWorksAgain) {
  LogError(u"written");
  // The fault matches the log's file name and fails before any byte is written. Two lost lines
  // give a single notice and no message box.
  env.writeFault = FakeEnv::WriteFault{u"NightAudit.Txt", 0, false};
  LogError(u"lost 1");
  LogError(u"lost 2");
  const String notice =
      u"Cannot write the log: Cannot write: No space left on device (log lines are lost until it can be written again)";
  ASSERT_EQ(env.notices.size(), 1u);
  EXPECT_EQ(env.notices[0], notice);
  EXPECT_TRUE(env.messages.empty());  // nobody has to answer it: the night goes on
  // One successful write re-arms the notice, so the next failure is reported again.
  env.writeFault->bytesBeforeFailure = 1'000'000;
  LogError(u"written again");
  env.writeFault->bytesBeforeFailure = 0;
  LogError(u"lost 3");
  ASSERT_EQ(env.notices.size(), 2u);
  EXPECT_EQ(env.notices[1], notice);
  EXPECT_EQ(ReadBytes(LogPath()), "- 02:13:45,7\twritten\r\n- 02:13:45,7\twritten again\r\n");
}

#if !defined(_WIN32)
TEST_F(LogFileTest, ALinkAtTheLogsNameIsNotWrittenThrough) {
  LogError(u"yesterday's log works");
  env.now.day = 29;
  WriteBytes(dir.Join("elsewhere"), "kept");
  // The 29th's log name is a link to another file. The logger refuses to write through it, reports
  // that once as a notice, and leaves the target's content as it was.
  std::filesystem::create_symlink(dir.Join("elsewhere"), LogPath("20141129"));
  LogError(u"not through the link");
  EXPECT_EQ(ReadBytes(dir.Join("elsewhere")), "kept");
  ASSERT_EQ(env.notices.size(), 1u);
  EXPECT_EQ(env.notices[0], u"Cannot write the log: Cannot open \"" + FromUtf8(LogPath("20141129")) +
                                u"\": it is a symbolic link, which is not followed (log lines are lost until it "
                                u"can be written again)");
}
#endif

TEST_F(LogFileTest, CleanUpDeletesTheDatedFilesOfDays361To720Back) {
  const TDateTime today = ToDateTime(env.now);
  auto base = [&](int back) { return "Logs/" + ToUtf8(FormatYYYYMMDD(AddDays(-back, today))) + ".NightAudit"; };
  std::filesystem::create_directories(dir.Join("Logs"));
  const std::vector<std::string> suffixes = {"",     ".Txt",     ".RS232", ".RS232.Txt", ".Service", ".Service.Txt",
                                             ".TCP", ".TCP.Txt", ".Debug", ".Debug.Txt", ".WakeUp",  ".WakeUp.Txt"};
  // Every kind of suffix is deleted for days 361 to 720 back, while days 0, 360 and 721 stay. A
  // file of another host or with an unknown suffix also stays.
  for (int back : {0, 360, 361, 500, 720, 721}) {
    for (const std::string& suffix : suffixes) WriteBytes(dir.Join(base(back) + suffix), "old");
  }
  WriteBytes(dir.Join(base(400) + ".OtherHost.Txt"), "not ours");
  WriteBytes(dir.Join(base(400) + ".Txt.bak"), "not a kind");

  CleanUpOldLogs(dir.PathText() + u"/Logs", u"NightAudit", kLogRetentionDays);

  for (int back : {0, 360, 361, 500, 720, 721}) {
    const bool deleted = back >= 361 && back <= 720;
    for (const std::string& suffix : suffixes) {
      EXPECT_EQ(Exists(dir.Join(base(back) + suffix)), !deleted) << base(back) + suffix;
    }
  }
  EXPECT_TRUE(Exists(dir.Join(base(400) + ".OtherHost.Txt")));
  EXPECT_TRUE(Exists(dir.Join(base(400) + ".Txt.bak")));
}

TEST_F(LogFileTest, CleanUpDoesNothingOutsideItsWindow) {
  const std::string old = "Logs/" + ToUtf8(FormatYYYYMMDD(AddDays(-500, ToDateTime(env.now)))) + ".NightAudit.Txt";
  std::filesystem::create_directories(dir.Join("Logs"));
  WriteBytes(dir.Join(old), "old");
  // A file 500 days back survives retention 0, -3, 720 and 1000, but is deleted with 499, the
  // first retention whose window reaches day 500.
  for (int retention : {0, -3, 720, 1000}) {
    CleanUpOldLogs(dir.PathText() + u"/Logs", u"NightAudit", retention);
    EXPECT_TRUE(Exists(dir.Join(old))) << retention;
  }
  CleanUpOldLogs(dir.PathText() + u"/Logs", u"NightAudit", 499);
  EXPECT_FALSE(Exists(dir.Join(old)));
}

TEST_F(LogFileTest, CleanUpRunsWhenTheDaysFileCannotBeOpened) {
  const std::string old = "Logs/" + ToUtf8(FormatYYYYMMDD(AddDays(-400, ToDateTime(env.now)))) + ".NightAudit.Txt";
  std::filesystem::create_directories(dir.Join("Logs"));
  WriteBytes(dir.Join(old), "old");
  LogError(u"fine");
  EXPECT_TRUE(Exists(dir.Join(old)));  // the day's file opened: no clean-up
  // Only a failed open of the day's file starts the clean-up, and the lost line does not stop it.
  env.failOpenFor = {u"20141130.NightAudit.Txt"};
  LogError(u"lost");
  EXPECT_FALSE(Exists(dir.Join(old)));
}

TEST(ExeBaseName, KeepsTheFileNameBeforeItsFirstDot) {
  struct Case {
    String path;
    String name;
  };
  // The name is taken after the last separator, either backslash or slash, and cut at its first
  // dot. A file name with no dot gives an empty string, even when a folder in the path has one.
  const Case cases[] = {
      {u"C:\\Hotel\\NightAudit.exe", u"NightAudit"},
      {u"C:\\Hotel\\Night.Audit.exe", u"Night"},
      {u"NightAudit.exe", u"NightAudit"},
      {u"C:\\Hotel.d\\nightaudit", u""},
      {u"", u""},
      {u"/opt/hotel/nightaudit.bin", u"nightaudit"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExeBaseName(c.path), c.name) << ToUtf8(c.path);
}

#if defined(_WIN32)
TEST(LogNameOfHost, IsTheExeBaseNameOnWindows) {
  EXPECT_EQ(LogNameOfHost(u"C:\\Hotel\\NightAudit.exe"), u"NightAudit");
  EXPECT_EQ(LogNameOfHost(u"C:\\Hotel\\nightaudit"), u"");
}
#else
TEST(LogNameOfHost, APosixHostWithoutExtensionKeepsItsName) {
  // On POSIX a program without a dot keeps its whole name, unlike ExeBaseName, and a dot in a
  // folder is ignored.
  EXPECT_EQ(LogNameOfHost(u"/opt/hotel/nightaudit"), u"nightaudit");
  EXPECT_EQ(LogNameOfHost(u"/opt/hotel.d/nightaudit"), u"nightaudit");
  EXPECT_EQ(LogNameOfHost(u"/opt/hotel/NightAudit.exe"), u"NightAudit");
}

TEST_F(LogFileTest, AHostNameWithoutDotsNamesItsOwnLog) {
  env.mainModulePath = u"/opt/hotel/nightaudit";
  LogError(u"x");
  EXPECT_TRUE(Exists(LogPath("20141130", "nightaudit")));
}
#endif

}  // namespace
}  // namespace rt::tools
