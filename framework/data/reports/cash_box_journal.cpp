/*
 * Builds the cash-box journal report as one SQL text and stores it as the select text of a
 * TCashBoxFX. SelectForJournalReport turns the period into quoted datetime literals and the ID
 * lists into integer CSVs, collected in a JournalFilter. For each event kind it writes a SELECT
 * into a JournalText line buffer, joining the kinds with UNION. AddColumns writes the selection's
 * column list and AddSources its FROM, JOIN and WHERE part, both choosing lines by kind. ORDER BY
 * comes last, and the buffer's lines are moved into the cash box only after the old SQL is
 * cleared.
 */
#include "framework/data/reports/cash_box_journal.h"

#include <vector>

#include "db/hotel/hotel_functions.h"
#include "framework/data/records/integer_list.h"
#include "framework/util/text_format.h"
#include "tools/date_helpers.h"

namespace rt::framework {
namespace {

// Used twice: passed to IntegerCSV with each list, and written into the comment that opens the
// statement.
constexpr const char16_t* kOperation = u"SelectForJournalReport";

// What every kind needs: the period texts and the lists as checked integers
// (empty for no restriction).
struct JournalFilter {
  // Ready-to-paste quoted literals, such as '<yyyymmdd> 00:00:00:000', which Period puts into its
  // patterns unchanged.
  String from;
  String to;
  // Each list is either empty, meaning no condition is written, or the output of IntegerCSV.
  String hotels;
  String departments;
  String users;
  String wareGroups;
  String wares;
  // Unlike the other lists this one is never empty, because AddPaymentLines pastes it without a
  // check.
  String paymentKinds;
};

// An empty list returns at once and never reaches IntegerCSV, so "no restriction" needs no
// parsing.
String ListOrEmpty(StringView AList, StringView AClassName) {
  if (AList.empty()) return {};
  return IntegerCSV(AList, AClassName, kOperation);
}

// Collects the statement one line at a time. It keeps a reference to the filter, so the filter
// must outlive it, as the local filter in SelectForJournalReport does.
class JournalText {
 public:
  explicit JournalText(const JournalFilter& AFilter) : filter_(AFilter) {}

  void Add(String ALine) { lines_.push_back(std::move(ALine)); }
  // A period condition: the pattern's two %s are the period's ends.
  void Period(StringView APattern) { Add(FormatText(APattern, {filter_.from, filter_.to})); }
  // A list line only when the list restricts.
  void When(const String& AList, StringView AHead) {
    // Each head ends in "IN (" and this line closes it. With hotels "1,2" the head "  AND
    // C.CustomerNumber IN (" gives "  AND C.CustomerNumber IN (1,2)".
    if (!AList.empty()) Add(String(AHead) + AList + u")");
  }
  // Returns a mutable reference so the caller can move the lines out without copying; the buffer
  // is not meant to be used after that.
  std::vector<String>& Lines() { return lines_; }

 private:
  const JournalFilter& filter_;
  std::vector<String> lines_;
};

// Writes the kind number as a literal, so the CBE column of kinds other than 0 carries n itself.
String Kind(int n) { return IntegerText(n); }

// The ten column groups of one kind, one line each.
void AddColumns(JournalText& AText, int n) {
  // The kind's text is pasted between single quotes as the TextOverwrite literal of the plain
  // kinds.
  const String text = kCashBoxEventText[n];
  // Receipts are kinds 1 and 2, and price changes are kinds 5 and 6; the rest of the method
  // branches on these two flags and on n.
  const bool receipt = n == 1 || n == 2;
  const bool priceChange = n == 5 || n == 6;
  const String hotelColumns = u", C.CustomerNumber, C.LastName AS HotelName";
  // Shared by every kind other than 0 and the price changes: no tax or ware group, the kind's
  // text, and CBE set to n.
  const String plainTexts = u", NULL AS Tax, NULL AS TaxPercent, '" + text +
                            u"' AS TextOverwrite, NULL AS Waregroup, " + Kind(n) + u" AS CBE";
  // Shared by kinds 1, 2 and 10: the bill number is also reported as MergeBillNumber, and the
  // folio number is converted to text.
  const String receiptBill =
      u", I.BillNumber, I.BillNumber AS MergeBillNumber, CONVERT(VARCHAR, F.FolioNumber) AS FolioNumber";
  const String registerOfBox = u", CashBox.CashRegisterMarking, '' AS ManufactIdFCU";
  const String guestOfFolio = u", F.ReferenceNumber, F.GuestNumber";

  // Every branch adds the same ten groups in the same order, because UNION pairs columns by
  // position. The result's column names come from this first selection (kind 0), so the aliases of
  // later selections only mirror them.
  if (n == 0) {
    AText.Add(u"T.DateStamp AS LineDate, CONVERT(CHAR(8), T.DateStamp, 112) AS GroupDate");
    AText.Add(u", T.Pieces");
    // The price takes the sign of Pieces whatever sign it was stored with: Pieces -2 with price 5
    // gives -5, and Pieces 3 with price -5 gives 5.
    AText.Add(
        u", CASE WHEN T.Pieces < 0 THEN ABS(T.PriceOverwrite) * -1 ELSE ABS(T.PriceOverwrite) END AS PriceOverwrite");
    AText.Add(u", T.TransactionNumber");
    // CBE here marks whether the sale line reached a bill: a NULL I.BillNumber gives 0, anything
    // else 1.
    AText.Add(
        u", dbo.GetTaxAmount(T.TransactionNumber) AS Tax, T.VatValue AS TaxPercent, T.TextOverwrite, WG.Text AS "
        u"Waregroup, CASE WHEN I.BillNumber IS NULL THEN 0 ELSE 1 END AS CBE");
    AText.Add(u", I.BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, T.FolioNumber) AS FolioNumber");
    AText.Add(registerOfBox);
    AText.Add(guestOfFolio);
  } else if (receipt) {
    AText.Add(u"I.DateTimeStamp AS LineDate, CONVERT(CHAR(8), I.DateTimeStamp, 112) AS GroupDate");
    AText.Add(u", 1 AS Pieces");
    AText.Add(u", NULL AS PriceOverwrite");
    AText.Add(u", I.InvoiceNumber");
    AText.Add(plainTexts);
    AText.Add(receiptBill);
    AText.Add(u", I.CashRegisterMarking, I.ManufactIdFCU");
    AText.Add(guestOfFolio);
  } else {
    // Every audit-log kind (3 to 10) is dated by when the audit transaction was made.
    AText.Add(u"AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate");
    AText.Add(n == 10 ? u", T.Pieces" : u", NULL AS Pieces");
    if (priceChange) {
      // For kinds 5 and 6 the old value fills PriceOverwrite and the new value fills the Tax
      // column (next branch below). A missing value becomes 0.
      AText.Add(
          u", ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.Old_Value AS VARCHAR)), 0) AS "
          u"PriceOverwrite");
    } else if (n == 4) {
      // For kind 4 the audited new amount is read as money.
      AText.Add(u", CAST(d.New_Value AS MONEY) AS PriceOverwrite");
    } else {
      AText.Add(u", NULL AS PriceOverwrite");
    }
    AText.Add(n == 10 ? u", I.InvoiceNumber" : u", NULL AS TransactionNumber");
    if (priceChange) {
      AText.Add(
          u", ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.New_Value AS VARCHAR)), 0) AS "
          u"Tax, NULL AS TaxPercent" +
          String(n == 5 ? u", W.WareName AS TextOverwrite, WG.Text AS Waregroup"
                        : u", RT.Type AS TextOverwrite, PR.ProductName AS Waregroup") +
          u", " + Kind(n) + u" AS CBE");
    } else {
      AText.Add(plainTexts);
    }
    // Sets the BillNumber, MergeBillNumber and FolioNumber slots. Kind 5 puts sort numbers in
    // them, kind 6 the price's date, and kinds 7 and 9 the d1 value joined by AddSources.
    switch (n) {
      case 10: AText.Add(receiptBill); break;
      case 5:
        AText.Add(
            u", W.SortNumber AS BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, WG.SortNumber) AS FolioNumber");
        break;
      case 6:
        AText.Add(u", NULL AS BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, PP.DateStamp) AS FolioNumber");
        break;
      case 7:
      case 9: AText.Add(u", d1.New_Value AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber"); break;
      default: AText.Add(u", NULL AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber"); break;
    }
    // Kinds 5, 6 and 10 join the cash box under the alias cb, so the default, which reads CashBox
    // by name, cannot serve them. Kind 10 reads the register from the invoice instead.
    switch (n) {
      case 10: AText.Add(u", I.CashRegisterMarking, I.ManufactIdFCU"); break;
      case 5: AText.Add(u", ''  AS CashRegisterMarking, '' AS ManufactIdFCU"); break;
      case 6: AText.Add(u", D.Col_Name AS CashRegisterMarking, '' AS ManufactIdFCU"); break;
      default: AText.Add(registerOfBox); break;
    }
    AText.Add(n == 10 ? guestOfFolio : String(u", NULL AS ReferenceNumber, NULL AS GuestNumber"));
  }
  // Neither price-change source joins Customer as C in its outer query, so both fill the hotel
  // columns with NULL.
  AText.Add(priceChange ? String(u", NULL AS CustomerNumber, NULL AS HotelName") : hotelColumns);
  // Every source branch joins Personel as P; kind 5 uses the alias p.
  AText.Add(u", P.UserIDCode");
}

// The head of a receipt: the invoice with its folio (kinds 1 and 2).
void AddReceiptHead(JournalText& AText) {
  // FolioBillXTab links each invoice to its folio, with both joins also matched on the hotel
  // customer number.
  AText.Add(u"FROM Invoices I WITH (NOLOCK)");
  AText.Add(u"INNER JOIN FolioBillXTab FBX WITH (NOLOCK) ON FBX.BillNumber = I.BillNumber");
  AText.Add(u"  AND FBX.HotelCustomerNumber = I.HotelCustomerNumber");
  AText.Add(u"INNER JOIN Folios F WITH (NOLOCK) ON F.FolioNumber = FBX.FolioNumber");
  AText.Add(u"  AND FBX.HotelCustomerNumber = F.HotelCustomerNumber");
}

// The receipt's payment lines (kinds 2 and 10).
void AddPaymentLines(JournalText& AText, const JournalFilter& AFilter) {
  // Only lines shown on the bill are joined, and their payment kind must be in the journal's list,
  // which is always present.
  AText.Add(u"INNER JOIN Transactions T WITH (NOLOCK) ON I.BillNumber = T.InvoiceBillNumber");
  AText.Add(u"  AND T.HotelCustomerNumber = I.HotelCustomerNumber");
  AText.Add(u"  AND T.ShowOnBillFlag = 1");
  AText.Add(u"  AND T.Payment IN (" + AFilter.paymentKinds + u")");
}

// Staff, cash box and hotel of a report print (kinds 7, 8 and 9).
void AddPrintOwners(JournalText& AText, const JournalFilter& AFilter) {
  // The hotel restriction is added to the Customer join, which is reached through the print's cash
  // box.
  AText.Add(u"INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber");
  AText.Add(u"LEFT OUTER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox");
  AText.Add(u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel");
  AText.When(AFilter.hotels, u"  AND C.CustomerNumber IN (");
}

// This pattern opens the WHERE clause, while kPrintsInPeriod adds to a join condition that is
// already open. Choose the one that matches the clauses written before it.
constexpr const char16_t* kChangesInPeriod =
    u"WHERE AT.Modified_Date BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)";
constexpr const char16_t* kPrintsInPeriod =
    u"  AND AT.Modified_Date BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)";

// Most list restrictions go into the ON clause of the join they filter rather than into a WHERE. A
// kind therefore gets only the lists its joins accept.
void AddSources(JournalText& AText, const JournalFilter& AFilter, int n) {
  switch (n) {
    case 0:
      AText.Add(u"FROM FolioRestResTableChairsXTab FRTCX WITH (NOLOCK)");
      // The right join keeps folios that have no table seating, and the inner join on Transactions
      // then keeps only folios with a bill-visible line in the period.
      AText.Add(u"RIGHT JOIN Folios F WITH (NOLOCK) ON FRTCX.FolioNumber = F.FolioNumber");
      AText.Add(u"LEFT JOIN FolioBillXTab FBX WITH (NOLOCK) ON FBX.FolioNumber = F.FolioNumber");
      AText.Add(u"  AND FBX.HotelCustomerNumber = F.HotelCustomerNumber");
      AText.Add(u"LEFT JOIN Invoices I WITH (NOLOCK) ON I.BillNumber = FBX.BillNumber");
      AText.Add(u"  AND FBX.HotelCustomerNumber = I.HotelCustomerNumber");
      AText.Add(u"INNER JOIN Transactions T WITH (NOLOCK) ON F.FolioNumber = T.FolioNumber");
      AText.Add(u"  AND T.ShowOnBillFlag = 1");
      AText.Period(u"  AND T.DateStamp BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)");
      AText.When(AFilter.departments, u"  AND T.FK_DepartmentNumber IN (");
      AText.Add(u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = T.HotelCustomerNumber");
      AText.When(AFilter.hotels, u"  AND C.CustomerNumber IN (");
      AText.Add(u"INNER JOIN Personel P WITH (NOLOCK) ON T.UserIDNumber = P.UserIDNumber");
      AText.When(AFilter.users, u"  AND P.UserIDNumber IN (");
      AText.Add(u"LEFT JOIN Departments D WITH (NOLOCK) ON T.FK_DepartmentNumber = D.PK_Department");
      AText.Add(u"INNER JOIN Ware W WITH (NOLOCK) ON T.WareNumber = W.WareNumber");
      AText.When(AFilter.wares, u"  AND W.WareNumber IN (");
      AText.Add(u"INNER JOIN WareGroups WG WITH (NOLOCK) ON WG.WareGroupNumber = W.WareGroupNumber");
      AText.When(AFilter.wareGroups, u"  AND WG.WareGroupNumber IN (");
      AText.Add(u"LEFT JOIN ConferenceRooms CR WITH (NOLOCK) ON CR.ConferenceRoomNumber = FRTCX.TableNumber");
      AText.Add(
          u"LEFT JOIN TransactionsRelation WITH (NOLOCK) ON TransactionsRelation.FK_TransactionNumber = "
          u"T.TransactionNumber");
      AText.Add(u"LEFT JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = TransactionsRelation.FK_CashBox");
      break;
    case 1:
      AddReceiptHead(AText);
      AText.Add(u"INNER JOIN Personel P WITH (NOLOCK) ON I.UserIdNumber = P.UserIDNumber");
      AText.When(AFilter.users, u"  AND P.UserIDNumber IN (");
      AText.Add(u"LEFT JOIN Customer C WITH (NOLOCK) ON I.HotelCustomerNumber = C.CustomerNumber");
      // Lists bills whose folio has a non-payment line. The NOT IN below drops any bill that,
      // within the period, has a payment line or a ware of type 4.
      AText.Add(
          u"WHERE F.FolioNumber IN (SELECT FolioNumber FROM Transactions WITH (NOLOCK) WHERE "
          u"Transactions.ShowOnBillFlag = 1 AND Transactions.Payment = 0)");
      AText.Period(u"  AND I.DateTimeStamp BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)");
      AText.When(AFilter.hotels, u"AND I.HotelCustomerNumber IN (");
      AText.When(AFilter.departments, u"AND I.FkDepartment IN (");
      AText.Add(u"AND I.BillNumber NOT IN (");
      AText.Add(u"  SELECT DISTINCT Invoices.BillNumber");
      AText.Add(u"  FROM Invoices WITH (NOLOCK)");
      AText.Add(u"  INNER JOIN Transactions WITH (NOLOCK) ON Invoices.BillNumber = Transactions.InvoiceBillNumber");
      AText.Add(u"    AND Transactions.ShowOnBillFlag = 1");
      AText.Add(u"  INNER JOIN Ware WITH (NOLOCK) ON Transactions.WareNumber = Ware.WareNumber");
      AText.Add(u"  WHERE (Transactions.Payment > 0 OR Ware.Type = 4)");
      AText.Period(u"  AND Invoices.DateTimeStamp BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)");
      AText.Add(u")");
      break;
    case 2:
      AddReceiptHead(AText);
      AddPaymentLines(AText, AFilter);
      AText.Add(u"INNER JOIN Ware W WITH (NOLOCK) ON T.WareNumber = W.WareNumber");
      AText.When(AFilter.wares, u"  AND W.WareNumber IN (");
      AText.Add(u"INNER JOIN WareGroups WG WITH (NOLOCK) ON W.WareGroupNumber = WG.WareGroupNumber");
      AText.Add(u"INNER JOIN Personel P WITH (NOLOCK) ON I.UserIdNumber = P.UserIDNumber");
      AText.When(AFilter.users, u"  AND P.UserIDNumber IN (");
      AText.Add(u"LEFT JOIN Customer C WITH (NOLOCK) ON I.HotelCustomerNumber = C.CustomerNumber");
      AText.Period(u"WHERE T.DateStamp BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)");
      AText.When(AFilter.hotels, u"AND I.HotelCustomerNumber IN (");
      AText.When(AFilter.departments, u"AND I.FkDepartment IN (");
      // Adds an empty line, so the statement spacing does not depend on where the WHERE part
      // ended.
      AText.Add(u"");
      break;
    case 3:
    case 4: {
      // Kinds 3 and 4 read the audit of one CashBox column each: OpenCount for kind 3 and Amount
      // for kind 4.
      const String column = n == 3 ? u"'OpenCount'" : u"'Amount'";
      AText.Add(u"FROM Audit_Log_Transactions AT WITH (NOLOCK)");
      AText.Add(
          u"INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id");
      AText.Add(u"  AND AT.Table_Name = 'CashBox'");
      AText.Add(u"  AND d.Col_Name = " + column);
      AText.Add(u"INNER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox");
      AText.When(AFilter.hotels, u"  AND CashBox.FK_CustomerHotel IN (");
      AText.Add(u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel");
      AText.Add(u"INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber");
      // Keeps only the newest audit transaction in the period for each d.Key1, through MAX grouped
      // by key. The outer query has no period of its own.
      AText.Add(u"WHERE AT.Audit_Log_Transaction_Id IN (");
      AText.Add(u"  SELECT MAX(t.Audit_Log_Transaction_Id)");
      if (n == 3) {
        AText.Add(u"  FROM Audit_Log_Transactions T WITH (NOLOCK)");
        AText.Add(
            u"    INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = "
            u"t.Audit_Log_Transaction_Id");
        AText.Add(u"      AND t.Table_Name = 'CashBox' AND d.Col_Name = 'OpenCount'");
      } else {
        AText.Add(u"  FROM Audit_Log_Transactions t WITH (NOLOCK)");
        AText.Add(
            u"  INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = t.Audit_Log_Transaction_Id");
        AText.Add(u"  AND t.Table_Name = 'CashBox'");
        AText.Add(u"  AND d.Col_Name = 'Amount'");
      }
      AText.Period(u"  WHERE t.Modified_Date BETWEEN CONVERT(DATETIME, %s) AND CONVERT(DATETIME, %s)");
      AText.Add(u"  GROUP BY d.Key1");
      AText.Add(u")");
      break;
    }
    case 5:
      AText.Add(u"FROM Audit_Log_Transactions AT WITH (NOLOCK)");
      AText.Add(
          u"  INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id");
      AText.Add(u"    AND AT.Table_Name = 'Ware' AND d.Col_Name = 'Price'");
      AText.Add(u"  INNER JOIN Ware W WITH (NOLOCK) ON W.WareNumber = d.Key1");
      // Without hotels every audited ware price change is listed; with them, only wares linked to
      // a department of a listed hotel.
      if (!AFilter.hotels.empty()) {
        // Only wares that belong to a department of one of the hotels.
        AText.Add(u"    AND W.WareNumber IN (");
        AText.Add(u"    SELECT W1.WareNumber FROM Ware W1 WITH (NOLOCK)");
        AText.Add(u"      INNER JOIN WareDepartmentsXtab WDX WITH (NOLOCK) ON W.WareNumber = WDX.WareNumber");
        AText.Add(u"      INNER JOIN Departments DEP WITH (NOLOCK) ON DEP.PK_Department = WDX.FK_Department");
        AText.Add(u"      INNER JOIN Customer C WITH (NOLOCK) ON C.HotelNumber = DEP.HotelNumber");
        AText.Add(u"    WHERE C.CustomerNumber IN (" + AFilter.hotels + u")");
        AText.Add(u" \t )");
      }
      AText.Add(u"  INNER JOIN Waregroups WG WITH (NOLOCK) ON W.WaregroupNumber = WG.WaregroupNumber");
      AText.Add(u"  INNER JOIN Personel p  WITH (NOLOCK) ON p.UserIdNumber = AT.FK_UserIdNumber");
      AText.Add(u"  LEFT JOIN CashBox cb WITH (NOLOCK) ON cb.PK_CashBox = AT.FK_CashBox");
      AText.Period(kChangesInPeriod);
      break;
    case 6:
      AText.Add(u"FROM Audit_Log_Transactions AT WITH (NOLOCK)");
      AText.Add(
          u"  INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id");
      // Any audited ProductPrice column whose name contains Price counts. The three audit keys
      // match the price row's product, date and room type.
      AText.Add(u"    AND AT.Table_Name = 'ProductPrice' AND D.Col_Name LIKE '%Price%'");
      AText.Add(u"  INNER JOIN ProductPrice PP WITH (NOLOCK) ON PP.ProductNumber = d.Key1");
      AText.Add(u"    AND PP.DateStamp = d.Key2 AND PP.RoomTypeNumber = d.Key3");
      AText.Add(u"  INNER JOIN Products PR WITH (NOLOCK) ON PR.ProductNumber = PP.ProductNumber");
      if (!AFilter.hotels.empty()) {
        AText.Add(u"    AND PR.ProductNumber IN (");
        AText.Add(u"    SELECT PHX.ProductNumber FROM ProductHotelXtab PHX WITH (NOLOCK)");
        AText.Add(u"    WHERE PHX.HotelCustomerNumber IN (" + AFilter.hotels + u")");
        AText.Add(u"\t)");
      }
      AText.Add(u"  LEFT JOIN RoomTypes RT WITH (NOLOCK) ON RT.RoomTypeNumber = PP.RoomTypeNumber");
      AText.Add(u"  INNER JOIN Personel P  WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber");
      AText.Add(u"  LEFT JOIN CashBox cb WITH (NOLOCK) ON cb.PK_CashBox = AT.FK_CashBox");
      AText.Period(kChangesInPeriod);
      break;
    case 7:
    case 8:
      AText.Add(u"FROM Audit_Log_Transactions AT WITH (NOLOCK)");
      AText.Add(
          u"INNER JOIN Audit_Log_Data d1 WITH (NOLOCK) ON d1.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id");
      AText.Add(u"  AND AT.Table_Name = 'IdentityFields'");
      AText.Add(u"  AND d1.Col_Name = 'IdentityField'");
      AText.Period(kPrintsInPeriod);
      // Kind 7 and kind 8 differ only in which identity field's audited changes they list.
      AText.Add(n == 7 ? u"  AND d1.Key1 = 'CASHBOXREPORTPRINTIDENTITY'"
                       : u"  AND d1.Key1 = 'CASHBOXXREPORTPRINTIDENTITY'");
      AddPrintOwners(AText, AFilter);
      break;
    case 9:
      AText.Add(u"FROM Audit_Log_Transactions AT WITH (NOLOCK)");
      AText.Add(
          u"INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id");
      AText.Add(u"  AND AT.Table_Name = 'IdentityFields'");
      AText.Add(u"  AND d.Col_Name = 'IdentityField'");
      AText.Period(kPrintsInPeriod);
      AText.Add(u"  AND d.Key1 = 'CASHBOXREPORTPRINTCOPYIDENTITY'");
      // A copy print is linked through the cross table to its original print. d1 then holds the
      // original print's identity data, which AddColumns reports as BillNumber.
      AText.Add(
          u"INNER JOIN Audit_Log_TransactionAudit_Log_TransactionXTab Xtab WITH (NOLOCK) ON "
          u"Xtab.FKAudit_Log_Transaction_Id2 = AT.Audit_Log_Transaction_Id");
      AText.Add(
          u"INNER JOIN Audit_Log_Transactions t1 WITH (NOLOCK) ON t1.Audit_Log_Transaction_Id = "
          u"xtab.FKAudit_Log_Transaction_Id1");
      AText.Add(
          u"INNER JOIN Audit_Log_Data d1 WITH (NOLOCK) ON d1.Audit_Log_Transaction_Id = t1.Audit_Log_Transaction_Id");
      AText.Add(u"  AND t1.Table_Name = 'IdentityFields'");
      AText.Add(u"  AND d1.Col_Name = 'IdentityField'");
      AText.Add(u"  AND d1.Key1 = 'CASHBOXREPORTPRINTIDENTITY'");
      AddPrintOwners(AText, AFilter);
      break;
    default:
      // Kind 10, and any kind number above it, lists audited copy prints of invoices, found by the
      // invoice's three keys. Their payment lines are joined as for receipts.
      AText.Add(u"FROM Audit_Log_Transactions AT WITH (NOLOCK)");
      AText.Add(
          u"INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id");
      AText.Add(u"  AND AT.Table_Name = 'Invoices'");
      AText.Add(u"  AND d.Col_Name = 'CopyPrinted'");
      AText.Add(u"INNER JOIN Invoices I WITH (NOLOCK) ON I.BillNumber = d.Key1");
      AText.Add(u"  AND I.HotelCustomerNumber = d.Key2");
      AText.Add(u"  AND I.FkDepartment = d.Key3");
      AText.When(AFilter.hotels, u"  AND I.HotelCustomerNumber IN (");
      AText.Add(u"INNER JOIN FolioBillXTab WITH (NOLOCK) ON FolioBillXTab.BillNumber = I.BillNumber");
      AText.Add(u"INNER JOIN Folios F WITH (NOLOCK) ON F.FolioNumber = FolioBillXTab.FolioNumber");
      AText.Add(u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = FolioBillXTab.HotelCustomerNumber");
      AText.Add(u"INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber");
      AText.When(AFilter.users, u"  AND P.UserIdNumber IN (");
      AddPaymentLines(AText, AFilter);
      AText.Add(u"LEFT OUTER JOIN CashBox cb WITH (NOLOCK) ON cb.PK_CashBox = AT.FK_CashBox");
      AText.Period(kChangesInPeriod);
      break;
  }
}

}  // namespace

// Of the kinds 0 to 20 only 3, 4 and 6 pass the filter, and a comma goes only between items, so
// the result is "3,4,6".
String JournalPaymentKinds() {
  String kinds;
  for (int kind = 0; kind <= 20; ++kind) {
    if (kind != 3 && kind != 4 && kind != 6) continue;
    if (!kinds.empty()) kinds += u",";
    kinds += IntegerText(kind);
  }
  return kinds;
}

// The filter is built first and the old select text is cleared only at the end. If building the
// lists fails, the cash box's SQL is left as it was.
void SelectForJournalReport(TCashBoxFX& ACashBox, db::TDateTime AFromDate, db::TDateTime AToDate,
                            StringView AHotelNumberCSV, StringView ADepartmentCSV, StringView AUserIdNumberCSV,
                            StringView AWareGroupCSV, StringView AWareCSV) {
  const String className = ACashBox.ClassName();
  JournalFilter filter;
  // FormatYYYYMMDD gives the day, and the time is appended. Under SQL Server DATETIME rounding,
  // .999 would round up to the next midnight, so .997 is the last instant that stays in AToDate's
  // day.
  filter.from = u"'" + tools::FormatYYYYMMDD(AFromDate) + u" 00:00:00:000'";
  filter.to = u"'" + tools::FormatYYYYMMDD(AToDate) + u" 23:59:59:997'";
  filter.hotels = ListOrEmpty(AHotelNumberCSV, className);
  filter.departments = ListOrEmpty(ADepartmentCSV, className);
  filter.users = ListOrEmpty(AUserIdNumberCSV, className);
  filter.wareGroups = ListOrEmpty(AWareGroupCSV, className);
  filter.wares = ListOrEmpty(AWareCSV, className);
  // Always filled, so the payment condition of kinds 2 and 10 never ends in an empty IN ().
  filter.paymentKinds = JournalPaymentKinds();

  JournalText text(filter);
  for (int n = 0; n < kCashBoxEventCount; ++n) {
    if (n == 0) {
      // Only the first selection is preceded by the comment naming the class and operation. Each
      // later one is preceded by UNION, which also drops rows that are identical across kinds.
      text.Add(u"/*" + className + u"." + kOperation + u"*/");
    } else {
      text.Add(u"");
      text.Add(u"UNION");
      text.Add(u"");
    }
    // Each selection starts with a comment of its kind's text, so the kinds are easy to find in
    // the statement.
    text.Add(u"/*" + String(kCashBoxEventText[n]) + u"*/SELECT ");
    AddColumns(text, n);
    AddSources(text, filter, n);
  }
  // Applies to the whole UNION and refers to the column names set by kind 0's selection.
  text.Add(u"ORDER BY LineDate, FolioNumber, BillNumber, Waregroup, TextOverwrite, CashRegisterMarking");

  // Nothing of an earlier selection may follow the ORDER BY.
  ACashBox.ClearSQL(true);
  // The lines are moved, not copied, leaving text empty.
  ACashBox.SelectSQL().Assign(std::move(text.Lines()));
}

// The statement calls GetTaxAmount and GetFieldValueByDataType, which this registration provides
// to the embedded database.
void TCashBoxJournalUnitController::Initialization() { db::hotel::RegisterHotelFunctions(); }

void TCashBoxJournalUnitController::Finalization() {}

}  // namespace rt::framework
