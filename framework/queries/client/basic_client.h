#pragma once
// The client datasets a query edits its rows in. TDataSetFieldClient can be
// the detail of a master query's client through a dataset field;
// TBasicClient adds the announcements of its dataset events to observers,
// the writing back of its changes with the framework's error rules, and a
// few helpers over its rows.

#include <functional>
#include <memory>

#include "framework/queries/client/client_data_set.h"
#include "framework/util/observer.h"

namespace rt::framework {

class TExtQuery;
class TDataSetProvider;

class TDataSetFieldClient : public TClientDataSet {
 public:
  explicit TDataSetFieldClient(TComponent* AOwner = nullptr) : TClientDataSet(AOwner) {}

  String ClassName() const override { return u"TDataSetFieldClient"; }

  // The owner, when it is a query; nullptr otherwise.
  TExtQuery* Query() const;
  TExtQuery* MasterFX() const { return FMasterFX; }
  void SetMasterFX(TExtQuery* Value) { FMasterFX = Value; }

  // Opening a client that has a master attaches it to the master client's
  // dataset field named like this client's query first.
  void SetActive(bool Value) override;
  // The master client and its dataset field this client is the detail of.
  TClientDataSet* DataSetFieldOwner() const { return dataSetFieldOwner_; }
  const String& DataSetFieldName() const { return dataSetFieldName_; }
  void SetDataSetField(TClientDataSet* AMaster, StringView AFieldName);

 private:
  TExtQuery* FMasterFX = nullptr;
  bool FSettingDataSetField = false;
  TClientDataSet* dataSetFieldOwner_ = nullptr;
  String dataSetFieldName_;
};

class TBasicClient : public TDataSetFieldClient {
 public:
  explicit TBasicClient(TComponent* AOwner = nullptr);
  ~TBasicClient() override;

  String ClassName() const override { return u"TBasicClient"; }

  // The observers of the dataset events: message numbers as TDataSetEvent
  // numbers them, 21 when fields were created; the client is the data.
  TakSubject& EventSubject() { return *FEventSubject; }
  // The message of the last row whose write failed.
  const String& ReconciledError() const { return FReconciledError; }
  bool ReRaiseReconcileError() const { return FReRaiseReconcileError; }
  void SetReRaiseReconcileError(bool Value) { FReRaiseReconcileError = Value; }
  // Runs after every activation of the client.
  using TNotifyEvent = std::function<void(TBasicClient& Sender)>;
  void SetOnClientActive(TNotifyEvent Value) { FOnClientActive = std::move(Value); }

  // The provider the rows come from and the changes go to.
  TDataSetProvider* DataSetProvider() const { return provider_; }
  void SetDataSetProvider(TDataSetProvider* AProvider);

  void SetActive(bool Value) override;

  // Writes the pending changes; every apply stops at the first failing row
  // (MaxErrors is not used). The number of failed rows; fails when a row
  // failed and ReRaiseReconcileError is on, and on any other failure, with
  // the query's values and statements in the message.
  int ApplyUpdates(int MaxErrors);
  bool ExtApplyUpdates();
  bool ExtApplyUpdates(int& RecErrCount);
  bool UpdatesPending();

  // Moves to record ARecNo; whether the client holds rows. Fails with the
  // caller's name (AFunction) when the record cannot be reached.
  bool LocateByRecNo(int ARecNo, const String& AFunction);
  void DeleteAll();
  // Every row's value of the field, joined by ","; empty for a closed client.
  String GetValuesAsCSV(const String& AFieldName);
  // The field definitions, then every row, of another client dataset.
  void Assign(TClientDataSet& Source);
  // Fresh field definitions (after the query's CreateSQL when DoCreateSQL)
  // and a field for each; announces message 21.
  void CreateFieldDefs(bool DoCreateSQL);
  // Announces message 21 (fields created).
  void NotifyFieldsCreated();

 protected:
  void DoEvent(TDataSetEvent AEvent) override;

 private:
  int ApplyOnce();

  std::unique_ptr<TakSubject> FEventSubject;
  String FReconciledError;
  bool FReRaiseReconcileError = true;
  TNotifyEvent FOnClientActive;
  TDataSetProvider* provider_ = nullptr;
};

// The message number of "fields created".
inline constexpr int kClientFieldsCreated = 21;

}  // namespace rt::framework
