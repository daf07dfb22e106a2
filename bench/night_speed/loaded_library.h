#pragma once
// The export library loaded once with dlopen (RTLD_NOW | RTLD_LOCAL), its
// exports found by name, as the night audit finds them; nothing of it is
// linked in.

#include <filesystem>
#include <stdexcept>

#include "export/RaindanceTarnholme.h"

namespace night_speed {

// The calls a night makes.
struct NightExports {
  RtSetVarsFn SetBookKeepingVars = nullptr;
  RtRecordFn OpenBookKeepingFile = nullptr;
  RtRecordFn WriteBookKeepingHeader = nullptr;
  RtRecordFn WriteBookKeepingLine = nullptr;
  RtRecordRefFn WriteBookKeepingFooter = nullptr;
  RtRecordFn CloseBookKeepingFile = nullptr;
  RtSetVarsFn SetInvoiceVars = nullptr;
  RtRecordFn OpenInvoiceFile = nullptr;
  RtIgnoredFn WriteInvoiceHeader = nullptr;
  RtRecordFn WriteInvoiceLine = nullptr;
  RtIgnoredFn WriteInvoiceFooter = nullptr;
  RtRecordFn CloseInvoiceFile = nullptr;
  RtOpenSessionFn OpenHostSession = nullptr;
  RtCloseSessionFn CloseHostSession = nullptr;
};

class LoadedLibrary {
 public:
  // Throws std::runtime_error with the loader's reason or the missing names.
  explicit LoadedLibrary(const std::filesystem::path& file);
  // Unloads, unless Unload did already.
  ~LoadedLibrary();
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  const NightExports& Exports() const { return exports_; }
  // dlclose: the library's unload, with its pause, outside every timing.
  void Unload();

 private:
  void* handle_ = nullptr;
  NightExports exports_;
};

}  // namespace night_speed
