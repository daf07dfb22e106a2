/*
 * Loads the export library with dlopen and fills the ExportTable with its fourteen entry points by
 * name, so callers use the table and never touch dlsym. Every missing name is collected before
 * throwing, so one error lists them all, and the handle is closed before that error leaves.
 */
#include "bench/night_speed/loaded_library.h"

#include <dlfcn.h>

#include <string>
#include <vector>

namespace night_speed {

namespace {

template <typename Fn>
void Resolve(void* handle, const char* name, Fn& slot, std::vector<std::string>& missing) {
  // Clears any earlier error, so the check below sees only this lookup's result.
  dlerror();
  void* symbol = dlsym(handle, name);
  // dlerror reports a failed lookup. A symbol that resolves to null is refused as well, since the
  // table could not call it.
  if (dlerror() != nullptr || symbol == nullptr) {
    missing.emplace_back(name);
    return;
  }
  // dlsym hands back an object pointer; POSIX makes this conversion work.
  slot = reinterpret_cast<Fn>(symbol);
}

}  // namespace

LoadedLibrary::LoadedLibrary(const std::filesystem::path& file) {
  // RTLD_NOW resolves every undefined symbol at load time, so a library with an unmet dependency
  // fails here rather than at a later call. RTLD_LOCAL keeps its symbols out of the global
  // namespace.
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    throw std::runtime_error("cannot load " + file.string() + ": " + (reason != nullptr ? reason : "unknown reason"));
  }
  std::vector<std::string> missing;
#define RT_RESOLVE(name) Resolve(handle_, #name, exports_.name, missing)
  RT_RESOLVE(SetBookKeepingVars);
  RT_RESOLVE(OpenBookKeepingFile);
  RT_RESOLVE(WriteBookKeepingHeader);
  RT_RESOLVE(WriteBookKeepingLine);
  RT_RESOLVE(WriteBookKeepingFooter);
  RT_RESOLVE(CloseBookKeepingFile);
  RT_RESOLVE(SetInvoiceVars);
  RT_RESOLVE(OpenInvoiceFile);
  RT_RESOLVE(WriteInvoiceHeader);
  RT_RESOLVE(WriteInvoiceLine);
  RT_RESOLVE(WriteInvoiceFooter);
  RT_RESOLVE(CloseInvoiceFile);
  RT_RESOLVE(OpenHostSession);
  RT_RESOLVE(CloseHostSession);
#undef RT_RESOLVE
  if (!missing.empty()) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    // The destructor does not run when the constructor throws, so the handle is closed here.
    Unload();
    throw std::runtime_error(file.string() + " lacks " + names);
  }
}

LoadedLibrary::~LoadedLibrary() { Unload(); }

void LoadedLibrary::Unload() {
  // Resetting handle_ makes any second call do nothing.
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace night_speed
