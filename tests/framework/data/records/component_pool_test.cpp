// The component pool: its metadata (named by the caller, shared on the
// default state, keyed by instance, class, server and connection), Get and
// Put of queries and data models, the refusal of other classes, the
// capacity of 50, and the accessor that gives none without a pool.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/data/records/base_cash_box_fx.h"
#include "framework/data/records/component_pool.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/util/morvane_exception.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using testing::ReadOnlyScriptedState;
using testing::ScriptedState;

// A state on another connection.
class OtherConnectionState : public ScriptedState {
 public:
  // Answers a server process id other than the 51 that the scripted states put into the metadata,
  // so a lookup keyed by connection must miss on this state.
  int SPID() override { return 77; }
};

// Is the smallest concrete data model: it has no master dataset, applying always succeeds and
// discarding does nothing. It serves both to show that models pool like queries and, when built
// without a state, to show that Put refuses a model that has no connection.
class TPoolProbeMX final : public TBaseMX {
 public:
  using TBaseMX::TBaseMX;
  String ClassName() const override { return u"TPoolProbeMX"; }
  TClientDataSet* MasterDataset() override { return nullptr; }
  bool ApplyData() override { return true; }
  void DiscardData() override {}
};

class ComponentPoolTest : public ::testing::Test {
 protected:
  // The framework unit lives for the whole suite, while the poolable unit is started and ended
  // around each test, so every test begins with an empty pool.
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }
  void SetUp() override { TPoolableUnitController::Initialization(); }
  void TearDown() override { TPoolableUnitController::Finalization(); }

  // Uses EXPECT_NE rather than ASSERT_NE because gtest's ASSERT macros can only be used in
  // functions that return void, and this one returns a reference.
  TComponentCollection& Pool() {
    TComponentCollection* pool = ComponentCollection();
    EXPECT_NE(pool, nullptr);
    return *pool;
  }
  // Creates the cash box with the pool's component owner as its owner; the tests never delete
  // these boxes themselves.
  TBaseCashBoxFX* NewCashBox(TXState& AState) { return new TBaseCashBoxFX(&Pool().ComponentOwner(), &AState); }

  // Is a writable scripted state, unlike the read-only one that stands for the default state, so
  // components put on it are not shared and are free again after each Get.
  ScriptedState state;
};

// Pairs the cash-box type with its class name for Get lookups; the key must match the class the
// component was put under.
const TComponentClass kCashBoxClass = ComponentClassOf<TBaseCashBoxFX>(u"TBaseCashBoxFX");

TEST_F(ComponentPoolTest, TheAccessorGivesThePoolsOneCollectionAndNoneWithoutAPool) {
  TComponentCollection* pool = ComponentCollection();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(ComponentCollection(), pool);
  EXPECT_EQ(pool->Capacity(), 50);
  EXPECT_EQ(pool->ClassName(), u"TComponentCollection");
  // Ends the pool inside the test so the accessor can be checked afterwards; TearDown then runs
  // Finalization once more.
  TPoolableUnitController::Finalization();
  EXPECT_EQ(ComponentCollection(), nullptr);
}

TEST_F(ComponentPoolTest, MetadataIsANamedSingletonSharedOnlyOnTheDefaultState) {
  ReadOnlyScriptedState defaultState;
  struct Case {
    const char* label;
    TXState* state;
    bool shared;
  };
  // The writable state gives an unshared singleton and the read-only default state a shared one;
  // in both cases the parameters carry an empty HostName and ConnectionId=51.
  const Case cases[] = {{"a state of its own", &state, false}, {"the default state", &defaultState, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::unique_ptr<TPoolMeta> meta =
        TComponentCollection::ComponentMeta(u"TCountryFX.Shared", u"TCountryFX", *c.state);
    auto* singleton = dynamic_cast<TPoolMetaSingleton*>(meta.get());
    ASSERT_NE(singleton, nullptr);
    EXPECT_EQ(singleton->Shared(), c.shared);
    EXPECT_EQ(meta->InstanceName(), u"TCountryFX.Shared");
    EXPECT_EQ(meta->Params().Lines(), (std::vector<String>{u"InstanceName=TCountryFX.Shared", u"ClassName=TCountryFX",
                                                           u"HostName=", u"ConnectionId=51"}));
  }
}

// Each lookup is keyed by class, instance name and connection together, and a hit hands back the
// same pointer while leaving the item free.
TEST_F(ComponentPoolTest, APutComponentIsFoundByClassNameAndConnectionAndStaysFree) {
  TBaseCashBoxFX* cashBox = NewCashBox(state);
  Pool().Put(*cashBox, u"TCashBoxFX.Shared");
  ASSERT_EQ(Pool().Count(), 1);
  EXPECT_FALSE(Pool().Item(0).PoolMeta().InUse());
  EXPECT_EQ(dynamic_cast<TComponentItem&>(Pool().Item(0)).Component(), cashBox);

  // This state's SPID of 77 differs from 51, so the "another connection" case below misses even
  // though its class and name match.
  OtherConnectionState other;
  struct Case {
    const char* label;
    TComponentClass cls;
    const char16_t* name;
    TXState* on;
    bool found;
  };
  const Case cases[] = {
      {"the same class, name and connection", kCashBoxClass, u"TCashBoxFX.Shared", &state, true},
      {"asked again", kCashBoxClass, u"TCashBoxFX.Shared", &state, true},
      {"another name", kCashBoxClass, u"TCashBoxFX.SharedActive", &state, false},
      {"another class", ComponentClassOf<TExtQuery>(u"TExtQuery"), u"TCashBoxFX.Shared", &state, false},
      {"another connection", kCashBoxClass, u"TCashBoxFX.Shared", &other, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A miss returns nullptr and adds no item, which is why Count stays at 1 after all five cases.
    EXPECT_EQ(Pool().Get(c.cls, c.name, *c.on), c.found ? cashBox : nullptr);
    EXPECT_FALSE(Pool().Item(0).PoolMeta().InUse()) << "free again at once";
    EXPECT_EQ(Pool().Count(), 1);
  }
}

// Put on the default state marks the item in use straight away, and repeated Gets on that state
// return the one shared component instead of refusing it.
TEST_F(ComponentPoolTest, OnTheDefaultStateTheComponentIsSharedAndStaysInUse) {
  ReadOnlyScriptedState defaultState;
  TBaseCashBoxFX* cashBox = NewCashBox(defaultState);
  Pool().Put(*cashBox, u"TCashBoxFX.Shared");
  EXPECT_TRUE(Pool().Item(0).PoolMeta().InUse());
  EXPECT_EQ(Pool().Get(kCashBoxClass, u"TCashBoxFX.Shared", defaultState), cashBox);
  EXPECT_EQ(Pool().Get(kCashBoxClass, u"TCashBoxFX.Shared", defaultState), cashBox);
}

TEST_F(ComponentPoolTest, ADataModelIsPooledLikeAQuery) {
  auto* model = new TPoolProbeMX(&Pool().ComponentOwner(), &state);
  Pool().Put(*model, u"TPoolProbeMX.Shared");
  EXPECT_EQ(Pool().Get(ComponentClassOf<TPoolProbeMX>(u"TPoolProbeMX"), u"TPoolProbeMX.Shared", state), model);
}

TEST_F(ComponentPoolTest, OnlyQueriesAndDataModelsArePooled) {
  // Each refusal is prefixed with the operation, for example "TComponentCollection.Get: Currently
  // only …".
  const std::string expected = "Currently only TBaseMX and TBaseQuery or any derived classes supported!";
  struct Case {
    const char* label;
    std::function<void()> call;
    const char* operation;
  };
  TComponent plain;
  // Is default-constructed, so it has no state and therefore no connection to key the pool entry
  // on.
  TPoolProbeMX stateless;
  const Case cases[] = {
      {"Get of a plain component class", [&] { Pool().Get(ComponentClassOf<TComponent>(u"TComponent"), u"X", state); },
       "Get"},
      {"Get of a dataset that is no query",
       [&] { Pool().Get(ComponentClassOf<TValidateDataSet>(u"TValidateDataSet"), u"X", state); }, "Get"},
      {"Put of a plain component", [&] { Pool().Put(plain, u"X"); }, "Put"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      c.call();
      ADD_FAILURE() << "no failure";
    } catch (const EMorvaneException& e) {
      EXPECT_EQ(std::string(e.what()), "TComponentCollection." + std::string(c.operation) + ": " + expected);
    }
    // A refused Get or Put leaves no item behind.
    EXPECT_EQ(Pool().Count(), 0);
  }
  // Here only the exception type is checked; the message of this refusal is not compared.
  EXPECT_THROW(Pool().Put(stateless, u"X"), EMorvaneException) << "a model without a state has no connection";
  EXPECT_EQ(Pool().Count(), 0);
}

TEST_F(ComponentPoolTest, TheFiftyFirstComponentFindsThePoolFull) {
  // Fills the pool with the names Shared0 to Shared49, following the miss-then-put order callers
  // use; the count of 50 afterwards shows that misses take no room.
  for (int i = 0; i < 50; ++i) {
    const String name = u"Shared" + FromAscii(std::to_string(i));
    ASSERT_EQ(Pool().Get(kCashBoxClass, name, state), nullptr);
    Pool().Put(*NewCashBox(state), name);
  }
  EXPECT_EQ(Pool().Count(), 50);
  try {
    // The first new name after 50 items is the 51st, and even the lookup throws; the message names
    // the capacity and quotes the name 'Shared50'.
    Pool().Get(kCashBoxClass, u"Shared50", state);
    ADD_FAILURE() << "a full pool must refuse";
  } catch (const std::exception& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("Capacity range overflow: Capacity = 50."), std::string::npos) << text;
    EXPECT_NE(text.find("'Shared50'"), std::string::npos) << text;
  }
  // The overflow leaves existing entries usable, so Shared49 is still found after the refusal.
  EXPECT_NE(Pool().Get(kCashBoxClass, u"Shared49", state), nullptr) << "a pooled one is still found";
}

}  // namespace
}  // namespace rt::framework
