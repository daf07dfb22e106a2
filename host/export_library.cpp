/*
 * Loads the export library from a path at run time and fills an ExportTable with one function
 * pointer per named export. Open, Close and Resolve each have a Windows and a POSIX version chosen
 * at compile time. The constructor opens the file, resolves every name and gathers all missing
 * ones before failing, so a single error lists them all. The handle lives as long as the
 * non-copyable ExportLibrary and its destructor unloads it, so pointers from Exports() are usable
 * only while that object exists.
 */
#include "host/export_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <exception>
#include <vector>

#include "platform/env.h"
#if defined(_WIN32)
#include "platform/system_error.h"
#endif

namespace rt::host {

namespace {

#if defined(_WIN32)
// GetProcAddress hands back a FARPROC; the table's types say what each export
// really is.
template <typename Fn>
void Resolve(void* handle, const char* name, Fn& slot, std::vector<std::string>& missing) {
  const FARPROC symbol = GetProcAddress(static_cast<HMODULE>(handle), name);
  if (symbol == nullptr) {
    missing.emplace_back(name);
    return;
  }
  slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(symbol));
}

void* Open(const std::filesystem::path& file, std::string& reason) {
  HMODULE module = LoadLibraryW(file.wstring().c_str());
  if (module == nullptr) reason = rt::platform::SystemErrorText(GetLastError());
  return module;
}

void Close(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

constexpr const char* kLibraryFileName = "Export_Economy_RaindanceTarnholme.dll";
#else
// dlsym hands back an object pointer; turning it into a function pointer is
// what POSIX guarantees to work.
template <typename Fn>
void Resolve(void* handle, const char* name, Fn& slot, std::vector<std::string>& missing) {
  // Clears any earlier error so the check below concerns this lookup alone; a symbol's value may
  // itself be null, hence both tests.
  dlerror();
  void* symbol = dlsym(handle, name);
  if (dlerror() != nullptr || symbol == nullptr) {
    missing.emplace_back(name);
    return;
  }
  slot = reinterpret_cast<Fn>(symbol);
}

void* Open(const std::filesystem::path& file, std::string& reason) {
  // RTLD_NOW resolves the library's own references at load, so one that cannot be resolved fails
  // here rather than at its first call; RTLD_LOCAL keeps its symbols from resolving libraries
  // loaded later.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    reason = error ? error : "unknown reason";
  }
  return handle;
}

void Close(void* handle) { dlclose(handle); }

constexpr const char* kLibraryFileName = "Export_Economy_RaindanceTarnholme.so";
#endif

}  // namespace

ExportLibrary::ExportLibrary(const std::filesystem::path& file) : file_(file) {
  // A bare name would send the loader through the search path; the night
  // audit means one particular file.
  const std::filesystem::path target = file.has_parent_path() ? file : "." / file;
  std::string reason;
  handle_ = Open(target, reason);
  if (handle_ == nullptr) {
    throw LibraryLoadError("cannot load the export library " + file.string() + ": " + reason);
  }

  std::vector<std::string> missing;
// The # turns the argument into the looked-up name, so the symbol and the table field are always
// the same word.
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
  RT_RESOLVE(OpenHostSession);
  RT_RESOLVE(CloseHostSession);
#undef RT_RESOLVE

  if (!missing.empty()) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    // The destructor does not run when a constructor throws, so the handle is released here before
    // throwing.
    Close(handle_);
    handle_ = nullptr;
    throw LibraryLoadError("the export library " + file.string() + " lacks " + std::to_string(missing.size()) +
                           " of its exports: " + names);
  }
}

ExportLibrary::~ExportLibrary() {
  if (handle_ != nullptr) Close(handle_);
}

std::filesystem::path ExecutablePath() {
  // Any exception from the platform query becomes an empty path, which DefaultLibraryPath takes as
  // the signal to use the current directory.
  try {
    return std::filesystem::path(rt::platform::SystemEnv().MainModulePath());
  } catch (const std::exception&) {
    return {};
  }
}

std::filesystem::path DefaultLibraryPath() {
  const std::filesystem::path self = ExecutablePath();
  const std::filesystem::path folder = self.empty() ? std::filesystem::current_path() : self.parent_path();
  return folder / kLibraryFileName;
}

}  // namespace rt::host
