#include "db/odbc/odbc_api.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

#include <string>

#include "db/error.h"

namespace rt::db::odbc {

#if defined(_WIN32)

const OdbcApi& Odbc() {
  static const OdbcApi api = [] {
    OdbcApi table;
#define RT_ODBC_IMPORT(name) table.name = &::name;
    RT_ODBC_ENTRY_POINTS(RT_ODBC_IMPORT)
#undef RT_ODBC_IMPORT
    return table;
  }();
  return api;
}

#else

OdbcApi LoadOdbcApi(const char* library) {
  // Local, as a dependency of the library was: the driver manager's names
  // stay out of the process's global scope, where they would take the
  // place of a driver's own entry points of the same names.
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    throw DbError(std::string("Cannot load the ODBC driver manager ") + library + ": " +
                  (reason != nullptr ? reason : "no reason given"));
  }
  OdbcApi api;
  const char* missing = nullptr;
#define RT_ODBC_RESOLVE(name)                                         \
  if (missing == nullptr) {                                           \
    if (void* address = ::dlsym(handle, #name); address != nullptr) { \
      api.name = reinterpret_cast<decltype(api.name)>(address);       \
    } else {                                                          \
      missing = #name;                                                \
    }                                                                 \
  }
  RT_ODBC_ENTRY_POINTS(RT_ODBC_RESOLVE)
#undef RT_ODBC_RESOLVE
  if (missing != nullptr) {
    ::dlclose(handle);
    throw DbError(std::string("The ODBC driver manager ") + library + " has no entry point " + missing);
  }
  return api;
}

const OdbcApi& Odbc() {
  // A static whose initialisation throws stays unset: a driver manager
  // installed after a failed connect is found by the next one.
  static const OdbcApi api = LoadOdbcApi(kDriverManagerLibrary);
  return api;
}

#endif

}  // namespace rt::db::odbc
