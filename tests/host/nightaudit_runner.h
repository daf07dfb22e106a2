/*
 * Runs the built nightaudit executable at RT_TEST_NIGHTAUDIT as a child process with the given
 * arguments in a chosen working folder. Its standard output and error go to files in a temporary
 * folder, and the exit status and both files' contents come back in an Outcome. On Windows the
 * arguments are converted to UTF-16 and quoted into one command line, the child inherits the two
 * file handles, and CR LF in the output is reduced to LF. Elsewhere the runner forks, redirects
 * with dup2, changes folder and execs. A status of -1 means no exit code could be obtained.
 */
#pragma once
// Runs the built nightaudit program as the operator runs it: a child process
// in its own working folder, judged by its exit status and what it printed.

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing/fake_env.h"
#include "platform/text.h"

namespace rt::host::testing {

// status stays -1 unless the child's exit code was actually read.
struct Outcome {
  int status = -1;
  std::string out, err;
};

#if defined(_WIN32)
// Goes through the project's UTF-16 String and copies its units into a wstring, the form
// CreateFileW and CreateProcessW take.
inline std::wstring WideText(const std::string& utf8) {
  const String text = FromUtf8(utf8);
  return std::wstring(text.begin(), text.end());
}

// One argument of a command line, quoted the way the C runtime splits it.
inline std::wstring QuotedArgument(const std::wstring& arg) {
  // An argument with no space, tab or quote passes unchanged; an empty argument still needs quotes
  // to survive as an argument of its own.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows them. Before a quote each one doubles and one
    // more escapes the quote, so a\"b becomes "a\\\"b".
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // Trailing backslashes are doubled because the closing quote comes right after them.
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

inline HANDLE InheritableOutput(const std::string& file) {
  // bInheritHandle TRUE is what lets the child receive this handle as its standard output or
  // error.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(WideText(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

inline Outcome RunNightaudit(const std::vector<std::string>& args, const std::string& workingFolder) {
  rt::platform::testing::TempFolder capture;
  const std::string outFile = capture.Join("stdout"), errFile = capture.Join("stderr");
  std::wstring commandLine = QuotedArgument(WideText(RT_TEST_NIGHTAUDIT));
  for (const std::string& arg : args) commandLine += L" " + QuotedArgument(WideText(arg));

  Outcome outcome;
  const HANDLE out = InheritableOutput(outFile), err = InheritableOutput(errFile);
  // If either file can't be created, no process starts and status stays -1.
  if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // Inheriting handles must be TRUE for the STARTUPINFO handles to reach the child, and
    // commandLine.data() gives the writable buffer CreateProcessW requires.
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, WideText(workingFolder).c_str(),
                       &startup, &process)) {
      DWORD status = 0;
      if (WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
          GetExitCodeProcess(process.hProcess, &status)) {
        outcome.status = static_cast<int>(status);
      }
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  // The program's output is text: its runtime ends Windows lines with CR LF.
  const auto text = [](std::string bytes) {
    // After the CR at `at` is erased, the LF now sits at `at`, so the next search starts there and
    // no following pair is skipped.
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at)) {
      bytes.erase(at, 1);
    }
    return bytes;
  };
  outcome.out = text(rt::platform::testing::ReadBytes(outFile));
  outcome.err = text(rt::platform::testing::ReadBytes(errFile));
  return outcome;
}
#else
inline Outcome RunNightaudit(const std::vector<std::string>& args, const std::string& workingFolder) {
  rt::platform::testing::TempFolder capture;
  const std::string outFile = capture.Join("stdout"), errFile = capture.Join("stderr");
  // storage owns the strings the argv pointers refer to, so it must outlive argv; argv[0] is the
  // program path, and the list ends with nullptr as execv requires.
  std::vector<std::string> storage = {RT_TEST_NIGHTAUDIT};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    // These calls run only in the child, so the parent's own standard output and error are left
    // untouched.
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Exit codes 125, 126 and 127 mark a failure to redirect, to change folder, or to exec, so
    // each shows up distinctly in the status.
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(125);
    if (chdir(workingFolder.c_str()) != 0) _exit(126);
    // The files' letters are Windows-1252; another code page is not these tests' subject.
    unsetenv("MORVANE_ANSI_CODEPAGE");
    execv(argv[0], argv.data());
    _exit(127);
  }
  Outcome outcome;
  int status = 0;
  // A child that ends by a signal, or a failed fork, leaves status at -1.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    outcome.status = WEXITSTATUS(status);
  }
  outcome.out = rt::platform::testing::ReadBytes(outFile);
  outcome.err = rt::platform::testing::ReadBytes(errFile);
  return outcome;
}
#endif

}  // namespace rt::host::testing
