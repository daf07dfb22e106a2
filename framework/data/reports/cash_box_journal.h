#pragma once
// The journal of the cash registers (TCashBoxFX.SelectForJournalReport): for
// a period, every event the hotel's cash registers must account for, as one
// statement of eleven selections, one per cash-box event kind (0 to 10, the
// numbers of kCashBoxEventText), each giving the same twenty columns:
//
//   LineDate, GroupDate (yyyymmdd), Pieces, PriceOverwrite,
//   TransactionNumber, Tax, TaxPercent, TextOverwrite, Waregroup, CBE,
//   BillNumber, MergeBillNumber, FolioNumber, CashRegisterMarking,
//   ManufactIdFCU, ReferenceNumber, GuestNumber, CustomerNumber, HotelName,
//   UserIDCode
//
// sorted by LineDate, FolioNumber, BillNumber, Waregroup, TextOverwrite and
// CashRegisterMarking. CBE is the row's event kind, except that a sale line
// on a bill (kind 0) carries 1. Drawer openings, petty cash, price changes and
// report prints come from the database's audit log; the statement calls the
// database's functions GetTaxAmount and GetFieldValueByDataType (on the
// embedded database the stand-ins of db/hotel/hotel_functions.h, which the
// unit below registers).

#include "db/value.h"
#include "framework/data/records/cash_box_fx.h"

namespace rt::framework {

// Writes the journal's statement as ACashBox's select text; the caller opens
// the query (or its client). The period runs from the first moment of
// AFromDate's day to the last (23:59:59.997) of AToDate's. The five lists are
// comma-separated integers (hotel customer numbers, department keys, user
// numbers, ware group numbers, ware numbers); an empty list does not
// restrict. The hotels restrict every kind, the departments kinds 0 to 2, the
// users kinds 0 to 2 and 10, the wares kinds 0 and 2, the ware groups kind 0.
// A list item that is no integer fails with EMorvaneException before the text
// changes. Anything of an earlier selection (where lines, sort order) is
// cleared, so nothing is appended behind the statement's ORDER BY.
void SelectForJournalReport(TCashBoxFX& ACashBox, db::TDateTime AFromDate, db::TDateTime AToDate,
                            StringView AHotelNumberCSV, StringView ADepartmentCSV, StringView AUserIdNumberCSV,
                            StringView AWareGroupCSV, StringView AWareCSV);

// The payment kinds of receipts that the journal lists: "3,4,6".
String JournalPaymentKinds();

class TCashBoxJournalUnitController {
 public:
  // Registers the database functions the journal calls with the embedded
  // database's dialect step.
  static void Initialization();
  // Nothing to free: the registrations stay for the process, as the
  // database's own functions would.
  static void Finalization();
};

}  // namespace rt::framework
