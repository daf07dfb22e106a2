#include "tools/folders.h"

#include "platform/env.h"

namespace rt::tools {

bool DirExists(const String& path) { return platform::CurrentEnv().DirectoryExists(path); }

bool ForceDir(const String& path) {
  platform::Env& env = platform::CurrentEnv();
  try {
    env.CreateDirectories(path);
  } catch (const platform::IoError&) {
    // The caller asks only whether the folder is there.
  }
  return env.DirectoryExists(path);
}

}  // namespace rt::tools
