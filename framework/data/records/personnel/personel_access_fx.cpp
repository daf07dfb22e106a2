/*
 * Checks what a staff member may do in each program part and names the functions those checks
 * refer to. LoadAccessForUser opens the user's access rows; HasAccess then looks up one row by
 * user, part and function number, and a missing row grants read and write. Function numbers index
 * fixed name tables, one per part. Two switches translate between selector entries and program
 * parts. One lazily built shared instance, ended by the unit controller, serves
 * CheckAccessCustomerForm, so it must have a user loaded before that is called.
 */
#include "framework/data/records/personnel/personel_access_fx.h"

#include <utility>

#include "framework/data/records/integer_list.h"
#include "framework/queries/client/basic_client.h"
#include "framework/queries/table_bound/where_clause.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework {

namespace {

// Passed to the base constructor and used in the error Shared throws.
constexpr char16_t kClassName[] = u"TPersonelAccessFX";

// A plain pointer: a library's unload may destroy its statics before the
// unit list stops, and the unit's end still reaches it.
TPersonelAccessFX* gShared = nullptr;
// Once true, Shared throws; only Initialization sets it back.
bool gClosed = false;

// Marketing names by function number: the entry at a position is the name GetAreaFunctionName
// returns for that number. CheckAccessCustomerForm's numbers 0 to 7 fall on the entries from
// "Guest :" to "Sales ch. :".
const char16_t* const kMarketing[] = {u"Guest :",
                                      u"Contact :",
                                      u"Company :",
                                      u"Comp. Co. :",
                                      u"Agency :",
                                      u"Agency Co. :",
                                      u"Agent :",
                                      u"Sales ch. :",
                                      u"Update OrderBook",
                                      u"Follow-Up",
                                      u"M.I.S.",
                                      u"Update M.I.S",
                                      u"Import",
                                      u"Export",
                                      u"Customer Report",
                                      u"Top 20 Report",
                                      u"Contacts Report",
                                      u"Meeting Report",
                                      u"Customer Segment",
                                      u"Follow-Up Report",
                                      u"All Customer Types",
                                      u"Customer List",
                                      u"Customer labels",
                                      u"Word",
                                      u"E Mail",
                                      u"Refresh",
                                      u"Preview",
                                      u"Print",
                                      u"File Export",
                                      u"New customer :",
                                      u"Bonus system administrator",
                                      u"Category Setup",
                                      u"Delete course certificate",
                                      u"Report Automation",
                                      u"MIS Report",
                                      u"Price Your Room Report",
                                      u"Dummy"};
// Reception names by function number, read the same way as the marketing list.
const char16_t* const kReception[] = {u"New",
                                      u"Change",
                                      u"Cxl/Reb",
                                      u"Todo",
                                      u"Namelist",
                                      u"Copy",
                                      u"Welcome",
                                      u"Check-In",
                                      u"Wake-Up",
                                      u"Housekeeping",
                                      u"InUse",
                                      u"Letter",
                                      u"Yield",
                                      u"Goodbye",
                                      u"Check-Out",
                                      u"RoomTypes Report",
                                      u"RoomNo Report",
                                      u"RoomStatus Report",
                                      u"Arrivals Report",
                                      u"In-House Report",
                                      u"Departures Report",
                                      u"Groups Report",
                                      u"Hall Days Report",
                                      u"Hall Time Report",
                                      u"Ware Report",
                                      u"Rates Report",
                                      u"Occupancy Report",
                                      u"Leads Report",
                                      u"afExtraHallPlan1",
                                      u"afExtraHallPlan2",
                                      u"afExtraHallPlan3",
                                      u"afExtraHallPlan4",
                                      u"afExtraHallPlan4",
                                      u"Quick SMS",
                                      u"All SMS",
                                      u"SMS template",
                                      u"Dummy",
                                      u"Allow Climbing Schedule overbooking",
                                      u"Allow Hall booking in the past"};
// Cashier names by function number. With 37 entries, numbers 0 to 36 have a name.
const char16_t* const kCashier[] = {u"Sales",
                                    u"Invoices",
                                    u"Invoice",
                                    u"Rooms",
                                    u"Reservation",
                                    u"Tables",
                                    u"Table",
                                    u"Exchange",
                                    u"Settlement Report",
                                    u"Turnover Report",
                                    u"Bill Nr Report",
                                    u"Transactions Report",
                                    u"Inhouse debtor Report",
                                    u"Stock Report",
                                    u"Bank/Giro",
                                    u"Reprint",
                                    u"Bill Copy",
                                    u"Prebill",
                                    u"Statement",
                                    u"Bill",
                                    u"Checkout",
                                    u"Kitchen",
                                    u"Batch/PreCharge",
                                    u"Auto Deposit",
                                    u"Not charged",
                                    u"Open Tray",
                                    u"Gift Certificate",
                                    u"Cancel",
                                    u"Delete",
                                    u"Gift Certificate Report",
                                    u"Cash Box Report",
                                    u"Checkout Batch",
                                    u"Checkout Owner Batch",
                                    u"Discount",
                                    u"Report Automation",
                                    u"Account Receivable",
                                    u"Dummy"};
// Hotel setup names by function number. With 29 entries, numbers 0 to 28 have a name.
const char16_t* const kHotelSetup[] = {u"Basic",
                                       u"Cancel",
                                       u"Departments",
                                       u"Cust. types",
                                       u"Sort types",
                                       u"Printer Setup",
                                       u"Splitbills",
                                       u"Vat",
                                       u"Products",
                                       u"ZipCodes",
                                       u"Notes",
                                       u"Rooms",
                                       u"Halls",
                                       u"Cleaning",
                                       u"Basic Report",
                                       u"Cancel Report",
                                       u"Daily Profiles Report",
                                       u"Department Report",
                                       u"Segments Report",
                                       u"P.O.S Report",
                                       u"Guest Types Report",
                                       u"Purpose Report",
                                       u"SplitBills Report",
                                       u"VAT Report",
                                       u"Rooms Report",
                                       u"Halls Report",
                                       u"Letter Templates",
                                       u"Report Automation",
                                       u"Dummy"};
// Management names by function number. Numbers past the last entry get an empty name.
const char16_t* const kManagement[] = {u"Accounts",
                                       u"AccountGroups",
                                       u"WareGroups",
                                       u"Packets",
                                       u"Products",
                                       u"Allotment",
                                       u"Internet",
                                       u"Budget",
                                       u"Yieldfilter",
                                       u"Staff",
                                       u"City Ledger",
                                       u"Currency",
                                       u"Accounts Report",
                                       u"WareGroups Report",
                                       u"Packet Report",
                                       u"Product Report",
                                       u"Allotment Report",
                                       u"Internet Report",
                                       u"Budget Report",
                                       u"Rev/Par Report",
                                       u"Staff Report",
                                       u"Order intake Report",
                                       u"Currencies Report",
                                       u"Accounts Setup Report",
                                       u"Report Automation",
                                       u"Schedule",
                                       u"Dummy"};
// Reports names by function number. With 17 entries, numbers 0 to 16 have a name.
const char16_t* const kReports[] = {
    u"Arrivals", u"In-House",       u"Departures",        u"Arrangement",  u"Namelists",  u"House Keeping",
    u"Todo",     u"Provision",      u"Financials",        u"Controle",     u"Statistics", u"Night Rep",
    u"Letters",  u"Statistics Pro", u"Report Automation", u"Fire warning", u"Dummy"};
// Selector names by function number. With 9 entries, numbers 0 to 8 have a name.
const char16_t* const kSelector[] = {u"Execute Booking",    u"Execute Cashier",     u"Execute Marketing",
                                     u"Execute Management", u"Execute Hotel Setup", u"Execute Reports",
                                     u"Execute NightAudit", u"Execute New Version", u"Dummy"};

// A name table held as a pointer and its length, so one lookup serves arrays of different sizes.
struct TNameTable {
  const char16_t* const* names;
  int count;
};

// Takes the length from the array type, so adding a name extends the valid range with no count to
// keep in step. Example: kSelector's 9 names give count 9. The size is narrowed to int to match
// the signed function numbers it is compared with.
template <std::size_t N>
constexpr TNameTable Table(const char16_t* const (&names)[N]) {
  return {names, static_cast<int>(N)};
}

TNameTable NamesOf(TProgramPart APart) {
  switch (APart) {
    case TProgramPart::ppMarketing: return Table(kMarketing);
    case TProgramPart::ppReception: return Table(kReception);
    case TProgramPart::ppCashier: return Table(kCashier);
    case TProgramPart::ppHotelSetup: return Table(kHotelSetup);
    case TProgramPart::ppManagement: return Table(kManagement);
    case TProgramPart::ppReports: return Table(kReports);
    case TProgramPart::ppSelector: return Table(kSelector);
    // Parts without a list here, such as ppNightAudit, ppWebUpdate and ppAll, get an empty table.
    // Every function number in those parts therefore has an empty name.
    default: return {nullptr, 0};
  }
}

}  // namespace

TPersonelAccessFX::TPersonelAccessFX(TComponent* AOwner) : TPersonelAccessFX(AOwner, nullptr) {}

TPersonelAccessFX::TPersonelAccessFX(TComponent* AOwner, TXState* AState)
    : TBasePersonelAccessFX(AOwner, AState, kClassName) {}

// Loads a user's rows once and reuses them: asking again for the same user only rewinds the open
// client.
void TPersonelAccessFX::LoadAccessForUser(int AUserIDNumber) {
  TBasicClient& client = Client();
  // Both tests are needed: a closed client is reopened even for the same user, so no stale
  // position is reused.
  if (AUserIDNumber == FUserIDNumber && client.Active()) {
    client.First();
  } else {
    // Closed first so that the new user number in the properties takes effect on the next open.
    if (client.Active()) client.Close();
    Properties->SetUserIdNumber(AUserIDNumber);
    client.Open();
  }
  // Remembered for the reuse test above, and for the lookup key and the error text of HasAccess.
  FUserIDNumber = AUserIDNumber;
}

TAccessLevel TPersonelAccessFX::HasAccess(int AAreaFunctionNumber, TProgramPart AAreaNumber) {
  // LoadAccessForUser must come first. Without a client, or with a closed one, this throws
  // EGeneralError naming the last loaded user.
  if (!HasClient() || !Client().Active())
    throw EGeneralError(ClassName() + u".HasAccess: No Access data is loaded for UserIDNumber; " +
                        IntegerText(FUserIDNumber) + u"!\r\nDataset is closed!");
  // Finds the loaded row whose three key columns, joined with ";", equal the user, the part's
  // ordinal and the function number. Example: user 12, part ordinal 2 and function 5 find the row
  // holding those three values and read its Access column.
  const db::Value level =
      Client().Lookup(String(TPersonelAccessDef::UserIdNumber) + u";" + String(TPersonelAccessDef::AreaNumber) + u";" +
                          String(TPersonelAccessDef::AreaFunctionNumber),
                      {db::Value::Integer(FUserIDNumber), db::Value::Integer(static_cast<int>(AAreaNumber)),
                       db::Value::Integer(AAreaFunctionNumber)},
                      TPersonelAccessDef::Access);
  // A function with no stored row, or with a null Access value, is granted read and write.
  if (level.IsNull()) return TAccessLevel::alReadWrite;
  const std::int64_t value = level.AsInteger();
  // A level the enumeration does not know grants nothing.
  if (value < 0 || value > static_cast<int>(TAccessLevel::alNoAccess)) return TAccessLevel::alNoAccess;
  // Stored values from 0 up to alNoAccess's ordinal map straight onto the enumeration. Example:
  // -1, or anything above that ordinal, has already become alNoAccess above.
  return static_cast<TAccessLevel>(value);
}

// Translates the selector entry into its program part first, so afExecCashier checks part
// ppCashier. An entry with no pair checks ppAll.
TAccessLevel TPersonelAccessFX::HasAccess(int AAreaFunctionNumber, TSelectorAreaFunctions AAreaNumber) {
  return HasAccess(AAreaFunctionNumber, SelectorAreaToProgramPart(AAreaNumber));
}

// Prepares, without opening, the highest function number stored for one part and one user, in the
// column MaxAreaNumber.
void TPersonelAccessFX::SelectMaxAreaFunctionNumber(int AAreaNumber, int AUserID) {
  SelectSQL().Assign(
      {u"/*" + ClassName() +
       u".SelectMaxAreaFunctionNumber*/SELECT Max(AreaFunctionNumber) AS MaxAreaNumber FROM PersonelAccess" +
       table_bound::HintClause(TableHintSet())});
  // Cleared so that conditions from an earlier selection cannot narrow this one. Both numbers
  // enter the text as formatted integers.
  WhereSQL().Clear();
  WhereSQL().Add(u"AND AreaNumber=" + IntegerText(AAreaNumber));
  WhereSQL().Add(u"AND UserIDNumber=" + IntegerText(AUserID));
}

String TPersonelAccessFX::GetAreaFunctionName(int AAreaFunctionNumber, TProgramPart AAreaNumber) {
  const TNameTable table = NamesOf(AAreaNumber);
  // Negative numbers, and numbers at or past the table's length, give an empty name. Example: with
  // kSelector's 9 entries, 8 gives "Dummy" and 9 gives empty.
  if (AAreaFunctionNumber < 0 || AAreaFunctionNumber >= table.count) return {};
  return table.names[AAreaFunctionNumber];
}

// Built on the first call with no owner and no state, and kept until the unit controller deletes
// it; callers must not free it.
TPersonelAccessFX& TPersonelAccessFX::Shared() {
  if (gClosed)
    throw EMorvaneException(kClassName, u"Shared", u"The unit has ended; there is no shared instance any more");
  // Its client is not opened here, so LoadAccessForUser must run on it before HasAccess is asked.
  if (gShared == nullptr) gShared = new TPersonelAccessFX(nullptr);
  return *gShared;
}

// The two switches are inverses for the eight pairs listed. Any other entry becomes ppAll, and
// ppAll maps back to afExecDummy.
TProgramPart TPersonelAccessFX::SelectorAreaToProgramPart(TSelectorAreaFunctions AArea) {
  switch (AArea) {
    case TSelectorAreaFunctions::afExecBooking: return TProgramPart::ppReception;
    case TSelectorAreaFunctions::afExecCashier: return TProgramPart::ppCashier;
    case TSelectorAreaFunctions::afExecMarketing: return TProgramPart::ppMarketing;
    case TSelectorAreaFunctions::afExecManagement: return TProgramPart::ppManagement;
    case TSelectorAreaFunctions::afExecHotelSetUp: return TProgramPart::ppHotelSetup;
    case TSelectorAreaFunctions::afExecReports: return TProgramPart::ppReports;
    case TSelectorAreaFunctions::afExecNightAudit: return TProgramPart::ppNightAudit;
    case TSelectorAreaFunctions::afExecNewVersion: return TProgramPart::ppWebUpdate;
    default: return TProgramPart::ppAll;
  }
}

// Parts outside the eight pairs, ppAll among them, give afExecDummy.
TSelectorAreaFunctions TPersonelAccessFX::ProgramPartToSelectorArea(TProgramPart AArea) {
  switch (AArea) {
    case TProgramPart::ppReception: return TSelectorAreaFunctions::afExecBooking;
    case TProgramPart::ppCashier: return TSelectorAreaFunctions::afExecCashier;
    case TProgramPart::ppMarketing: return TSelectorAreaFunctions::afExecMarketing;
    case TProgramPart::ppManagement: return TSelectorAreaFunctions::afExecManagement;
    case TProgramPart::ppHotelSetup: return TSelectorAreaFunctions::afExecHotelSetUp;
    case TProgramPart::ppReports: return TSelectorAreaFunctions::afExecReports;
    case TProgramPart::ppNightAudit: return TSelectorAreaFunctions::afExecNightAudit;
    case TProgramPart::ppWebUpdate: return TSelectorAreaFunctions::afExecNewVersion;
    default: return TSelectorAreaFunctions::afExecDummy;
  }
}

// Maps the customer kind to its marketing function number, the position of its name in kMarketing,
// and checks that number on the shared instance. Example: ctAgency gives 4, whose name is "Agency
// :".
TAccessLevel TPersonelAccessFX::CheckAccessCustomerForm(TChosenType aGuestType) {
  int function = 0;
  switch (aGuestType) {
    case TChosenType::ctCompany: function = 2; break;
    case TChosenType::ctAgency: function = 4; break;
    case TChosenType::ctCompanyCorp: function = 3; break;
    case TChosenType::ctAgencyCorp: function = 5; break;
    case TChosenType::ctAgent: function = 6; break;
    case TChosenType::ctSalesChannel: function = 7; break;
    case TChosenType::ctContactPerson: function = 1; break;
    // Any other kind checks function 0, whose name is "Guest :".
    default: function = 0; break;
  }
  // Relies on the shared instance already holding the current user's rows; otherwise HasAccess
  // throws.
  return Shared().HasAccess(function, TProgramPart::ppMarketing);
}

// Clears the closed flag and drops any instance left from an earlier run, so the next Shared call
// builds a new one.
void TPersonelAccessFXUnitController::Initialization() {
  gClosed = false;
  delete std::exchange(gShared, nullptr);
}

// Marks the unit as ended before freeing, so no later Shared call can rebuild an instance.
void TPersonelAccessFXUnitController::Finalization() {
  gClosed = true;
  delete std::exchange(gShared, nullptr);
}

}  // namespace rt::framework
