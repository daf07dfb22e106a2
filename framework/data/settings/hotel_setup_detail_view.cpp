/*
 * Shows the rows of one master row from a full client dataset. The view's own dataset takes this
 * object as its row provider, and each Filter call stores the number, sets the filter text and
 * reopens the view. Reopening makes the view call GetRows, which copies only the matching rows
 * from the full list.
 */
#include "framework/data/settings/hotel_setup_detail_view.h"

#include "framework/data/records/integer_list.h"

namespace rt::framework {

THotelSetupDetailView::THotelSetupDetailView(TClientDataSet& AFull, StringView AKeyField)
    : FFull(AFull), FKeyField(AKeyField), FView(std::make_unique<TClientDataSet>()) {
  FView->SetProvider(this);
}

THotelSetupDetailView::~THotelSetupDetailView() = default;

void THotelSetupDetailView::Filter(int ANumber) {
  FNumber = ANumber;
  // Closing before Open makes the view ask GetRows again for the new number.
  FView->Close();
  FView->SetFilter(FKeyField + u"=" + IntegerText(ANumber));
  FView->SetFiltered(true);
  FView->Open();
}

void THotelSetupDetailView::GetRows(std::vector<TFieldDef>& AFieldDefs, std::vector<std::vector<db::Value>>& ARows) {
  AFieldDefs.clear();
  ARows.clear();
  // A closed full list gives a view with no fields and no rows.
  if (!FFull.Active()) return;
  AFieldDefs = FFull.FieldDefs();
  for (TFieldDef& def : AFieldDefs) def.ProviderFlags = TProviderFlags();  // a view writes nothing back
  for (std::size_t row = 0; row < static_cast<std::size_t>(FFull.RecordCount()); ++row) {
    const db::Value key = FFull.RowValue(row, FKeyField);
    // Rows whose key is null never show; kNoMasterRow matches no row.
    if (key.IsNull() || key.AsInteger() != FNumber) continue;
    std::vector<db::Value> values;
    values.reserve(AFieldDefs.size());
    for (const TFieldDef& def : AFieldDefs) values.push_back(FFull.RowValue(row, def.Name));
    ARows.push_back(std::move(values));
  }
}

}  // namespace rt::framework
