// The cash-box journal's statement over a scripted connection: word for word
// without lists, the list lines each list adds and where, the period of the
// days given whatever their time, and lists that are no integers refused
// before anything changes.

#include "framework/data/reports/cash_box_journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/util/morvane_exception.h"
#include "tests/framework/queries/query_test_support.h"
#include "tools/date_helpers.h"

namespace rt::framework {
namespace {

using testing::ScriptedState;

// The statement for 30 November 2014 without lists, as the hotel's SQL Server
// receives it.
const std::vector<String> kWithoutLists = {
    u"/*TCashBoxFX.SelectForJournalReport*/",
    u"/*Cash Incomplete Sales*/SELECT ",
    u"T.DateStamp AS LineDate, CONVERT(CHAR(8), T.DateStamp, 112) AS GroupDate",
    u", T.Pieces",
    u", CASE WHEN T.Pieces < 0 THEN ABS(T.PriceOverwrite) * -1 ELSE ABS(T.PriceOverwrite) END AS PriceOverwrite",
    u", T.TransactionNumber",
    u", dbo.GetTaxAmount(T.TransactionNumber) AS Tax, T.VatValue AS TaxPercent, T.TextOverwrite, WG.Text AS Waregroup, "
    u"CASE WHEN I.BillNumber IS NULL THEN 0 ELSE 1 END AS CBE",
    u", I.BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, T.FolioNumber) AS FolioNumber",
    u", CashBox.CashRegisterMarking, '' AS ManufactIdFCU",
    u", F.ReferenceNumber, F.GuestNumber",
    u", C.CustomerNumber, C.LastName AS HotelName",
    u", P.UserIDCode",
    u"FROM FolioRestResTableChairsXTab FRTCX WITH (NOLOCK)",
    u"RIGHT JOIN Folios F WITH (NOLOCK) ON FRTCX.FolioNumber = F.FolioNumber",
    u"LEFT JOIN FolioBillXTab FBX WITH (NOLOCK) ON FBX.FolioNumber = F.FolioNumber",
    u"  AND FBX.HotelCustomerNumber = F.HotelCustomerNumber",
    u"LEFT JOIN Invoices I WITH (NOLOCK) ON I.BillNumber = FBX.BillNumber",
    u"  AND FBX.HotelCustomerNumber = I.HotelCustomerNumber",
    u"INNER JOIN Transactions T WITH (NOLOCK) ON F.FolioNumber = T.FolioNumber",
    u"  AND T.ShowOnBillFlag = 1",
    u"  AND T.DateStamp BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, '20141130 "
    u"23:59:59:997')",
    u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = T.HotelCustomerNumber",
    u"INNER JOIN Personel P WITH (NOLOCK) ON T.UserIDNumber = P.UserIDNumber",
    u"LEFT JOIN Departments D WITH (NOLOCK) ON T.FK_DepartmentNumber = D.PK_Department",
    u"INNER JOIN Ware W WITH (NOLOCK) ON T.WareNumber = W.WareNumber",
    u"INNER JOIN WareGroups WG WITH (NOLOCK) ON WG.WareGroupNumber = W.WareGroupNumber",
    u"LEFT JOIN ConferenceRooms CR WITH (NOLOCK) ON CR.ConferenceRoomNumber = FRTCX.TableNumber",
    u"LEFT JOIN TransactionsRelation WITH (NOLOCK) ON TransactionsRelation.FK_TransactionNumber = T.TransactionNumber",
    u"LEFT JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = TransactionsRelation.FK_CashBox",
    u"",
    u"UNION",
    u"",
    u"/*Cash Receipt Sales*/SELECT ",
    u"I.DateTimeStamp AS LineDate, CONVERT(CHAR(8), I.DateTimeStamp, 112) AS GroupDate",
    u", 1 AS Pieces",
    u", NULL AS PriceOverwrite",
    u", I.InvoiceNumber",
    u", NULL AS Tax, NULL AS TaxPercent, 'Cash Receipt Sales' AS TextOverwrite, NULL AS Waregroup, 1 AS CBE",
    u", I.BillNumber, I.BillNumber AS MergeBillNumber, CONVERT(VARCHAR, F.FolioNumber) AS FolioNumber",
    u", I.CashRegisterMarking, I.ManufactIdFCU",
    u", F.ReferenceNumber, F.GuestNumber",
    u", C.CustomerNumber, C.LastName AS HotelName",
    u", P.UserIDCode",
    u"FROM Invoices I WITH (NOLOCK)",
    u"INNER JOIN FolioBillXTab FBX WITH (NOLOCK) ON FBX.BillNumber = I.BillNumber",
    u"  AND FBX.HotelCustomerNumber = I.HotelCustomerNumber",
    u"INNER JOIN Folios F WITH (NOLOCK) ON F.FolioNumber = FBX.FolioNumber",
    u"  AND FBX.HotelCustomerNumber = F.HotelCustomerNumber",
    u"INNER JOIN Personel P WITH (NOLOCK) ON I.UserIdNumber = P.UserIDNumber",
    u"LEFT JOIN Customer C WITH (NOLOCK) ON I.HotelCustomerNumber = C.CustomerNumber",
    u"WHERE F.FolioNumber IN (SELECT FolioNumber FROM Transactions WITH (NOLOCK) WHERE Transactions.ShowOnBillFlag = 1 "
    u"AND Transactions.Payment = 0)",
    u"  AND I.DateTimeStamp BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, '20141130 "
    u"23:59:59:997')",
    u"AND I.BillNumber NOT IN (",
    u"  SELECT DISTINCT Invoices.BillNumber",
    u"  FROM Invoices WITH (NOLOCK)",
    u"  INNER JOIN Transactions WITH (NOLOCK) ON Invoices.BillNumber = Transactions.InvoiceBillNumber",
    u"    AND Transactions.ShowOnBillFlag = 1",
    u"  INNER JOIN Ware WITH (NOLOCK) ON Transactions.WareNumber = Ware.WareNumber",
    u"  WHERE (Transactions.Payment > 0 OR Ware.Type = 4)",
    u"  AND Invoices.DateTimeStamp BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, "
    u"'20141130 23:59:59:997')",
    u")",
    u"",
    u"UNION",
    u"",
    u"/*Cash Receipt Sales*/SELECT ",
    u"I.DateTimeStamp AS LineDate, CONVERT(CHAR(8), I.DateTimeStamp, 112) AS GroupDate",
    u", 1 AS Pieces",
    u", NULL AS PriceOverwrite",
    u", I.InvoiceNumber",
    u", NULL AS Tax, NULL AS TaxPercent, 'Cash Receipt Sales' AS TextOverwrite, NULL AS Waregroup, 2 AS CBE",
    u", I.BillNumber, I.BillNumber AS MergeBillNumber, CONVERT(VARCHAR, F.FolioNumber) AS FolioNumber",
    u", I.CashRegisterMarking, I.ManufactIdFCU",
    u", F.ReferenceNumber, F.GuestNumber",
    u", C.CustomerNumber, C.LastName AS HotelName",
    u", P.UserIDCode",
    u"FROM Invoices I WITH (NOLOCK)",
    u"INNER JOIN FolioBillXTab FBX WITH (NOLOCK) ON FBX.BillNumber = I.BillNumber",
    u"  AND FBX.HotelCustomerNumber = I.HotelCustomerNumber",
    u"INNER JOIN Folios F WITH (NOLOCK) ON F.FolioNumber = FBX.FolioNumber",
    u"  AND FBX.HotelCustomerNumber = F.HotelCustomerNumber",
    u"INNER JOIN Transactions T WITH (NOLOCK) ON I.BillNumber = T.InvoiceBillNumber",
    u"  AND T.HotelCustomerNumber = I.HotelCustomerNumber",
    u"  AND T.ShowOnBillFlag = 1",
    u"  AND T.Payment IN (3,4,6)",
    u"INNER JOIN Ware W WITH (NOLOCK) ON T.WareNumber = W.WareNumber",
    u"INNER JOIN WareGroups WG WITH (NOLOCK) ON W.WareGroupNumber = WG.WareGroupNumber",
    u"INNER JOIN Personel P WITH (NOLOCK) ON I.UserIdNumber = P.UserIDNumber",
    u"LEFT JOIN Customer C WITH (NOLOCK) ON I.HotelCustomerNumber = C.CustomerNumber",
    u"WHERE T.DateStamp BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, '20141130 "
    u"23:59:59:997')",
    u"",
    u"",
    u"UNION",
    u"",
    u"/*Cash Drawer Opening*/SELECT ",
    u"AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate",
    u", NULL AS Pieces",
    u", NULL AS PriceOverwrite",
    u", NULL AS TransactionNumber",
    u", NULL AS Tax, NULL AS TaxPercent, 'Cash Drawer Opening' AS TextOverwrite, NULL AS Waregroup, 3 AS CBE",
    u", NULL AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber",
    u", CashBox.CashRegisterMarking, '' AS ManufactIdFCU",
    u", NULL AS ReferenceNumber, NULL AS GuestNumber",
    u", C.CustomerNumber, C.LastName AS HotelName",
    u", P.UserIDCode",
    u"FROM Audit_Log_Transactions AT WITH (NOLOCK)",
    u"INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id",
    u"  AND AT.Table_Name = 'CashBox'",
    u"  AND d.Col_Name = 'OpenCount'",
    u"INNER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox",
    u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel",
    u"INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber",
    u"WHERE AT.Audit_Log_Transaction_Id IN (",
    u"  SELECT MAX(t.Audit_Log_Transaction_Id)",
    u"  FROM Audit_Log_Transactions T WITH (NOLOCK)",
    u"    INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = t.Audit_Log_Transaction_Id",
    u"      AND t.Table_Name = 'CashBox' AND d.Col_Name = 'OpenCount'",
    u"  WHERE t.Modified_Date BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, '20141130 "
    u"23:59:59:997')",
    u"  GROUP BY d.Key1",
    u")",
    u"",
    u"UNION",
    u"",
    u"/*Petty Cash Change*/SELECT ",
    u"AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate",
    u", NULL AS Pieces",
    u", CAST(d.New_Value AS MONEY) AS PriceOverwrite",
    u", NULL AS TransactionNumber",
    u", NULL AS Tax, NULL AS TaxPercent, 'Petty Cash Change' AS TextOverwrite, NULL AS Waregroup, 4 AS CBE",
    u", NULL AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber",
    u", CashBox.CashRegisterMarking, '' AS ManufactIdFCU",
    u", NULL AS ReferenceNumber, NULL AS GuestNumber",
    u", C.CustomerNumber, C.LastName AS HotelName",
    u", P.UserIDCode",
    u"FROM Audit_Log_Transactions AT WITH (NOLOCK)",
    u"INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id",
    u"  AND AT.Table_Name = 'CashBox'",
    u"  AND d.Col_Name = 'Amount'",
    u"INNER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox",
    u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel",
    u"INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber",
    u"WHERE AT.Audit_Log_Transaction_Id IN (",
    u"  SELECT MAX(t.Audit_Log_Transaction_Id)",
    u"  FROM Audit_Log_Transactions t WITH (NOLOCK)",
    u"  INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = t.Audit_Log_Transaction_Id",
    u"  AND t.Table_Name = 'CashBox'",
    u"  AND d.Col_Name = 'Amount'",
    u"  WHERE t.Modified_Date BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, '20141130 "
    u"23:59:59:997')",
    u"  GROUP BY d.Key1",
    u")",
    u"",
    u"UNION",
    u"",
    u"/*Price Changed Ware*/SELECT ",
    u"AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate",
    u", NULL AS Pieces",
    u", ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.Old_Value AS VARCHAR)), 0) AS "
    u"PriceOverwrite",
    u", NULL AS TransactionNumber",
    u", ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.New_Value AS VARCHAR)), 0) AS Tax, NULL "
    u"AS TaxPercent, W.WareName AS TextOverwrite, WG.Text AS Waregroup, 5 AS CBE",
    u", W.SortNumber AS BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, WG.SortNumber) AS FolioNumber",
    u", ''  AS CashRegisterMarking, '' AS ManufactIdFCU",
    u", NULL AS ReferenceNumber, NULL AS GuestNumber",
    u", NULL AS CustomerNumber, NULL AS HotelName",
    u", P.UserIDCode",
    u"FROM Audit_Log_Transactions AT WITH (NOLOCK)",
    u"  INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id",
    u"    AND AT.Table_Name = 'Ware' AND d.Col_Name = 'Price'",
    u"  INNER JOIN Ware W WITH (NOLOCK) ON W.WareNumber = d.Key1",
    u"  INNER JOIN Waregroups WG WITH (NOLOCK) ON W.WaregroupNumber = WG.WaregroupNumber",
    u"  INNER JOIN Personel p  WITH (NOLOCK) ON p.UserIdNumber = AT.FK_UserIdNumber",
    u"  LEFT JOIN CashBox cb WITH (NOLOCK) ON cb.PK_CashBox = AT.FK_CashBox",
    u"WHERE AT.Modified_Date BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, '20141130 "
    u"23:59:59:997')",
    u"",
    u"UNION",
    u"",
    u"/*Price Changed Product*/SELECT ",
    u"AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate",
    u", NULL AS Pieces",
    u", ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.Old_Value AS VARCHAR)), 0) AS "
    u"PriceOverwrite",
    u", NULL AS TransactionNumber",
    u", ISNULL(dbo.GetFieldValueByDataType(AT.SysObj_id, d.Col_Name, CAST(d.New_Value AS VARCHAR)), 0) AS Tax, NULL "
    u"AS TaxPercent, RT.Type AS TextOverwrite, PR.ProductName AS Waregroup, 6 AS CBE",
    u", NULL AS BillNumber, NULL AS MergeBillNumber, CONVERT(VARCHAR, PP.DateStamp) AS FolioNumber",
    u", D.Col_Name AS CashRegisterMarking, '' AS ManufactIdFCU",
    u", NULL AS ReferenceNumber, NULL AS GuestNumber",
    u", NULL AS CustomerNumber, NULL AS HotelName",
    u", P.UserIDCode",
    u"FROM Audit_Log_Transactions AT WITH (NOLOCK)",
    u"  INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id",
    u"    AND AT.Table_Name = 'ProductPrice' AND D.Col_Name LIKE '%Price%'",
    u"  INNER JOIN ProductPrice PP WITH (NOLOCK) ON PP.ProductNumber = d.Key1",
    u"    AND PP.DateStamp = d.Key2 AND PP.RoomTypeNumber = d.Key3",
    u"  INNER JOIN Products PR WITH (NOLOCK) ON PR.ProductNumber = PP.ProductNumber",
    u"  LEFT JOIN RoomTypes RT WITH (NOLOCK) ON RT.RoomTypeNumber = PP.RoomTypeNumber",
    u"  INNER JOIN Personel P  WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber",
    u"  LEFT JOIN CashBox cb WITH (NOLOCK) ON cb.PK_CashBox = AT.FK_CashBox",
    u"WHERE AT.Modified_Date BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, '20141130 "
    u"23:59:59:997')",
    u"",
    u"UNION",
    u"",
    u"/*Z-Report Print*/SELECT ",
    u"AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate",
    u", NULL AS Pieces",
    u", NULL AS PriceOverwrite",
    u", NULL AS TransactionNumber",
    u", NULL AS Tax, NULL AS TaxPercent, 'Z-Report Print' AS TextOverwrite, NULL AS Waregroup, 7 AS CBE",
    u", d1.New_Value AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber",
    u", CashBox.CashRegisterMarking, '' AS ManufactIdFCU",
    u", NULL AS ReferenceNumber, NULL AS GuestNumber",
    u", C.CustomerNumber, C.LastName AS HotelName",
    u", P.UserIDCode",
    u"FROM Audit_Log_Transactions AT WITH (NOLOCK)",
    u"INNER JOIN Audit_Log_Data d1 WITH (NOLOCK) ON d1.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id",
    u"  AND AT.Table_Name = 'IdentityFields'",
    u"  AND d1.Col_Name = 'IdentityField'",
    u"  AND AT.Modified_Date BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, '20141130 "
    u"23:59:59:997')",
    u"  AND d1.Key1 = 'CASHBOXREPORTPRINTIDENTITY'",
    u"INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber",
    u"LEFT OUTER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox",
    u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel",
    u"",
    u"UNION",
    u"",
    u"/*X-Report Print*/SELECT ",
    u"AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate",
    u", NULL AS Pieces",
    u", NULL AS PriceOverwrite",
    u", NULL AS TransactionNumber",
    u", NULL AS Tax, NULL AS TaxPercent, 'X-Report Print' AS TextOverwrite, NULL AS Waregroup, 8 AS CBE",
    u", NULL AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber",
    u", CashBox.CashRegisterMarking, '' AS ManufactIdFCU",
    u", NULL AS ReferenceNumber, NULL AS GuestNumber",
    u", C.CustomerNumber, C.LastName AS HotelName",
    u", P.UserIDCode",
    u"FROM Audit_Log_Transactions AT WITH (NOLOCK)",
    u"INNER JOIN Audit_Log_Data d1 WITH (NOLOCK) ON d1.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id",
    u"  AND AT.Table_Name = 'IdentityFields'",
    u"  AND d1.Col_Name = 'IdentityField'",
    u"  AND AT.Modified_Date BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, '20141130 "
    u"23:59:59:997')",
    u"  AND d1.Key1 = 'CASHBOXXREPORTPRINTIDENTITY'",
    u"INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber",
    u"LEFT OUTER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox",
    u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel",
    u"",
    u"UNION",
    u"",
    u"/*Z-Report Copy*/SELECT ",
    u"AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate",
    u", NULL AS Pieces",
    u", NULL AS PriceOverwrite",
    u", NULL AS TransactionNumber",
    u", NULL AS Tax, NULL AS TaxPercent, 'Z-Report Copy' AS TextOverwrite, NULL AS Waregroup, 9 AS CBE",
    u", d1.New_Value AS BillNumber, NULL AS MergeBillNumber, NULL AS FolioNumber",
    u", CashBox.CashRegisterMarking, '' AS ManufactIdFCU",
    u", NULL AS ReferenceNumber, NULL AS GuestNumber",
    u", C.CustomerNumber, C.LastName AS HotelName",
    u", P.UserIDCode",
    u"FROM Audit_Log_Transactions AT WITH (NOLOCK)",
    u"INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id",
    u"  AND AT.Table_Name = 'IdentityFields'",
    u"  AND d.Col_Name = 'IdentityField'",
    u"  AND AT.Modified_Date BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, '20141130 "
    u"23:59:59:997')",
    u"  AND d.Key1 = 'CASHBOXREPORTPRINTCOPYIDENTITY'",
    u"INNER JOIN Audit_Log_TransactionAudit_Log_TransactionXTab Xtab WITH (NOLOCK) ON Xtab.FKAudit_Log_Transaction_Id2 = "
    u"AT.Audit_Log_Transaction_Id",
    u"INNER JOIN Audit_Log_Transactions t1 WITH (NOLOCK) ON t1.Audit_Log_Transaction_Id = "
    u"xtab.FKAudit_Log_Transaction_Id1",
    u"INNER JOIN Audit_Log_Data d1 WITH (NOLOCK) ON d1.Audit_Log_Transaction_Id = t1.Audit_Log_Transaction_Id",
    u"  AND t1.Table_Name = 'IdentityFields'",
    u"  AND d1.Col_Name = 'IdentityField'",
    u"  AND d1.Key1 = 'CASHBOXREPORTPRINTIDENTITY'",
    u"INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber",
    u"LEFT OUTER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox",
    u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel",
    u"",
    u"UNION",
    u"",
    u"/*Cash Receipt Copy*/SELECT ",
    u"AT.Modified_Date AS LineDate, CONVERT(CHAR(8), AT.Modified_Date, 112) AS GroupDate",
    u", T.Pieces",
    u", NULL AS PriceOverwrite",
    u", I.InvoiceNumber",
    u", NULL AS Tax, NULL AS TaxPercent, 'Cash Receipt Copy' AS TextOverwrite, NULL AS Waregroup, 10 AS CBE",
    u", I.BillNumber, I.BillNumber AS MergeBillNumber, CONVERT(VARCHAR, F.FolioNumber) AS FolioNumber",
    u", I.CashRegisterMarking, I.ManufactIdFCU",
    u", F.ReferenceNumber, F.GuestNumber",
    u", C.CustomerNumber, C.LastName AS HotelName",
    u", P.UserIDCode",
    u"FROM Audit_Log_Transactions AT WITH (NOLOCK)",
    u"INNER JOIN Audit_Log_Data d WITH (NOLOCK) ON d.Audit_Log_Transaction_Id = AT.Audit_Log_Transaction_Id",
    u"  AND AT.Table_Name = 'Invoices'",
    u"  AND d.Col_Name = 'CopyPrinted'",
    u"INNER JOIN Invoices I WITH (NOLOCK) ON I.BillNumber = d.Key1",
    u"  AND I.HotelCustomerNumber = d.Key2",
    u"  AND I.FkDepartment = d.Key3",
    u"INNER JOIN FolioBillXTab WITH (NOLOCK) ON FolioBillXTab.BillNumber = I.BillNumber",
    u"INNER JOIN Folios F WITH (NOLOCK) ON F.FolioNumber = FolioBillXTab.FolioNumber",
    u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = FolioBillXTab.HotelCustomerNumber",
    u"INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber",
    u"INNER JOIN Transactions T WITH (NOLOCK) ON I.BillNumber = T.InvoiceBillNumber",
    u"  AND T.HotelCustomerNumber = I.HotelCustomerNumber",
    u"  AND T.ShowOnBillFlag = 1",
    u"  AND T.Payment IN (3,4,6)",
    u"LEFT OUTER JOIN CashBox cb WITH (NOLOCK) ON cb.PK_CashBox = AT.FK_CashBox",
    u"WHERE AT.Modified_Date BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, '20141130 "
    u"23:59:59:997')",
    u"ORDER BY LineDate, FolioNumber, BillNumber, Waregroup, TextOverwrite, CashRegisterMarking",
};

// Both the first and the last day of the period are this date. Passing it twice gives the
// single-day period seen throughout kWithoutLists, from '20141130 00:00:00:000' to '20141130
// 23:59:59:997'.
const db::TDateTime kDay = tools::EncodeDate(2014, 11, 30);

// The select line headed "/*<text>*/SELECT " that starts kind n (the two
// receipt kinds share their text).
std::size_t KindStart(const std::vector<String>& lines, int n) {
  // Starts at -1 so that the first header found counts as kind 0. Kind n is therefore the (n+1)th
  // header. Kind 2, for example, is the second "Cash Receipt Sales" select, which is the one whose
  // CBE is 2. The kinds run 0 to 10 in the order of their CBE values.
  int seen = -1;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].ends_with(u"*/SELECT ") && ++seen == n) return i;
  // Records the failure without leaving the test. The returned end index makes the caller's
  // std::find search an empty range, so the following ASSERT_NE stops that test with the missing
  // anchor printed.
  ADD_FAILURE() << "no kind " << n;
  return lines.size();
}

// gtest builds a new fixture object for each test, so every test starts with a fresh
// ScriptedState: no executed statements, no bound parameters and no scripted answer.
class CashBoxJournalTest : public ::testing::Test {
 protected:
  // Initialized once for the whole suite, before the first test constructs a TCashBoxFX, and
  // finalized after the last one.
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  // The scripted connection inside it records each executed text in connection.executed and its
  // parameters in connection.boundParams, at the same index. It answers Open with whatever
  // function is stored in connection.answer.
  ScriptedState state;
};

// Pins the whole statement for empty lists: no list line appears anywhere, and the only
// restriction is the period written into the text.
TEST_F(CashBoxJournalTest, WithoutListsOnlyThePeriodRestrictsAndTheTextIsSentAsWritten) {
  // The query sends nothing while its SQL is being selected or created; only Open executes. The
  // check on executed below relies on this.
  TCashBoxFX q(nullptr, &state);
  SelectForJournalReport(q, kDay, kDay, u"", u"", u"", u"", u"");
  // Builds the statement's lines without executing them, so SQLLines can be compared before any
  // connection traffic.
  q.CreateSQL();
  // The comparison is exact, line by line. It includes the empty lines around each UNION, the
  // doubled empty line before the third UNION and every indentation, so any change to spacing or
  // order in the statement shows up here.
  EXPECT_EQ(q.SQLLines(), kWithoutLists);
  EXPECT_TRUE(state.connection.executed.empty()) << "the selection sends nothing";

  // A scripted reply with the single column LineDate and no rows. This gives Open a result to read
  // while keeping the test independent of the other nineteen columns.
  state.connection.answer = [](StringView, const std::vector<db::Param>&) {
    return testing::ScriptedConnection::Rows({u"LineDate"}, {});
  };
  // This is the only call that should reach the connection. The assertion below requires exactly
  // one execution.
  q.Open();
  String joined;
  for (const String& line : kWithoutLists) joined += (joined.empty() ? u"" : u"\r\n") + line;
  // ASSERT rather than EXPECT, because both executed[0] and boundParams[0] below would be out of
  // range if nothing had been sent.
  ASSERT_EQ(state.connection.executed.size(), 1u);
  EXPECT_EQ(ToUtf8(state.connection.executed[0]), ToUtf8(joined));
  // boundParams runs parallel to executed, so index 0 holds the parameters of the one statement
  // sent. List values reach the server only as literal integers inside IN (...).
  EXPECT_TRUE(state.connection.boundParams[0].empty()) << "no parameters: the lists are integers in the text";
}

// The arguments are hotels, departments, users, ware groups and wares. The expected lines show
// which kinds each list reaches. Hotels reach all eleven kinds. Departments reach kinds 0 to 2.
// Users reach kinds 0 to 2 and 10. Ware groups reach kind 0 only. Wares reach kinds 0 and 2. This
// is the same split the database test expects in its rows.
TEST_F(CashBoxJournalTest, EachListRestrictsItsKindsWithALineOfItsOwn) {
  // One expected addition: the lines that must follow the anchor line "after". The anchor is
  // looked up from the header of its kind onward.
  struct Insertion {
    int kind;
    String after;  // the line of the kind it follows
    std::vector<String> lines;
  };
  const String hotels = u"1,3";
  // Listed in kind order and, within a kind, in statement order. Kind 5 and kind 6 add a whole
  // subquery rather than a single line. Their closing lines " \t )" and "\t)" are compared
  // exactly, whitespace included.
  const std::vector<Insertion> insertions = {
      {0,
       u"  AND T.DateStamp BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, '20141130 "
       u"23:59:59:997')",
       {u"  AND T.FK_DepartmentNumber IN (4)"}},
      {0,
       u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = T.HotelCustomerNumber",
       {u"  AND C.CustomerNumber IN (1,3)"}},
      {0,
       u"INNER JOIN Personel P WITH (NOLOCK) ON T.UserIDNumber = P.UserIDNumber",
       {u"  AND P.UserIDNumber IN (7,8)"}},
      {0, u"INNER JOIN Ware W WITH (NOLOCK) ON T.WareNumber = W.WareNumber", {u"  AND W.WareNumber IN (100,-200)"}},
      {0,
       u"INNER JOIN WareGroups WG WITH (NOLOCK) ON WG.WareGroupNumber = W.WareGroupNumber",
       {u"  AND WG.WareGroupNumber IN (10)"}},
      {1,
       u"INNER JOIN Personel P WITH (NOLOCK) ON I.UserIdNumber = P.UserIDNumber",
       {u"  AND P.UserIDNumber IN (7,8)"}},
      {1,
       u"  AND I.DateTimeStamp BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, '20141130 "
       u"23:59:59:997')",
       {u"AND I.HotelCustomerNumber IN (1,3)", u"AND I.FkDepartment IN (4)"}},
      {2, u"INNER JOIN Ware W WITH (NOLOCK) ON T.WareNumber = W.WareNumber", {u"  AND W.WareNumber IN (100,-200)"}},
      {2,
       u"INNER JOIN Personel P WITH (NOLOCK) ON I.UserIdNumber = P.UserIDNumber",
       {u"  AND P.UserIDNumber IN (7,8)"}},
      {2,
       u"WHERE T.DateStamp BETWEEN CONVERT(DATETIME, '20141130 00:00:00:000') AND CONVERT(DATETIME, '20141130 "
       u"23:59:59:997')",
       {u"AND I.HotelCustomerNumber IN (1,3)", u"AND I.FkDepartment IN (4)"}},
      {3,
       u"INNER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox",
       {u"  AND CashBox.FK_CustomerHotel IN (1,3)"}},
      {4,
       u"INNER JOIN CashBox WITH (NOLOCK) ON CashBox.PK_CashBox = AT.FK_CashBox",
       {u"  AND CashBox.FK_CustomerHotel IN (1,3)"}},
      {5,
       u"  INNER JOIN Ware W WITH (NOLOCK) ON W.WareNumber = d.Key1",
       {u"    AND W.WareNumber IN (", u"    SELECT W1.WareNumber FROM Ware W1 WITH (NOLOCK)",
        u"      INNER JOIN WareDepartmentsXtab WDX WITH (NOLOCK) ON W.WareNumber = WDX.WareNumber",
        u"      INNER JOIN Departments DEP WITH (NOLOCK) ON DEP.PK_Department = WDX.FK_Department",
        u"      INNER JOIN Customer C WITH (NOLOCK) ON C.HotelNumber = DEP.HotelNumber",
        u"    WHERE C.CustomerNumber IN (1,3)", u" \t )"}},
      {6,
       u"  INNER JOIN Products PR WITH (NOLOCK) ON PR.ProductNumber = PP.ProductNumber",
       {u"    AND PR.ProductNumber IN (", u"    SELECT PHX.ProductNumber FROM ProductHotelXtab PHX WITH (NOLOCK)",
        u"    WHERE PHX.HotelCustomerNumber IN (1,3)", u"\t)"}},
      {7,
       u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel",
       {u"  AND C.CustomerNumber IN (1,3)"}},
      {8,
       u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel",
       {u"  AND C.CustomerNumber IN (1,3)"}},
      {9,
       u"INNER JOIN Customer C WITH (NOLOCK) ON C.CustomerNumber = CashBox.FK_CustomerHotel",
       {u"  AND C.CustomerNumber IN (1,3)"}},
      {10, u"  AND I.FkDepartment = d.Key3", {u"  AND I.HotelCustomerNumber IN (1,3)"}},
      {10,
       u"INNER JOIN Personel P WITH (NOLOCK) ON P.UserIdNumber = AT.FK_UserIdNumber",
       {u"  AND P.UserIdNumber IN (7,8)"}},
  };
  // Insert from the last kind back, so that the earlier kinds keep their places.
  std::vector<String> expected = kWithoutLists;
  // The anchor is searched for from the kind's own header because several anchors occur in more
  // than one kind. Examples are the Ware join in kinds 0 and 2, the Personel join of kinds 1 and
  // 2, and the Customer join of kinds 7 to 9. The first match after the header is the kind's own.
  for (auto it = insertions.rbegin(); it != insertions.rend(); ++it) {
    const std::size_t start = KindStart(expected, it->kind);
    // The index is cast to a signed iterator offset before being added to begin(). An index equal
    // to size(), as returned after a missing kind, yields end().
    const auto anchor = std::find(expected.begin() + static_cast<std::ptrdiff_t>(start), expected.end(), it->after);
    // Stops this test if a line the insertion depends on is missing from the statement, and prints
    // that line so it can be found.
    ASSERT_NE(anchor, expected.end()) << ToUtf8(it->after);
    // The lines go directly after the anchor, in the order given. For example, kind 1 gets "AND
    // I.HotelCustomerNumber IN (1,3)" and then "AND I.FkDepartment IN (4)" immediately after its
    // own I.DateTimeStamp period line.
    expected.insert(anchor + 1, it->lines.begin(), it->lines.end());
  }

  TCashBoxFX q(nullptr, &state);
  // " 1, 3" is expected back as "1,3" and "100, -200" as "100,-200". The items are therefore
  // trimmed and rejoined with plain commas, and a negative integer is accepted as a list item.
  SelectForJournalReport(q, kDay, kDay, u" 1, 3", u"4", u"7,8", u"10", u"100, -200");
  q.CreateSQL();
  // Lists change only the list lines. Every line of kWithoutLists remains in place around the
  // inserted ones.
  EXPECT_EQ(q.SQLLines(), expected);
}

// Checks every period in the statement, not just the first one, so a kind that left out the period
// or used different bounds would be caught.
TEST_F(CashBoxJournalTest, ThePeriodRunsFromTheFirstDaysStartToTheLastDaysEnd) {
  // Adding 0.75 to the first day and 0.25 to the last puts times of day into the values. The
  // expected bounds show that these times are dropped from both ends.
  TCashBoxFX q(nullptr, &state);
  // The times of the days given do not count.
  SelectForJournalReport(q, tools::EncodeDate(2014, 11, 29) + 0.75, tools::EncodeDate(2014, 12, 1) + 0.25, u"", u"",
                         u"", u"", u"");
  q.CreateSQL();
  const std::vector<String> lines = q.SQLLines();
  // Counts the lines that carry a period. This catches a kind whose period line went missing,
  // which the per-line checks alone would not notice.
  int periods = 0;
  for (const String& line : lines) {
    // Every line containing BETWEEN in this statement is a period line. Lines without BETWEEN are
    // skipped.
    if (line.find(u"BETWEEN") == String::npos) continue;
    ++periods;
    // Checked with ends_with because the start of a period line differs between kinds
    // (T.DateStamp, I.DateTimeStamp, AT.Modified_Date, t.Modified_Date, Invoices.DateTimeStamp).
    // The last day's end is written with .997 milliseconds.
    EXPECT_TRUE(line.ends_with(
        u" BETWEEN CONVERT(DATETIME, '20141129 00:00:00:000') AND CONVERT(DATETIME, '20141201 23:59:59:997')"))
        << ToUtf8(line);
  }
  // Eleven kinds with one period each gives eleven. Kind 1 repeats its period inside the NOT IN
  // subquery over Invoices.DateTimeStamp, which makes twelve.
  EXPECT_EQ(periods, 12) << "one a kind, two in the receipts without payment lines";
  // The same list appears as "T.Payment IN (3,4,6)" in kinds 2 and 10 of kWithoutLists.
  EXPECT_EQ(JournalPaymentKinds(), u"3,4,6");
}

// A bad item in any list must raise an error before the select text is touched. An earlier line
// that survives proves that nothing was cleared or added.
TEST_F(CashBoxJournalTest, AListItemThatIsNoIntegerIsRefusedBeforeTheTextChanges) {
  // The cases cover a name, a quoted fragment, a fraction, an empty item between two commas, and
  // 99999999999, which is larger than 2147483647. Each case has one bad list, placed at its own
  // position among the five.
  const struct {
    const char* what;
    std::vector<String> lists;  // hotels, departments, users, ware groups, wares
    std::string message;
  } cases[] = {
      {"a name among the hotels", {u"1,x", u"", u"", u"", u""}, "'x' in the list '1,x' is not an integer"},
      {"a quote in the departments", {u"", u"1') OR 1=1 --", u"", u"", u""}, "is not an integer"},
      {"a fraction among the users", {u"", u"", u"7.5", u"", u""}, "'7.5' in the list '7.5' is not an integer"},
      {"an empty item among the ware groups", {u"", u"", u"", u"10,,11", u""}, "is not an integer"},
      {"a number beyond Integer among the wares", {u"", u"", u"", u"", u"99999999999"}, "is not an integer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new query for each case, so each case starts with only the earlier line and none carries
    // over from the previous one.
    TCashBoxFX q(nullptr, &state);
    // The marker line that must still be the whole select text after the refusal.
    q.SelectSQL().Add(u"/*earlier*/SELECT 1");
    try {
      SelectForJournalReport(q, kDay, kDay, c.lists[0], c.lists[1], c.lists[2], c.lists[3], c.lists[4]);
      // Reached only if SelectForJournalReport returns normally. An exception of any type other
      // than EMorvaneException escapes the catch, and gtest reports it as a failure.
      ADD_FAILURE() << "not refused";
    } catch (const EMorvaneException& e) {
      // The message starts with the method's name. Where the expected text is full, as in "'x' in
      // the list '1,x' is not an integer", it also names the offending item and the whole list.
      EXPECT_THAT(e.what(), ::testing::HasSubstr("TCashBoxFX.SelectForJournalReport: "));
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
    }
    // Lines() must still hold just the marker. This shows that all five lists are checked before
    // anything in the select text changes.
    EXPECT_EQ(q.SelectSQL().Lines(), std::vector<String>{u"/*earlier*/SELECT 1"});
  }
}

// A query that already carries a where restriction and a custom order must come out of
// SelectForJournalReport with exactly the statement for empty lists. It ends with the journal's
// own ORDER BY, not "ORDER BY Name".
TEST_F(CashBoxJournalTest, NothingOfAnEarlierSelectionFollowsTheOrder) {
  TCashBoxFX q(nullptr, &state);
  // Adds a where line to the query's selection. After the journal selection, no trace of that line
  // may remain in the statement.
  q.SelectOnlyActive();  // a where line
  // A custom order that the journal selection has to replace, not append to.
  q.SetCustomOrderBy(u"ORDER BY Name");
  SelectForJournalReport(q, kDay, kDay, u"", u"", u"", u"", u"");
  q.CreateSQL();
  // Equality with kWithoutLists shows that neither the earlier where line nor the custom order
  // survives anywhere in the created lines.
  EXPECT_EQ(q.SQLLines(), kWithoutLists);
}

}  // namespace
}  // namespace rt::framework
