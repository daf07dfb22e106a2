#pragma once
// The driver manager's entry points that the ODBC driver calls, as a table.
// On Windows they are odbc32's imports. On Linux unixODBC's libodbc.so.2 is
// loaded when a connection first asks for the table, not with the library:
// a host that never connects through ODBC never loads the driver manager
// (nor its libltdl), and a machine without it fails only such a connect.

#if defined(_WIN32)
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

namespace rt::db::odbc {

// Every entry point the driver calls; each is a member of OdbcApi under its own name.
// clang-format off
#define RT_ODBC_ENTRY_POINTS(X) \
  X(SQLAllocHandle) \
  X(SQLBindParameter) \
  X(SQLColAttributeW) \
  X(SQLDescribeCol) \
  X(SQLDescribeColW) \
  X(SQLDisconnect) \
  X(SQLDriverConnectW) \
  X(SQLEndTran) \
  X(SQLExecDirect) \
  X(SQLExecDirectW) \
  X(SQLFetch) \
  X(SQLFreeHandle) \
  X(SQLGetData) \
  X(SQLGetDiagRecW) \
  X(SQLGetInfoW) \
  X(SQLMoreResults) \
  X(SQLNumResultCols) \
  X(SQLRowCount) \
  X(SQLSetConnectAttrW) \
  X(SQLSetEnvAttr)
// clang-format on

struct OdbcApi {
#define RT_ODBC_ENTRY_POINTER(name) decltype(&::name) name = nullptr;
  RT_ODBC_ENTRY_POINTS(RT_ODBC_ENTRY_POINTER)
#undef RT_ODBC_ENTRY_POINTER
};

// The table, the driver manager loaded at the first call. Throws DbError
// when it cannot be loaded (Linux); the first call of a connect is the
// environment handle's, so that is the connect's error.
const OdbcApi& Odbc();

#if !defined(_WIN32)
// The driver manager Odbc() loads, by the name its package installs.
inline constexpr const char* kDriverManagerLibrary = "libodbc.so.2";

// The entry points of the library of that file name, loaded and never
// unloaded (the drivers it loads and the handles it gave out may outlive any
// owner). Throws DbError naming the library when it cannot be loaded or
// lacks an entry point.
OdbcApi LoadOdbcApi(const char* library);
#endif

}  // namespace rt::db::odbc
