/*
 * Tests the TFileCL file helpers against a temporary folder and a FakeEnv put in force by
 * ScopedEnv. The FileCLTest fixture makes an app folder, points the fake main module at an
 * executable inside it so relative folders resolve there, and clears TFileCL's caches before and
 * after each test so cached module paths never carry over. POSIX-only tests redirect XDG_DATA_HOME
 * to exercise the desktop trash for real. Process tests start a helper program that sits beside
 * the test binary and answers through its output and exit code.
 */
#include "framework/util/file_cl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#if !defined(_WIN32)  // POSIX: file systems and the environment for the trash tests
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "framework/util/morvane_exception.h"
#include "platform/testing/fake_env.h"

namespace rt::framework {
namespace {

using platform::ScopedEnv;
using platform::testing::Exists;
using platform::testing::FakeEnv;
using platform::testing::ReadBytes;
using platform::testing::TempFolder;
using platform::testing::WriteBytes;

// Paths written with '|' for the platform's delimiter.
String P(const std::string& text) {
  // Cases are written once with '|', and each '|' becomes the platform's delimiter, so one
  // expectation serves both platforms.
  String path = FromUtf8(text);
  std::replace(path.begin(), path.end(), u'|', platform::kPathDelimiter);
  return path;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Sorting makes comparisons independent of directory iteration order.
  std::sort(names.begin(), names.end());
  return names;
}

class FileCLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.Join("app"));
    env.mainModulePath = T("app|NightAudit.exe");
    // Caches are cleared after mainModulePath is set, so the first path query in a test reads the
    // fake value.
    TFileCL::ClearCaches();
  }
  void TearDown() override { TFileCL::ClearCaches(); }
  // A name in the test's folder, written with the platform's delimiter only.
  String T(const std::string& name) const {
    String base = FromUtf8(dir.Path());
    // dir.Path() uses '/', so it is converted as well; T("app|x") gives the absolute path of app/x
    // in the test folder.
    std::replace(base.begin(), base.end(), u'/', platform::kPathDelimiter);
    return base + platform::kPathDelimiter + P(name);
  }

  // env is declared before scoped, so it is built first and outlives the ScopedEnv that refers to
  // it.
  TempFolder dir;
  FakeEnv env;
  ScopedEnv scoped{env};
};

TEST(FileCLStripDots, ResolvesDotStepsInTheFolderPart) {
  // Only the folder part is returned, with a trailing delimiter: ".." drops the folder before it,
  // "." disappears, too many ".." stop at the root, and a bare file name gives an empty string.
  const std::pair<std::string, std::string> cases[] = {
      {"|a|b|..|c|file.txt", "|a|c|"},
      {"|a|.|b|.|.|file", "|a|b|"},
      {"|a|b|c|..|..|d|f", "|a|d|"},
      {"|a|b|..|..|..|f", "|"},
      {"a|..|b|f", "b|"},
      {"|a|b|", "|a|b|"},
      {"file.txt", ""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(TFileCL::ExtractFilePathStripDots(P(input)), P(expected)) << input;
  }
#if defined(_WIN32)  // Windows: drive paths and forward slashes
  EXPECT_EQ(TFileCL::ExtractFilePathStripDots(u"C:\\a\\b\\..\\c\\file.txt"), u"C:\\a\\c\\");
  // Forward slashes come back as backslashes.
  EXPECT_EQ(TFileCL::ExtractFilePathStripDots(u"C:/a/./b/file.txt"), u"C:\\a\\b\\");
#endif
}

TEST_F(FileCLTest, AppAndModulePathsComeFromTheHostProgram) {
  EXPECT_EQ(TFileCL::AppPath(), T("app"));
  // A null module means the host program, returned as its folder with a trailing delimiter.
  EXPECT_EQ(TFileCL::ModuleFilePath(nullptr), T("app|"));
  // Changing the fake path has no effect until ClearCaches, because the module file name is cached
  // after the first call.
  env.mainModulePath = u"elsewhere";
  EXPECT_EQ(TFileCL::ModuleFileName(nullptr), T("app|NightAudit.exe"));  // cached
  TFileCL::ClearCaches();
  EXPECT_EQ(TFileCL::ModuleFileName(nullptr), u"elsewhere");
}

TEST_F(FileCLTest, BuildFullPathMakesAbsoluteFoldersAndFallsBackToTheDefault) {
  struct Case {
    String defaultPath, setupPath;
    String expected;
  };
  // An empty setup and default give empty; a relative setup lands under the app folder; an
  // absolute one is used as given. A setup that cannot be created falls back to the default, and
  // when both fail the result is empty.
  const Case cases[] = {
      {u"", u"", u""},
      {u"", P("Export"), T("app|Export|")},
      {u"", T("abs|x"), T("abs|x|")},
      {P("Fallback"), u"", T("app|Fallback|")},
      {P("Fallback"), P("Broken"), T("app|Fallback|")},
      {P("Broken2"), P("Broken"), u""},
  };
  // The fake refuses to create the Broken folders, so those paths count as failed.
  env.failCreateFor = {u"Broken"};
  for (const Case& c : cases) {
    EXPECT_EQ(TFileCL::BuildFullPath(c.defaultPath, c.setupPath), c.expected) << ToUtf8(c.setupPath);
    // Every non-empty result must exist afterwards, so BuildFullPath creates the folder it
    // returns.
    if (!c.expected.empty()) {
      EXPECT_TRUE(env.DirectoryExists(c.expected)) << ToUtf8(c.expected);
    }
  }
  // No Broken folder appears, so a failed attempt leaves nothing behind.
  EXPECT_EQ(Names(dir.Join("app")), (std::vector<std::string>{"Export", "Fallback"}));
  // A third argument adds a subfolder, which is created too.
  EXPECT_EQ(TFileCL::BuildFullPath(u"", P("Export"), u"Sub"), T("app|Export|Sub|"));
  EXPECT_TRUE(Exists(dir.Join("app/Export/Sub")));
  // A subfolder that cannot be created gives the parent folder, not an error; an empty one adds
  // nothing.
  EXPECT_EQ(TFileCL::BuildFullPath(u"", P("Export"), u"Broken"), T("app|Export|"));
  EXPECT_EQ(TFileCL::BuildFullPath(u"", P("Export"), String()), T("app|Export|"));
#if defined(_WIN32)  // Windows: a leading backslash still means the host's folder
  EXPECT_EQ(TFileCL::BuildFullPath(u"", u"\\Export2\\Day"), T("app|Export2|Day|"));
  EXPECT_TRUE(Exists(dir.Join("app/Export2/Day")));
#endif
}

TEST_F(FileCLTest, TemporaryFileNamesNameTheFilesTheyMade) {
  // The extension works with or without its dot; the files end in .xml and .csv.
  const String first = TFileCL::GetTmpFileName(u".xml", FromUtf8(dir.Path()));
  const String second = TFileCL::GetTmpFileName(u"csv", FromUtf8(dir.Path()));
  EXPECT_NE(first, second);
  for (const auto& [name, ext] : {std::pair{first, String(u".xml")}, std::pair{second, String(u".csv")}}) {
    const std::filesystem::path path(ToUtf8(name));
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    EXPECT_EQ(path.parent_path(), std::filesystem::path(dir.Path()));
    // Each temporary name starts with "uis".
    EXPECT_EQ(path.filename().string().rfind("uis", 0), 0u) << path;
    EXPECT_EQ(FromUtf8(path.extension().string()), ext);
  }
  EXPECT_EQ(Names(dir.Path()).size(), 3u);  // app and the two files, nothing more
  // A missing folder is an error rather than being created.
  EXPECT_THROW(TFileCL::GetTmpFileName(u".tmp", T("missing")), EMorvaneException);
  // An empty folder means TempPath.
  const String inTemp = TFileCL::GetTmpFileName(u".tmp", u"");
  EXPECT_EQ(inTemp.rfind(TFileCL::TempPath(), 0), 0u);
  EXPECT_TRUE(env.FileExists(inTemp));
  // This file lies outside the test folder, so the test removes it itself.
  env.RemoveFile(inTemp);
}

TEST_F(FileCLTest, FileFactsOfPresentAndMissingFiles) {
  WriteBytes(dir.Join("seven.txt"), "1234567");
  std::filesystem::create_directory(dir.Join("folder"));
  EXPECT_TRUE(TFileCL::FileExists(T("seven.txt")));
  // Folders and the empty path do not count as files.
  EXPECT_FALSE(TFileCL::FileExists(T("folder")));
  EXPECT_FALSE(TFileCL::FileExists(T("missing.txt")));
  EXPECT_FALSE(TFileCL::FileExists(u""));
  EXPECT_EQ(TFileCL::FileSize(T("seven.txt")), 7);
  EXPECT_EQ(TFileCL::FileSize(T("sev?n.*")), 7);  // the first match of a mask
  // Both a missing path and a folder give -1.
  EXPECT_EQ(TFileCL::FileSize(T("missing.txt")), -1);
  EXPECT_EQ(TFileCL::FileSize(T("folder")), -1);
  EXPECT_EQ(TFileCL::FileAge(T("missing.txt")), -1);

  const std::optional<platform::FileStatus> status = env.StatPath(T("seven.txt"));
  ASSERT_TRUE(status);
  const platform::LocalTime& t = status->modified;
  // FileAge packs the modification time in DOS style: year minus 1980 from bit 25, month from 21,
  // day from 16, hour from 11, minute from 5, halved seconds in the low five bits. For 14:07:09
  // the field holds 4, doubled to 8, which matches 9 - 9 % 2.
  const std::int32_t age = TFileCL::FileAge(T("seven.txt"));
  const auto packed = static_cast<std::uint32_t>(age);
  EXPECT_EQ(static_cast<int>(packed >> 25) + 1980, t.year);
  EXPECT_EQ(static_cast<int>(packed >> 21 & 15u), t.month);
  EXPECT_EQ(static_cast<int>(packed >> 16 & 31u), t.day);
  EXPECT_EQ(static_cast<int>(packed >> 11 & 31u), t.hour);
  EXPECT_EQ(static_cast<int>(packed >> 5 & 63u), t.minute);
  EXPECT_EQ(static_cast<int>(packed & 31u) * 2, t.second - t.second % 2);

  // An unlocked file and a missing one both report not in use.
  EXPECT_FALSE(TFileCL::FileInUse(T("seven.txt")));
  EXPECT_FALSE(TFileCL::FileInUse(T("missing.txt")));
}

TEST_F(FileCLTest, CopyReplacesOnlyWhenAskedAndOnlyWithAWholeCopy) {
  WriteBytes(dir.Join("new.txt"), "new content");
  WriteBytes(dir.Join("old.txt"), "old");
  std::filesystem::create_directory(dir.Join("folder"));
  struct Case {
    std::string source;
    bool overwrite;
    bool expected;
    std::string targetAfter;
  };
  const Case cases[] = {
      {"new.txt", false, false, "old"},     // an existing target is refused
      {"missing.txt", true, false, "old"},  // a failed copy keeps the old target
      {"folder", true, false, "old"},       // so does a source that is no file
      {"new.txt", true, true, "new content"},
  };
  for (const Case& c : cases) {
    // old.txt is the target in every case, so each case sees what the earlier ones left; only the
    // last replaces it.
    EXPECT_EQ(TFileCL::FileCopy(T(c.source), T("old.txt"), c.overwrite), c.expected) << c.source;
    EXPECT_EQ(ReadBytes(dir.Join("old.txt")), c.targetAfter) << c.source;
  }
  EXPECT_TRUE(TFileCL::FileCopy(T("new.txt"), T("fresh.txt"), false));
  EXPECT_EQ(ReadBytes(dir.Join("fresh.txt")), "new content");
  // A target inside a missing folder fails even with overwrite.
  EXPECT_FALSE(TFileCL::FileCopy(T("new.txt"), T("missing|x.txt"), true));
  // No temporary copies are left behind.
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"app", "folder", "fresh.txt", "new.txt", "old.txt"}));
}

TEST_F(FileCLTest, CopyMoveRenameAndDeleteByMask) {
  std::filesystem::create_directories(dir.Join("in/sub"));
  std::filesystem::create_directories(dir.Join("out"));
  WriteBytes(dir.Join("in/a.txt"), "a");
  WriteBytes(dir.Join("in/b.txt"), "b");
  WriteBytes(dir.Join("in/c.log"), "c");
  WriteBytes(dir.Join("out/b.txt"), "old b");

  // CopyFiles copies what it can: a.txt arrives although b.txt is refused and the call returns
  // false.
  EXPECT_FALSE(TFileCL::CopyFiles(T("in|*.txt"), T("out"), false));  // b.txt is there already
  EXPECT_EQ(ReadBytes(dir.Join("out/a.txt")), "a");
  EXPECT_EQ(ReadBytes(dir.Join("out/b.txt")), "old b");
  // A trailing delimiter on the target folder is accepted, and overwrite replaces b.txt.
  EXPECT_TRUE(TFileCL::CopyFiles(T("in|*.txt"), T("out|"), true));
  EXPECT_EQ(ReadBytes(dir.Join("out/b.txt")), "b");
  EXPECT_TRUE(TFileCL::CopyFiles(T("in|c.log"), T("out|single.log"), false));  // a file as the target
  EXPECT_EQ(ReadBytes(dir.Join("out/single.log")), "c");
  EXPECT_TRUE(TFileCL::CopyFiles(T("in|*.none"), T("out"), false));  // nothing matched

  EXPECT_FALSE(TFileCL::MoveFiles(T("in|*.txt"), T("out")));  // never over a target
  // out/a.txt already exists from the copy, so a.txt is not moved and stays in place.
  EXPECT_TRUE(Exists(dir.Join("in/a.txt")));
  EXPECT_TRUE(TFileCL::MoveFiles(T("in|*.log"), T("out")));
  EXPECT_FALSE(Exists(dir.Join("in/c.log")));
  EXPECT_EQ(ReadBytes(dir.Join("out/c.log")), "c");

  EXPECT_TRUE(TFileCL::RenameFiles(T("in|a.txt"), u"renamed.txt"));  // taken in From's folder
  EXPECT_EQ(ReadBytes(dir.Join("in/renamed.txt")), "a");
  // Renaming onto an existing b.txt fails.
  EXPECT_FALSE(TFileCL::RenameFiles(T("in|renamed.txt"), u"b.txt"));
  EXPECT_FALSE(TFileCL::RenameFiles(T("in|missing.txt"), u"x.txt"));

  // DeleteFolder removes a folder with its contents, and also a single file; a missing path gives
  // false.
  EXPECT_TRUE(TFileCL::DeleteFolder(T("in"), false));
  EXPECT_FALSE(Exists(dir.Join("in")));
  EXPECT_TRUE(TFileCL::DeleteFolder(T("out|a.txt"), false));
  EXPECT_FALSE(Exists(dir.Join("out/a.txt")));
  EXPECT_FALSE(TFileCL::DeleteFolder(T("in"), false));
}

TEST_F(FileCLTest, RecycleBinDeletesOnlyWhatExistsAndPermanentDeleteBypassesIt) {
  // recordRecycling makes the fake note recycle requests in env.recycled instead of moving
  // anything.
  env.recordRecycling = true;
  WriteBytes(dir.Join("doc.txt"), "d");
  std::filesystem::create_directories(dir.Join("folder/sub"));
  // Missing paths, folders and the empty path are refused before any request reaches the
  // environment.
  EXPECT_FALSE(TFileCL::DeleteFileToRecycleBin(T("missing.txt")));
  EXPECT_FALSE(TFileCL::DeleteFileToRecycleBin(T("folder")));  // a folder is no file
  EXPECT_FALSE(TFileCL::DeleteFileToRecycleBin(u""));
  EXPECT_TRUE(env.recycled.empty());
  EXPECT_TRUE(TFileCL::DeleteFileToRecycleBin(T("doc.txt")));
  EXPECT_TRUE(TFileCL::DeleteFolderToRecycleBin(T("folder|sub")));
  // Passing true sends the folder to the recycle bin instead of deleting it.
  EXPECT_TRUE(TFileCL::DeleteFolder(T("folder"), true));
  EXPECT_EQ(env.recycled, (std::vector<String>{T("doc.txt"), T("folder|sub"), T("folder")}));
  EXPECT_TRUE(Exists(dir.Join("folder/sub")));  // only recorded
  // Passing false deletes for good and records nothing.
  EXPECT_TRUE(TFileCL::DeleteFolder(T("folder"), false));
  EXPECT_FALSE(Exists(dir.Join("folder")));
  EXPECT_EQ(env.recycled.size(), 3u);
}

TEST_F(FileCLTest, FolderDialogAnswersAsTheUserDid) {
  String folder = T("start");
  // Without a folderChoice the fake dialog is cancelled, and folder keeps its value.
  EXPECT_FALSE(TFileCL::FolderBrowseFor(u"Export folder", folder));  // cancelled
  EXPECT_EQ(folder, T("start"));
  env.folderChoice = T("chosen");
  EXPECT_TRUE(TFileCL::FolderBrowseFor(u"Export folder", folder));
  EXPECT_EQ(folder, T("chosen"));
  // The cancelled call left folder at start, so the second request starts from there as well.
  const std::vector<std::pair<String, String>> expected = {{u"Export folder", T("start")},
                                                           {u"Export folder", T("start")}};
  EXPECT_EQ(env.folderRequests, expected);
}

TEST_F(FileCLTest, PrintingReportsAnUnknownPrinter) {
  env.printers = {u"Reception"};
  // Only printers the environment lists are accepted; an unknown printer returns false and sends
  // no request.
  EXPECT_TRUE(TFileCL::PrintDocument(T("bill.pdf"), u"Reception"));
  EXPECT_FALSE(TFileCL::PrintDocument(T("bill.pdf"), u"Back office"));
  const std::vector<std::pair<String, String>> expected = {{T("bill.pdf"), u"Reception"}};
  EXPECT_EQ(env.printRequests, expected);
}

TEST(FileCLSystemShell, DialogAndPrintingOfThePlatform) {
#if defined(_WIN32)  // Windows: the real printing shell; the dialog would wait for a user
  EXPECT_FALSE(TFileCL::PrintDocument(u"C:\\no-such-document.txt", u"No such printer 0815"));
  EXPECT_FALSE(TFileCL::PrintDocument(u"C:\\no-such-document.txt", u"Quote \"printer\""));
#else
  // With no dialog or print shell, both calls throw with a message naming the method, and folder
  // stays unchanged.
  String folder = u"/tmp";
  const std::pair<String, std::function<void()>> cases[] = {
      {u"TFileCL.FolderBrowseFor: There is no folder dialog on this platform",
       [&] { TFileCL::FolderBrowseFor(u"Folder", folder); }},
      {u"TFileCL.PrintDocument: There is no shell to print documents on this platform",
       [] { TFileCL::PrintDocument(u"/tmp/bill.pdf", u"Reception"); }},
  };
  for (const auto& [message, call] : cases) {
    try {
      call();
      ADD_FAILURE() << ToUtf8(message);
    } catch (const EMorvaneException& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
  EXPECT_EQ(folder, u"/tmp");
#endif
}

#if !defined(_WIN32)  // POSIX: the desktop's trash
// Points XDG_DATA_HOME at dir/data so the trash lives in dir/data/Trash. Afterwards the old value
// is restored, or the variable is unset, so later tests see the real environment.
class FileCLTrashTest : public FileCLTest {
 protected:
  void SetUp() override {
    FileCLTest::SetUp();
    // saved_ is set only when the variable existed, which tells TearDown whether to restore it or
    // unset it.
    if (const char* old = std::getenv("XDG_DATA_HOME")) saved_ = old;
    ::setenv("XDG_DATA_HOME", dir.Join("data").c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    FileCLTest::TearDown();
  }
  std::string Trash(const std::string& name) const { return dir.Join("data/Trash/" + name); }

 private:
  std::optional<std::string> saved_;
};

TEST_F(FileCLTrashTest, MovesFilesAndFoldersIntoTheTrashWithTheirOrigin) {
  WriteBytes(dir.Join("a report.txt"), "first");
  // The non-ASCII folder name checks that Path= holds UTF-8 bytes percent-encoded.
  std::filesystem::create_directories(dir.Join("f\u00f6lder/inner"));
  WriteBytes(dir.Join("f\u00f6lder/inner/x.txt"), "x");
  EXPECT_TRUE(TFileCL::DeleteFileToRecycleBin(T("a report.txt")));
  WriteBytes(dir.Join("a report.txt"), "second");
  EXPECT_TRUE(TFileCL::DeleteFileToRecycleBin(T("a report.txt")));
  EXPECT_TRUE(TFileCL::DeleteFolderToRecycleBin(T("f\u00f6lder|")));
  EXPECT_FALSE(Exists(dir.Join("a report.txt")));
  EXPECT_FALSE(Exists(dir.Join("f\u00f6lder")));
  // The folder is already in the trash, so a second delete fails.
  EXPECT_FALSE(TFileCL::DeleteFolderToRecycleBin(T("f\u00f6lder")));

  EXPECT_EQ(ReadBytes(Trash("files/a report.txt")), "first");
  EXPECT_EQ(ReadBytes(Trash("files/a report.2.txt")), "second");  // a name taken gets a number
  EXPECT_EQ(ReadBytes(Trash("files/f\u00f6lder/inner/x.txt")), "x");
  // Path= keeps the original absolute path, with a space as %20 and ö as %C3%B6; the numbered copy
  // still records the original name.
  const std::pair<std::string, std::string> infos[] = {
      {"a report.txt", "/a%20report.txt"},
      {"a report.2.txt", "/a%20report.txt"},
      {"f\u00f6lder", "/f%C3%B6lder"},
  };
  for (const auto& [entry, encodedName] : infos) {
    const std::string info = ReadBytes(Trash("info/" + entry + ".trashinfo"));
    const std::string head = "[Trash Info]\nPath=" + dir.Path() + encodedName + "\nDeletionDate=";
    ASSERT_EQ(info.substr(0, head.size()), head) << entry;
    // DeletionDate=YYYY-MM-DDThh:mm:ss, local time.
    const std::string date = info.substr(head.size());
    // Nineteen characters of date and time plus the closing newline make 20.
    ASSERT_EQ(date.size(), 20u) << date;
    for (std::size_t i = 0; i < 19; ++i) {
      // Positions 4 and 7 hold '-', 10 holds 'T', 13 and 16 hold ':', and every other position
      // holds a digit.
      const char expected = i == 4 || i == 7 ? '-' : i == 10 ? 'T' : i == 13 || i == 16 ? ':' : '0';
      if (expected == '0') {
        EXPECT_TRUE(date[i] >= '0' && date[i] <= '9') << date;
      } else {
        EXPECT_EQ(date[i], expected) << date;
      }
    }
    EXPECT_EQ(date.back(), '\n');
  }
  EXPECT_EQ(Names(Trash("files")), (std::vector<std::string>{"a report.2.txt", "a report.txt", "f\u00f6lder"}));
}

TEST_F(FileCLTrashTest, APathOnAnotherFileSystemStays) {
  // /dev/shm is memory, apart from the test's folder on most systems.
  struct stat shm {};
  struct stat here {};
  // The test is skipped unless /dev/shm exists, is writable and is on a different device from the
  // test folder.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.Path().c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
      ::access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no second writable file system at /dev/shm";
  }
  const std::string elsewhere = "/dev/shm/rt-trash-test-" + std::to_string(::getpid());
  WriteBytes(elsewhere, "stays");
  // A file on another device is refused and left where it was.
  EXPECT_FALSE(TFileCL::DeleteFileToRecycleBin(FromUtf8(elsewhere)));
  EXPECT_EQ(ReadBytes(elsewhere), "stays");
  std::filesystem::remove(elsewhere);
  // The claimed name is given back.
  EXPECT_TRUE(!Exists(Trash("info")) || std::filesystem::is_empty(Trash("info")));
}
#endif

TEST_F(FileCLTest, SearchesScansAndWalksFolders) {
  for (const char* folder : {"tree/a/deep", "tree/b"}) std::filesystem::create_directories(dir.Join(folder));
  for (const char* file : {"tree/x.txt", "tree/a/y.txt", "tree/a/deep/z.txt", "tree/b/w.txt", "tree/b/v.log"}) {
    WriteBytes(dir.Join(file), "");
  }
  std::vector<String> all;
  // Matches are listed with a folder's files before its subfolders, and a before b.
  EXPECT_TRUE(TFileCL::FileSearch(T("tree"), u"*.txt", true, all, false));
  EXPECT_EQ(all, (std::vector<String>{T("tree|x.txt"), T("tree|a|y.txt"), T("tree|a|deep|z.txt"), T("tree|b|w.txt")}));
  std::vector<String> first;
  // Asking for the first match only stops at the first hit.
  EXPECT_TRUE(TFileCL::FileSearch(T("tree"), u"*.log", true, first, true));
  EXPECT_EQ(first, std::vector<String>{T("tree|b|v.log")});
  std::vector<String> top;
  // Without recursion there is no top-level .log, so the call returns false and adds nothing.
  EXPECT_FALSE(TFileCL::FileSearch(T("tree"), u"*.log", false, top, false));
  EXPECT_TRUE(top.empty());

  std::vector<String> hits;
  // ?.txt matches one-letter names, so x, y, z and w make four; the message-call counter shows the
  // scan lets the environment process messages.
  EXPECT_TRUE(TFileCL::ScanFolder(T("tree"), u"?.txt", hits, true));
  EXPECT_EQ(hits.size(), 4u);
  EXPECT_GT(env.processMessagesCalls, 0);

  std::vector<String> walked;
  // Every file is visited whatever its extension, files before subfolders and by name within a
  // folder, so v.log comes before w.txt.
  TFileCL::ProcessFilesRecursively(T("tree"), [&](const String& file) { walked.push_back(file); });
  EXPECT_EQ(walked, (std::vector<String>{T("tree|x.txt"), T("tree|a|y.txt"), T("tree|a|deep|z.txt"), T("tree|b|v.log"),
                                         T("tree|b|w.txt")}));
}

TEST_F(FileCLTest, SpecialFoldersAndDrives) {
  // 0x1C: local application data; 0x7F: no folder of that number.
  EXPECT_EQ(TFileCL::SHSpecialFolder(0x1C), platform::SystemEnv().SpecialFolder(0x1C).value_or(String()));
  EXPECT_FALSE(TFileCL::SHSpecialFolder(0x1C).empty());
  EXPECT_EQ(TFileCL::SHSpecialFolder(0x7F), u"");
  const std::optional<String> drive = platform::SystemEnv().FirstFixedDrive();
  // The expectation follows the real system: with no fixed drive, GetFirstFixedDrive throws.
  if (drive) {
    EXPECT_EQ(TFileCL::GetFirstFixedDrive(), *drive);
  } else {
    EXPECT_THROW(TFileCL::GetFirstFixedDrive(), EMorvaneException);
  }
}

// Programs are started from the helper beside the test program.
class FileCLProcessTest : public ::testing::Test {
 protected:
  static String Child() {
    const String self = platform::SystemEnv().MainModulePath();
    // The cut keeps the test program's path up to its last slash or backslash, where the helper
    // sits.
    const std::size_t cut = self.find_last_of(u"\\/");
#if defined(_WIN32)  // Windows: executables carry their extension
    return self.substr(0, cut + 1) + u"rt_framework_files_system_child.exe";
#else
    return self.substr(0, cut + 1) + u"rt_framework_files_system_child";
#endif
  }
};

TEST_F(FileCLProcessTest, ArgumentsReachTheProgramAsTheyAre) {
  const std::vector<String> arguments = {u"echo",       u"two words", u"",         u"a\"quote", u"back\\slash\\",
                                         u"end\\\\\"q", u"*.txt",     u"$HOME;|&", u"%PATH%",   u"\u00C5\u00C4\u00D6"};
  String output;
  // The first argument picks the echo mode, and the helper prints every other argument in brackets
  // on its own line, so empty, quoted, backslashed and shell-special arguments must all arrive
  // unchanged.
  EXPECT_TRUE(TFileCL::ExecuteWithDOSOutput(Child(), arguments, output));
  String expected;
  for (std::size_t i = 1; i < arguments.size(); ++i)
    expected += u"[" + arguments[i] + u"]" +
                String(
#if defined(_WIN32)  // Windows: the C runtime writes CR LF
                    u"\r\n"
#else
                    u"\n"
#endif
                );
  EXPECT_EQ(output, expected);
  try {
    // The error message shows the whole command line with the arguments joined by spaces.
    TFileCL::ExecuteWithDOSOutput(Child() + u"-missing", {u"x y"}, output);
    FAIL() << "a missing program must be an error";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(),
              u"TFileCL.ExecuteWithDOSOutput: Could not execute command line (" + Child() + u"-missing x y)!");
  }
}

TEST_F(FileCLProcessTest, WinExecAndWaitGivesTheExitCodeAndAppliesTheTimeOut) {
  std::uint32_t code = 0;
  // code7 makes the helper exit with 7.
  EXPECT_TRUE(TFileCL::WinExecAndWait32(Child(), {u"code7"}, 0, code, TFileCL::kInfinite));
  EXPECT_EQ(code, 7u);
  // A program that cannot start gives false and kStartFailed.
  EXPECT_FALSE(TFileCL::WinExecAndWait32(Child() + u"-missing", {}, 0, code, TFileCL::kInfinite));
  EXPECT_EQ(code, TFileCL::kStartFailed);

  TempFolder dir;
  const std::string stop = dir.Join("stop");
  // In wait mode the helper runs until the stop file exists, so the 50 ms limit gives false and
  // kTimedOut.
  EXPECT_FALSE(TFileCL::WinExecAndWait32(Child(), {u"wait", FromUtf8(stop)}, 0, code, 50));
  EXPECT_EQ(code, TFileCL::kTimedOut);
  WriteBytes(stop, "");  // lets the waiting program end
}

TEST_F(FileCLProcessTest, ExecuteAndWaitReportsSuccessByExitCodeOrDocumentKind) {
  struct Case {
    String parameter;
    bool wait;
    bool expected;
  };
  // Waited calls succeed when the exit code is 1, not 0. docx, RTF, msg and eml parameters count
  // as success whatever the code, and a call that does not wait counts as exit code 1.
  const Case cases[] =
      {
          {u"code1.txt", true, true},  {u"code0.txt", true, false}, {u"code0.docx", true, true},
          {u"code0.RTF", true, true},  {u"code0.msg", true, true},  {u"code0.eml", true, true},
          {u"code0.txt", false, true},  // not waited for: counts as 1
      };
  for (const Case& c : cases) {
    EXPECT_EQ(TFileCL::ExecuteAndWait(Child(), c.parameter, 0, c.wait), c.expected) << ToUtf8(c.parameter);
  }
  // A missing program fails for .txt but still returns true for .docx, so the document kind
  // decides before the exit code matters.
  EXPECT_FALSE(TFileCL::ExecuteAndWait(Child() + u"-missing", u"code1.txt", 0, true));
  EXPECT_TRUE(TFileCL::ExecuteAndWait(Child() + u"-missing", u"letter.docx", 0, true));
}

}  // namespace
}  // namespace rt::framework
