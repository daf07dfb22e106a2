/*
 * Backs the cash-box record class. Its select methods add text to the next open's WHERE or SELECT
 * parts, Delete marks the current row with a date from a replaceable clock, and the class-level
 * helpers read one process-wide shared list. That list sits behind a plain pointer: it is made on
 * first use and freed by the unit controller, and once Finalization has run, asking for it throws
 * instead of making a new one. Event numbers index two parallel tables, one of abbreviations and
 * one of texts, both kCashBoxEventCount long.
 */
#include "framework/data/records/cash_box_fx.h"

#include <optional>
#include <utility>

#include "framework/data/records/integer_list.h"
#include "framework/data/records/shared_record_list.h"
#include "framework/queries/field_values.h"
#include "framework/queries/table_bound/where_clause.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework {

// Indexed by event number. Entry i here and entry i in kCashBoxEventText describe the same event,
// so the two tables must keep the same order and length.
const char16_t* const kCashBoxEventAbb[kCashBoxEventCount] = {u"CIS", u"CRS", u"CRS", u"CDO", u"PCC", u"PCW",
                                                              u"PCP", u"ZRP", u"XRP", u"ZRC", u"CRC"};
const char16_t* const kCashBoxEventText[kCashBoxEventCount] = {
    u"Cash Incomplete Sales", u"Cash Receipt Sales", u"Cash Receipt Sales",    u"Cash Drawer Opening",
    u"Petty Cash Change",     u"Price Changed Ware", u"Price Changed Product", u"Z-Report Print",
    u"X-Report Print",        u"Z-Report Copy",      u"Cash Receipt Copy"};

namespace {

// Plain pointers: a library's unload may destroy its statics before the
// unit list stops, and the unit's end still reaches these.
TSharedRecord<TCashBoxFX>* g_shared = nullptr;
// Set by Finalization and reset by Initialization. While it is set, SharedCashBoxes refuses to
// build a list.
bool g_closed = false;

// The g_closed check comes before the lazy creation. A call after the unit has ended therefore
// throws, instead of making a list that no later Finalization would free.
TSharedRecord<TCashBoxFX>& SharedCashBoxes() {
  if (g_closed)
    throw EMorvaneException(u"TCashBoxFX", u"Shared", u"The unit has ended; there is no shared list any more");
  if (g_shared == nullptr) g_shared = new TSharedRecord<TCashBoxFX>(u"TCashBoxFX.Shared");
  return *g_shared;
}

// A function-local static built on first use. While it holds an empty std::function, Delete falls
// back to the server clock.
TCashBoxFX::TSystemDateTimeSource& SystemDateTimeSource() {
  static TCashBoxFX::TSystemDateTimeSource source;
  return source;
}

}  // namespace

TCashBoxFX::TCashBoxFX(TComponent* AOwner) : TCashBoxFX(AOwner, nullptr) {}

TCashBoxFX::TCashBoxFX(TComponent* AOwner, TXState* AState) : TBaseCashBoxFX(AOwner, AState, u"TCashBoxFX") {}

// Moves the new source into the one static slot, so every later Delete in the process uses it.
// Passing an empty function restores the server clock.
void TCashBoxFX::SetSystemDateTimeSource(TSystemDateTimeSource ASource) { SystemDateTimeSource() = std::move(ASource); }

void TCashBoxFX::Delete() {
  TDataSet& rows = ActiveDataset();
  if (!rows.Active() || rows.Eof()) return;
  // The source is called with this record, so it can read the record's own state. Without a
  // source, the time is the server's clock on that same state.
  const TSystemDateTimeSource& source = SystemDateTimeSource();
  const db::TDateTime now = source ? source(*this) : State()->GetServerDateTime();
  // Edit before the field is set and Post after it, so the mark is written as an ordinary update
  // of the current row.
  Edit();
  Properties->SetMarkAsDeleted(now);
  Post();
}

void TCashBoxFX::SelectForDepartment(StringView APK_DepartmentCSV) {
  if (APK_DepartmentCSV.empty()) return;
  // IntegerCSV checks every item and throws before WhereSQL is touched. A list with a bad item
  // therefore leaves the statement as it was.
  const String list = IntegerCSV(APK_DepartmentCSV, ClassName(), u"SelectForDepartment");
  WhereSQL().Add(u"AND " + String(TCashBoxDef::FK_Department) + u" IN (" + list + u")");
}

void TCashBoxFX::SelectSelectable() {
  WhereSQL().Add(u"AND Name <> 'System' AND NOT CashRegisterMarking IS NULL AND MArkAsDeleted IS NULL");
}

void TCashBoxFX::SelectForEditList() {
  // Earlier parts are dropped first, so this statement replaces, rather than extends, what another
  // select method set.
  ClearSQL(false);
  // The statement names the list object that holds it.
  SelectSQL().Add(u"/*" + SelectSQL().ClassName() +
                  u".SelectForEditList*/ SELECT PK_CashBox, Name, Amount FROM Cashbox" +
                  table_bound::HintClause(TableHintSet()));
}

void TCashBoxFX::ExcludeSystem() { WhereSQL().Add(u"AND Name <> 'System'"); }

void TCashBoxFX::SelectOnlyActive() { WhereSQL().Add(u"AND ISNULL(MarkAsDeleted, 0) = 0"); }

// Hands out the same instance on each call for as long as the unit lives.
TCashBoxFX& TCashBoxFX::Shared() { return SharedCashBoxes().Get(); }

bool TCashBoxFX::LogOpenTray(TXState& AState, int ACashBoxId) {
  // A temporary record on the caller's state. Setting PK_CashBox before Open makes the open fetch
  // only that cash box, so IsEmpty means no such key exists.
  TCashBoxFX cashBox(nullptr, &AState);
  cashBox.Properties->SetPK_CashBox(ACashBoxId);
  TBasicClient& client = cashBox.Client();
  client.Open();
  if (client.IsEmpty()) return false;
  client.Edit();
  // Reads the count the database held at Open and writes it back one higher; for example 4 becomes
  // 5. ExtApplyUpdates then sends the change and reports whether it was written.
  cashBox.Properties->SetOpenCount(cashBox.Properties->OpenCount() + 1);
  return client.ExtApplyUpdates();
}

int TCashBoxFX::GetSystemId() {
  // Searches the rows the shared list already holds rather than sending a new query. A row with no
  // name "System" gives a NULL key, and converting that NULL throws.
  const db::Value key =
      Shared().Client().Lookup(TCashBoxDef::Name, {db::Value::Text(u"System")}, TCashBoxDef::PK_CashBox);
  return static_cast<int>(VariantAsInteger(ValueToVariant(key)));
}

String TCashBoxFX::GetCashBoxEventListAbbTextCR_FMT() {
  String text;
  for (int i = 0; i < kCashBoxEventCount; ++i) {
    text += kCashBoxEventAbb[i];
    text += u" - ";
    text += kCashBoxEventText[i];
    text += u"\r\n";
  }
  return text;
}

String TCashBoxFX::GetCashBoxEventAbb(StringView AValue) {
  // Text that is not an integer becomes -1, and the range check turns that into returning AValue
  // unchanged. For example "3" gives kCashBoxEventAbb[3], while "12" and "x" come back as given.
  const int number = ParseInteger(AValue).value_or(-1);
  // Only the numbers the event tables hold have an abbreviation.
  if (number < 0 || number >= kCashBoxEventCount) return String(AValue);
  return kCashBoxEventAbb[number];
}

void TCashBoxFXUnitController::Initialization() {
  // std::exchange clears the pointer before the old list is deleted. A restarted unit therefore
  // begins with no list, and SharedCashBoxes makes a fresh one.
  g_closed = false;
  delete std::exchange(g_shared, nullptr);
}

void TCashBoxFXUnitController::Finalization() {
  // g_closed is set before the list is freed, so any late call to Shared throws instead of
  // rebuilding the list.
  g_closed = true;
  delete std::exchange(g_shared, nullptr);
}

}  // namespace rt::framework
