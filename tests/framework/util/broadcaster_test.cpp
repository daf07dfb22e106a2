/*
 * Tests the unit's broadcaster lifecycle. Observers made while the unit is started attach to one
 * shared broadcaster and hear each Notify in order. After Finalization the broadcaster is gone,
 * later calls do not re-create it, and starting the unit again brings a fresh one. A receiver that
 * throws surfaces as an EMorvaneException carrying the broadcaster's method and the failing
 * observer's place.
 */
#include "framework/util/broadcaster.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "framework/util/morvane_exception.h"

namespace rt::framework {
namespace {

class BroadcasterTest : public ::testing::Test {
 protected:
  void SetUp() override { TMorvaneBroadcasterUnitController::Initialization(); }
  // Finalization then Initialization leaves the unit started for the next test, even when the test
  // itself already finalized it.
  void TearDown() override {
    TMorvaneBroadcasterUnitController::Finalization();
    TMorvaneBroadcasterUnitController::Initialization();
  }
};

// What a state announcing itself does: notify only while the broadcaster is there.
void Announce(int msg, void* state) {
  // Checking availability first keeps senders silent after Finalization, where Broadcaster()
  // yields null instead of building a new broadcaster.
  if (BroadcasterAvailable()) Broadcaster()->Notify(msg, state);
}

TEST_F(BroadcasterTest, ObserversCreatedAtStartUpHearTheStateMessages) {
  std::vector<std::pair<int, void*>> heard;
  TMorvaneObserver observer;
  // The handler records message and data pointer so both order and identity can be compared.
  observer.SetOnUpdate([&](TakObserver&, int msg, void* data) { heard.emplace_back(msg, data); });
  ASSERT_NE(Broadcaster(), nullptr);
  EXPECT_EQ(Broadcaster(), Broadcaster());
  // The observer attached itself on construction; nothing subscribes it explicitly.
  EXPECT_EQ(observer.Subject(), Broadcaster());

  int state = 0;
  int collection = 0;
  Announce(msgStateConnected, &state);
  Announce(msgStateReconnected, &state);
  Announce(msgStatesClosing, &collection);
  EXPECT_EQ(heard, (std::vector<std::pair<int, void*>>{
                       {msgStateConnected, &state}, {msgStateReconnected, &state}, {msgStatesClosing, &collection}}));
}

TEST_F(BroadcasterTest, AfterShutDownTheBroadcasterIsGoneAndSendersStaySilent) {
  int heard = 0;
  auto early = std::make_unique<TMorvaneObserver>();
  early->SetOnUpdate([&](TakObserver&, int, void*) { ++heard; });
  // The early observer still exists here, so its Subject must turn null when the broadcaster goes
  // away.
  TMorvaneBroadcasterUnitController::Finalization();

  EXPECT_FALSE(BroadcasterAvailable());
  EXPECT_EQ(Broadcaster(), nullptr);
  EXPECT_EQ(Broadcaster(), nullptr);  // no re-creation by a late caller
  EXPECT_EQ(early->Subject(), nullptr);
  TMorvaneObserver late;
  EXPECT_EQ(late.Subject(), nullptr);
  Announce(msgStatesClosing, nullptr);
  EXPECT_EQ(heard, 0);
  early.reset();  // an observer outliving the broadcaster goes quietly

  // Starting the unit again brings a new broadcaster on first use.
  TMorvaneBroadcasterUnitController::Initialization();
  EXPECT_TRUE(BroadcasterAvailable());
  TMorvaneObserver again;
  EXPECT_NE(again.Subject(), nullptr);
  EXPECT_EQ(again.Subject(), Broadcaster());
}

TEST_F(BroadcasterTest, AFailingReceiverIsNamedByTheBroadcasterAndItsPlace) {
  TMorvaneObserver quiet;
  TMorvaneObserver failing;
  // quiet was created first, so failing sits at place 1, the number the message carries; the
  // runtime_error's own text is not part of it.
  failing.SetOnUpdate([](TakObserver&, int, void*) { throw std::runtime_error("login table missing"); });
  try {
    Announce(msgStateConnected, nullptr);
    FAIL() << "no exception";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(), u"TMorvaneBroadcaster.Notify: 1");
  }
}

}  // namespace
}  // namespace rt::framework
