#pragma once
// TWin32CL: what the framework asks of the operating system about itself:
// module, user, computer and terminal names, the temporary folder, the
// display, the environment. Every effect goes through platform::CurrentEnv().

#include "framework/util/base_cl.h"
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
  // Whether a file can be created (and is deleted again) in APath's folder.
  static bool HasWriteAccess(const String& APath);
  static bool IsDebuggerAttached();
};

}  // namespace rt::framework
