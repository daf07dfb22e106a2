#pragma once
// A benchmark program's test installation (a folder with its database and
// connection file, the framework started on it): made on first use, ended by
// RunBenchmarksThenEnd before the process's static objects go, because the
// states' connections still use them while they close.

#include <benchmark/benchmark.h>

#include <memory>

namespace rt::bench {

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
