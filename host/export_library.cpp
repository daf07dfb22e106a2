#include "host/export_library.h"

#include <dlfcn.h>

#include <vector>

namespace rt::host {

namespace {

// dlsym hands back an object pointer; turning it into a function pointer is
// what POSIX guarantees to work.
template <typename Fn>
void Resolve(void* handle, const char* name, Fn& slot, std::vector<std::string>& missing) {
  dlerror();
  void* symbol = dlsym(handle, name);
  if (dlerror() != nullptr || symbol == nullptr) {
    missing.emplace_back(name);
    return;
  }
  slot = reinterpret_cast<Fn>(symbol);
}

}  // namespace

ExportLibrary::ExportLibrary(const std::filesystem::path& file) : file_(file) {
  // A bare name would send dlopen through the search path; the night audit
  // means one particular file.
  const std::filesystem::path target = file.has_parent_path() ? file : "./" / file;
  handle_ = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    throw LibraryLoadError("cannot load the export library " + file.string() + ": " +
                           (reason ? reason : "unknown reason"));
  }

  std::vector<std::string> missing;
#define RT_RESOLVE(name) Resolve(handle_, #name, exports_.name, missing)
  RT_RESOLVE(SetBookKeepingVars);
  RT_RESOLVE(OpenBookKeepingFile);
  RT_RESOLVE(WriteBookKeepingHeader);
  RT_RESOLVE(WriteBookKeepingLine);
  RT_RESOLVE(WriteBookKeepingFooter);
  RT_RESOLVE(CloseBookKeepingFile);
  RT_RESOLVE(GetDecSep);
  RT_RESOLVE(SetInvoiceVars);
  RT_RESOLVE(OpenInvoiceFile);
  RT_RESOLVE(WriteInvoiceHeader);
  RT_RESOLVE(WriteInvoiceLine);
  RT_RESOLVE(WriteInvoiceFooter);
  RT_RESOLVE(CloseInvoiceFile);
  RT_RESOLVE(OpenCustomerFile);
  RT_RESOLVE(WriteCustomerHeader);
  RT_RESOLVE(WriteCustomerLine);
  RT_RESOLVE(WriteCustomerFooter);
  RT_RESOLVE(CloseCustomerFile);
#undef RT_RESOLVE

  if (!missing.empty()) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    dlclose(handle_);
    handle_ = nullptr;
    throw LibraryLoadError("the export library " + file.string() + " lacks " +
                           std::to_string(missing.size()) + " of its exports: " + names);
  }
}

ExportLibrary::~ExportLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

std::filesystem::path DefaultLibraryPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = error ? std::filesystem::current_path() : self.parent_path();
  return folder / "Export_Economy_RaindanceTarnholme.so";
}

}  // namespace rt::host
