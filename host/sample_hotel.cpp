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
  db->Close();
}

}  // namespace rt::host
