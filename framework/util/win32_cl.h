#pragma once
// TWin32CL: what the framework asks of the operating system about itself:
// module, user, computer and terminal names, the temporary folder, the
// display, the environment. Every effect goes through platform::CurrentEnv().

#include <vector>

#include "framework/util/base_cl.h"
#include "framework/util/system_types.h"
#include "platform/env.h"
#include "platform/text.h"

namespace rt::framework {

class TWin32CL : public TBaseCL {
 public:
  // Full file name of this library itself (not of the host program).
  static String GetModuleName();
  // Bits per pixel of the display; throws EMorvaneException where the
  // platform has no display (POSIX).
  static int GetColorDepth();
  static String GetUser();
  // Empty when the name cannot be read.
  static String GetCompName();
  // The name this workstation registers its session under: LoginTerminal
  // when given, else the remote desktop client's name, else the computer
  // name (trimmed, upper-cased), else "DEFAULT".
  static String GetTerminal(const String& LoginTerminal);
  // The temporary folder with a trailing delimiter; empty when unknown.
  static String TempPath();
  // Str with every %NAME% of a set environment variable replaced by its
  // value; references to unset variables stay as they are.
  static String ExpandEnvironmentVars(const String& Str);
  // Writes the variable into the persistent environment of the user (User)
  // or of the machine, creating the store when missing, then sets it in the
  // running process. False, with nothing changed, when the store cannot be
  // opened; throws EMorvaneException where the platform keeps no such store.
  static bool SetEnvironmentVariable(const String& AName, const String& AValue, bool User);
  // Whether a file can be created (and is deleted again) in APath's folder.
  static bool HasWriteAccess(const String& APath);
  // The four numbers of the file's fixed version information and its
  // "Comments" and "SubVersion Revision" texts for the first language it
  // lists; zeros and empty texts when it has none (always on POSIX).
  static TVersionNumber GetFileVersion(const String& AFileName);
  // The process list's entry of the process owning window AHandle; the last
  // entry examined when none matches.
  static TProcessEntry ProcessEntryFromHandle(TWindowHandle AHandle);
  // The first top-level window whose process runs an executable of that
  // name (case-insensitive), or 0.
  static TWindowHandle HandleFromExeFileName(const String& AFileName);
  // Brings window AHandle to the foreground; false when the system gave no
  // means to; throws EMorvaneException where there are no windows.
  static bool ForceForegroundWindow(TWindowHandle AHandle);
  // Adds the host program's bitmap resource of each name to the image list;
  // throws EMorvaneException for a name it has not, and where programs carry
  // no resources.
  static void LoadImagesFromRessource(platform::ImageList& AImageList, const std::vector<String>& AStringList);
  static bool IsDebuggerAttached();
  // Does nothing.
  static void RaiseLastOSError(const String& AClass, const String& AProcedure, const String& ADescription,
                               const String& AMethod, const String& ALib);
};

}  // namespace rt::framework
