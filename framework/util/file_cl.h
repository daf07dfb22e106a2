#pragma once
// TFileCL: the framework's file, folder and program-start helpers. Every
// system effect goes through platform::CurrentEnv(), so the same code runs on
// Windows and POSIX; names use the platform's delimiter (platform::kPathDelimiter).

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/util/base_cl.h"
#include "platform/text.h"

namespace rt::framework {

class TFileCL : public TBaseCL {
 public:
  // Folder of the host program's executable, without a trailing delimiter.
  static String AppPath();
  // File of a loaded module (a handle of the system's loader); nullptr is
  // the host program, whose name is cached.
  static String ModuleFileName(const void* AModuleHandle);
  // That file's folder, with a trailing delimiter.
  static String ModuleFilePath(const void* AModuleHandle);
  // The temporary folder with a trailing delimiter (cached after the first call).
  static String TempPath();
  // Empties the two caches (temporary folder, host file name); run at
  // start-up and shut-down.
  static void ClearCaches();
  // The shell's special folder by CSIDL number, not created; empty when unknown.
  static String SHSpecialFolder(int CSIDL);

  // Creates a new empty file "uis<unique>" + AExt in APath (the temporary
  // folder when empty) and returns its name: the name is always that of the
  // file this call made. Throws EMorvaneException when none can be made.
  static String GetTmpFileName(const String& AExt, const String& APath);

  static bool FileExists(const String& AFileName);
  // Size in bytes of the first file matching the (wildcard) name, -1 when none.
  static std::int64_t FileSize(const String& AFileName);
  // The file's last-write time in packed DOS form, -1 when missing or unreadable.
  static std::int32_t FileAge(const String& AFilename);
  // False for a missing file; true when it cannot be opened for reading and
  // writing on its own.
  static bool FileInUse(const String& AFileName);

  // Copies one file; an existing target is replaced only with Overwrite, and
  // then only once the new copy is whole.
  static bool FileCopy(const String& SourceFileName, const String& TargetFileName, bool Overwrite);
  // ASource is a folder and a file mask; every matching file goes to
  // ADestination (a folder, or the target file itself). False when any failed.
  static bool CopyFiles(const String& ASource, const String& ADestination, bool Overwrite);
  // As CopyFiles, moving, never over an existing target.
  static bool MoveFiles(const String& ASource, const String& ADestination);
  // A Dest without a folder is taken in From's folder.
  static bool RenameFiles(const String& From, const String& Dest);
  // Deletes a file, or a folder with everything in it: with AAllowUndo into
  // the recycle bin (the desktop's trash on POSIX), otherwise for good.
  static bool DeleteFolder(const String& AFolderName, bool AAllowUndo);
  // False when the file does not exist.
  static bool DeleteFileToRecycleBin(const String& AFileName);
  static bool DeleteFolderToRecycleBin(const String& AFolderName);

  // The folder part of AFilePath with "." and ".." steps resolved.
  static String ExtractFilePathStripDots(const String& AFilePath);
  // An absolute folder with a trailing delimiter made from a configured path,
  // created when missing; the default path stands in when the configured one
  // is empty or cannot be created.
  static String BuildFullPath(const String& ADefaultPath, const String& ASetupPath, bool Once = false);
  static String BuildFullPath(const String& ADefaultPath, const String& ASetupPath, const String& APathExtension);
  // Keeps a literal extension from choosing the Boolean form.
  static String BuildFullPath(const String& ADefaultPath, const String& ASetupPath, const char16_t* APathExtension) {
    return BuildFullPath(ADefaultPath, ASetupPath, String(APathExtension));
  }

  // Adds Path + name of every file matching FileName, in Path and, with
  // SubFolders, below it; with BreakWhenOneFound stops at the first match.
  static bool FileSearch(const String& Path, const String& FileName, bool SubFolders, std::vector<String>& AStrings,
                         bool BreakWhenOneFound);
  // Adds every file matching filemask under root to hitlist, keeping window
  // messages flowing; true when it added anything.
  static bool ScanFolder(const String& root, const String& filemask, std::vector<String>& hitlist, bool ScanSubFolders);
  // Calls AProcessFileProc with every file under APath: a folder's files
  // first, then its subfolders.
  static void ProcessFilesRecursively(const String& APath, const std::function<void(const String&)>& AProcessFileProc);

  // The shell's modal folder dialog with ACaption over the computer's drives,
  // AFolder selected; true with the chosen folder in AFolder, false when
  // cancelled. Throws EMorvaneException where there is no such dialog.
  static bool FolderBrowseFor(const String& ACaption, String& AFolder);

  // Starts AFileName with AParameters as its one argument (or, without
  // parameters, the program the system opens AFileName with), optionally
  // waits, and reports success as the exit code 1 or a document kind whose
  // viewers report otherwise.
  static bool ExecuteAndWait(const String& AFileName, const String& AParameters, int nCmdShow, bool Wait);
  // Runs AProgram hidden with its arguments and collects its standard output
  // and error. Throws EMorvaneException when it cannot be started.
  static bool ExecuteWithDOSOutput(const String& AProgram, const std::vector<String>& AArguments, String& Output);
  // Starts FileName with its arguments in a new console and waits up to
  // Timeout milliseconds (kInfinite: no limit) while window messages keep
  // flowing. True with the exit code in ReturnCode when it ended; false when
  // it could not start (ReturnCode kStartFailed) or the time ran out
  // (ReturnCode kTimedOut, the program runs on).
  static constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;
  static constexpr std::uint32_t kStartFailed = 0xFFFFFFFFu;
  static constexpr std::uint32_t kTimedOut = 258u;  // the system's WAIT_TIMEOUT
  static bool WinExecAndWait32(const String& FileName, const std::vector<String>& Arguments, int Visibility,
                               std::uint32_t& ReturnCode, std::uint32_t Timeout);

  // The first fixed drive as "c:\\"; throws EMorvaneException when there is none.
  static String GetFirstFixedDrive();

  // Asks the shell to print the document on the named printer, hidden.
  // False when the printer is unknown or the shell refuses; throws
  // EMorvaneException where there is no such shell.
  static bool PrintDocument(const String& ADocFileName, const String& APrinterName);
};

}  // namespace rt::framework
