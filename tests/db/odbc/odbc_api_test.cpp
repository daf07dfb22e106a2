// The driver manager loaded at the first ODBC call, not with the program:
// this program links the ODBC driver and nothing that links libodbc, as the
// shipped library does. A library that cannot be loaded, or that lacks one
// of the entry points, is an error that names it.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/error.h"
#include "db/odbc/odbc_api.h"
#include "db/odbc/odbc_handle.h"

namespace rt::db::odbc {
namespace {

bool DriverManagerLoaded() {
  void* handle = ::dlopen(kDriverManagerLibrary, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  ::dlclose(handle);
  return true;
}

std::vector<const void*> EntryPoints(const OdbcApi& api) {
  std::vector<const void*> addresses;
#define RT_ODBC_ADDRESS(name) addresses.push_back(reinterpret_cast<const void*>(api.name));
  RT_ODBC_ENTRY_POINTS(RT_ODBC_ADDRESS)
#undef RT_ODBC_ADDRESS
  return addresses;
}

// Asked before main, before any test could have made a call.
const bool kLoadedWithTheProgram = DriverManagerLoaded();

TEST(OdbcApi, TheDriverManagerIsLoadedByTheFirstCallNotWithTheProgram) {
  EXPECT_FALSE(kLoadedWithTheProgram);
  if (DriverManagerLoaded()) GTEST_SKIP() << "an earlier test of this run made the first call";
  const OdbcApi& api = Odbc();
  EXPECT_TRUE(DriverManagerLoaded());
  for (const void* address : EntryPoints(api)) EXPECT_NE(address, nullptr);
  EXPECT_EQ(&Odbc(), &api) << "loaded once";
}

TEST(OdbcApi, TheTableCallsIntoTheDriverManager) {
  // An environment of ODBC 3 is what every connect starts with.
  Handle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE, "environment");
  ASSERT_NE(env.Get(), kNoHandle);
  EXPECT_TRUE(
      Succeeded(Odbc().SQLSetEnvAttr(env.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)));
  Handle dbc(SQL_HANDLE_DBC, env.Get(), "connection");
  EXPECT_NE(dbc.Get(), kNoHandle);
}

TEST(OdbcApi, LoadsEveryEntryPointOfTheDriverManagerByItsName) {
  const OdbcApi api = LoadOdbcApi(kDriverManagerLibrary);
  const std::vector<const void*> loaded = EntryPoints(api);
  const std::vector<const void*> used = EntryPoints(Odbc());
  ASSERT_EQ(loaded.size(), used.size());
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    EXPECT_NE(loaded[i], nullptr) << "entry point " << i;
    EXPECT_EQ(loaded[i], used[i]) << "entry point " << i;
  }
}

struct FailureCase {
  const char* what;
  std::string library;
  std::string expectedStart;  // the error text begins so
};

TEST(OdbcApi, ALibraryThatCannotServeIsAnErrorNamingIt) {
  const std::string absent = "librt-absent-driver-manager.so.2";
  const std::string canary = RT_CANARY_ODBC_DRIVER;
  const FailureCase cases[] = {
      {"no such library", absent, "Cannot load the ODBC driver manager " + absent + ": "},
      {"a library without the driver manager's names", "libc.so.6",
       "The ODBC driver manager libc.so.6 has no entry point SQLAllocHandle"},
      // A driver has most of the names; the first it lacks is the one named.
      {"a driver, not a driver manager", canary,
       "The ODBC driver manager " + canary + " has no entry point SQLColAttributeW"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      LoadOdbcApi(c.library.c_str());
      ADD_FAILURE() << "loaded";
    } catch (const DbError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.expectedStart.size()), c.expectedStart) << e.what();
      EXPECT_EQ(e.NativeCode(), 0);
    }
  }
}

}  // namespace
}  // namespace rt::db::odbc
