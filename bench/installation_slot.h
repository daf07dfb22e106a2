#pragma once
// A benchmark program's test installation (a folder with its database and
// connection file, the framework started on it): made on first use, ended by
// RunBenchmarksThenEnd before the process's static objects go, because the
// states' connections still use them while they close.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace rt::bench {

// A new folder under /tmp with the connection file of an embedded database
// "hotel.db" in it; removed with everything in it at the end.
struct BenchFolder {
  std::string folder;
  std::string database;

  explicit BenchFolder(const std::string& program) {
    std::string pattern = "/tmp/rt_" + program + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    database = folder + "/hotel.db";
    std::ofstream(folder + "/UserId.Sys")
        << "[Database]\r\nServerName=localhost\r\nDatabaseName=hotel.db\r\nUserName=night\r\nPassWord=pw\r\n"
           "Driver=sqlite\r\n";
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
};

template <typename Installation>
std::unique_ptr<Installation>& InstallationSlot() {
  static std::unique_ptr<Installation> installation;
  return installation;
}

template <typename Installation>
Installation& TheInstallation() {
  std::unique_ptr<Installation>& slot = InstallationSlot<Installation>();
  if (!slot) slot = std::make_unique<Installation>();
  return *slot;
}

// The program's main: the benchmarks, then the installation ended.
template <typename Installation>
int RunBenchmarksThenEnd(int argc, char** argv) {
  ::benchmark::Initialize(&argc, argv);
  if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  InstallationSlot<Installation>().reset();
  return 0;
}

}  // namespace rt::bench
