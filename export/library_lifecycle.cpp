#include "export/library_lifecycle.h"

#include "export/export_file.h"
#include "export/running_sum.h"
#include "tools/wait.h"

namespace rt::exporting {

void InitializeModule() noexcept { SetRunningSum(tools::Currency()); }

void FinalizeModule() noexcept {
  try {
    tools::WaitProcessing(125);
  } catch (...) {
  }
  CloseAllExportFiles();
}

}  // namespace rt::exporting

#if !defined(_WIN32)
// The loader's hooks: dlopen runs the first, dlclose (or the process's exit) the second.
__attribute__((constructor)) static void RtLibraryLoaded() { rt::exporting::InitializeModule(); }
__attribute__((destructor)) static void RtLibraryUnloading() { rt::exporting::FinalizeModule(); }
#endif
