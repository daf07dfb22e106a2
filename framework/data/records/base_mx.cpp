/*
 * Shared behaviour of the master/detail data models: Modified asks the master dataset and then the
 * detail one through HasChanges, ReloadData wraps the virtual LoadData in the two refresh events,
 * and SetApplyMode stores a new mode only after ApplyData succeeds.
 */
#include "framework/data/records/base_mx.h"

#include "framework/queries/client/client_data_set.h"

namespace rt::framework {

namespace {

// A dataset counts when present and open; a pending edit or insert is posted first.
bool HasChanges(TClientDataSet* ADataSet) {
  // A missing or closed dataset reports no changes and is left untouched.
  if (ADataSet == nullptr || !ADataSet->Active()) return false;
  const TDataSetState state = ADataSet->DataSetState();
  // Side effect: merely asking whether there are changes posts a pending edit or insert.
  if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert) ADataSet->Post();
  return ADataSet->ChangeCount() != 0;
}

}  // namespace

TBaseMX::TBaseMX(TComponent* AOwner) : TComponent(AOwner) {}

TBaseMX::TBaseMX(TComponent* AOwner, TXState* AState) : TBaseMX(AOwner) { TBaseMX::SetState(AState); }

TBaseMX::~TBaseMX() = default;

bool TBaseMX::Modified() {
  // The detail dataset is not checked, and so not posted, once the master has changes.
  if (HasChanges(MasterDataset())) return true;
  return HasChanges(DetailDataset());
}

void TBaseMX::SetApplyMode(TApplyMode Value) {
  // ApplyData runs only on a real change of mode; if it returns false the old mode stays, e.g.
  // switching amInsert to amDelete with a failing apply keeps amInsert.
  if (Value != FApplyMode && ApplyData()) FApplyMode = Value;
}

TValidateDataSet& TBaseMX::ValidateDataSet() {
  // HasValidateDataSet stays false until this is first called.
  if (FValidateDataSet == nullptr) FValidateDataSet = std::make_unique<TValidateDataSet>();
  return *FValidateDataSet;
}

void TBaseMX::ValidateRowData(TDataSet& DataSet) { static_cast<void>(DataSet); }

bool TBaseMX::ValidateData() { return true; }

bool TBaseMX::ReloadData() {
  // Each event fires only when set; AfterRefreshData fires whether LoadData returned true or
  // false.
  if (FBeforeRefreshData) FBeforeRefreshData(*this);
  const bool loaded = LoadData();
  if (FAfterRefreshData) FAfterRefreshData(*this);
  return loaded;
}

}  // namespace rt::framework
