/*
 * Exercises PosixEnv against the real system: files and folders in a fresh TempFolder per test,
 * wildcard search, copies, moves and record locks, child processes, environment variables, the
 * clock and the XDG folders. Each path goes in as a UTF-16 String from P and is checked afterwards
 * with the UTF-8 byte helpers of fake_env. Failures are expected to surface as IoError.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/posix_env.h"
#include "platform/testing/fake_env.h"

namespace rt::platform::posix {
namespace {

using testing::Exists;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

class PosixEnvTest : public ::testing::Test {
 protected:
  // Converts the UTF-8 path of a name inside the temporary folder to the String that PosixEnv
  // takes.
  String P(const std::string& name) const { return FromUtf8(dir.Join(name)); }
  PosixEnv env;
  TempFolder dir;
};

TEST_F(PosixEnvTest, CreatesFoldersWithTheirParents) {
  // A trailing slash is accepted, and every missing parent is made.
  env.CreateDirectories(P("a/b/c/"));
  EXPECT_TRUE(env.DirectoryExists(P("a/b/c")));
  env.CreateDirectories(P("a/b/c"));  // already there: fine
  // FileExists is false for a folder.
  EXPECT_FALSE(env.FileExists(P("a/b")));

  WriteBytes(dir.Join("file"), "x");
  // A regular file in the path, or at the target itself, makes creation throw and leaves the file
  // as it was.
  EXPECT_THROW(env.CreateDirectories(P("file/sub")), IoError);
  EXPECT_THROW(env.CreateDirectories(P("file")), IoError);
  EXPECT_TRUE(env.FileExists(P("file")));
  EXPECT_FALSE(env.DirectoryExists(P("file")));
}

TEST_F(PosixEnvTest, ANameWithANulCharacterNamesNoFile) {
  // The name must not be cut at the NUL into "out": opening and creating both throw, and no out
  // folder appears.
  const String cut = P("out") + String(1, u'\0') + u"/PICB20141130.TXT";
  EXPECT_THROW(env.OpenWritableFile(cut, OpenMode::kReplace), IoError);
  EXPECT_THROW(env.CreateDirectories(cut), IoError);
  EXPECT_FALSE(env.DirectoryExists(P("out") + String(1, u'\0')));
  EXPECT_FALSE(Exists(dir.Join("out")));
}

TEST_F(PosixEnvTest, FolderNamesAreUtf8OnDisk) {
  env.CreateDirectories(P("Ekonomi \u00E5\u00E4\u00F6"));
  // The folder name reaches the disk as UTF-8 bytes.
  EXPECT_TRUE(Exists(dir.Join("Ekonomi \xC3\xA5\xC3\xA4\xC3\xB6")));
}

TEST_F(PosixEnvTest, WritableFileReplacesAppendsAndCutsBack) {
  WriteBytes(dir.Join("f.txt"), "old content");
  auto file = env.OpenWritableFile(P("f.txt"), OpenMode::kReplace);
  // kReplace empties the old content at once.
  EXPECT_EQ(file->Size(), 0u);
  file->Append("one\r\n");
  file->Append("two\r\n");
  EXPECT_EQ(file->Size(), 10u);
  // Size counts bytes: two lines of 5 give 10, and Truncate(5) cuts back to the first line.
  file->Truncate(5);
  file->Append("2\r\n");
  file->Close();
  // Append after Close throws.
  EXPECT_THROW(file->Append("x"), IoError);
  EXPECT_EQ(ReadBytes(dir.Join("f.txt")), "one\r\n2\r\n");

  auto appending = env.OpenWritableFile(P("f.txt"), OpenMode::kAppend);
  appending->Append("three\r\n");
  appending->Close();
  EXPECT_EQ(ReadBytes(dir.Join("f.txt")), "one\r\n2\r\nthree\r\n");

  // kAppend creates a missing file, and it stays empty.
  auto created = env.OpenWritableFile(P("new.txt"), OpenMode::kAppend);
  created->Close();
  EXPECT_EQ(ReadBytes(dir.Join("new.txt")), "");

  // A missing parent folder is not created.
  EXPECT_THROW(env.OpenWritableFile(P("missing/f.txt"), OpenMode::kReplace), IoError);
}

TEST_F(PosixEnvTest, ReadsWholeFilesAndReportsWhatCannotBeRead) {
  WriteBytes(dir.Join("data"), std::string("a\0b\xE5", 4));
  // The contents come back byte for byte, including the NUL and the high byte.
  EXPECT_EQ(env.ReadWholeFile(P("data")), std::string("a\0b\xE5", 4));
  EXPECT_THROW(env.ReadWholeFile(P("missing")), IoError);
  std::filesystem::create_directory(dir.Join("folder"));
  try {
    env.ReadWholeFile(P("folder"));
    FAIL() << "reading a folder must fail";
  } catch (const IoError& e) {
    // The error message names the path.
    EXPECT_NE(std::string(e.what()).find("folder"), std::string::npos) << e.what();
  }
  env.RemoveFile(P("data"));
  EXPECT_FALSE(Exists(dir.Join("data")));
  // Removing a file that is already gone throws.
  EXPECT_THROW(env.RemoveFile(P("data")), IoError);
}

TEST_F(PosixEnvTest, FindFilesMatchesWildcardsAndReturnsEveryKindSortedByName) {
  for (const char* name :
       {"PICB20141203.TXT", "PICB20141201.TXT", "PICB201412AB.TXT", "PICB2014121.TXT", "PICB20141201.TXT.bak",
        "PICB20141101.TXT", "picb20141202.txt", "PICBDecember2014.TXT", ".PICB20141204.TXT"}) {
    WriteBytes(dir.Join(name), "");
  }
  std::filesystem::create_directory(dir.Join("PICB20141231.TXT"));

  // Each ? matches exactly one character, so "AB" matches and the seven-digit name does not. Case
  // counts, so the lowercase name fails. Folders are returned and flagged, and the order is by
  // byte value, with digits before letters.
  const std::vector<DirEntry> found = env.FindFiles(dir.PathText(), u"PICB201412??.TXT");
  std::vector<std::pair<String, bool>> names;
  for (const DirEntry& e : found) names.emplace_back(e.name, e.isDirectory);
  const std::vector<std::pair<String, bool>> expected = {{u"PICB20141201.TXT", false},
                                                         {u"PICB20141203.TXT", false},
                                                         {u"PICB20141231.TXT", true},
                                                         {u"PICB201412AB.TXT", false}};
  EXPECT_EQ(names, expected);

  // Only the .bak file matches.
  EXPECT_EQ(env.FindFiles(dir.PathText(), u"*.bak").size(), 1u);
  // Only the dot file matches; the . and .. entries are not reported.
  EXPECT_EQ(env.FindFiles(dir.PathText(), u".*").size(), 1u);
  // A missing folder gives an empty list, not an error.
  EXPECT_TRUE(env.FindFiles(P("no-such-folder"), u"*").empty());
}

TEST_F(PosixEnvTest, KnowsTheProcessItRunsIn) {
  const std::string exe = ToUtf8(env.MainModulePath());
  // The path is the running test program's own.
  EXPECT_EQ(std::filesystem::path(exe).filename(), "rt_platform_tests");
  // Linked into the test program here, so the code's module is the program.
  EXPECT_EQ(env.LibraryModulePath(), env.MainModulePath());
  EXPECT_EQ(ToUtf8(env.CurrentDirectory()), std::filesystem::current_path().string());
  ::setenv("RT_TEST_VARIABLE", "v\xC3\xA5", 1);
  // The variable's UTF-8 value comes back decoded, and an unset variable gives nullopt.
  EXPECT_EQ(env.EnvironmentVariable(u"RT_TEST_VARIABLE"), String(u"v\u00E5"));
  EXPECT_EQ(env.EnvironmentVariable(u"RT_TEST_NO_SUCH_VARIABLE"), std::nullopt);
}

TEST_F(PosixEnvTest, TheClockReadsLocalTime) {
  const LocalTime t = env.Now();
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // Only the year is compared with the C library; the millisecond and hour are checked for range.
  EXPECT_EQ(t.year, tm.tm_year + 1900);
  EXPECT_GE(t.millisecond, 0);
  EXPECT_LT(t.millisecond, 1000);
  EXPECT_LT(t.hour, 24);
}

TEST_F(PosixEnvTest, CopiesThroughATemporaryFileBesideTheTarget) {
  WriteBytes(dir.Join("source"), "new");
  ::chmod(dir.Join("source").c_str(), 0640);
  WriteBytes(dir.Join("target"), "old");
  // With the last argument false, an existing target is refused and keeps its bytes; a missing
  // source leaves it as well.
  EXPECT_THROW(env.CopyFileSafely(P("source"), P("target"), false), IoError);
  EXPECT_EQ(ReadBytes(dir.Join("target")), "old");
  EXPECT_THROW(env.CopyFileSafely(P("missing"), P("target"), true), IoError);
  EXPECT_EQ(ReadBytes(dir.Join("target")), "old");
  env.CopyFileSafely(P("source"), P("target"), true);
  EXPECT_EQ(ReadBytes(dir.Join("target")), "new");
  struct stat st {};
  ASSERT_EQ(::stat(dir.Join("target").c_str(), &st), 0);
  // The copy keeps the source's permission bits, 0640 here.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  // No temporary file is left beside the target.
  EXPECT_EQ(names, (std::vector<std::string>{"source", "target"}));
}

TEST_F(PosixEnvTest, UniqueFilesAreNewFiles) {
  const String a = env.CreateUniqueFile(dir.PathText(), u"uis", u".tmp");
  // A folder with a trailing slash works the same, and each call makes a new, distinct file.
  const String b = env.CreateUniqueFile(dir.PathText() + u"/", u"uis", u".tmp");
  EXPECT_NE(a, b);
  EXPECT_TRUE(env.FileExists(a));
  EXPECT_TRUE(env.FileExists(b));
  EXPECT_THROW(env.CreateUniqueFile(P("missing"), u"uis", u".tmp"), IoError);
}

TEST_F(PosixEnvTest, MovesNeverOverATarget) {
  WriteBytes(dir.Join("a"), "a");
  WriteBytes(dir.Join("b"), "b");
  // Moving onto an existing file throws and keeps its content; moving to a free name takes the
  // file and removes the source.
  EXPECT_THROW(env.MovePath(P("a"), P("b")), IoError);
  EXPECT_EQ(ReadBytes(dir.Join("b")), "b");
  env.MovePath(P("a"), P("c"));
  EXPECT_EQ(ReadBytes(dir.Join("c")), "a");
  EXPECT_FALSE(Exists(dir.Join("a")));
}

TEST_F(PosixEnvTest, ALockHeldElsewhereMarksTheFileInUse) {
  WriteBytes(dir.Join("locked"), "x");
  EXPECT_FALSE(env.FileLockedByOthers(P("locked")));
  const int fd = ::open(dir.Join("locked").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // An open-file-description lock belongs to this descriptor, not to the process. It therefore
  // conflicts with the env's own open of the file even in the same process, where a per-process
  // lock would not.
  ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
  EXPECT_TRUE(env.FileLockedByOthers(P("locked")));
  ::close(fd);
  // Closing the descriptor releases the lock.
  EXPECT_FALSE(env.FileLockedByOthers(P("locked")));
}

TEST_F(PosixEnvTest, StartedProgramsGetTheirArgumentsAndCanBeWaitedForOrEnded) {
  // With sh -c, "3" becomes $0, so the shell exits with 3.
  auto exits = env.StartProcess(u"sh", {u"-c", u"exit $0", u"3"}, ProcessStart{});
  EXPECT_EQ(exits->Wait(-1, true), std::optional<std::uint32_t>(3u));
  auto sleeps = env.StartProcess(u"sleep", {u"30"}, ProcessStart{});
  // The running sleep is not done within 20, so Wait returns nullopt.
  EXPECT_EQ(sleeps->Wait(20, true), std::nullopt);
  sleeps->Terminate();
  // After Terminate the status is 128 plus 9, as a shell reports a death by SIGKILL.
  EXPECT_EQ(sleeps->Wait(0, true), std::optional<std::uint32_t>(128u + 9u));
  EXPECT_THROW(env.StartProcess(u"/no such/program", {}, ProcessStart{}), IoError);
  String output;
  // Each argument reaches the program whole: "a b" stays one word and "*" is not expanded.
  // Standard error lands in the same output, and the exit code is returned.
  EXPECT_EQ(
      env.RunCapturingOutput(u"sh", {u"-c", u"printf '%s|' \"$@\"; echo err >&2; exit 4", u"sh", u"a b", u"*"}, output),
      4u);
  EXPECT_EQ(output, u"a b|*|err\n");
}

TEST_F(PosixEnvTest, SpecialFoldersFollowTheXdgFolders) {
  ::setenv("XDG_CONFIG_HOME", (dir.Path() + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (dir.Path() + "/data").c_str(), 1);
  std::filesystem::create_directory(dir.Join("config"));
  WriteBytes(dir.Join("config/user-dirs.dirs"), "# comment\nXDG_DESKTOP_DIR=\"$HOME/Skrivbord\"\n");
  const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  // The test expects 0x1A to follow XDG_CONFIG_HOME and 0x1C to follow XDG_DATA_HOME, with the
  // 0x8000 bit changing nothing.
  EXPECT_EQ(env.SpecialFolder(0x1A), P("config"));
  EXPECT_EQ(env.SpecialFolder(0x1C), P("data"));
  EXPECT_EQ(env.SpecialFolder(0x8000 | 0x1C), P("data"));  // the create flag creates nothing
  // 0x10 is read from user-dirs.dirs with $HOME expanded; 0x05 has no entry there and falls back
  // to Documents under home.
  EXPECT_EQ(env.SpecialFolder(0x10), FromUtf8(home + "/Skrivbord"));
  EXPECT_EQ(env.SpecialFolder(0x05), FromUtf8(home + "/Documents"));
  EXPECT_EQ(env.SpecialFolder(0x24), std::nullopt);  // the Windows folder
  // Asking for the data folder did not create it.
  EXPECT_FALSE(Exists(dir.Join("data")));
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_DATA_HOME");
}

TEST_F(PosixEnvTest, KnowsWhoAndWhereItIs) {
  EXPECT_EQ(env.ProcessId(), static_cast<std::uint32_t>(::getpid()));
  EXPECT_FALSE(env.ComputerName().empty());
  EXPECT_FALSE(env.UserName().empty());
  EXPECT_FALSE(env.DebuggerAttached());
  // These values exist only on Windows, so on POSIX each gives nullopt.
  EXPECT_EQ(env.RemoteSessionClientName(), std::nullopt);
  EXPECT_EQ(env.DisplayColorDepth(), std::nullopt);
  EXPECT_EQ(env.FirstFixedDrive(), std::nullopt);
  // A null module means the main program.
  EXPECT_EQ(env.ModulePath(nullptr), env.MainModulePath());
}

}  // namespace
}  // namespace rt::platform::posix
