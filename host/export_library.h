#pragma once
// The export library as the night audit sees it: loaded at run time, its 18
// exports and the extension's two host-session functions resolved by name
// and called only through the pointers, just as the production host does.
// Nothing of the library is linked in.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "export/RaindanceTarnholme.h"

namespace rt::host {

class LibraryLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ExportTable {
  RtSetVarsFn SetBookKeepingVars = nullptr;
  RtRecordFn OpenBookKeepingFile = nullptr;
  RtRecordFn WriteBookKeepingHeader = nullptr;
  RtRecordFn WriteBookKeepingLine = nullptr;
  RtRecordRefFn WriteBookKeepingFooter = nullptr;
  RtRecordFn CloseBookKeepingFile = nullptr;
  RtDecSepFn GetDecSep = nullptr;
  RtSetVarsFn SetInvoiceVars = nullptr;
  RtRecordFn OpenInvoiceFile = nullptr;
  RtIgnoredFn WriteInvoiceHeader = nullptr;
  RtRecordFn WriteInvoiceLine = nullptr;
  RtIgnoredFn WriteInvoiceFooter = nullptr;
  RtRecordFn CloseInvoiceFile = nullptr;
  RtIgnoredFn OpenCustomerFile = nullptr;
  RtIgnoredFn WriteCustomerHeader = nullptr;
  RtIgnoredFn WriteCustomerLine = nullptr;
  RtIgnoredFn WriteCustomerFooter = nullptr;
  RtIgnoredFn CloseCustomerFile = nullptr;
  // The extension: the host's database session for the invoice record.
  RtOpenSessionFn OpenHostSession = nullptr;
  RtCloseSessionFn CloseHostSession = nullptr;
};

class ExportLibrary {
 public:
  // Load (dlopen, LoadLibraryW) and resolve every export by name. Throws
  // LibraryLoadError naming the file and the loader's reason, or every symbol
  // that is missing.
  explicit ExportLibrary(const std::filesystem::path& file);
  ~ExportLibrary();
  ExportLibrary(const ExportLibrary&) = delete;
  ExportLibrary& operator=(const ExportLibrary&) = delete;

  const ExportTable& Exports() const { return exports_; }
  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
  void* handle_ = nullptr;
  ExportTable exports_;
};

// The running executable; empty when it cannot be told.
std::filesystem::path ExecutablePath();

// Where the night audit finds the library when not told: beside the running
// executable (Export_Economy_RaindanceTarnholme.so, on Windows .dll).
std::filesystem::path DefaultLibraryPath();

}  // namespace rt::host
