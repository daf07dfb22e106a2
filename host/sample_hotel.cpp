#include "host/sample_hotel.h"

#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "host/hotel_database.h"
#include "platform/text.h"
#include "schema/embedded_schema.h"

namespace rt::host {

namespace fs = std::filesystem;

namespace {

// The definitions mark the item text required, but the export reads a NULL
// text as empty and the sample shows that with one row, so this one column
// of the sample's table allows NULL.
String WithNullableItemText(String statement) {
  const String column = u"\"TextOverwrite\"";
  const std::size_t at = statement.find(column);
  if (at == String::npos) return statement;
  const std::size_t end = statement.find(u',', at);
  const std::size_t notNull = statement.find(u" NOT NULL", at);
  if (notNull != String::npos && (end == String::npos || notNull < end)) statement.erase(notNull, 9);
  return statement;
}

struct Account {
  int number;
  const char16_t* text;
  int type;
  const char16_t* code;
  const char16_t* exportAccount;     // SQL: a quoted text or NULL
  const char16_t* exportDepartment;  // SQL: a number or NULL
  const char16_t* projectCode;       // SQL: a number or NULL
  const char16_t* markAsDeleted;
};

struct ItemRow {
  std::int32_t bill;
  const char16_t* text;  // SQL: a quoted text or NULL
  int vat;
  const char16_t* price;
  int pieces;
  int showOnBill = 1;
  int movedDeleted = 0;
  int payment = 0;
};

String Number(long long value) { return FromAscii(std::to_string(value)); }

void InsertAccount(rt::db::Connection& db, const Account& a) {
  db.Execute(
      u"INSERT INTO Accounts (AccountNumber, AccountText, AccountType, Code, "
      u"ExportAccountNumber, ExportDepartmentNumber, ExportProjectCodeNumber, MarkAsDeleted) "
      u"VALUES (" +
      Number(a.number) + u", '" + a.text + u"', " + Number(a.type) + u", '" + a.code + u"', " + a.exportAccount +
      u", " + a.exportDepartment + u", " + a.projectCode + u", '" + a.markAsDeleted + u"')");
}

void InsertItemRow(rt::db::Connection& db, const ItemRow& row, int number) {
  db.Execute(
      u"INSERT INTO Transactions (AccountNumber, ChargedWithCard, CurrencyNumber, DateStamp, Debit, "
      u"FK_DepartmentNumber, FolioNumber, GlobalTransactionNumber, HotelCustomerNumber, "
      u"InvoiceBillNumber, MovedDeleted, OriginalGlobalTransactionNumber, Payment, Pieces, "
      u"PriceOverwrite, RealDateTimeforTransaction, ShowOnBillFlag, TextOverwrite, UserIDNumber, "
      u"VATValue, WareNumber) VALUES (3010, 0, 1, '2014-11-30 10:00:00', 1, 1, " +
      Number(row.bill) + u", " + Number(number) + u", 1, " + Number(row.bill) + u", " + Number(row.movedDeleted) +
      u", " + Number(number) + u", " + Number(row.payment) + u", " + Number(row.pieces) + u", " + row.price +
      u", '2014-11-30 10:00:00', " + Number(row.showOnBill) + u", " + row.text + u", 1, " + Number(row.vat) + u", 1)");
}

// Rows for the framework's record classes (hotels, customers, staff with
// their departments and login cards, cash boxes, terminals), in tables the
// night's export does not read, so the night's files stay as they are.
void InsertRecordClassRows(rt::db::Connection& db) {
  const char16_t* const statements[] = {
      // The database serves three hotels; the first is the local one. A
      // hotel is a customer of type 7 with its hotel number.
      u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, FirstName, LastName, HotelNumber, LocalHotel, "
      u"MarkAsDeleted, ColourSetting, DIBSHotelID, GlobalGiftTokenHotelId) VALUES "
      u"(1, 7, 'Hotell', 'Tarnholme', 1, 1, 0, 16711680, 9001, 501), "
      u"(2, 7, 'Hotell', 'Tarnholme Strand', 2, 0, 0, 65280, 9002, 502), "
      u"(3, 7, 'Hotell', 'Tarnholme Fjäll', 3, 0, 0, 255, NULL, NULL)",
      // Guests, a company with its contact person, and a deleted guest.
      u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, FirstName, LastName, COMPANYNUMBER, PHONENUMBER, "
      u"MemberCardNumber, InvoiceFee, PDFConversion, SegmentNumber, PointOfSaleNumber, MarkAsDeleted, ADDRESS1, "
      u"ZipCodeOverwrite, CityOverWrite) VALUES "
      u"(100, 1, 'Anna', 'Berg', NULL, '070-1234567', 'M-1001', 0, 0, 1, 2, 0, 'Storgatan 1', '123 45', "
      u"'Tarnholme'), "
      u"(101, 2, NULL, 'Hemsö Bygg AB', '556677-8899', '08-7654321', NULL, 1, 1, 3, 1, 0, 'Industrivägen "
      u"4', '123 46', 'Tarnholme'), "
      u"(102, 8, 'Lars', 'Nilsson', NULL, '070-7654321', 'M-1001', 0, 0, NULL, NULL, 0, NULL, NULL, NULL), "
      u"(103, 1, 'Per', 'Lind', NULL, NULL, NULL, 0, 0, NULL, NULL, 1, NULL, NULL, NULL)",
      u"INSERT INTO CustomerLinks (CustomerNumber, CustomerLinkNumber, LinkTypeNumber) VALUES (101, 102, 1), "
      u"(100, 101, 0)",
      u"INSERT INTO MailAddresses (CustomerNumber, MailAddress, MailAddressType) VALUES "
      u"(100, 'anna.berg@example.se', 0), (101, 'faktura@example.se', 0)",
      // Departments of the hotels, and the staff in them.
      u"INSERT INTO Departments (PK_Department, DepartmentNumber, Name, HotelNumber, MarkAsDeleted) VALUES "
      u"(1, 'R', 'Reception', 1, 0), (2, 'K', 'Restaurang', 1, 0), (3, 'R', 'Reception Strand', 2, 0)",
      u"INSERT INTO Personel (UserIDNumber, UserIDCode, FirstName, LastName, ActivePerson, MarkAsDeleted, "
      u"UserTypeNumber, UserGroup) VALUES "
      u"(1, 'ANNA', 'Anna', 'Andersson', 1, 0, 1, 1), (2, 'BO', 'Bo', 'Berg', 1, 0, 1, 2), "
      u"(3, 'NATT', 'Nils', 'Natt', 1, 0, 4, 1)",
      u"INSERT INTO PersonelDepartmentsXtab (UserIDNumber, FK_Department) VALUES (1, 1), (1, 3), (2, 2), (3, 1)",
      // Bo may not open the cash-box functions (area 2, function 1).
      u"INSERT INTO PersonelAccess (UserIdNumber, AreaNumber, AreaFunctionNumber, Access) VALUES (2, 2, 1, 2)",
      // Counters: bills and customers shared by all hotels, bills of hotel 2
      // kept apart, and the project codes.
      u"INSERT INTO IdentityFields (DBTableName, HotelCustomerNumber, FkDepartment, IdentityField, ChangeDate) "
      u"VALUES ('BILLIDENTITY', -1, -1, 10041, '2014-11-30 00:00:00'), "
      u"('BILLIDENTITY', 2, -1, 20007, '2014-11-30 00:00:00'), "
      u"('CUSTOMERIDENTITY', -1, -1, 103, '2014-11-30 00:00:00'), "
      u"('PROJECTCODEIDENTITY', -1, -1, 2, '2014-11-30 00:00:00')",
      u"INSERT INTO Countries (CountryNumber, Code, CountryCode, CountryName, Name, CurrencyCode, CurrencyName, "
      u"CurrencyExchange, SortNumber, MemberOfEU, MarkAsDeleted) VALUES "
      u"(46, 'S', 'SE', 'Sverige', 'Sverige', 'SEK', 'Svenska kronor', 100, 1, 1, 0), "
      u"(47, 'N', 'NO', 'Norge', 'Norge', 'NOK', 'Norska kronor', 86.5, 2, 0, 0), "
      u"(44, 'GB', 'GB', 'Storbritannien', 'Storbritannien', 'GBP', 'Pund', 1150.25, 3, 0, 0)",
      u"INSERT INTO ProjectCodes (PK_ProjectCode, Number, Name, Period, FromDate, ToDate) VALUES "
      u"(1, 'P-100', 'Konferens november', 0, '2014-11-01 00:00:00', '2014-11-30 00:00:00'), "
      u"(2, 'P-200', 'Julbord', 0, '2014-12-01 00:00:00', '2014-12-23 00:00:00')",
      // Login cards (card type 4) for Anna and Bo.
      u"INSERT INTO Card (PK_Card, CardString, LogNumber) VALUES (1, ' tpbc^1001? ', 1), (2, ' TPBC& 1002? ', 2)",
      u"INSERT INTO CardType (PK_CardType, Type, Enabled) VALUES (4, 4, 1)",
      u"INSERT INTO CardTypeXTab (FK_Card, FK_CardType) VALUES (1, 4), (2, 4)",
      u"INSERT INTO PersonnelCardXTab (UserIDNumber, FK_Card, LogNumberCreate, LogNumberDelete) VALUES "
      u"(1, 1, 1, NULL), (2, 2, 2, NULL)",
      // Cash boxes: the system's own, two in use and a retired one.
      u"INSERT INTO CashBox (PK_CashBox, Name, CashRegisterMarking, FK_Department, FK_CustomerHotel, Amount, "
      u"OpenCount, MarkAsDeleted) VALUES "
      u"(1, 'System', NULL, NULL, 1, 0, 0, NULL), (2, 'Reception 1', 'R1', 1, 1, 5000, 3, NULL), "
      u"(3, 'Restaurang', 'K1', 2, 1, 2500, 1, NULL), (4, 'Gammal kassa', 'X1', 1, 1, 0, 0, '2014-01-31 00:00:00')",
      u"INSERT INTO CashBoxPersonelXTab (FK_CashBox, FK_Personel) VALUES (2, 1), (3, 2), (2, 2)",
      // The workstations; no night audit is running on any of them.
      u"INSERT INTO Terminals (Name, TerminalNumber, FK_CashBox, Location, Connected, NightAuditRunning, "
      u"TerminateAll, TerminateOnce) VALUES "
      u"('RECEPTION1', 1, 2, 'Reception', 0, 0, 0, 0), ('RESTAURANG1', 2, 3, 'Restaurang', 0, 0, 0, 0), "
      u"('NIGHTAUDIT', 3, NULL, 'Back office', 0, 0, 0, 0)",
  };
  for (const char16_t* statement : statements) db.Execute(statement);
}

// The hotel's settings and its system date (the night does not read them):
// general values of the name and address, and hotel values of two settings
// that hotels may override (the stars of hotel 2, the journal numbers of
// hotels 1 and 2), so that reading per hotel can be tried.
void InsertSettingsRows(rt::db::Connection& db) {
  const char16_t* const statements[] = {
      u"INSERT INTO System (SYSTEMDATE) VALUES ('2014-11-30')",
      u"INSERT INTO HotelSetup (HotelSetUpNumber, SEARCHKEY, KeyValue, LabelName, TextValue, UserGroup) VALUES "
      u"(1, 'HotelName', 'Hotell Tarnholme', 'Hotel name', 'The name on letters and bills', 2), "
      u"(2, 'Address', 'Storgatan 1', 'Address', NULL, 2), (3, 'ZipCode', '123 45', 'Zip code', NULL, 2), "
      u"(4, 'CityName', 'Tarnholme', 'City', NULL, 2), (5, 'Telephone', '0123-456 78', 'Telephone', NULL, 2), "
      u"(6, 'NoOfStars', '3', 'Number of stars', NULL, 3), (7, 'JournalNo', '', 'Journal number', NULL, 3), "
      u"(8, 'ForceOnCashierID', '0', 'Force cashier login', NULL, 4)",
      u"INSERT INTO HotelSetupValue (PK_ValueNumber, KeyValue) VALUES (1, '4'), (2, 'J-101'), (3, 'J-202')",
      (u"INSERT INTO HotelSetupValueXTab (HotelSetupNumber, CustomerNumber, FK_ValueNumber) VALUES (6, 2, 1), "
       u"(7, 1, 2), (7, 2, 3)"),
  };
  for (const char16_t* statement : statements) db.Execute(statement);
}

// A day of the restaurant's cash box K1 (cash box 3) for the cash-box
// journal: a table's lunch billed and paid in cash, a coffee not yet billed,
// the drawer opened for the payment, a copy of the receipt and the evening's
// Z report. Folios, bills and wares of their own, so the night's invoice
// rows and files stay as they are.
void InsertCashBoxJournalRows(rt::db::Connection& db) {
  const char16_t* const statements[] = {
      u"INSERT INTO Waregroups (WareGroupNumber, Text, SortNumber, Payment) VALUES (101, 'Restaurang', 1, 0), "
      u"(102, 'Betalningar', 9, 1)",
      u"INSERT INTO Ware (WareNumber, WareName, WareGroupNumber, SortNumber, Type, Price) VALUES "
      u"(101, 'Dagens lunch', 101, 1, 0, 112), (102, 'Kaffe', 101, 2, 0, 34), (103, 'Kontant', 102, 1, 0, 0)",
      u"INSERT INTO Folios (FolioNumber, HotelCustomerNumber, ReferenceNumber, GuestNumber) VALUES "
      u"(6101, 1, 4711, 1), (6102, 1, NULL, NULL)",
      u"INSERT INTO Invoices (BillNumber, HotelCustomerNumber, FkDepartment, InvoiceNumber, DateTimeStamp, "
      u"CashRegisterMarking, ManufactIdFCU, UserIdNumber, CopyPrinted) VALUES "
      u"(8101, 1, 2, 1201, '2014-11-30 13:06:00.000', 'K1', 'FCU-0042', 2, 1)",
      u"INSERT INTO FolioBillXTab (BillNumber, FolioNumber, HotelCustomerNumber) VALUES (8101, 6101, 1)",
      u"INSERT INTO Transactions (TransactionNumber, FolioNumber, DateStamp, Pieces, PriceOverwrite, VATValue, "
      u"ShowOnBillFlag, Payment, WareNumber, UserIDNumber, TextOverwrite, InvoiceBillNumber, HotelCustomerNumber, "
      u"FK_DepartmentNumber, AccountNumber, ChargedWithCard, CurrencyNumber, Debit, GlobalTransactionNumber, "
      u"MovedDeleted, OriginalGlobalTransactionNumber, RealDateTimeforTransaction) VALUES "
      u"(101, 6101, '2014-11-30 12:40:00.000', 2, 224.00, 12, 1, 0, 101, 2, 'Dagens lunch', 8101, 1, 2, 3020, 0, 1, "
      u"1, 101, 0, 101, '2014-11-30 12:40:00.000'), "
      u"(102, 6101, '2014-11-30 13:05:00.000', -1, 224.00, 0, 1, 3, 103, 2, 'Kontant', 8101, 1, 2, 1910, 0, 1, 0, "
      u"102, 0, 102, '2014-11-30 13:05:00.000'), "
      u"(103, 6102, '2014-11-30 21:15:00.000', 2, 68.00, 25, 1, 0, 102, 2, 'Kaffe', NULL, 1, 2, 3030, 0, 1, 1, 103, "
      u"0, 103, '2014-11-30 21:15:00.000')",
      u"INSERT INTO TransactionsRelation (FK_TransactionNumber, FK_CashBox) VALUES (101, 3), (102, 3), (103, 3)",
      u"INSERT INTO Audit_Log_Transactions (Audit_Log_Transaction_Id, Table_Name, Modified_Date, FK_UserIdNumber, "
      u"FK_CashBox, SysObj_id) VALUES "
      u"(1, 'CashBox', '2014-11-30 13:07:00.000', 2, 3, 1001), (2, 'Invoices', '2014-11-30 13:10:00.000', 2, 3, 1002), "
      u"(3, 'IdentityFields', '2014-11-30 23:30:00.000', 2, 3, 1003)",
      u"INSERT INTO Audit_Log_Data (Audit_Log_Transaction_Id, Col_Name, Key1, Key2, Key3, Old_Value, New_Value) VALUES "
      u"(1, 'OpenCount', '3', NULL, NULL, '0', '1'), (2, 'CopyPrinted', '8101', '1', '2', '0', '1'), "
      u"(3, 'IdentityField', 'CASHBOXREPORTPRINTIDENTITY', NULL, NULL, '11', '12')",
  };
  for (const char16_t* statement : statements) db.Execute(statement);
}

}  // namespace

void WriteSampleHotelDatabase(const fs::path& file) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::error_code ignored;
    fs::remove(fs::path(file).concat(suffix), ignored);
  }
  std::unique_ptr<rt::db::Connection> db = OpenHotelDatabase(file);

  for (const String& statement : rt::schema::EmbeddedSchemaStatements()) {
    db->Execute(WithNullableItemText(statement));
  }

  // A chart of accounts: revenue, the bank, and the accounts for decimal
  // differences, one of them retired. The live one has no export account
  // (its account number is exported) and no export department (the day's
  // department mode decides).
  const Account accounts[] = {
      {1910, u"Kassa", 2, u"KAS", u"'1910'", u"NULL", u"NULL", u"0"},
      {1930, u"Bank", 2, u"BNK", u"'1930'", u"NULL", u"NULL", u"0"},
      {3010, u"Logi", 1, u"LOG", u"'3010'", u"110", u"NULL", u"0"},
      {3020, u"Restaurang", 1, u"RES", u"'3020'", u"210", u"NULL", u"0"},
      {3030, u"Bar & café", 1, u"BAR", u"'3030'", u"220", u"NULL", u"0"},
      {3040, u"Konferens", 1, u"KON", u"'3040'", u"310", u"12345", u"0"},
      {3739, u"Öresavrundning (gammal)", 7, u"ORG", u"'3739'", u"110", u"NULL", u"1"},
      {kSampleDifferenceAccount, u"Öresavrundning", 7, u"ORE", u"NULL", u"NULL", u"NULL", u"0"},
  };
  for (const Account& account : accounts) InsertAccount(*db, account);

  const ItemRow rows[] = {
      // A guest's stay: every VAT rate, a discount, a row without text, and
      // rows the invoice does not show.
      {kSampleBillRoomGuest, u"'Logi enkelrum 28/11-30/11'", 12, u"895.00", 2},
      {kSampleBillRoomGuest, u"'Frukost'", 25, u"125.00", 2},
      {kSampleBillRoomGuest, u"'Tidning'", 6, u"35.00", 1},
      {kSampleBillRoomGuest, u"'Parkering'", 0, u"60.00", 1},
      {kSampleBillRoomGuest, u"'Rabatt stamkund'", 25, u"-50.00", 1},
      {kSampleBillRoomGuest, u"NULL", 25, u"20.00", 1},
      {kSampleBillRoomGuest, u"'Dold rad'", 25, u"99.00", 1, 0},
      {kSampleBillRoomGuest, u"'Flyttad till nota 5002'", 12, u"500.00", 1, 1, 1},
      {kSampleBillRoomGuest, u"'Kontant'", 0, u"-500.00", 1, 1, 0, 1},
      {kSampleBillRoomGuest, u"'Kort'", 0, u"-505.00", 1, 1, 0, 2},
      // A conference on a company invoice.
      {kSampleBillConference, u"'Konferenspaket Höstmöte'", 12, u"2240.00", 10},
      {kSampleBillConference, u"'Lunch'", 12, u"112.00", 10},
      // Rows of an invoice the night audit skips.
      {kSampleBillSkipped, u"'Logi'", 12, u"1100.00", 1},
      // Paid at the desk: nothing left to invoice.
      {kSampleBillPaidAtDesk, u"'Logi'", 12, u"990.00", 1, 0},
      {kSampleBillPaidAtDesk, u"'Kort'", 0, u"-990.00", 1, 1, 0, 2},
  };
  int number = 0;
  for (const ItemRow& row : rows) InsertItemRow(*db, row, ++number);
  InsertRecordClassRows(*db);
  InsertSettingsRows(*db);
  InsertCashBoxJournalRows(*db);
  db->Close();
}

}  // namespace rt::host
