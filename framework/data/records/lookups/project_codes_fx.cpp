/*
 * Keeps the project-code table. New rows get their number, period and dates filled in, and one
 * shared list lives until the unit ends. A combo box gets one item per code and is painted from
 * each item's text and object. SetupProjectCombo writes each code's colour as decimal text, and
 * ProjectComboBoxDrawItem parses that text back to fill the item.
 */
#include "framework/data/records/lookups/project_codes_fx.h"

#include <optional>
#include <utility>

#include "framework/data/identity/identity_fx.h"
#include "framework/data/records/integer_list.h"
#include "framework/data/records/shared_record_list.h"
#include "framework/data/settings/hotel_setup_tx.h"
#include "framework/queries/client/basic_client.h"
#include "framework/queries/table_bound/where_clause.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework {

namespace {

// A plain pointer: a library's unload may destroy its statics before the
// unit list stops, and the unit's end still reaches it.
TSharedRecord<TProjectCodesFX>* g_shared = nullptr;
// Set by Finalization so that a late call to Shared throws instead of building a list after the
// end.
bool g_closed = false;

TSharedRecord<TProjectCodesFX>& SharedProjectCodes() {
  if (g_closed)
    throw EMorvaneException(u"TProjectCodesFX", u"Shared", u"The unit has ended; there is no shared list any more");
  // Built on first use only. Initialization and Finalization both delete it and reset the pointer.
  if (g_shared == nullptr) g_shared = new TSharedRecord<TProjectCodesFX>(u"TProjectCodesFX.Shared");
  return *g_shared;
}

}  // namespace

TProjectCodesFX::TProjectCodesFX(TComponent* AOwner) : TProjectCodesFX(AOwner, nullptr) {}

TProjectCodesFX::TProjectCodesFX(TComponent* AOwner, TXState* AState)
    : TBaseProjectCodesFX(AOwner, AState, u"TProjectCodesFX") {}

TProjectCodesFX::~TProjectCodesFX() = default;

void TProjectCodesFX::GetActiveProject(db::TDateTime) {
  SelectSQL().Assign({u"/*TProjectCodesFX.GetActiveProject)*/", u" SELECT PK_ProjectCode", u"   ,Name", u"   ,Number",
                      u"   ,Color", u" FROM ProjectCodes" + table_bound::HintClause(TableHintSet())});
}

void TProjectCodesFX::ClientObserverUpdate(TakObserver& Sender, int Msg, void* Data) {
  TBaseProjectCodesFX::ClientObserverUpdate(Sender, Msg, Data);
  // Only new rows are filled in. Every other message goes only to the base class.
  if (Msg != static_cast<int>(TDataSetEvent::deNewRecord)) return;
  // Drawn for all hotels on the record's own state: the counter refuses to
  // draw without a state, and the number belongs with the row's writes.
  Properties->SetPK_ProjectCode(TIdentityFX::GetNextAutoCreate(TIdentityType::idtProjectCode, -1, State()));
  Properties->SetPeriod(0);
  const db::TDateTime today = THotelSetupTX::SystemDateGet();
  Properties->SetFromDate(today);
  Properties->SetToDate(today);
}

TProjectCodesFX& TProjectCodesFX::Shared() { return SharedProjectCodes().Get(); }

void TProjectCodesFX::SetupProjectCombo(TComboBox& aCombobox) {
  aCombobox.Clear();
  TProjectCodesFX projects(nullptr);
  projects.GetActiveProject(0);
  TBasicClient& rows = projects.Client();
  rows.Open();
  // The no-project item has no object and text that is not a number, so the painter fills it white
  // and shows kNoProject.
  aCombobox.AddItem(kNoProject, nullptr);
  for (rows.First(); !rows.Eof(); rows.Next()) {
    // Owned by the combo box, not freed here.
    auto* project = new TProjectObject(&aCombobox);
    project->ProjectColor = projects.Properties->Color();
    project->ProjectName = projects.Properties->Name();
    project->ProjectNumberPK = projects.Properties->PK_ProjectCode();
    aCombobox.AddItem(IntegerText(project->ProjectColor), project);
  }
}

void TProjectCodesFX::ProjectComboBoxDrawItem(TComboBox& Control, int Index, const TRect& Rect, TOwnerDrawState,
                                              int FontSize) {
  TCanvas* canvas = Control.Canvas();
  if (canvas == nullptr) return;
  const TComboBox::TItem& item = Control.Items(Index);
  canvas->FillRect(Rect, TColorCL::clWhite);
  const TRect inner{Rect.left + 1, Rect.top + 1, Rect.right - 1, Rect.bottom - 1};
  // Text that does not parse as a whole number, such as the no-project item's, gives a white fill.
  const std::optional<int> number = ParseInteger(item.Text);
  const TColor fill = number ? static_cast<TColor>(*number) : TColorCL::clWhite;
  canvas->FillRect(inner, fill);
  // The font colour contrasts with the fill, so the name stays readable on dark project colours.
  canvas->SetFontColor(TColorCL::GetContrastingColor(fill));
  canvas->SetFontSize(FontSize);
  const auto* project = dynamic_cast<const TProjectObject*>(item.Object);
  const String text = project != nullptr ? project->ProjectName : String(kNoProject);
  // Size 15 gets a margin of 5 each way from the inner rectangle. Every other size gets 2 across
  // and 1 down.
  if (FontSize == 15) {
    canvas->TextAt(inner.left + 5, inner.top + 5, text);
  } else {
    canvas->TextAt(inner.left + 2, inner.top + 1, text);
  }
}

void TProjectCodesFXUnitController::Initialization() {
  g_closed = false;
  // Drops any list left from an earlier run, so the next Shared call opens a fresh one.
  delete std::exchange(g_shared, nullptr);
}

void TProjectCodesFXUnitController::Finalization() {
  g_closed = true;
  // The flag is raised before the delete, so nothing reached after this point can rebuild the
  // list.
  delete std::exchange(g_shared, nullptr);
}

}  // namespace rt::framework
