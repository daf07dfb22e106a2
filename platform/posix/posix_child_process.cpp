// Child processes of the POSIX environment: programs started with
// posix_spawn, waited for, or run with their output captured.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/posix_env.h"
#include "platform/posix/posix_path.h"

// The process's current environment, passed unchanged to every spawned program.
extern char** environ;

namespace rt::platform::posix {
namespace {

// Children that were let go without a wait; reaped whenever we pass by, so
// none stays a zombie for long and no thread of ours outlives the library.
std::mutex g_orphansMutex;
// Pids of children whose PosixChild was destroyed before a reap; guarded by g_orphansMutex.
std::vector<pid_t> g_orphans;

void ReapOrphans() {
  std::lock_guard<std::mutex> lock(g_orphansMutex);
  // waitpid returns the pid once the child has exited and reaps it, or -1 when it is gone; either
  // way the entry is removed. 0 means the child is still running, so its entry stays.
  std::erase_if(g_orphans, [](pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

std::uint32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return static_cast<std::uint32_t>(WEXITSTATUS(status));
  // A child killed by SIGKILL (signal 9) reports 137.
  if (WIFSIGNALED(status)) return 128u + static_cast<std::uint32_t>(WTERMSIG(status));  // as shells report it
  return 255u;
}

class PosixChild final : public ChildProcess {
 public:
  explicit PosixChild(pid_t pid) : pid_(pid) {}
  // A child never reaped is queued in g_orphans for a later ReapOrphans. The child itself keeps
  // running.
  ~PosixChild() override {
    if (reaped_) return;
    std::lock_guard<std::mutex> lock(g_orphansMutex);
    g_orphans.push_back(pid_);
  }

  std::optional<std::uint32_t> Wait(int timeoutMs, bool /*processMessages: none here*/) override {
    // Repeated waits return the cached code, since after the reap the pid may belong to another
    // process.
    if (reaped_) return exitCode_;
    // A negative timeout waits without limit, and the deadline then goes unused.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (true) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        reaped_ = true;
        exitCode_ = ExitCodeOf(status);
        return exitCode_;
      }
      if (done < 0 && errno != EINTR) throw IoError(std::string("Cannot wait for a program: ") + std::strerror(errno));
      const auto now = std::chrono::steady_clock::now();
      // A timeout of zero polls exactly once.
      if (timeoutMs >= 0 && now >= deadline) return std::nullopt;
      auto pause = std::chrono::milliseconds(10);
      // Polls every 10 ms, cut to the time left plus 1 ms so that the last check falls just after
      // the deadline. With 4 ms left it sleeps 5 ms.
      if (timeoutMs >= 0)
        pause = std::min(pause, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                                    std::chrono::milliseconds(1));
      std::this_thread::sleep_for(pause);
    }
  }

  void Terminate() override {
    if (reaped_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
    reaped_ = true;
    exitCode_ = ExitCodeOf(status);
  }

 private:
  pid_t pid_;
  bool reaped_ = false;
  std::uint32_t exitCode_ = 0;
};

// Starts program with its arguments as they are. A name without '/' is looked
// up in PATH, as the shell would, but no shell ever sees the text.
pid_t Spawn(const String& program, const std::vector<String>& arguments, const posix_spawn_file_actions_t* actions) {
  // Every spawn first collects orphans that have exited.
  ReapOrphans();
  if (program.empty()) throw IoError("Cannot start a program with no name");
  const std::string path = Native(program);
  // argv[0] is the program text as given, before any PATH lookup.
  std::vector<std::string> texts{path};
  for (const String& argument : arguments) texts.push_back(Native(argument));
  std::vector<char*> argv;
  // Pointers into texts, which must outlive the spawn call.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH only for a name without '/'; a path goes to posix_spawn as it is.
  const int rc = path.find('/') == std::string::npos
                     ? ::posix_spawnp(&pid, path.c_str(), actions, nullptr, argv.data(), environ)
                     : ::posix_spawn(&pid, path.c_str(), actions, nullptr, argv.data(), environ);
  // posix_spawn returns the error number instead of setting errno.
  if (rc != 0) ThrowErrno("Cannot start", program, rc);
  return pid;
}

}  // namespace

std::unique_ptr<ChildProcess> PosixEnv::StartProcess(const String& program, const std::vector<String>& arguments,
                                                     const ProcessStart& /*how: no windows or consoles here*/) {
  return std::make_unique<PosixChild>(Spawn(program, arguments, nullptr));
}

std::uint32_t PosixEnv::RunCapturingOutput(const String& program, const std::vector<String>& arguments,
                                           String& output) {
  int fds[2];
  // O_CLOEXEC keeps both ends out of this and any other child. The dup2 onto 1 and 2 gives the
  // child copies without the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) ThrowErrno("Cannot start", program, errno);
  // The child reads /dev/null, so it cannot wait on our input. Its standard output and standard
  // error share one pipe, so both streams land interleaved in output.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  ::posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  pid_t pid = 0;
  try {
    pid = Spawn(program, arguments, &actions);
  } catch (...) {
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    ::close(fds[1]);
    throw;
  }
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // The parent's write end is already closed, so read returns 0 once the child, and anything
  // holding its copies, closes them.
  std::string bytes;
  char buffer[4096];
  while (true) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Any other read error ends the capture with what has arrived so far.
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  // Converted only after the whole capture, so a UTF-8 sequence split between two reads stays
  // intact.
  output = FromUtf8(bytes);
  int status = 0;
  // Blocks until the child exits, with no timeout.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) ThrowErrno("Cannot wait for", program, errno);
  }
  return ExitCodeOf(status);
}

}  // namespace rt::platform::posix
