/*
 * Measures what loading the library costs. LoadChild runs the load in this process: dlopen,
 * SetBookKeepingVars and dlclose between the callgrind markers, then a check of the call's result
 * and the separator it left. CountLoad instead runs night_speed_load_host under valgrind with
 * counting off at start, so only the marked part is counted, and reads the instruction total from
 * callgrind's file. FindValgrind supplies the valgrind path. Without callgrind.h the markers
 * expand to nothing and LoadCanBeCounted reports false.
 */
#include "bench/night_speed/load_cost.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "bench/night_audit/child_process.h"
#include "export/RaindanceTarnholme.h"

#if defined(RT_HAVE_CALLGRIND)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace night_speed {

namespace fs = std::filesystem;

namespace {

// What SetBookKeepingVars leaves in the record's separator field.
constexpr std::string_view kSeparator = "\",\"";

std::string Tail(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  // Keeps only the last 2000 bytes of the child's output, prefixed with "..." when cut, so a long
  // log does not swamp the failure message. A file that cannot be opened gives an empty string.
  return all.size() > 2000 ? "..." + all.substr(all.size() - 2000) : all;
}

}  // namespace

bool LoadCanBeCounted() {
#if defined(RT_HAVE_CALLGRIND)
  return true;
#else
  return false;
#endif
}

int LoadChild(const fs::path& library, std::ostream& err) {
  std::vector<std::uint8_t> record(RT_BK_RECORD_SIZE, 0);
  void* recordRef = record.data();
  const std::string file = library.string();
  std::string loadError;
  bool found = false;
  RtBoolean result = 0;

  // Only dlopen, the call and dlclose lie between the markers; the checks and messages below are
  // not counted.
  CALLGRIND_START_INSTRUMENTATION;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle != nullptr) {
    void* symbol = dlsym(handle, "SetBookKeepingVars");
    if (symbol != nullptr) {
      found = true;
      result = reinterpret_cast<RtSetVarsFn>(symbol)(&recordRef, 0);
    }
    // Unloading happens before the markers stop, so its cost is counted too. The record is this
    // process's vector, so the separator can still be read after dlclose.
    dlclose(handle);
  } else {
    // dlerror is read straight after the failed dlopen, before any other dl call could replace its
    // message.
    const char* reason = dlerror();
    loadError = reason != nullptr ? reason : "unknown reason";
  }
  CALLGRIND_STOP_INSTRUMENTATION;

  if (!loadError.empty()) {
    err << "cannot load " << file << ": " << loadError << "\n";
    return 1;
  }
  if (!found) {
    err << file << " has no SetBookKeepingVars\n";
    return 1;
  }
  // The separator is a short string: its length sits at RT_BK_SEPARATOR and its bytes follow. The
  // view spans exactly that many bytes.
  const std::string_view separator(reinterpret_cast<const char*>(record.data()) + RT_BK_SEPARATOR + 1,
                                   record[RT_BK_SEPARATOR]);
  if (result != 1 || separator != kSeparator) {
    err << "SetBookKeepingVars of " << file << " returned " << int{result} << " and left the separator [" << separator
        << "]\n";
    return 1;
  }
  return 0;
}

std::optional<fs::path> FindValgrind() {
  const char* path = ::getenv("PATH");
  // With no PATH set, the search falls back to /usr/bin and /bin.
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    // A missing colon means this is the last folder. An entry like "a::b" yields an empty folder,
    // which is skipped below.
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (folder.empty()) continue;
    const fs::path candidate = fs::path(folder) / "valgrind";
    // The first executable match wins, as in a shell's search.
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

LoadCount CountLoad(const fs::path& valgrind, const fs::path& self, const fs::path& library, const fs::path& folder,
                    const std::string& tag) {
  LoadCount count;
  const fs::path out = folder / ("load." + tag + ".callgrind");
  const fs::path output = folder / ("load." + tag + ".out");
  // --instr-atstart=no keeps counting off until the child's CALLGRIND_START_INSTRUMENTATION. The
  // child's output goes to `output` so Tail can quote it on failure.
  const night_audit::Measure m = night_audit::RunChild(
      {valgrind.string(), "--tool=callgrind", "--instr-atstart=no", "--callgrind-out-file=" + out.string(),
       (self.parent_path() / "night_speed_load_host").string(), library.string()},
      folder, output);
  if (!night_audit::Succeeded(m)) {
    count.failure = "the load child failed (" + night_audit::Describe(m) + "):\n" + Tail(output);
    return count;
  }
  // "totals:" ends the file; older files carry only "summary:".
  std::ifstream in(out);
  std::string line;
  std::optional<long long> summary;
  // Both keys are tried on every line. A later matching line overwrites an earlier value for the
  // same key.
  while (std::getline(in, line)) {
    for (const char* key : {"totals:", "summary:"}) {
      if (line.rfind(key, 0) == 0) {
        const long long value = std::strtoll(line.c_str() + std::strlen(key), nullptr, 10);
        if (key[0] == 't') count.instructions = value;
        if (key[0] == 's') summary = value;
      }
    }
  }
  // The summary count is used only when no totals line was found; with neither, the failure text
  // is set instead.
  if (!count.instructions) count.instructions = summary;
  if (!count.instructions) count.failure = "no totals in " + out.string();
  return count;
}

}  // namespace night_speed
