// A small program the file and system tests start: it shows how its arguments
// arrived and ends as asked.
//   echo ARGS...   writes each argument as "[arg]" on its own line
//   codeN...       (one argument) exits with code N
//   wait FILE      waits, with no standard handles, until FILE exists or its
//                  folder is gone (at most 60 s)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)  // Windows: read the command line as CommandLineToArgvW does
#include <windows.h>
#include <shellapi.h>
static std::vector<std::string> Arguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  for (int i = 1; i < count; ++i) {
    const int size = WideCharToMultiByte(CP_OEMCP, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_OEMCP, 0, wide[i], -1, text.data(), size, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size > 0 ? size - 1 : 0));
    result.push_back(text);
  }
  LocalFree(wide);
  return result;
}
#else
static std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> args = Arguments(argc, argv);
  if (args.empty()) return 2;
  if (args[0] == "echo") {
    for (std::size_t i = 1; i < args.size(); ++i) std::printf("[%s]\n", args[i].c_str());
    return 0;
  }
  if (args[0] == "wait" && args.size() == 2) {
    std::fclose(stdin);
    std::fclose(stdout);
    std::fclose(stderr);
    const std::filesystem::path stop(args[1]);
    for (int i = 0; i < 600 && !std::filesystem::exists(stop) && std::filesystem::exists(stop.parent_path()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
  }
  if (args[0].rfind("code", 0) == 0) return std::atoi(args[0].c_str() + 4);
  return 2;
}
