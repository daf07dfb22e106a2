#pragma once
// The databases the adapter tests run on: the embedded SQLite driver, and the
// ODBC driver with the SQLite ODBC driver behind it.

#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/drivers.h"
#include "framework/sessions/name_value_list.h"
#include "platform/text.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace rt::framework::testing {

struct Backend {
  const char* name;  // for test names
  String driver;     // "sqlite" or "odbc"
};

// The backends this build can run.
inline std::vector<Backend> Backends() {
  std::vector<Backend> backends;
#if defined(RT_DB_WITH_SQLITE)
  backends.push_back({"Embedded", u"sqlite"});
#endif
#if defined(RT_TEST_WITH_ODBC)
  backends.push_back({"Odbc", u"odbc"});
#endif
  return backends;
}

// The name the SQLite ODBC driver opens a file by: under Wine the driver is
// the host's Linux library, which needs the Linux path.
inline String DriverSidePath(const std::string& path) {
#if defined(_WIN32)
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName != nullptr) {
    const String text = FromUtf8(path);
    const std::wstring wide(text.begin(), text.end());
    if (char* converted = unixName(wide.c_str())) {
      std::string result(converted);
      HeapFree(GetProcessHeap(), 0, converted);
      return FromUtf8(result);
    }
  }
#endif
  return FromUtf8(path);
}

// A state's connection parameters for a database file on a backend.
inline TNameValueList BackendParams(const Backend& backend, const std::string& file) {
  TNameValueList params;
  params.SetValue(u"HostName", u"localhost");
  params.SetValue(u"Database", backend.driver == u"odbc" ? DriverSidePath(file) : FromUtf8(file));
  params.SetValue(u"User_Name", u"night");
  params.SetValue(u"Password", u"s3cret-pw");
  params.SetValue(u"Driver", backend.driver);
  if (backend.driver == u"odbc") {
    params.SetValue(u"OdbcDriver", u"SQLite3");
    params.SetValue(u"Dialect", u"sqlite");
  }
  return params;
}

// A connection of the backend's driver to a database file, which is made,
// empty, unless it is there.
inline std::unique_ptr<db::Connection> OpenDatabase(const Backend& backend, const std::string& file) {
  const TNameValueList list = BackendParams(backend, file);
  db::ConnectionParams params;
  for (std::size_t i = 0; i < list.Count(); ++i) params.Set(list.Name(i), list.ValueFromIndex(i));
  std::unique_ptr<db::Connection> connection = db::CreateConnection(backend.driver);
  connection->CreateOrOpen(params);
  return connection;
}

// Creates the database file of a backend, empty, unless it is there: a
// state's connect never creates one.
inline void CreateDatabase(const Backend& backend, const std::string& file) { OpenDatabase(backend, file); }

// The connection file of a test installation for a backend.
inline std::string ConnectionFileText(const Backend& backend, const std::string& file) {
  std::string text =
      "[Database]\r\nServerName=localhost\r\nDatabaseName=" + ToUtf8(BackendParams(backend, file).Value(u"Database")) +
      "\r\nUserName=night\r\nPassWord=s3cret-pw\r\nDriver=" + ToUtf8(backend.driver) + "\r\n";
  if (backend.driver == u"odbc") text += "OdbcDriver=SQLite3\r\nDialect=sqlite\r\n";
  return text;
}

}  // namespace rt::framework::testing
