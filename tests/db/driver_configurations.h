#pragma once
// The driver configurations the database layer's tests reach a SQLite
// database file through, as this build has them:
//   Embedded           the embedded SQLite driver (Linux builds only);
//   OdbcSqliteDialect  the ODBC driver with the SQLite ODBC driver behind the
//                      driver manager, statements through the dialect step,
//                      as the tests reach SQLite (unixODBC on Linux; under
//                      Wine, odbc32 hands the calls to the host's unixODBC);
//   OdbcAsWritten      the same ODBC driver with the statements sent as
//                      written and the connection string SQL Server gets, as
//                      production reaches SQL Server.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "db/connection.h"
#include "platform/text.h"

namespace rt::db::testing {

enum class DriverConfiguration : std::uint8_t { kEmbedded, kOdbcSqliteDialect, kOdbcAsWritten };

// The password every configuration connects with: a text no driver message
// has of its own, so a message that shows it is a leak.
inline constexpr const char16_t* kTestPassword = u"Hush-4711-secret";

// The configurations this build has: the embedded driver where it is built.
inline std::vector<DriverConfiguration> DriverConfigurations() {
  std::vector<DriverConfiguration> configurations;
#if defined(RT_DB_WITH_SQLITE)
  configurations.push_back(DriverConfiguration::kEmbedded);
#endif
  configurations.push_back(DriverConfiguration::kOdbcSqliteDialect);
  configurations.push_back(DriverConfiguration::kOdbcAsWritten);
  return configurations;
}

// The configurations that speak T-SQL to SQLite through the dialect step and
// its session (the transaction count, savepoints, @@ values, the lock
// time-out, registered procedures).
inline std::vector<DriverConfiguration> DialectConfigurations() {
  std::vector<DriverConfiguration> configurations;
  for (DriverConfiguration c : DriverConfigurations())
    if (c != DriverConfiguration::kOdbcAsWritten) configurations.push_back(c);
  return configurations;
}

// For test names.
inline std::string ConfigurationName(DriverConfiguration configuration) {
  switch (configuration) {
    case DriverConfiguration::kEmbedded: return "Embedded";
    case DriverConfiguration::kOdbcSqliteDialect: return "OdbcSqliteDialect";
    case DriverConfiguration::kOdbcAsWritten: return "OdbcAsWritten";
  }
  return "Unknown";
}

// GoogleTest prints a configuration by its name.
inline void PrintTo(DriverConfiguration configuration, std::ostream* out) { *out << ConfigurationName(configuration); }

// The driver's name, as CreateConnection takes it and DriverName gives it.
inline String DriverOf(DriverConfiguration configuration) {
  return configuration == DriverConfiguration::kEmbedded ? u"sqlite" : u"odbc";
}

// The name the SQLite ODBC driver opens the database file by. Under Wine the
// driver is the host's Linux library, so it needs the Linux path.
inline std::string DriverSidePath(const std::string& path) {
#if defined(_WIN32)
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return path;
  const String text = FromUtf8(path);
  const std::wstring wide(text.begin(), text.end());
  char* converted = unixName(wide.c_str());
  if (converted == nullptr) return path;
  std::string result(converted);
  HeapFree(GetProcessHeap(), 0, converted);
  return result;
#else
  return path;
#endif
}

// The connection parameters of a database file in a configuration.
inline ConnectionParams DriverParams(DriverConfiguration configuration, const std::string& file) {
  ConnectionParams params;
  switch (configuration) {
    case DriverConfiguration::kEmbedded:
      params.Set(u"HostName", u"localhost");
      params.Set(u"Database", FromUtf8(file));
      break;
    case DriverConfiguration::kOdbcSqliteDialect:
      params.Set(u"OdbcDriver", u"SQLite3");
      params.Set(u"Dialect", u"sqlite");
      params.Set(u"Database", FromUtf8(DriverSidePath(file)));
      break;
    case DriverConfiguration::kOdbcAsWritten:
      params.Set(u"OdbcDriver", u"SQLite3");
      params.Set(u"HostName", u"hotel-db");
      params.Set(u"Database", FromUtf8(DriverSidePath(file)));
      break;
  }
  params.Set(u"User_Name", u"night");
  params.Set(u"Password", kTestPassword);
  return params;
}

// A small hotel database's tables, one SQLite statement each: the tables and
// columns the export and the session classes read.
inline std::vector<String> HotelSchemaStatements() {
  return {
      u"CREATE TABLE Accounts (AccountNumber VARCHAR(10), AccountText VARCHAR(50), Code VARCHAR(10), "
      u"ExportAccountNumber VARCHAR(10), ExportDepartmentNumber VARCHAR(10), ExportProjectCodeNumber INTEGER, "
      u"AccountType INTEGER, MarkAsDeleted VARCHAR(1))",
      u"INSERT INTO Accounts VALUES ('3740', '\u00d6resavrundning', 'ORE', NULL, '', NULL, 7, '0')",
      u"INSERT INTO Accounts VALUES ('3000', 'Logi', 'LOG', '3001', '10', 5, 1, '0')",
      u"CREATE TABLE Transactions (TransactionNumber INTEGER PRIMARY KEY, InvoiceBillNumber INTEGER, "
      u"ShowOnBillFlag SMALLINT, MovedDeleted SMALLINT, Payment SMALLINT, TextOverWrite VARCHAR(45), VATValue INT, "
      u"PriceOverWrite MONEY, Pieces INT, DateStamp DATETIME)",
      u"INSERT INTO Transactions VALUES (1, 100, 1, 0, 0, 'Logi', 12, 100.00, 2, '2014-11-30 10:00:00.000')",
      u"INSERT INTO Transactions VALUES (2, 100, 1, 0, 1, 'Kort', 0, -200, 1, '2014-11-30 11:00:00.000')",
      u"INSERT INTO Transactions VALUES (3, 100, 0, 0, 0, 'Dold', 25, 5, 1, '2014-11-30 12:00:00.000')",
      u"CREATE TABLE Terminals (TerminalNumber INTEGER, NightAuditRunning INTEGER)",
      u"INSERT INTO Terminals VALUES (1, 0), (2, 1)",
      u"CREATE TABLE PersonnelLogInfo (Id INTEGER PRIMARY KEY AUTOINCREMENT, spid SMALLINT, pid INTEGER, "
      u"FK_UserIdNumber INTEGER, FK_CashBox INTEGER, ProgramPart SMALLINT, TerminalName VARCHAR(50), "
      u"CreateDate DATETIME)",
      u"CREATE TABLE Departments (PK_Department INTEGER PRIMARY KEY, DepartmentNumber INTEGER, Name VARCHAR(50), "
      u"HotelNumber INTEGER)",
      u"INSERT INTO Departments VALUES (1, 10, 'Reception', 1), (2, 20, 'Kitchen', 1)",
      u"CREATE TABLE HotelSetup (HotelSetUpNumber INTEGER, KeyValue VARCHAR(255))",
      u"INSERT INTO HotelSetup VALUES (12, 'Tarnholme')",
      u"CREATE TABLE Customer (CustomerNumber INTEGER, FirstName VARCHAR(30), LastName VARCHAR(30))",
      u"INSERT INTO Customer VALUES (1, NULL, 'Svensson')",
  };
}

}  // namespace rt::db::testing
