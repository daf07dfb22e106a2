// Child processes of the Win32 environment: programs started with
// CreateProcessW, waited for, or run with their output captured.
#include <windows.h>

#include <algorithm>

#include "platform/win32/win32_env.h"
#include "platform/win32/win32_path.h"
#include "platform/win32/win32_text.h"

namespace rt::platform::win32 {
namespace {

// One argument as CommandLineToArgvW and the C runtime read it back: in
// quotes when it holds blanks or quotes (or is empty); a quote escaped by a
// backslash, backslashes doubled only before a quote.
std::wstring QuoteArgument(const std::wstring& argument) {
  // An argument with no blank or quote passes unquoted. An empty argument falls through and
  // becomes "", because otherwise it would vanish from the line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  // Each round first counts a run of backslashes, then acts on what follows it: the end of the
  // argument, a quote, or any other character.
  for (auto it = argument.begin();; ++it) {
    std::size_t backslashes = 0;
    while (it != argument.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == argument.end()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      // Backslashes before a quote are doubled, plus one more to escape the quote itself. For
      // example, x"y becomes "x\"y".
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      // Backslashes that are not followed by a quote are read literally, so they are kept as they
      // are.
      quoted.append(backslashes, L'\\');
    }
    quoted.push_back(*it);
  }
  quoted.push_back(L'"');
  return quoted;
}

// The program always in quotes, so a path with blanks is never split; the
// program name itself is read up to the next quote, with no escapes.
std::wstring CommandLine(const String& program, const std::vector<String>& arguments) {
  // That part of the line is read without escapes, so a quote inside the program name would end
  // the name early.
  if (program.empty()) throw IoError("Cannot start a program with no name");
  if (program.find(u'"') != String::npos) throw IoError("The program name \"" + ToUtf8(program) + "\" holds a quote");
  std::wstring line = L"\"" + NativePath(program) + L"\"";
  for (const String& argument : arguments) line += L" " + QuoteArgument(NativePath(argument));
  return line;
}

// Owns the process handle returned by CreateProcessW and closes it in the destructor. Both Wait
// and Terminate work on that handle.
class Win32Child final : public ChildProcess {
 public:
  explicit Win32Child(HANDLE process) : process_(process) {}
  ~Win32Child() override { CloseHandle(process_); }

  std::optional<std::uint32_t> Wait(int timeoutMs, bool processMessages) override {
    // A negative timeout waits without limit. In that case the deadline is still computed, but it
    // is only read when timeoutMs is 0 or more.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeoutMs, 0));
    bool quitSeen = false;
    WPARAM quitCode = 0;
    std::optional<std::uint32_t> result;
    while (true) {
      DWORD remaining = INFINITE;
      if (timeoutMs >= 0) {
        const ULONGLONG now = GetTickCount64();
        // The remaining time is recomputed every round, so time spent pumping messages does not
        // stretch the wait past the deadline.
        remaining = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
      }
      // With processMessages set, the wait also wakes on any input queued for this thread, so
      // windows stay responsive while the child runs.
      const DWORD status = processMessages ? MsgWaitForMultipleObjects(1, &process_, FALSE, remaining, QS_ALLINPUT)
                                           : WaitForSingleObject(process_, remaining);
      if (status == WAIT_OBJECT_0) {
        DWORD code = 0;
        // The exit code becomes the result. A timeout breaks out with result still empty.
        GetExitCodeProcess(process_, &code);
        result = code;
        break;
      }
      if (status == WAIT_TIMEOUT) break;
      // WAIT_OBJECT_0 + 1 means messages arrived rather than the process ending. They are pumped
      // and the wait resumes.
      if (processMessages && status == WAIT_OBJECT_0 + 1) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
          // A quit message belongs to the host's loop: keep it and hand it
          // back after the wait instead of ending anything here.
          if (message.message == WM_QUIT) {
            quitSeen = true;
            quitCode = message.wParam;
            continue;
          }
          TranslateMessage(&message);
          DispatchMessageW(&message);
        }
        continue;
      }
      // Any other status is a failed wait. The error is read before PostQuitMessage can change it,
      // and the held quit is reposted before throwing.
      const DWORD error = GetLastError();
      if (quitSeen) PostQuitMessage(static_cast<int>(quitCode));
      throw IoError("Cannot wait for a program: " + ErrorMessage(error));
    }
    // The quit is reposted only after pumping has stopped, so this loop never picks it up again.
    if (quitSeen) PostQuitMessage(static_cast<int>(quitCode));
    return result;
  }

  void Terminate() override {
    // Waiting after TerminateProcess means the process has ended, with exit code 1, before
    // Terminate returns.
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, INFINITE);
  }

 private:
  HANDLE process_;
};

}  // namespace

// Starts the program without inheriting handles, using the caller's show state and, if asked, a
// new console. Only the process handle is kept, inside a Win32Child.
std::unique_ptr<ChildProcess> Win32Env::StartProcess(const String& program, const std::vector<String>& arguments,
                                                     const ProcessStart& how) {
  std::wstring line = CommandLine(program, arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(how.showWindow);
  PROCESS_INFORMATION info{};
  const DWORD flags = NORMAL_PRIORITY_CLASS | (how.newConsole ? CREATE_NEW_CONSOLE : 0);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &info)) {
    ThrowLastError("Cannot start", program);
  }
  // The thread handle is not used. Closing it leaves the child running.
  CloseHandle(info.hThread);
  return std::make_unique<Win32Child>(info.hProcess);
}

std::uint32_t Win32Env::RunCapturingOutput(const String& program, const std::vector<String>& arguments,
                                           String& output) {
  std::wstring line = CommandLine(program, arguments);
  // The pipe and the NUL handle are made inheritable so the child can use them as its standard
  // handles. The read end is then made non-inheritable so the child does not keep it open.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) ThrowLastError("Cannot start", program);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  // Standard input comes from NUL, so a program that reads input sees end of file instead of
  // waiting.
  const HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = input;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION info{};
  const BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
  // The start error is saved before the CloseHandle calls below can overwrite it.
  const DWORD startError = GetLastError();
  // The parent's copy of the write end must close before reading. Otherwise ReadFile would never
  // see end of file after the child exits.
  CloseHandle(writeEnd);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  if (!started) {
    CloseHandle(readEnd);
    ThrowError("Cannot start", program, startError);
  }
  CloseHandle(info.hThread);
  std::string bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(readEnd);
  // Console programs write in the OEM code page.
  output.clear();
  if (!bytes.empty()) {
    const int size = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    // A failed conversion returns 0, which leaves the text, and so the output, empty.
    std::wstring text(static_cast<std::size_t>(std::max(size, 0)), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), size);
    output = FromWide(text);
  }
  // The wait comes after reading, because a child writing more than the pipe holds would block if
  // the parent waited first.
  WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  return code;
}

}  // namespace rt::platform::win32
