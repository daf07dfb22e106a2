/*
 * Answers the framework's questions about the operating system by calling platform::CurrentEnv()
 * and turning its results into plain values. Platform errors are split two ways. An IoError mostly
 * becomes an empty result, false or 0, while Unsupported, raised where the platform lacks the
 * feature, becomes EMorvaneException through ThrowUnsupported. The text work stays local:
 * GetTerminal trims and upper-cases names, ExpandEnvironmentVars scans for %NAME% pairs, and the
 * process and window queries join the process list with window owners by process id.
 */
#include "framework/util/win32_cl.h"

#include <unordered_map>

#include "framework/util/morvane_exception.h"
#include "framework/util/text_case.h"
#include "platform/env.h"
#include "tools/text_helpers.h"

namespace rt::framework {
namespace {

// Trim and upper-case as the terminal name needs them: blanks and control
// characters off both ends; ASCII and Latin-1 letters upper-cased.
String TrimmedUpper(StringView text) { return Latin1UpperCase(tools::Trim(text)); }

// Marked noreturn so a caller can end a catch branch with it and needs no return value after it.
[[noreturn]] void ThrowUnsupported(StringView operation, const platform::Unsupported& e) {
  throw EMorvaneException(u"TWin32CL", operation, FromUtf8(e.what()));
}

TProcessEntry ToEntry(const platform::ProcessInfo& info) {
  return TProcessEntry{info.processId, info.parentProcessId, info.threadCount, info.exeFileName};
}

}  // namespace

String TWin32CL::GetModuleName() { return platform::CurrentEnv().LibraryModulePath(); }

int TWin32CL::GetColorDepth() {
  const std::optional<int> depth = platform::CurrentEnv().DisplayColorDepth();
  if (!depth) throw EMorvaneException(u"TWin32CL", u"GetColorDepth", u"There is no display on this platform");
  return *depth;
}

String TWin32CL::GetUser() { return platform::CurrentEnv().UserName(); }

String TWin32CL::GetCompName() {
  try {
    return platform::CurrentEnv().ComputerName();
  } catch (const platform::IoError&) {
    return {};
  }
}

String TWin32CL::GetTerminal(const String& LoginTerminal) {
  if (!LoginTerminal.empty()) return LoginTerminal;
  if (const std::optional<String> client = platform::CurrentEnv().RemoteSessionClientName()) {
    // A client name of "localhost" in any letter case, or one made only of blanks, falls through
    // to the computer name.
    String name = TrimmedUpper(*client);
    if (!name.empty() && name != u"LOCALHOST") return name;
  }
  // GetCompName gives empty text on failure, which ends in "DEFAULT".
  String name = TrimmedUpper(GetCompName());
  return name.empty() ? String(u"DEFAULT") : name;
}

String TWin32CL::TempPath() {
  try {
    String path = platform::CurrentEnv().TempDirectory();
    if (path.empty()) return path;
    // Adds the platform's delimiter only when it is missing, so callers can append a file name
    // directly.
    if (path.back() != platform::kPathDelimiter) path += platform::kPathDelimiter;
    return path;
  } catch (const platform::IoError&) {
    return {};
  }
}

String TWin32CL::ExpandEnvironmentVars(const String& Str) {
  platform::Env& env = platform::CurrentEnv();
  String result;
  std::size_t i = 0;
  while (i < Str.size()) {
    const std::size_t open = Str.find(u'%', i);
    if (open == String::npos) {
      result.append(Str, i, String::npos);
      break;
    }
    result.append(Str, i, open - i);
    const std::size_t close = Str.find(u'%', open + 1);
    // An opening '%' with no partner is copied as text together with the rest of the string.
    if (close == String::npos) {
      result.append(Str, open, String::npos);
      break;
    }
    // An empty name, as in "%%", is never looked up, so the text is kept as written.
    const String name = Str.substr(open + 1, close - open - 1);
    std::optional<String> value;
    if (!name.empty()) {
      try {
        value = env.EnvironmentVariable(name);
      } catch (const platform::IoError&) {
        value.reset();  // a name the system cannot hold is simply not set
      }
    }
    if (value) {
      result += *value;
      i = close + 1;
    } else {
      // Unset: keep the text; the closing '%' may open the next reference.
      result.append(Str, open, close - open);
      // With NO unset and PATH set, "%NO%PATH%" keeps "%NO" and resumes at the second '%', so
      // "%PATH%" is still expanded.
      i = close;
    }
  }
  return result;
}

bool TWin32CL::HasWriteAccess(const String& APath) {
  // '/' separates folders on both platforms, the platform's own delimiter too.
  std::size_t cut = APath.size();
  while (cut > 0 && APath[cut - 1] != u'/' && APath[cut - 1] != platform::kPathDelimiter) --cut;
  // The folder keeps its trailing separator, so "/data/out/report.txt" gives "/data/out/".
  const String folder = APath.substr(0, cut);
  try {
    platform::Env& env = platform::CurrentEnv();
    // Creating a real file is the test. The probe is removed again at once, and an exception from
    // either step means no access.
    const String probe = env.CreateUniqueFile(folder, u"", u".tmp");
    env.RemoveFile(probe);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TWin32CL::SetEnvironmentVariable(const String& AName, const String& AValue, bool User) {
  platform::Env& env = platform::CurrentEnv();
  try {
    // The store is written before the process, so a store that cannot be opened also leaves the
    // process's own environment untouched.
    env.StoreEnvironmentVariable(AName, AValue, User);
    env.SetProcessEnvironmentVariable(AName, AValue);
    return true;
  } catch (const platform::IoError&) {
    return false;
  } catch (const platform::Unsupported& e) {
    ThrowUnsupported(u"SetEnvironmentVariable", e);
  }
}

TVersionNumber TWin32CL::GetFileVersion(const String& AFileName) {
  std::optional<platform::FileVersionInfo> info;
  try {
    info = platform::CurrentEnv().FileVersion(AFileName);
  } catch (const platform::IoError&) {
    info.reset();  // unreadable counts as no version information
  }
  // Both a missing version record and an unreadable file give the zeros and empty texts of a
  // default TVersionNumber.
  if (!info) return {};
  return TVersionNumber{info->major, info->minor, info->release, info->build, info->comments, info->subVersionRevision};
}

TProcessEntry TWin32CL::ProcessEntryFromHandle(TWindowHandle AHandle) {
  platform::Env& env = platform::CurrentEnv();
  try {
    const std::uint32_t owner = env.WindowProcessId(AHandle);
    TProcessEntry last;
    // Each entry examined overwrites last, so without a match the final process in the list is
    // returned.
    for (const platform::ProcessInfo& process : env.Processes()) {
      last = ToEntry(process);
      if (process.processId == owner) break;
    }
    return last;
  } catch (const platform::IoError&) {
    return {};  // no process list: nothing examined
  }
}

TWindowHandle TWin32CL::HandleFromExeFileName(const String& AFileName) {
  platform::Env& env = platform::CurrentEnv();
  try {
    // One look at the process list serves every window.
    std::unordered_map<std::uint32_t, String> exeOf;
    // emplace keeps the first name listed for a process id that appears twice.
    for (const platform::ProcessInfo& process : env.Processes()) exeOf.emplace(process.processId, process.exeFileName);
    for (const platform::WindowHandle window : env.TopLevelWindows()) {
      const auto process = exeOf.find(env.WindowProcessId(window));
      // Windows are tried in the order the platform lists them, and the first match wins.
      if (process != exeOf.end() && AnsiSameText(process->second, AFileName)) return window;
    }
  } catch (const platform::IoError&) {
    // No process list: no window can be matched.
  }
  return 0;
}

bool TWin32CL::ForceForegroundWindow(TWindowHandle AHandle) {
  try {
    platform::CurrentEnv().ForceForeground(AHandle);
  } catch (const platform::Unsupported& e) {
    ThrowUnsupported(u"ForceForegroundWindow", e);
  } catch (const platform::IoError&) {
    return false;  // no helper window of our own: the window stays where it is
  }
  return true;
}

void TWin32CL::LoadImagesFromRessource(platform::ImageList& AImageList, const std::vector<String>& AStringList) {
  platform::Env& env = platform::CurrentEnv();
  for (const String& name : AStringList) {
    bool added = false;
    try {
      added = env.AddBitmapResource(AImageList, name);
    } catch (const platform::Unsupported& e) {
      ThrowUnsupported(u"LoadImagesFromRessource", e);
    } catch (const platform::IoError& e) {
      throw EMorvaneException(u"TWin32CL", u"LoadImagesFromRessource", FromUtf8(e.what()));
    }
    // A name without a resource stops the loop, and images already added for earlier names stay in
    // the list.
    if (!added) {
      throw EMorvaneException(u"TWin32CL", u"LoadImagesFromRessource", u"No bitmap resource \"" + name + u"\"");
    }
  }
}

bool TWin32CL::IsDebuggerAttached() { return platform::CurrentEnv().DebuggerAttached(); }

void TWin32CL::RaiseLastOSError(const String&, const String&, const String&, const String&, const String&) {}

}  // namespace rt::framework
