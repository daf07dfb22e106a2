// TBaseMX, the data model base: its defaults, the apply mode that only
// changes when the data could be applied, the validation list made on first
// read, the reload with its events, and Modified over the master and detail
// datasets (a pending edit counts once posted).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/records/base_mx.h"
#include "framework/queries/client/client_data_set.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using db::Value;

// A dataset of one column with one row and no pending change.
void MakeOneRow(TClientDataSet& data) {
  // One integer column named Id, then CreateDataSet, which has to come before a row can be
  // appended.
  data.FieldDefs() = {{u"Id", TFieldType::ftInteger, 0, false}};
  data.CreateDataSet();
  data.Append();
  data.SetFieldValue(u"Id", Value::Integer(1));
  // Posting ends the insert, and MergeChangeLog then clears the change log, so this single row no
  // longer counts as a change and Modified over this dataset starts false.
  data.Post();
  data.MergeChangeLog();
}

// A test double: both datasets come from public fields, ApplyData counts its calls and returns
// applyResult, and LoadData returns loadResult after recording "load" in trace when one is set.
class TProbeMX final : public TBaseMX {
 public:
  using TBaseMX::TBaseMX;
  TClientDataSet* MasterDataset() override { return master; }
  TClientDataSet* DetailDataset() override { return detail; }
  bool ApplyData() override {
    ++applied;
    return applyResult;
  }
  void DiscardData() override {}

  TClientDataSet* master = nullptr;
  TClientDataSet* detail = nullptr;
  bool applyResult = true;
  int applied = 0;
  bool loadResult = true;
  // Left null, LoadData records nothing, as in the plain reload at the end of the reload test.
  std::vector<std::string>* trace = nullptr;

 protected:
  bool LoadData() override {
    if (trace != nullptr) trace->push_back("load");
    return loadResult;
  }
};

TEST(BaseMXTest, ANewModelInsertsHasNoValidationListAndKeepsTheGivenState) {
  testing::ScriptedState state;
  // No owner, and the scripted state, which State must give back as the very same pointer.
  TProbeMX model(nullptr, &state);
  EXPECT_EQ(model.ApplyMode(), TApplyMode::amInsert);
  EXPECT_FALSE(model.HasValidateDataSet());
  EXPECT_FALSE(static_cast<bool>(model.HandleInvalidData()));
  EXPECT_EQ(model.State(), &state);
  EXPECT_FALSE(static_cast<bool>(model.GenericException()));
  // The first read creates the list, which is why HasValidateDataSet turns from false to true here
  // and a second read gives the same object.
  TValidateDataSet& list = model.ValidateDataSet();
  EXPECT_TRUE(model.HasValidateDataSet());
  EXPECT_EQ(&model.ValidateDataSet(), &list) << "made once";
  EXPECT_EQ(model.DetailDataset(), nullptr);
  // With no detail and an empty validation list, validation passes.
  EXPECT_TRUE(model.ValidateData());
  bool flag = true;
  // The flag starts true, so a false result shows GetFlag wrote it.
  model.GetFlag(flag);
  EXPECT_FALSE(flag);
}

TEST(BaseMXTest, TheApplyModeChangesOnlyWhenItDiffersAndTheDataWasApplied) {
  struct Case {
    const char* label;
    TApplyMode value;
    bool applyResult;
    TApplyMode expected;
    int applies;
  };
  // The default mode is amInsert. Asking for it again skips ApplyData (0 calls), while a failed
  // apply still counts its single call but keeps amInsert.
  const Case cases[] = {
      {"another mode, applied", TApplyMode::amDelete, true, TApplyMode::amDelete, 1},
      {"another mode, not applied", TApplyMode::amDelete, false, TApplyMode::amInsert, 1},
      {"the same mode", TApplyMode::amInsert, true, TApplyMode::amInsert, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh model for each case, so applied starts at zero.
    TProbeMX model;
    model.applyResult = c.applyResult;
    model.SetApplyMode(c.value);
    EXPECT_EQ(model.ApplyMode(), c.expected);
    EXPECT_EQ(model.applied, c.applies);
  }
}

TEST(BaseMXTest, ReloadRaisesItsEventsAroundTheLoadAndGivesItsResult) {
  for (bool loaded : {true, false}) {
    std::vector<std::string> trace;
    TProbeMX model;
    model.trace = &trace;
    model.loadResult = loaded;
    // The handler gets the model itself as sender.
    model.SetBeforeRefreshData([&](TBaseMX& sender) {
      EXPECT_EQ(&sender, &model);
      trace.push_back("before");
    });
    model.SetAfterRefreshData([&](TBaseMX&) { trace.push_back("after"); });
    EXPECT_EQ(model.ReloadData(), loaded);
    // The after event runs even when the load returns false, so the order is the same for both
    // results.
    EXPECT_EQ(trace, (std::vector<std::string>{"before", "load", "after"}));
  }
  TProbeMX plain;
  // With no handlers set, the result is loadResult's default of true.
  EXPECT_TRUE(plain.ReloadData()) << "without events only the load runs";
}

TEST(BaseMXTest, ModifiedLooksAtTheMasterThenTheDetail) {
  enum class Change { kNone, kApplied, kPendingEdit, kClosed };
  struct Case {
    const char* label;
    Change master;
    Change detail;
    bool hasDetail;
    bool expected;
  };
  const Case cases[] = {
      {"nothing changed", Change::kNone, Change::kNone, true, false},
      {"a changed master", Change::kApplied, Change::kNone, true, true},
      {"a changed detail", Change::kNone, Change::kApplied, true, true},
      {"an unposted edit of the master", Change::kPendingEdit, Change::kNone, true, true},
      {"an unposted edit of the detail", Change::kNone, Change::kPendingEdit, true, true},
      {"no detail", Change::kNone, Change::kNone, false, false},
      {"a closed master", Change::kClosed, Change::kNone, true, false},
  };
  // Each dataset starts as MakeOneRow's one clean row. kApplied posts a change, kPendingEdit
  // leaves the dataset in dsEdit without posting, and kClosed closes it.
  auto prepare = [](TClientDataSet& data, Change change) {
    MakeOneRow(data);
    switch (change) {
      case Change::kNone: break;
      case Change::kApplied:
        data.Edit();
        data.SetFieldValue(u"Id", Value::Integer(2));
        data.Post();
        break;
      case Change::kPendingEdit:
        data.Edit();
        data.SetFieldValue(u"Id", Value::Integer(3));
        break;
      case Change::kClosed: data.Close(); break;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TClientDataSet master;
    TClientDataSet detail;
    prepare(master, c.master);
    prepare(detail, c.detail);
    TProbeMX model;
    model.master = &master;
    // Without a detail, Modified gets a null detail dataset and must still answer from the master
    // alone.
    model.detail = c.hasDetail ? &detail : nullptr;
    EXPECT_EQ(model.Modified(), c.expected);
    // Whatever the case, Modified leaves the master out of dsEdit, so an unposted master edit gets
    // posted and is then seen as a change.
    EXPECT_NE(master.DataSetState(), TDataSetState::dsEdit) << "a pending edit is posted";
  }
}

// The detail is put in dsEdit without a post. After Modified returns true on the master, the
// detail is still editing, so the check stops at the master and never posts the detail.
TEST(BaseMXTest, AChangedMasterLeavesTheDetailAlone) {
  TClientDataSet master;
  TClientDataSet detail;
  MakeOneRow(master);
  MakeOneRow(detail);
  master.Edit();
  master.SetFieldValue(u"Id", Value::Integer(2));
  master.Post();
  detail.Edit();
  TProbeMX model;
  model.master = &master;
  model.detail = &detail;
  EXPECT_TRUE(model.Modified());
  EXPECT_EQ(detail.DataSetState(), TDataSetState::dsEdit) << "the detail is not looked at";
}

}  // namespace
}  // namespace rt::framework
