#pragma once
// Unit BaseMX: TBaseMX, the base of data models that combine several record
// objects into a master and a detail client dataset over one state, with a
// validation error list, an apply mode and refresh events.

#include <exception>
#include <functional>
#include <memory>

#include "framework/queries/component.h"
#include "framework/queries/data_set.h"
#include "framework/queries/validate_data_set.h"

namespace rt::framework {

class TXState;
class TClientDataSet;
class TBaseMX;

enum class TApplyMode : int { amInsert, amDelete };

// Asked about rows that failed validation; whether they are dealt with.
using THandleInvalidData = std::function<bool(TDataSet& DataSet, TValidateDataSet& ErrorDataSet)>;
using TBaseMXNotifyEvent = std::function<void(TBaseMX& Sender)>;

class TBaseMX : public TComponent {
 public:
  // Apply mode amInsert, no validation list, no invalid-data handler.
  explicit TBaseMX(TComponent* AOwner = nullptr);
  // The same, then the state written (through this class's SetState: a
  // constructor cannot reach a derived class's override).
  TBaseMX(TComponent* AOwner, TXState* AState);
  ~TBaseMX() override;

  String ClassName() const override { return u"TBaseMX"; }

  virtual TClientDataSet* MasterDataset() = 0;
  // None here.
  virtual TClientDataSet* DetailDataset() { return nullptr; }
  // A yes/no question of the model that nothing here asks; false here.
  virtual void GetFlag(bool& AFlag) { AFlag = false; }

  TXState* State() const { return FState; }
  virtual void SetState(TXState* Value) { FState = Value; }

  // The master's changes first; the detail's only when the master has none.
  // An open dataset's pending edit or insert is posted first.
  virtual bool Modified();

  TApplyMode ApplyMode() const { return FApplyMode; }
  // Stored only when it differs and ApplyData succeeds.
  void SetApplyMode(TApplyMode Value);

  // Owned by the model, made on the first read.
  TValidateDataSet& ValidateDataSet();
  bool HasValidateDataSet() const { return FValidateDataSet != nullptr; }

  const THandleInvalidData& HandleInvalidData() const { return FHandleInvalidData; }
  void SetHandleInvalidData(THandleInvalidData Value) { FHandleInvalidData = std::move(Value); }
  const TBaseMXNotifyEvent& BeforeRefreshData() const { return FBeforeRefreshData; }
  void SetBeforeRefreshData(TBaseMXNotifyEvent Value) { FBeforeRefreshData = std::move(Value); }
  const TBaseMXNotifyEvent& AfterRefreshData() const { return FAfterRefreshData; }
  void SetAfterRefreshData(TBaseMXNotifyEvent Value) { FAfterRefreshData = std::move(Value); }
  // The last failure a model kept for its caller; none here.
  std::exception_ptr GenericException() const { return FGenericException; }

  // Does nothing here.
  virtual void ValidateRowData(TDataSet& DataSet);
  // True here.
  virtual bool ValidateData();
  virtual bool ApplyData() = 0;
  virtual void DiscardData() = 0;
  // BeforeRefreshData, LoadData, AfterRefreshData; LoadData's result.
  bool ReloadData();

 protected:
  // Loads the model's data; false here.
  virtual bool LoadData() { return false; }
  void SetGenericException(std::exception_ptr Value) { FGenericException = std::move(Value); }

 private:
  TXState* FState = nullptr;
  std::unique_ptr<TValidateDataSet> FValidateDataSet;
  THandleInvalidData FHandleInvalidData;
  TApplyMode FApplyMode = TApplyMode::amInsert;
  std::exception_ptr FGenericException;
  TBaseMXNotifyEvent FAfterRefreshData;
  TBaseMXNotifyEvent FBeforeRefreshData;
};

}  // namespace rt::framework
