/*
 * Tests the notification centre singleton. Create returns one shared instance, calling Free on it
 * throws, and only the unit controller's Finalization destroys it. DoNotify walks subscribers from
 * the last added to the first, and each hears only the types in its set. A subscriber that reports
 * the event handled keeps it from subscribers added earlier. Subscriber writes each call into a
 * shared journal and can be made to handle, fail, refuse its set or run extra work during the
 * walk.
 */
#include "framework/util/notification.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/util/single_instance_exception.h"

namespace rt::framework {
namespace {

class Subscriber : public INotificationSubscriber {
 public:
  Subscriber(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}

  TNotificationSet GetNotifications() const override { return notifications_; }
  // Add hands the wanted set to this setter; when it throws, Add returns -1 and keeps nothing.
  void SetNotifications(TNotificationSet value) override {
    if (refuseSet) throw std::runtime_error("refused");
    notifications_ = value;
  }
  void Notify(void* sender, TNotificationType notifyEvent, void*, bool& handled) override {
    journal_.push_back(name_ + " " + std::to_string(static_cast<int>(notifyEvent)));
    lastSender = sender;
    if (action) action();
    if (fails) throw std::runtime_error("subscriber failed");
    // handled is set only after the failure point, so a failing subscriber never marks the event
    // handled.
    handled = handles;
  }

  bool handles = false;
  bool fails = false;
  bool refuseSet = false;
  void* lastSender = nullptr;
  std::function<void()> action;

 private:
  std::string name_;
  std::vector<std::string>& journal_;
  TNotificationSet notifications_;
};

class NotificationTest : public ::testing::Test {
 protected:
  void SetUp() override { TNotificationSMXUnitController::Initialization(); }
  // Finalization destroys the singleton and Initialization makes a fresh one available, so no
  // subscriber from one test is left in the next.
  void TearDown() override {
    TNotificationSMXUnitController::Finalization();
    TNotificationSMXUnitController::Initialization();
  }

  TNotificationSMX& Centre() { return *NotificationSMX(); }

  std::vector<std::string> journal;
  Subscriber a{"a", journal};
  Subscriber b{"b", journal};
  Subscriber c{"c", journal};
  const TNotificationSet login{TNotificationType::ntLogin};
};

TEST_F(NotificationTest, ThereIsOneInstanceThatOnlyShutDownFrees) {
  TNotificationSMX* first = TNotificationSMX::Create();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TNotificationSMX::Create(), first);
  EXPECT_EQ(NotificationSMX(), first);
  try {
    first->Free();
    FAIL() << "no exception";
  } catch (const ESingleInstanceFree& e) {
    EXPECT_EQ(e.Message(),
              u"TNotificationSMX: Don't Free the TNotificationSMX Singleton. It'll be Freed automatically!");
  }
  EXPECT_EQ(TNotificationSMX::Create(), first);

  // Once finalized, Create makes no new instance and returns null.
  TNotificationSMXUnitController::Finalization();
  EXPECT_EQ(TNotificationSMX::Create(), nullptr);
  EXPECT_EQ(NotificationSMX(), nullptr);
}

// Add returns the subscriber's position. Adding a again moves it to the end at 2 without a
// duplicate, so the walk from the end runs a, c, b.
TEST_F(NotificationTest, TheLastAddedHearsFirstAndReAddingMovesToTheEnd) {
  EXPECT_EQ(Centre().Add(&a, login), 0);
  EXPECT_EQ(Centre().Add(&b, login), 1);
  EXPECT_EQ(Centre().Add(&c, login), 2);
  EXPECT_EQ(Centre().Add(&a, login), 2);
  EXPECT_EQ(Centre().Count(), 3u);
  int sender = 0;
  Centre().DoNotify(&sender, TNotificationType::ntLogin, nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"a 0", "c 0", "b 0"}));
  EXPECT_EQ(b.lastSender, &sender);
}

TEST_F(NotificationTest, OnlyInterestedSubscribersHearAndHandlingHidesTheEventFromEarlierOnes) {
  Centre().Add(&a, {TNotificationType::ntLogin, TNotificationType::ntLogout});
  Centre().Add(&b, {TNotificationType::ntLogout});
  Centre().Add(&c, {TNotificationType::ntLogout, TNotificationType::ntLanguageChanged});
  Centre().DoNotify(nullptr, TNotificationType::ntLogin, nullptr);
  // No subscriber wants ntProjectChangeCancel, so nobody hears it.
  Centre().DoNotify(nullptr, TNotificationType::ntProjectChangeCancel, nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"a 0"}));

  journal.clear();
  // b handles ntLogout, so a, which was added before b, never hears it.
  b.handles = true;
  Centre().DoNotify(nullptr, TNotificationType::ntLogout, nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"c 1", "b 1"}));
}

TEST_F(NotificationTest, AFailingSubscriberDoesNotStopTheWalk) {
  Centre().Add(&a, login);
  Centre().Add(&b, login);
  b.fails = true;
  b.handles = true;  // a failure is no handling
  // b throws after setting nothing; the walk catches the failure and still reaches a.
  Centre().DoNotify(nullptr, TNotificationType::ntLogin, nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"b 0", "a 0"}));
}

TEST_F(NotificationTest, AddRefusesNoneAndSubscribersThatFail) {
  EXPECT_EQ(Centre().Add(nullptr, login), -1);
  a.refuseSet = true;
  EXPECT_EQ(Centre().Add(&a, login), -1);
  EXPECT_EQ(Centre().Count(), 0u);
}

TEST_F(NotificationTest, SubscribersRemovedDuringTheWalkAreSkipped) {
  Centre().Add(&a, login);
  Centre().Add(&b, login);
  Centre().Add(&c, login);
  // While being notified, c removes itself and b. b has not yet been reached, so it is skipped,
  // and a still hears.
  c.action = [&] {
    Centre().Remove(&c);
    Centre().Remove(&b);
  };
  Centre().DoNotify(nullptr, TNotificationType::ntLogin, nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"c 0", "a 0"}));
  EXPECT_EQ(Centre().Count(), 1u);
}

}  // namespace
}  // namespace rt::framework
