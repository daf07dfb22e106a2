/*
 * Tests the subject and observer pair. A subject keeps an ordered list of observers, and each
 * observer belongs to at most one subject. The two-argument Notify calls each observer's update
 * handler and then its call handler in list order. Make builds observers whose handlers write into
 * one journal and run extra work from onUpdate. That lets tests change the list, destroy observers
 * or even the subject in the middle of a notification. Further tests cover the updating count,
 * disabling, failures and replacement by position.
 */
#include "framework/util/observer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/util/morvane_exception.h"

namespace rt::framework {
namespace {

// Observers that write "<name>.update <msg>" and "<name>.call <msg>" into one journal.
class ObserverTest : public ::testing::Test {
 protected:
  // The handlers capture the fixture and a copy of the name. onUpdate is looked up on every
  // update, so extra work can be added after the observer is made.
  std::unique_ptr<TakObserver> Make(const std::string& name) {
    auto observer = std::make_unique<TakObserver>();
    observer->SetOnUpdate([this, name](TakObserver&, int msg, void*) {
      journal.push_back(name + ".update " + std::to_string(msg));
      if (auto it = onUpdate.find(name); it != onUpdate.end()) it->second();
    });
    observer->SetOnCall([this, name](TakObserver&, int msg, void*, const std::vector<TTaggedValue>&) {
      journal.push_back(name + ".call " + std::to_string(msg));
    });
    return observer;
  }

  std::vector<std::string> journal;
  // Extra work an observer does when it gets an Update.
  std::map<std::string, std::function<void()>> onUpdate;
};

TEST_F(ObserverTest, EachObserverGetsUpdateThenCallInListOrder) {
  TakSubject subject;
  auto a = Make("a");
  auto b = Make("b");
  subject.Attach(a.get());
  subject.Attach(b.get());
  subject.Notify(41, nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.update 41", "a.call 41", "b.update 41", "b.call 41"}));
}

// The two-argument Notify passes a null caller to the call handler and the given pointer as the
// only value, of pointer kind.
TEST_F(ObserverTest, CallCarriesTheDataAsOnePointerValueAndNoCaller) {
  TakSubject subject;
  int state = 0;
  void* seenCaller = &state;
  std::vector<TTaggedValue> seen;
  TakObserver observer;
  observer.SetOnCall([&](TakObserver& sender, int, void* caller, const std::vector<TTaggedValue>& data) {
    EXPECT_EQ(&sender, &observer);
    seenCaller = caller;
    seen = data;
  });
  subject.Attach(&observer);
  subject.Notify(40, &state);
  EXPECT_EQ(seenCaller, nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Get<TVarKind::vtPointer>(), &state);

  // The other form hands caller and values through as given.
  subject.Notify(7, &state, {TTaggedValue::Integer(3), TTaggedValue::Boolean(true)});
  EXPECT_EQ(seenCaller, &state);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Get<TVarKind::vtInteger>(), 3);
}

// Attach ignores null and an observer already listed. Attaching to a second subject removes the
// observer from the first, and SetSubject makes the same move from the observer's side.
TEST_F(ObserverTest, AttachKeepsAnObserverOnceAndInOneSubjectOnly) {
  TakSubject first;
  TakSubject second;
  auto a = Make("a");
  first.Attach(a.get());
  first.Attach(a.get());
  first.Attach(nullptr);
  EXPECT_EQ(first.Count(), 1u);
  EXPECT_EQ(a->Subject(), &first);

  second.Attach(a.get());
  EXPECT_EQ(first.Count(), 0u);
  EXPECT_EQ(second.Count(), 1u);
  EXPECT_EQ(a->Subject(), &second);

  a->SetSubject(&first);
  EXPECT_TRUE(first.HasObserver(a.get()));
  EXPECT_FALSE(second.HasObserver(a.get()));

  // Detaching from a subject it is not in leaves the observer where it is.
  second.Detach(a.get());
  EXPECT_EQ(a->Subject(), &first);
  // SetSubject(nullptr) removes the observer from its current subject.
  a->SetSubject(nullptr);
  EXPECT_EQ(a->Subject(), nullptr);
  EXPECT_EQ(first.Count(), 0u);
}

// A destroyed observer takes itself off its subject's list, and a destroyed subject sets every
// remaining observer's subject to null.
TEST_F(ObserverTest, DestroyedObserversLeaveAndDestroyedSubjectsReleaseTheirObservers) {
  auto a = Make("a");
  auto b = Make("b");
  {
    TakSubject subject;
    subject.Attach(a.get());
    subject.Attach(b.get());
    b.reset();
    EXPECT_EQ(subject.Count(), 1u);
    subject.Notify(1, nullptr);
  }
  EXPECT_EQ(a->Subject(), nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.update 1", "a.call 1"}));
}

// Update counts nest: while the count is above zero the update handler is skipped but the call
// handler still runs. A surplus EndUpdate leaves the count at zero.
TEST_F(ObserverTest, AnUpdatingObserverStillGetsCalls) {
  TakSubject subject;
  auto a = Make("a");
  subject.Attach(a.get());
  a->BeginUpdate();
  a->BeginUpdate();
  a->EndUpdate();
  EXPECT_TRUE(a->IsUpdating());
  subject.Notify(1, nullptr);
  a->EndUpdate();
  a->EndUpdate();  // stays at zero
  EXPECT_FALSE(a->IsUpdating());
  subject.Notify(2, nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.call 1", "a.update 2", "a.call 2"}));
}

// A disabled subject notifies nobody in either form. The three-argument form calls only the call
// handler, never update.
TEST_F(ObserverTest, ADisabledSubjectCallsNobody) {
  TakSubject subject;
  auto a = Make("a");
  subject.Attach(a.get());
  subject.SetEnabled(false);
  subject.Notify(1, nullptr);
  subject.Notify(1, nullptr, {});
  EXPECT_TRUE(journal.empty());
  subject.SetEnabled(true);
  subject.Notify(1, nullptr, {});
  EXPECT_EQ(journal, (std::vector<std::string>{"a.call 1"}));
}

// Each case changes the list once, from inside b's update handler. The running notification goes
// on over what is still attached, and the next one shows the changed list. If b detaches itself,
// it loses its own call; detaching c stops the walk after b; detaching a, already passed, changes
// nothing yet. Destroying or clearing ends the walk after b's update, and a newcomer is heard only
// the next time.
TEST_F(ObserverTest, ObserversThatChangeTheListDuringANotificationDoNotBreakIt) {
  struct Case {
    const char* what;
    // Runs when "b" gets its Update; may change the list.
    std::function<void(TakSubject&, std::map<std::string, std::unique_ptr<TakObserver>>&)> action;
    std::vector<std::string> first;   // journal of the notification that changes the list
    std::vector<std::string> second;  // journal of the next one
  };
  using Observers = std::map<std::string, std::unique_ptr<TakObserver>>;
  const Case cases[] = {
      {"b detaches itself",
       [](TakSubject& s, Observers& o) { s.Detach(o["b"].get()); },
       {"a.update 1", "a.call 1", "b.update 1", "c.update 1", "c.call 1"},
       {"a.update 2", "a.call 2", "c.update 2", "c.call 2"}},
      {"b detaches the next",
       [](TakSubject& s, Observers& o) { s.Detach(o["c"].get()); },
       {"a.update 1", "a.call 1", "b.update 1", "b.call 1"},
       {"a.update 2", "a.call 2", "b.update 2", "b.call 2"}},
      {"b detaches the one before",
       [](TakSubject& s, Observers& o) { s.Detach(o["a"].get()); },
       {"a.update 1", "a.call 1", "b.update 1", "b.call 1", "c.update 1", "c.call 1"},
       {"b.update 2", "b.call 2", "c.update 2", "c.call 2"}},
      {"b destroys itself and the next",
       [](TakSubject&, Observers& o) {
         o["c"].reset();
         o["b"].reset();
       },
       {"a.update 1", "a.call 1", "b.update 1"},
       {"a.update 2", "a.call 2"}},
      {"b clears the subject",
       [](TakSubject& s, Observers&) { s.Clear(); },
       {"a.update 1", "a.call 1", "b.update 1"},
       {}},
      {"b attaches a newcomer, heard from the next time",
       [](TakSubject& s, Observers& o) { s.Attach(o["d"].get()); },
       {"a.update 1", "a.call 1", "b.update 1", "b.call 1", "c.update 1", "c.call 1"},
       {"a.update 2", "a.call 2", "b.update 2", "b.call 2", "c.update 2", "c.call 2", "d.update 2", "d.call 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal.clear();
    onUpdate.clear();
    TakSubject subject;
    Observers observers;
    for (const char* name : {"a", "b", "c", "d"}) observers[name] = Make(name);
    for (const char* name : {"a", "b", "c"}) subject.Attach(observers[name].get());
    // done lets the action run only during the first notification, not the second.
    bool done = false;
    onUpdate["b"] = [&] {
      if (!done) c.action(subject, observers);
      done = true;
    };
    subject.Notify(1, nullptr);
    EXPECT_EQ(journal, c.first);
    journal.clear();
    subject.Notify(2, nullptr);
    EXPECT_EQ(journal, c.second);
  }
}

// Destroying the subject during its own Notify stops the walk without touching the subject again,
// and both observers are left with no subject.
TEST_F(ObserverTest, AnObserverMayDestroyTheSubjectThatNotifiesIt) {
  auto subject = std::make_unique<TakSubject>();
  auto a = Make("a");
  auto b = Make("b");
  subject->Attach(a.get());
  subject->Attach(b.get());
  onUpdate["a"] = [&] { subject.reset(); };
  subject->Notify(1, nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.update 1"}));
  EXPECT_EQ(a->Subject(), nullptr);
  EXPECT_EQ(b->Subject(), nullptr);
}

struct ObserverFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// In the two-argument Notify, a failing update handler stops the walk. The failure is wrapped in
// an EMorvaneException whose message holds only the failing observer's index, and the original
// failure is nested inside it. The three-argument form lets the failure through unwrapped.
TEST_F(ObserverTest, AFailingObserverEndsTheNotificationWithTheSubjectAndIndex) {
  TakSubject subject;
  auto a = Make("a");
  auto b = Make("b");
  auto c = Make("c");
  for (auto* o : {a.get(), b.get(), c.get()}) subject.Attach(o);
  onUpdate["b"] = [] { throw ObserverFault("%s%n disk full"); };
  try {
    subject.Notify(5, nullptr);
    FAIL() << "no exception";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(), u"TakSubject.Notify: 1");
    // The observer's own failure stays reachable.
    EXPECT_THROW(std::rethrow_if_nested(e), ObserverFault);
  }
  EXPECT_EQ(journal, (std::vector<std::string>{"a.update 5", "a.call 5", "b.update 5"}));

  // The other form passes failures on unchanged.
  journal.clear();
  TakObserver failing;
  failing.SetOnCall([](TakObserver&, int, void*, const std::vector<TTaggedValue>&) { throw ObserverFault("x"); });
  // Putting failing at index 1 in place of b means a's call runs before the throw.
  subject.SetItem(1, &failing);
  EXPECT_THROW(subject.Notify(6, nullptr, {}), ObserverFault);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.call 6"}));
}

// Item and SetItem accept only an index below Count. SetItem detaches the old observer and
// attaches the new one, and it refuses null or an observer already at another place.
TEST_F(ObserverTest, ItemsReadAndReplaceByPosition) {
  TakSubject subject;
  auto a = Make("a");
  auto b = Make("b");
  auto c = Make("c");
  subject.Attach(a.get());
  subject.Attach(b.get());
  EXPECT_EQ(subject.Item(1), b.get());
  EXPECT_THROW((void)subject.Item(2), EMorvaneException);

  subject.SetItem(0, c.get());
  EXPECT_EQ(subject.Item(0), c.get());
  EXPECT_EQ(c->Subject(), &subject);
  EXPECT_EQ(a->Subject(), nullptr);
  EXPECT_EQ(subject.Count(), 2u);

  // No observer twice, no hole, no place past the end.
  EXPECT_THROW(subject.SetItem(0, b.get()), EMorvaneException);
  EXPECT_THROW(subject.SetItem(0, nullptr), EMorvaneException);
  EXPECT_THROW(subject.SetItem(2, a.get()), EMorvaneException);
  subject.SetItem(1, b.get());  // itself: nothing changes
  EXPECT_EQ(subject.Item(1), b.get());
  EXPECT_EQ(subject.Count(), 2u);
}

TEST_F(ObserverTest, CreateAttachedAndClear) {
  TakSubject subject;
  int updates = 0;
  // CreateAttached returns a caller-owned observer already attached, with the given update
  // handler.
  std::unique_ptr<TakObserver> created = subject.CreateAttached([&](TakObserver&, int, void*) { ++updates; });
  auto a = Make("a");
  subject.Attach(a.get());
  EXPECT_EQ(created->Subject(), &subject);
  subject.Notify(1, nullptr);
  EXPECT_EQ(updates, 1);

  // Clear detaches every observer and sets each one's subject to null, so later notifications
  // reach nobody.
  subject.Clear();
  EXPECT_EQ(subject.Count(), 0u);
  EXPECT_EQ(created->Subject(), nullptr);
  EXPECT_EQ(a->Subject(), nullptr);
  subject.Notify(2, nullptr);
  EXPECT_EQ(updates, 1);
}

}  // namespace
}  // namespace rt::framework
