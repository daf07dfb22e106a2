/*
 * Starts one command as a child with posix_spawn, in a given folder, with stdin from /dev/null and
 * stdout and stderr going into one file. It waits for the child and returns the child's wall time,
 * CPU time, peak resident memory and raw wait status in a Measure. Succeeded and Describe read
 * only that status, so callers check it before they trust the numbers.
 */
#include "bench/night_audit/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

extern char** environ;

namespace night_audit {

namespace fs = std::filesystem;

Measure RunChild(const std::vector<std::string>& args, const fs::path& folder, const fs::path& output) {
  std::vector<char*> argv;
  // argv points into the strings of `args`, so `args` must outlive the spawn. The const_cast is
  // only there because posix_spawn takes non-const pointers.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // The export's code page comes from the environment; the bench's files
  // are Windows-1252, so the child runs with the default.
  std::vector<char*> envp;
  // The child gets this process's environment minus every variable with the 8-character prefix
  // compared here. The pointers are shared with environ, not copied.
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "MORVANE_", 8) != 0) envp.push_back(*e);
  }
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // This runs after the open above, so stderr is a copy of the already redirected stdout and both
  // go into `output`. In the other order, stderr would stay on this process's stream.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = 0;
  // posix_spawn, unlike posix_spawnp, does not search PATH, so args[0] must be a path to the
  // program.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error(args[0] + ": cannot be started: " + std::strerror(spawned));

  Measure measure;
  rusage usage{};
  // wait4 is retried when a signal interrupts it. It fills `usage` with the resources of this one
  // child only.
  while (wait4(pid, &measure.status, 0, &usage) < 0) {
    if (errno != EINTR) throw std::runtime_error(std::string("wait4: ") + std::strerror(errno));
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  // A negative nanosecond difference is absorbed by the seconds. For example, start 5.900000000
  // and end 7.100000000 give 2 + (-0.8) = 1.2 s.
  measure.wallSeconds =
      static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
  measure.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // On Linux, ru_maxrss is in kilobytes.
  measure.peakKiB = usage.ru_maxrss;
  return measure;
}

bool Succeeded(const Measure& m) { return WIFEXITED(m.status) && WEXITSTATUS(m.status) == 0; }

std::string Describe(const Measure& m) {
  if (WIFEXITED(m.status)) return "exit status " + std::to_string(WEXITSTATUS(m.status));
  if (WIFSIGNALED(m.status)) return "signal " + std::to_string(WTERMSIG(m.status));
  return "status " + std::to_string(m.status);
}

}  // namespace night_audit
