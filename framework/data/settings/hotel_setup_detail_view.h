#pragma once
// A detail list of the settings screen: the rows of a full list (every
// hotel's own values, or every change) whose setting row number equals the
// master's current row's. The client datasets do not filter rows
// themselves, so the view is a dataset of its own, read from the full list
// whenever the filter changes; its Filter text and Filtered flag say what it
// shows ("HotelSetupNumber=12", "HotelSetupNumber=-666" while the master is
// closed).

#include <memory>
#include <vector>

#include "framework/queries/client/client_data_set.h"

namespace rt::framework {

class THotelSetupDetailView final : public TRowSource {
 public:
  // The number no setting row has: the view is empty.
  static constexpr int kNoMasterRow = -666;

  // AFull is kept, not owned; AKeyField names the setting row's number in it.
  THotelSetupDetailView(TClientDataSet& AFull, StringView AKeyField);
  ~THotelSetupDetailView() override;

  TClientDataSet& DataSet() { return *FView; }
  // Shows the rows of setting row ANumber (kNoMasterRow: none).
  void Filter(int ANumber);
  int Number() const { return FNumber; }

  void GetRows(std::vector<TFieldDef>& AFieldDefs, std::vector<std::vector<db::Value>>& ARows) override;

 private:
  TClientDataSet& FFull;
  String FKeyField;
  int FNumber = kNoMasterRow;
  std::unique_ptr<TClientDataSet> FView;
};

}  // namespace rt::framework
