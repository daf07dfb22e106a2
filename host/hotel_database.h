#pragma once
// The night audit's own way into a hotel database file: the sample database
// is written through it and a database named on the command line is checked
// through it before anything is exported. The library reaches the same file
// on its own, through the connection file.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "db/connection.h"

namespace rt::host {

// A hotel database that cannot serve the night: the message names the file
// and the reason.
class HotelDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens the database file, creating an empty one when there is none (the
// library's own sessions never do). Throws rt::db::DbError.
std::unique_ptr<rt::db::Connection> OpenHotelDatabase(const std::filesystem::path& file);

// The tables the export reads; the night needs all of them.
inline constexpr const char* kHotelTables[] = {"Accounts", "Transactions"};

// Checks that `file` exists, opens as a database and has kHotelTables.
// Throws HotelDatabaseError; creates nothing.
void CheckHotelDatabase(const std::filesystem::path& file);

// The text of a connection file (UserId.Sys) for the database `databaseName`,
// a path taken relative to the connection file's folder when relative. It
// names no login: the library takes it from the environment. On Windows the
// library reaches the file through the SQLite ODBC driver (Driver=odbc,
// Dialect=sqlite), which takes the name as it stands: WriteConnectionFile
// gives it the full name the driver opens the file by.
std::string HotelConnectionFileText(const std::string& databaseNameUtf8);

// Writes `folder`/UserId.Sys for the database, in the ANSI code page. Throws
// std::runtime_error when the name cannot be written in it or the file
// cannot be written.
std::filesystem::path WriteConnectionFile(const std::filesystem::path& folder,
                                          const std::filesystem::path& databaseName);

}  // namespace rt::host
