/*
 * Carries out the static file, folder and process helpers of TFileCL over the environment returned
 * by platform::CurrentEnv(). Most platform IoError failures become false, -1 or an empty string;
 * Unsupported failures, and a few that callers cannot go on without, become EMorvaneException.
 * Paths are cut with the local FolderPart, NamePart and SplitMask helpers, which accept '/' as
 * well as the platform delimiter, and are built with Join and WithDelimiter. The temporary folder
 * and the host program's file name are computed once into a function-local cache that ClearCaches
 * empties. Searches list a folder through FindFiles and recurse into its subfolders themselves.
 */
#include "framework/util/file_cl.h"

#include <climits>
#include <optional>

#include "framework/util/morvane_exception.h"
#include "platform/env.h"
#include "tools/ascii_case.h"

namespace rt::framework {
namespace {

using platform::kPathDelimiter;

// '/' separates folders on both platforms; Windows also has its backslash.
bool IsDelimiter(char16_t c) { return c == u'/' || c == kPathDelimiter; }

// Adds the platform delimiter only when the path lacks one; an empty path stays empty, so a
// missing folder never becomes the root.
String WithDelimiter(String path) {
  if (!path.empty() && !IsDelimiter(path.back())) path += kPathDelimiter;
  return path;
}

// An empty folder yields the bare name with no delimiter in front of it.
String Join(const String& folder, const String& name) {
  if (folder.empty()) return name;
  return WithDelimiter(folder) + name;
}

// Up to and including the last delimiter (empty when there is none).
std::size_t FolderLength(const String& path) {
  // Walks back to just after the last delimiter; for "C:\dir\file.txt" the cut is 7, giving folder
  // "C:\dir\" and name "file.txt".
  std::size_t cut = path.size();
  while (cut > 0 && !IsDelimiter(path[cut - 1])) --cut;
  return cut;
}

String FolderPart(const String& path) { return path.substr(0, FolderLength(path)); }
String NamePart(const String& path) { return path.substr(FolderLength(path)); }

// The folder to search and the mask, from "folder/mask".
std::pair<String, String> SplitMask(const String& path) {
  String folder = FolderPart(path);
  if (folder.size() > 1 && IsDelimiter(folder.back())) folder.pop_back();
  return {folder, NamePart(path)};
}

String UpperExtension(const String& name) {
  const String file = NamePart(name);
  // Only the file name is searched, so a dot in a folder name is never taken;
  // "mail.box/report.eml" gives ".EML", dot included.
  const std::size_t dot = file.rfind(u'.');
  if (dot == String::npos) return {};
  return tools::UpperAscii(StringView(file).substr(dot));
}

// A setup path that is already absolute: a drive path ("C:\...") or a network
// path on Windows, a path from the root on POSIX.
#if defined(_WIN32)
std::optional<String> AbsoluteSetupPath(const String& setup) {
  // A backslash at index 2 marks a drive path such as "C:\data"; otherwise a doubled backslash
  // anywhere starts a network path, returned from that point on.
  const std::size_t firstBackslash = setup.find(u'\\');
  if (firstBackslash == 2) return setup;
  const std::size_t network = setup.find(u"\\\\");
  if (network != String::npos) return setup.substr(network);
  return std::nullopt;
}
#else
std::optional<String> AbsoluteSetupPath(const String& setup) {
  if (!setup.empty() && setup.front() == u'/') return setup;
  return std::nullopt;
}
#endif

// Filled lazily by TempPath and ModuleFileName; both values stay until ClearCaches resets them.
struct Caches {
  std::optional<String> tempPath;
  std::optional<String> hostFileName;
};

Caches& TheCaches() {
  static Caches caches;
  return caches;
}

}  // namespace

String TFileCL::AppPath() {
  String folder = FolderPart(ModuleFileName(nullptr));
  // Keeps the delimiter when the folder is a one-character root.
  if (folder.size() > 1 && IsDelimiter(folder.back())) folder.pop_back();
  return folder;
}

String TFileCL::ModuleFileName(const void* AModuleHandle) {
  platform::Env& env = platform::CurrentEnv();
  // Other modules are looked up on every call; only the host program's name is cached.
  if (AModuleHandle != nullptr) return env.ModulePath(AModuleHandle);
  Caches& caches = TheCaches();
  if (!caches.hostFileName) caches.hostFileName = env.MainModulePath();
  return *caches.hostFileName;
}

String TFileCL::ModuleFilePath(const void* AModuleHandle) { return FolderPart(ModuleFileName(AModuleHandle)); }

String TFileCL::TempPath() {
  Caches& caches = TheCaches();
  // Stored with its trailing delimiter, so callers can append a file name directly.
  if (!caches.tempPath) caches.tempPath = WithDelimiter(platform::CurrentEnv().TempDirectory());
  return *caches.tempPath;
}

void TFileCL::ClearCaches() {
  TheCaches().tempPath.reset();
  TheCaches().hostFileName.reset();
}

String TFileCL::SHSpecialFolder(int CSIDL) { return platform::CurrentEnv().SpecialFolder(CSIDL).value_or(String()); }

String TFileCL::GetTmpFileName(const String& AExt, const String& APath) {
  const String folder = APath.empty() ? TempPath() : APath;
  String extension = AExt;
  // An extension without its dot gets one, so "txt" becomes ".txt"; an empty one stays empty and
  // the name has no extension.
  if (!extension.empty() && extension.front() != u'.') extension.insert(extension.begin(), u'.');
  try {
    // The file is made under its final name: what we return is what exists.
    return platform::CurrentEnv().CreateUniqueFile(folder, u"uis", extension);
  } catch (const platform::IoError& e) {
    // The environment's message becomes the exception text.
    throw EMorvaneException(u"TFileCL", u"GetTmpFileName", FromUtf8(e.what()));
  }
}

bool TFileCL::FileExists(const String& AFileName) {
  // An empty name is false without asking the environment.
  return !AFileName.empty() && platform::CurrentEnv().FileExists(AFileName);
}

std::int64_t TFileCL::FileSize(const String& AFileName) {
  if (AFileName.empty()) return -1;
  platform::Env& env = platform::CurrentEnv();
  const auto [folder, mask] = SplitMask(AFileName);
  // Only the first file entry counts; if its status cannot be read the result is -1 even when
  // later entries match.
  for (const platform::DirEntry& entry : env.FindFiles(folder, mask)) {
    if (entry.isDirectory) continue;
    const std::optional<platform::FileStatus> status = env.StatPath(Join(folder, entry.name));
    return status ? static_cast<std::int64_t>(status->size) : -1;
  }
  return -1;
}

std::int32_t TFileCL::FileAge(const String& AFilename) {
  const std::optional<platform::FileStatus> status = platform::CurrentEnv().StatPath(AFilename);
  if (!status || status->isDirectory) return -1;
  const platform::LocalTime& t = status->modified;
  if (t.year < 1980 || t.year > 2107) return -1;  // outside what the packed form holds
  // Date in the high 16 bits as (year-1980)<<9 | month<<5 | day, time in the low 16 as hour<<11 |
  // minute<<5 | second/2. For 2024-03-15 10:30:45 the date is 0x586F and the time 0x53D6, giving
  // 0x586F53D6; an odd second loses its last one.
  const std::uint32_t date = static_cast<std::uint32_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
  const std::uint32_t time = static_cast<std::uint32_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2));
  return static_cast<std::int32_t>((date << 16) | time);
}

bool TFileCL::FileInUse(const String& AFileName) {
  // The lock check runs only for a file that exists.
  if (!FileExists(AFileName)) return false;
  return platform::CurrentEnv().FileLockedByOthers(AFileName);
}

bool TFileCL::FileCopy(const String& SourceFileName, const String& TargetFileName, bool Overwrite) {
  try {
    // Only IoError becomes false; any other exception passes to the caller.
    platform::CurrentEnv().CopyFileSafely(SourceFileName, TargetFileName, Overwrite);
    return true;
  } catch (const platform::IoError&) {
    return false;
  }
}

bool TFileCL::CopyFiles(const String& ASource, const String& ADestination, bool Overwrite) {
  platform::Env& env = platform::CurrentEnv();
  const auto [folder, mask] = SplitMask(ASource);
  // The destination counts as a folder when it is empty, ends with a delimiter or exists as a
  // directory; otherwise every matching file is sent to that one path.
  const bool intoFolder = ADestination.empty() || IsDelimiter(ADestination.back()) || env.DirectoryExists(ADestination);
  // Stays true when nothing matches the mask.
  bool allCopied = true;
  for (const platform::DirEntry& entry : env.FindFiles(folder, mask)) {
    if (entry.isDirectory) continue;
    const String target = intoFolder ? Join(ADestination, entry.name) : ADestination;
    // A failed copy does not stop the loop; the remaining files are still tried.
    if (!FileCopy(Join(folder, entry.name), target, Overwrite)) allCopied = false;
  }
  return allCopied;
}

bool TFileCL::MoveFiles(const String& ASource, const String& ADestination) {
  platform::Env& env = platform::CurrentEnv();
  const auto [folder, mask] = SplitMask(ASource);
  const bool intoFolder = ADestination.empty() || IsDelimiter(ADestination.back()) || env.DirectoryExists(ADestination);
  bool allMoved = true;
  for (const platform::DirEntry& entry : env.FindFiles(folder, mask)) {
    if (entry.isDirectory) continue;
    // Each move is tried on its own, so one failure does not end the loop.
    try {
      env.MovePath(Join(folder, entry.name), intoFolder ? Join(ADestination, entry.name) : ADestination);
    } catch (const platform::IoError&) {
      allMoved = false;
    }
  }
  return allMoved;
}

bool TFileCL::RenameFiles(const String& From, const String& Dest) {
  // From "C:\a\old.txt" and Dest "new.txt" the target is "C:\a\new.txt"; a Dest holding any
  // delimiter is used as it stands.
  const String target = FolderLength(Dest) == 0 && FolderLength(From) > 0 ? FolderPart(From) + Dest : Dest;
  try {
    platform::CurrentEnv().MovePath(From, target);
    return true;
  } catch (const platform::IoError&) {
    return false;
  }
}

bool TFileCL::DeleteFolder(const String& AFolderName, bool AAllowUndo) {
  try {
    platform::Env& env = platform::CurrentEnv();
    if (AAllowUndo) {
      // Files and folders take the same calls, which is why DeleteFileToRecycleBin comes through
      // here.
      env.MoveToRecycleBin(AFolderName);
    } else {
      env.RemoveTree(AFolderName);
    }
    return true;
  } catch (const platform::IoError&) {
    return false;
  }
}

bool TFileCL::DeleteFileToRecycleBin(const String& AFileName) {
  // A missing file gives false without a delete being tried.
  return FileExists(AFileName) && DeleteFolder(AFileName, true);
}

bool TFileCL::DeleteFolderToRecycleBin(const String& AFolderName) { return DeleteFolder(AFolderName, true); }

String TFileCL::ExtractFilePathStripDots(const String& AFilePath) {
  String path = FolderPart(AFilePath);
  // Every '/' becomes the platform delimiter first, so the searches below need to match only one
  // form.
  for (char16_t& c : path) {
    if (IsDelimiter(c)) c = kPathDelimiter;
  }
  const String d(1, kPathDelimiter);
  const String current = d + u"." + d;
  const String parent = d + u".." + d;
  // Each "\.\" loses its first two characters, so "a\.\b\" becomes "a\b\"; every search restarts
  // from the beginning after a change.
  for (std::size_t at = path.find(current); at != String::npos; at = path.find(current)) path.erase(at, 2);
  for (std::size_t at = path.find(parent); at != String::npos; at = path.find(parent)) {
    // A leading "\..\" loses three characters and keeps one delimiter: "\..\a\" becomes "\a\".
    if (at == 0) {
      path.erase(0, 3);  // above the root stays at the root
      continue;
    }
    // The folder before ".." is found by searching back from the character before it; for
    // "\x\y\..\z\" at is 4 and nameStart 2, and erasing five characters leaves "\x\z\".
    const std::size_t nameStart = path.rfind(kPathDelimiter, at - 1);
    if (nameStart == String::npos) {
      // For "a\..\b\" at is 1 and the first five characters go, leaving "b\".
      path.erase(0, at + 4);  // a relative path's first folder goes with it
    } else {
      path.erase(nameStart, at + 3 - nameStart);
    }
  }
  return path;
}

String TFileCL::BuildFullPath(const String& ADefaultPath, const String& ASetupPath, bool Once) {
  String folder;
  if (const std::optional<String> absolute = AbsoluteSetupPath(ASetupPath)) {
    // An absolute setup path is used as it is, with a delimiter added.
    folder = WithDelimiter(*absolute);
  } else if (ASetupPath.empty()) {
    // Without a setup path the default path is tried as the setup path, with no default behind it;
    // both empty give an empty result.
    return ADefaultPath.empty() ? String() : BuildFullPath(String(), ADefaultPath, false);
  } else {
    // A relative path goes below the program's folder: "logs" and "\logs" both become AppPath() +
    // "\logs\".
    const String relative = IsDelimiter(ASetupPath.front()) ? ASetupPath.substr(1) : ASetupPath;
    folder = WithDelimiter(WithDelimiter(AppPath()) + relative);
  }
  platform::Env& env = platform::CurrentEnv();
  // A failure to create the folder is not reported here; the second existence check decides.
  if (!env.DirectoryExists(folder)) {
    try {
      env.CreateDirectories(folder);
    } catch (const platform::IoError&) {
      // Left to the check below: a folder that cannot be made falls back.
    }
  }
  if (env.DirectoryExists(folder)) return folder;
  // Once stops a second fallback; the fallback call also passes an empty default, so the recursion
  // ends there either way.
  if (!Once && !ADefaultPath.empty()) return BuildFullPath(String(), ADefaultPath, true);
  return {};
}

String TFileCL::BuildFullPath(const String& ADefaultPath, const String& ASetupPath, const String& APathExtension) {
  const String base = BuildFullPath(ADefaultPath, ASetupPath, false);
  if (base.empty() || APathExtension.empty()) return base;
  // base already ends with a delimiter, so "C:\app\data\" and "cache" give "C:\app\data\cache\".
  const String sub = base + APathExtension;
  platform::Env& env = platform::CurrentEnv();
  if (!env.DirectoryExists(sub)) {
    try {
      env.CreateDirectories(sub);
    } catch (const platform::IoError&) {
      // A subfolder that cannot be created leaves the caller with the base folder instead of
      // nothing.
      return base;
    }
  }
  return env.DirectoryExists(sub) ? WithDelimiter(sub) : base;
}

bool TFileCL::FileSearch(const String& Path, const String& FileName, bool SubFolders, std::vector<String>& AStrings,
                         bool BreakWhenOneFound) {
  platform::Env& env = platform::CurrentEnv();
  bool found = false;
  for (const platform::DirEntry& entry : env.FindFiles(Path, FileName)) {
    if (entry.isDirectory) continue;
    // Results are appended; entries already in AStrings are kept.
    AStrings.push_back(Join(Path, entry.name));
    found = true;
    if (BreakWhenOneFound) break;
  }
  // Subfolders are skipped when not asked for, or when a match already ends the search.
  if (!SubFolders || (BreakWhenOneFound && found)) return found;
  // Subfolders are listed with "*" because FileName, as a mask, could leave them out.
  for (const platform::DirEntry& entry : env.FindFiles(Path, u"*")) {
    if (!entry.isDirectory) continue;
    if (FileSearch(Join(Path, entry.name), FileName, true, AStrings, BreakWhenOneFound)) {
      found = true;
      if (BreakWhenOneFound) break;
    }
  }
  return found;
}

bool TFileCL::ScanFolder(const String& root, const String& filemask, std::vector<String>& hitlist,
                         bool ScanSubFolders) {
  platform::Env& env = platform::CurrentEnv();
  const String folder = WithDelimiter(root);
  bool added = false;
  for (const platform::DirEntry& entry : env.FindFiles(root, filemask)) {
    // Each hit is checked once more with FileExists before it is added.
    if (entry.isDirectory || !FileExists(folder + entry.name)) continue;
    hitlist.push_back(folder + entry.name);
    added = true;
  }
  // Runs once per folder, after its files and before its subfolders, so window messages keep
  // flowing during a long scan.
  env.ProcessMessages();
  if (ScanSubFolders) {
    for (const platform::DirEntry& entry : env.FindFiles(root, u"*")) {
      if (entry.isDirectory && ScanFolder(folder + entry.name, filemask, hitlist, true)) added = true;
    }
  }
  return added;
}

void TFileCL::ProcessFilesRecursively(const String& APath, const std::function<void(const String&)>& AProcessFileProc) {
  // One listing serves both passes, so a folder's files are all handed over before any subfolder
  // is entered.
  const std::vector<platform::DirEntry> entries = platform::CurrentEnv().FindFiles(APath, u"*");
  for (const platform::DirEntry& entry : entries) {
    if (!entry.isDirectory) AProcessFileProc(Join(APath, entry.name));
  }
  for (const platform::DirEntry& entry : entries) {
    if (entry.isDirectory) ProcessFilesRecursively(Join(APath, entry.name), AProcessFileProc);
  }
}

bool TFileCL::FolderBrowseFor(const String& ACaption, String& AFolder) {
  std::optional<String> chosen;
  try {
    chosen = platform::CurrentEnv().BrowseForFolder(ACaption, AFolder);
  } catch (const platform::Unsupported& e) {
    // Unsupported means there is no dialog at all; an IoError from the dialog is only false.
    throw EMorvaneException(u"TFileCL", u"FolderBrowseFor", FromUtf8(e.what()));
  } catch (const platform::IoError&) {
    return false;
  }
  // AFolder stays unchanged unless a folder was chosen.
  if (!chosen) return false;
  AFolder = *chosen;
  return true;
}

bool TFileCL::ExecuteAndWait(const String& AFileName, const String& AParameters, int nCmdShow, bool Wait) {
  platform::Env& env = platform::CurrentEnv();
  std::optional<String> program;
  String parameter;
  if (AParameters.empty()) {
    // Without parameters the file itself becomes the argument of its associated program; when the
    // system knows none, no process starts.
    program = env.AssociatedProgram(AFileName);
    parameter = AFileName;
  } else {
    program = AFileName;
    parameter = AParameters;
  }
  // The switches the mail programs want; the parameter stays one argument,
  // so no quotes are needed around it.
  const String ext = UpperExtension(parameter);
  std::vector<String> arguments;
  if (ext == u".EML") {
    // For "mail.eml" the single argument is "/eml:mail.eml"; a ".MSG" file gets "/f" and its name
    // as two arguments.
    arguments = {u"/eml:" + parameter};
  } else if (ext == u".MSG") {
    arguments = {u"/f", parameter};
  } else {
    arguments = {parameter};
  }
  std::int64_t exitCode = -1;
  if (program) {
    try {
      platform::ProcessStart how;
      how.showWindow = nCmdShow;
      how.newConsole = true;
      const std::unique_ptr<platform::ChildProcess> child = env.StartProcess(*program, arguments, how);
      // Starting counts as success; only when waiting is the real exit code compared with 1, and a
      // missing code gives -1.
      exitCode = 1;
      if (Wait) {
        const std::optional<std::uint32_t> code = child->Wait(-1, true);
        exitCode = code ? static_cast<std::int64_t>(*code) : -1;
      }
    } catch (const platform::IoError&) {
      exitCode = -1;
    }
  }
  // These four document kinds give true whatever happened above, even when no program was started.
  return exitCode == 1 || ext == u".EML" || ext == u".MSG" || ext == u".DOCX" || ext == u".RTF";
}

bool TFileCL::ExecuteWithDOSOutput(const String& AProgram, const std::vector<String>& AArguments, String& Output) {
  try {
    // Returns true whenever the program ran; a failure to start is always thrown, never returned.
    platform::CurrentEnv().RunCapturingOutput(AProgram, AArguments, Output);
    return true;
  } catch (const platform::IoError&) {
    // Shown for the reader only; the program never ran from this text.
    String shown = AProgram;
    for (const String& argument : AArguments) shown += u" " + argument;
    throw EMorvaneException(u"TFileCL", u"ExecuteWithDOSOutput", u"Could not execute command line (" + shown + u")!");
  }
}

bool TFileCL::WinExecAndWait32(const String& FileName, const std::vector<String>& Arguments, int Visibility,
                               std::uint32_t& ReturnCode, std::uint32_t Timeout) {
  std::unique_ptr<platform::ChildProcess> child;
  try {
    platform::ProcessStart how;
    how.showWindow = Visibility;
    how.newConsole = true;
    child = platform::CurrentEnv().StartProcess(FileName, Arguments, how);
  } catch (const platform::IoError&) {
    ReturnCode = kStartFailed;
    return false;
  }
  // kInfinite maps to -1, no limit; any other timeout is clamped to INT_MAX, so 0xFFFFFFFE waits
  // 2147483647 milliseconds.
  const int limit = Timeout == kInfinite ? -1 : static_cast<int>(std::min<std::uint32_t>(Timeout, INT_MAX));
  const std::optional<std::uint32_t> code = child->Wait(limit, true);
  if (!code) {
    // The child is not stopped and keeps running after this returns.
    ReturnCode = kTimedOut;
    return false;
  }
  ReturnCode = *code;
  return true;
}

String TFileCL::GetFirstFixedDrive() {
  const std::optional<String> drive = platform::CurrentEnv().FirstFixedDrive();
  if (!drive) throw EMorvaneException(u"TFileCL", u"GetFirstFixedDrive", u"Fixed Drive not found");
  return *drive;
}

bool TFileCL::PrintDocument(const String& ADocFileName, const String& APrinterName) {
  try {
    platform::CurrentEnv().PrintDocument(ADocFileName, APrinterName);
    return true;
  } catch (const platform::Unsupported& e) {
    throw EMorvaneException(u"TFileCL", u"PrintDocument", FromUtf8(e.what()));
  } catch (const platform::IoError&) {
    return false;
  }
}

}  // namespace rt::framework
