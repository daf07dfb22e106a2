#include "framework/util/win32_cl.h"

#include "framework/util/morvane_exception.h"
#include "platform/env.h"

namespace rt::framework {
namespace {

// Trim and upper-case as the terminal name needs them (the string toolbox is
// not at hand here): blanks and control characters off both ends; ASCII and
// Latin-1 letters upper-cased.
String TrimmedUpper(StringView text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] <= u' ') ++begin;
  while (end > begin && text[end - 1] <= u' ') --end;
  String result(text.substr(begin, end - begin));
  for (char16_t& c : result) {
    if ((c >= u'a' && c <= u'z') || (c >= u'\u00E0' && c <= u'\u00FE' && c != u'\u00F7')) c = static_cast<char16_t>(c - 0x20);
  }
  return result;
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
    String name = TrimmedUpper(*client);
    if (!name.empty() && name != u"LOCALHOST") return name;
  }
  String name = TrimmedUpper(GetCompName());
  return name.empty() ? String(u"DEFAULT") : name;
}

String TWin32CL::TempPath() {
  try {
    String path = platform::CurrentEnv().TempDirectory();
    if (path.empty()) return path;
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
    if (close == String::npos) {
      result.append(Str, open, String::npos);
      break;
    }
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
      i = close;
    }
  }
  return result;
}

bool TWin32CL::HasWriteAccess(const String& APath) {
  // '/' separates folders on both platforms, the platform's own delimiter too.
  std::size_t cut = APath.size();
  while (cut > 0 && APath[cut - 1] != u'/' && APath[cut - 1] != platform::kPathDelimiter) --cut;
  const String folder = APath.substr(0, cut);
  try {
    platform::Env& env = platform::CurrentEnv();
    const String probe = env.CreateUniqueFile(folder, u"", u".tmp");
    env.RemoveFile(probe);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TWin32CL::IsDebuggerAttached() { return platform::CurrentEnv().DebuggerAttached(); }

}  // namespace rt::framework
