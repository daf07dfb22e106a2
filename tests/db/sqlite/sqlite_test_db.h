#pragma once
// A small hotel database in a temporary folder for the embedded driver's
// tests: the tables and columns the export and the session classes read.

#include <memory>

#include "db/sqlite/sqlite_connection.h"
#include "platform/testing/fake_env.h"

namespace rt::db::testing {

inline ConnectionParams DatabaseParams(const platform::testing::TempFolder& folder) {
  ConnectionParams params;
  params.Set(u"HostName", u"localhost");
  params.Set(u"Database", FromUtf8(folder.Join("hotel.db")));
  params.Set(u"User_Name", u"night");
  params.Set(u"Password", u"secret");
  return params;
}

// The folder's database, created empty by the first connection.
inline std::unique_ptr<SqliteConnection> OpenDatabase(const platform::testing::TempFolder& folder) {
  auto connection = std::make_unique<SqliteConnection>();
  connection->CreateOrOpen(DatabaseParams(folder));
  return connection;
}

inline void CreateHotelSchema(SqliteConnection& c) {
  c.ExecuteNative(
      u"CREATE TABLE Accounts (AccountNumber VARCHAR(10), AccountText VARCHAR(50), Code VARCHAR(10), "
      u"ExportAccountNumber VARCHAR(10), ExportDepartmentNumber VARCHAR(10), ExportProjectCodeNumber INTEGER, "
      u"AccountType INTEGER, MarkAsDeleted VARCHAR(1));"
      u"INSERT INTO Accounts VALUES ('3740', '\u00d6resavrundning', 'ORE', NULL, '', NULL, 7, '0');"
      u"INSERT INTO Accounts VALUES ('3000', 'Logi', 'LOG', '3001', '10', 5, 1, '0');"
      u"CREATE TABLE Transactions (TransactionNumber INTEGER PRIMARY KEY, InvoiceBillNumber INTEGER, "
      u"ShowOnBillFlag SMALLINT, MovedDeleted SMALLINT, Payment SMALLINT, TextOverWrite VARCHAR(45), VATValue INT, "
      u"PriceOverWrite MONEY, Pieces INT, DateStamp DATETIME);"
      u"INSERT INTO Transactions VALUES (1, 100, 1, 0, 0, 'Logi', 12, 100.00, 2, '2014-11-30 10:00:00.000');"
      u"INSERT INTO Transactions VALUES (2, 100, 1, 0, 1, 'Kort', 0, -200, 1, '2014-11-30 11:00:00.000');"
      u"INSERT INTO Transactions VALUES (3, 100, 0, 0, 0, 'Dold', 25, 5, 1, '2014-11-30 12:00:00.000');"
      u"CREATE TABLE Terminals (TerminalNumber INTEGER, NightAuditRunning INTEGER);"
      u"INSERT INTO Terminals VALUES (1, 0), (2, 1);"
      u"CREATE TABLE PersonnelLogInfo (Id INTEGER PRIMARY KEY AUTOINCREMENT, spid SMALLINT, pid INTEGER, "
      u"FK_UserIdNumber INTEGER, FK_CashBox INTEGER, ProgramPart SMALLINT, TerminalName VARCHAR(50), "
      u"CreateDate DATETIME);"
      u"CREATE TABLE Departments (PK_Department INTEGER PRIMARY KEY, DepartmentNumber INTEGER, Name VARCHAR(50), "
      u"HotelNumber INTEGER);"
      u"INSERT INTO Departments VALUES (1, 10, 'Reception', 1), (2, 20, 'Kitchen', 1);"
      u"CREATE TABLE HotelSetup (HotelSetUpNumber INTEGER, KeyValue VARCHAR(255));"
      u"INSERT INTO HotelSetup VALUES (12, 'Tarnholme');"
      u"CREATE TABLE Customer (CustomerNumber INTEGER, FirstName VARCHAR(30), LastName VARCHAR(30));"
      u"INSERT INTO Customer VALUES (1, NULL, 'Svensson');");
}

}  // namespace rt::db::testing
