#pragma once
// The cost of loading the library: the instructions callgrind counts for
// dlopen, the first call that does work (SetBookKeepingVars, which starts
// the framework) and dlclose, in a child process of this program run under
// `valgrind --tool=callgrind --instr-atstart=no`, instrumented only around
// that part.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace night_speed {

// False when this program was built without valgrind's callgrind.h: its
// load child then counts nothing.
bool LoadCanBeCounted();

// The child's part (`night_speed_bench load --library FILE`): load, call,
// unload between CALLGRIND_START_INSTRUMENTATION and
// CALLGRIND_STOP_INSTRUMENTATION. Returns 0 when the call returned True and
// set the record's separator.
int LoadChild(const std::filesystem::path& library, std::ostream& err);

// `valgrind` on the PATH, if any.
std::optional<std::filesystem::path> FindValgrind();

struct LoadCount {
  std::optional<long long> instructions;
  std::string failure;  // why there is no count
};

// Runs the C load host beside this program (night_speed_load_host, which
// does what LoadChild does, from a host without the C++ runtime) for
// `library` under callgrind in `folder`; its output and callgrind's file are
// kept there under `tag`.
LoadCount CountLoad(const std::filesystem::path& valgrind, const std::filesystem::path& self,
                    const std::filesystem::path& library, const std::filesystem::path& folder, const std::string& tag);

}  // namespace night_speed
