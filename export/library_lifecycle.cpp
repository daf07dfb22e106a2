#include "export/library_lifecycle.h"

#include "export/export_file.h"
#include "export/host_sessions.h"
#include "export/running_sum.h"
#include "framework/framework_units.h"
#include "framework/queries/data_components.h"
#include "platform/env.h"
#include "platform/secrets.h"
#include "tools/wait.h"

namespace rt::exporting {

void InitializeModule() noexcept { SetRunningSum(tools::Currency()); }

void FinalizeModule() noexcept {
  try {
    tools::WaitProcessing(125);
  } catch (...) {}
  CloseAllExportFiles();
  // Before the pool stops, so that the sessions go back to it.
  CloseAllHostSessions();
}

}  // namespace rt::exporting

namespace {

// Constructed when the library is loaded and destroyed when it is unloaded
// (dlclose or FreeLibrary, or the process's exit). The singletons the unload
// uses are created first, so they are destroyed only after it. On Windows this
// runs inside the loader's lock, so it only builds objects: no thread, no COM,
// no other library.
struct LibraryLifetime {
  LibraryLifetime() {
    rt::platform::SystemEnv();
    rt::platform::PrepareSecretStore();
    rt::exporting::PrepareExportFiles();
    rt::exporting::PrepareHostSessions();
    // The export module is the last unit: it starts after the framework at
    // the first exported call and stops first at unload.
    rt::framework::FrameworkUnits().Append(
        {u"Export_Economy_RaindanceTarnholme", &rt::exporting::InitializeModule, &rt::exporting::FinalizeModule});
  }
  ~LibraryLifetime() {
    // A host that made no call still gets the unload wait.
    if (!rt::framework::FrameworkUnits().Started()) rt::exporting::FinalizeModule();
    // Inside the loader no COM call is allowed: the loading thread keeps its
    // COM until it ends.
    rt::framework::TDataComponentsUnitController::LeaveComToTheThread();
    rt::framework::FrameworkUnits().Stop();
  }
  LibraryLifetime(const LibraryLifetime&) = delete;
  LibraryLifetime& operator=(const LibraryLifetime&) = delete;
};

const LibraryLifetime g_lifetime;

}  // namespace
