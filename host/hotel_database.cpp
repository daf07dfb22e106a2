#include "host/hotel_database.h"

#include <exception>
#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "db/drivers.h"
#include "db/error.h"
#include "platform/env.h"
#include "platform/text.h"

namespace rt::host {

namespace fs = std::filesystem;

namespace {

std::string PathText(const fs::path& path) { return ToUtf8(path.u16string()); }

#if defined(_WIN32)
// Windows has no embedded database driver: the file is reached through the
// SQLite ODBC driver, with the statements through the dialect step.
constexpr const char* kSqliteOdbcDriver = "SQLite3";

// The name the SQLite ODBC driver opens a database file by: its full path;
// under Wine, whose driver manager hands on to the host's Linux driver, the
// Linux path.
fs::path DriverSidePath(const fs::path& file) {
  const fs::path full = fs::absolute(file);
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return full;
  char* converted = unixName(full.wstring().c_str());
  if (converted == nullptr) return full;
  const String name = FromUtf8(converted);
  HeapFree(GetProcessHeap(), 0, converted);
  return fs::path(name);
}
#endif

}  // namespace

namespace {

// The library's own sessions never create a database; the night audit writes
// its sample one on purpose.
std::unique_ptr<rt::db::Connection> ConnectHotelDatabase(const fs::path& file, bool create) {
  rt::db::ConnectionParams params;
  std::unique_ptr<rt::db::Connection> connection;
#if defined(RT_DB_WITH_SQLITE)
  params.Set(u"HostName", u"local");
  params.Set(u"Database", file.u16string());
  connection = rt::db::CreateConnection(u"sqlite");
#elif defined(_WIN32)
  params.Set(u"OdbcDriver", FromAscii(kSqliteOdbcDriver));
  params.Set(u"Dialect", u"sqlite");
  params.Set(u"Database", DriverSidePath(file).u16string());
  connection = rt::db::CreateConnection(u"odbc");
#else
  throw rt::db::DbError("Cannot open the database " + PathText(file) +
                        ": this build has no driver for a database file");
#endif
  if (create) {
    connection->CreateOrOpen(params);
  } else {
    connection->Open(params);
  }
  return connection;
}

}  // namespace

std::unique_ptr<rt::db::Connection> OpenHotelDatabase(const fs::path& file) { return ConnectHotelDatabase(file, true); }

void CheckHotelDatabase(const fs::path& file) {
  const std::string name = PathText(file);
  std::error_code error;
  // Opening would create a missing file, and an empty database is no hotel.
  if (!fs::exists(file, error)) throw HotelDatabaseError(name + ": no such database file");
  if (!fs::is_regular_file(file, error)) throw HotelDatabaseError(name + ": is not a file");
  try {
    std::unique_ptr<rt::db::Connection> connection = ConnectHotelDatabase(file, false);
    for (const char* table : kHotelTables) {
      try {
        connection->Execute(u"SELECT COUNT(*) FROM " + FromAscii(table));
      } catch (const rt::db::DbError& e) {
        throw HotelDatabaseError(name + ": is not a hotel database: no table " + table + " (" + e.what() + ")");
      }
    }
  } catch (const HotelDatabaseError&) {
    throw;
  } catch (const std::exception& e) {
    throw HotelDatabaseError(name + ": cannot be opened as a database: " + e.what());
  }
}

std::string HotelConnectionFileText(const std::string& databaseNameUtf8) {
#if defined(_WIN32)
  return "[Database]\r\nServerName=local\r\nDatabaseName=" + databaseNameUtf8 +
         "\r\nDriver=odbc\r\nOdbcDriver=" + kSqliteOdbcDriver + "\r\nDialect=sqlite\r\n";
#else
  return "[Database]\r\nServerName=local\r\nDatabaseName=" + databaseNameUtf8 + "\r\nDriver=sqlite\r\n";
#endif
}

fs::path WriteConnectionFile(const fs::path& folder, const fs::path& databaseName) {
  const rt::platform::AnsiCodec& codec = rt::platform::SystemEnv().Ansi();
#if defined(_WIN32)
  // The ODBC driver takes the name as it stands, not beside the connection
  // file: it gets the name it opens the file by.
  const fs::path name = DriverSidePath(databaseName.is_relative() ? folder / databaseName : databaseName);
#else
  const fs::path& name = databaseName;
#endif
  const std::string nameText = PathText(name);
  // A line break or other control character would end the key and start
  // lines of its own in the connection file.
  for (const char c : nameText) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      throw std::runtime_error("the database name " + PathText(databaseName) +
                               " holds a control character, which a connection file cannot carry");
    }
  }
  const String text = FromUtf8(HotelConnectionFileText(nameText));
  const std::string ansi = codec.Encode(text);
  if (codec.Decode(ansi) != text) {
    throw std::runtime_error("the database name " + PathText(databaseName) +
                             " cannot be written in the ANSI code page " + codec.Name() + " of the connection file");
  }
  const fs::path file = folder / "UserId.Sys";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << ansi;
  out.close();
  if (!out) throw std::runtime_error("cannot write the connection file " + PathText(file));
  return file;
}

}  // namespace rt::host
