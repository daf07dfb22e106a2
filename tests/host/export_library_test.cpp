// Loading the export library at run time and resolving its table.

#include "host/export_library.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rt::host {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

#if defined(_WIN32)
// The library's file name, which differs only in its suffix between Windows and other systems; it
// is joined to a missing folder below and to the executable's folder in the last test.
constexpr const char* kLibraryFileName = "Export_Economy_RaindanceTarnholme.dll";
#else
constexpr const char* kLibraryFileName = "Export_Economy_RaindanceTarnholme.so";
#endif

// Loads the library at the build's RT_TEST_LIBRARY_PATH and checks that every one of the twenty
// table entries resolved to a non-null function, then calls two of them through the table to show
// the pointers really work.
TEST(ExportLibrary, ResolvesEveryExportOfTheBuiltLibrary) {
  ExportLibrary library(RT_TEST_LIBRARY_PATH);
  const ExportTable& t = library.Exports();
  // Casting each entry to const void* puts the differently typed function pointers in one array,
  // so a single loop can check them all.
  const void* const pointers[] = {
      reinterpret_cast<const void*>(t.SetBookKeepingVars),
      reinterpret_cast<const void*>(t.OpenBookKeepingFile),
      reinterpret_cast<const void*>(t.WriteBookKeepingHeader),
      reinterpret_cast<const void*>(t.WriteBookKeepingLine),
      reinterpret_cast<const void*>(t.WriteBookKeepingFooter),
      reinterpret_cast<const void*>(t.CloseBookKeepingFile),
      reinterpret_cast<const void*>(t.GetDecSep),
      reinterpret_cast<const void*>(t.SetInvoiceVars),
      reinterpret_cast<const void*>(t.OpenInvoiceFile),
      reinterpret_cast<const void*>(t.WriteInvoiceHeader),
      reinterpret_cast<const void*>(t.WriteInvoiceLine),
      reinterpret_cast<const void*>(t.WriteInvoiceFooter),
      reinterpret_cast<const void*>(t.CloseInvoiceFile),
      reinterpret_cast<const void*>(t.OpenCustomerFile),
      reinterpret_cast<const void*>(t.WriteCustomerHeader),
      reinterpret_cast<const void*>(t.WriteCustomerLine),
      reinterpret_cast<const void*>(t.WriteCustomerFooter),
      reinterpret_cast<const void*>(t.CloseCustomerFile),
      reinterpret_cast<const void*>(t.OpenHostSession),
      reinterpret_cast<const void*>(t.CloseHostSession),
  };
  // Streaming the index names which entry was null when a check fails.
  for (std::size_t i = 0; i < std::size(pointers); ++i) EXPECT_NE(pointers[i], nullptr) << i;

  // Calls go through the pointers; these two touch no file.
  EXPECT_EQ(t.GetDecSep(u','), u'.');
  // GetDecSep swaps the separators: a comma in gives a period out, and a period in gives a comma
  // out.
  EXPECT_EQ(t.GetDecSep(u'.'), u',');
  // OpenCustomerFile(0) is expected to return 1 without creating a file.
  EXPECT_EQ(t.OpenCustomerFile(0), 1);
}

// The partial library lacks the bookkeeping, invoice and host-session exports, so the constructor
// must throw LibraryLoadError; reaching FAIL means the library was accepted.
TEST(ExportLibrary, NamesEveryMissingExport) {
  try {
    ExportLibrary library(RT_TEST_PARTIAL_LIBRARY_PATH);
    FAIL() << "a library without the bookkeeping exports was accepted";
  } catch (const LibraryLoadError& e) {
    const std::string message = e.what();
    // The message must name the path and each missing export, and none of the six exports the
    // library has, so a message that listed every export would not pass.
    EXPECT_THAT(message, HasSubstr(RT_TEST_PARTIAL_LIBRARY_PATH));
    for (const char* name :
         {"SetBookKeepingVars", "OpenBookKeepingFile", "WriteBookKeepingHeader", "WriteBookKeepingLine",
          "WriteBookKeepingFooter", "CloseBookKeepingFile", "SetInvoiceVars", "OpenInvoiceFile", "WriteInvoiceHeader",
          "WriteInvoiceLine", "WriteInvoiceFooter", "CloseInvoiceFile", "OpenHostSession", "CloseHostSession"}) {
      EXPECT_THAT(message, HasSubstr(name));
    }
    for (const char* present : {"GetDecSep", "OpenCustomerFile", "WriteCustomerHeader", "WriteCustomerLine",
                                "WriteCustomerFooter", "CloseCustomerFile"}) {
      EXPECT_THAT(message, Not(HasSubstr(present)));
    }
  }
}

// The inner try lets the test read the message and then rethrow, so EXPECT_THROW still sees
// LibraryLoadError leave the block; without the rethrow, EXPECT_THROW would report that nothing
// was thrown.
TEST(ExportLibrary, AFileThatCannotBeLoadedIsNamed) {
  const std::string missing = std::string("/nonexistent/folder/") + kLibraryFileName;
  EXPECT_THROW(
      {
        try {
          ExportLibrary library(missing);
        } catch (const LibraryLoadError& e) {
          EXPECT_THAT(e.what(), AllOf(HasSubstr(missing), HasSubstr("cannot load")));
          throw;
        }
      },
      LibraryLoadError);
}

// DefaultLibraryPath must be the running executable's folder joined with kLibraryFileName; the
// test finds its own path with GetModuleFileNameW on Windows and through /proc/self/exe elsewhere.
TEST(ExportLibrary, DefaultsToTheLibraryBesideTheExecutable) {
#if defined(_WIN32)
  wchar_t name[MAX_PATH];
  // A zero return means the call failed, and ASSERT stops before a path is built from an unfilled
  // buffer.
  ASSERT_GT(GetModuleFileNameW(nullptr, name, MAX_PATH), 0u);
  const std::filesystem::path self(name);
#else
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
#endif
  EXPECT_EQ(DefaultLibraryPath(), self.parent_path() / kLibraryFileName);
}

}  // namespace
}  // namespace rt::host
