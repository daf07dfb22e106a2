// Many nights in one load of the library, as a night audit that never
// restarts would run them: the demo's month-end day (bookkeeping with its
// balancing line and the merge, invoices on a host session) again and again.
// Every night must write the same files as the first, every call must return
// True, and neither memory nor open file handles may grow once the first
// nights have warmed the caches up. Prints what it measured.
//
//   night_soak [--nights N] [--library FILE]

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "host/bookkeeping_run.h"
#include "host/day_input.h"
#include "host/demo.h"
#include "host/export_library.h"
#include "host/invoice_run.h"
#include "platform/ansi_codec.h"

#if defined(__SANITIZE_ADDRESS__) || defined(RT_SANITIZED_BUILD)
#define RT_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RT_SOAK_SANITIZED 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

struct Usage {
  std::size_t residentBytes = 0;
  std::size_t heapInUse = 0;
  std::size_t openFiles = 0;
};

Usage Measure() {
  Usage usage;
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  usage.residentBytes = resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  usage.heapInUse = mallinfo2().uordblks;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++usage.openFiles;
  return usage;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The export files a night leaves, by name.
std::vector<std::pair<std::string, std::string>> ExportFiles(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files.emplace_back(entry.path().filename().string(), ReadAll(entry.path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

double KiB(std::size_t bytes) { return static_cast<double>(bytes) / 1024.0; }

}  // namespace

int main(int argc, char** argv) {
  // The allocator's per-thread caches keep freed blocks counted as in use,
  // which would hide a small leak or fake one: measure without them.
  if (const char* tunables = std::getenv("GLIBC_TUNABLES");
      tunables == nullptr || std::strstr(tunables, "glibc.malloc.tcache_count=0") == nullptr) {
    ::setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=0", 1);
    ::execv("/proc/self/exe", argv);
    std::perror("night_soak: cannot restart itself without the allocator's caches");
    return 2;
  }
  int nights = 1000;
  fs::path library = RT_SOAK_LIBRARY_PATH;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--nights") == 0)
      nights = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--library") == 0)
      library = argv[i + 1];
  }
  if (nights < 2) {
    std::cerr << "night_soak: --nights must be 2 or more\n";
    return 2;
  }
  // After these nights the sessions, caches and the log file exist.
  const int warmNights = std::min(50, nights / 2);

  const fs::path folder = fs::temp_directory_path() / ("rt-soak-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  int status = 0;
  try {
    // The library logs under the current folder and finds its connection
    // file through MORVANE_HOME.
    fs::current_path(folder);
    const rt::host::DemoFiles demo = rt::host::WriteDemo(folder);
    ::setenv("MORVANE_HOME", demo.connectionFile.parent_path().c_str(), 1);
    const rt::platform::AnsiCodec codec = rt::platform::Windows1252Codec();
    const rt::host::DayInput day = rt::host::LoadDayInput(demo.days.back(), codec);

    rt::host::ExportLibrary loaded(library);
    const rt::host::ExportTable& exports = loaded.Exports();
    std::vector<std::pair<std::string, std::string>> firstFiles;
    Usage warm;
    for (int night = 1; night <= nights; ++night) {
      const rt::host::RunReport bookkeeping = rt::host::RunBookKeepingDay(exports, day);
      const rt::host::InvoiceReport invoices = rt::host::RunInvoiceDay(exports, day);
      if (!bookkeeping.AllTrue() || !invoices.AllTrue() || !bookkeeping.balancingLine) {
        std::cerr << "night " << night << ": a call returned False or no balancing line was written\n";
        for (const std::string& line : bookkeeping.logLines) std::cerr << "  " << line << "\n";
        status = 1;
        break;
      }
      const auto files = ExportFiles(day.exportFolder);
      if (night == 1) {
        firstFiles = files;
      } else if (files != firstFiles) {
        std::cerr << "night " << night << ": the export files differ from the first night's\n";
        status = 1;
        break;
      }
      if (night == warmNights) warm = Measure();
    }
    const Usage last = Measure();

    std::printf("night_soak: %d nights in one load, %zu export files each, identical: %s\n", nights, firstFiles.size(),
                status == 0 ? "yes" : "no");
    std::printf("%-22s %14s %14s %10s\n", "", "resident KiB", "heap KiB", "open files");
    for (const auto& [night, usage] : {std::pair{warmNights, warm}, std::pair{nights, last}}) {
#if defined(RT_SOAK_SANITIZED)
      // The sanitizer's allocator keeps no count the C library can report.
      const std::string heap = "n/a";
#else
      const std::string heap =
          std::to_string(usage.heapInUse / 1024) + "." + std::to_string(usage.heapInUse % 1024 * 10 / 1024);
#endif
      std::printf("%-22s %14.1f %14s %10zu\n", ("after night " + std::to_string(night)).c_str(),
                  KiB(usage.residentBytes), heap.c_str(), usage.openFiles);
    }

    if (status == 0) {
      if (last.openFiles > warm.openFiles) {
        std::cerr << "night_soak: open files grew from " << warm.openFiles << " to " << last.openFiles << "\n";
        status = 1;
      }
#if !defined(RT_SOAK_SANITIZED)
      // The heap in use counts live allocations exactly; a little slack for
      // what is alive at the moment of measuring, below a leak of a few
      // bytes per night.
      const std::size_t allowed = 4 * 1024;
      if (last.heapInUse > warm.heapInUse + allowed) {
        std::cerr << "night_soak: the heap in use grew by " << KiB(last.heapInUse - warm.heapInUse) << " KiB over "
                  << nights - warmNights << " nights\n";
        status = 1;
      }
#endif
    }
  } catch (const std::exception& e) {
    std::cerr << "night_soak: " << e.what() << "\n";
    status = 1;
  }
  std::error_code ignored;
  fs::current_path(fs::temp_directory_path(), ignored);
  fs::remove_all(folder, ignored);
  return status;
}
