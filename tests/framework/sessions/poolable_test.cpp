/*
 * Tests the pool of reusable items that the session code builds on. A collection looks up a free,
 * compatible item for a request's metadata and otherwise leaves that metadata with the caller to
 * build a new item. Returning an item frees its metadata, and a range's release runs the recycling
 * of idle ranges. The tests cover that reuse, the refusals for conflicts, overflow and invalid
 * metadata, the factory's checks on range terms, minute arithmetic, the process-wide pool's life
 * cycle, and the masking of secret values wherever parameters are printed. The fixture's
 * environment supplies a clock that tests move forward by hand.
 */
#include "framework/sessions/poolable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/sessions/session_exceptions.h"
#include "framework/util/morvane_exception.h"
#include "tests/framework/sessions/session_test_support.h"

namespace rt::framework {
namespace {

using testing::FakeState;
using ::testing::HasSubstr;
using ::testing::Not;

// The password put into every request's parameters, in a narrow and a UTF-16 form: the narrow one
// is searched for in what(), which is a narrow string, to prove that it never leaks into an error.
constexpr char kSecret[] = "Pa55-Secret";
constexpr char16_t kSecret16[] = u"Pa55-Secret";

// An item that holds a state, as the state pool's items do.
class TTestStateItem : public TPoolableItem {
 public:
  static constexpr const char16_t* kClassName = u"TTestStateItem";
  TTestStateItem(TPoolableCollection& collection, std::unique_ptr<TPoolMeta> meta)
      : TPoolableItem(collection, std::move(meta)) {
    // Links the state back to its item, so that Give and the tests can reach the item and its
    // PoolMeta from a FakeState alone.
    state.SetPoolStateItem(this);
  }
  String ClassName() const override { return kClassName; }
  FakeState state;
};

// A collection on the state pool's terms: 30 items, free ranges recycled
// after 30 minutes each time a range is released.
class TTestStateCollection : public TPoolableCollection {
 public:
  static constexpr const char16_t* kClassName = u"TTestStateCollection";
  // The capacity of 30 is the limit that the overflow test fills; the item class tells the base
  // which type its items are.
  TTestStateCollection() : TPoolableCollection(ItemClassOf<TTestStateItem>()) { SetCapacity(30); }
  String ClassName() const override { return kClassName; }
  // The argument is in minutes. The recycling test shows that a range free for exactly 30 minutes
  // is kept and one free for 31 is deleted.
  void Recycle() override { DeleteIdleRanges(30); }

  // Builds new metadata on each call. A reserved name gets a singleton that is not shared. Any
  // other name gets a range with no count limit that is recyclable, kept at least 30 and expiring
  // after 60. The range's minimum-period event is wired to Recycle, so every release of a range
  // runs the recycling.
  std::unique_ptr<TPoolMeta> Request(StringView name, bool reserved) {
    std::unique_ptr<TPoolMeta> meta;
    if (reserved) {
      meta = TPoolMetaFactory::Singleton(name, false);
    } else {
      auto range = TPoolMetaFactory::Range(name, 0, true, 30, 60);
      range->SetOnRangeMinPeriodKeepEvent([this](TPoolMetaRange&) { Recycle(); });
      meta = std::move(range);
    }
    // The parameters and their order are part of what must match for reuse: the test below shows
    // that the same lines in reverse order find nothing.
    meta->Params().Add(u"HostName=SRV");
    meta->Params().Add(u"Database=Hotel");
    meta->Params().Add(u"User_Name=audit");
    meta->Params().Add(String(u"Password=") + kSecret16);
    meta->Params().Add(u"DbAccessProvider=Dbx");
    return meta;
  }

  // Get answers with a compatible free item, or with null and the metadata left in place, which is
  // then moved into the new item.
  FakeState& Acquire(StringView name, bool reserved) {
    std::unique_ptr<TPoolMeta> meta = Request(name, reserved);
    TTestStateItem* item = Get<TTestStateItem>(meta);
    if (item == nullptr) item = &CreateItem<TTestStateItem>(std::move(meta));
    return item->state;
  }

  // Return frees the item's metadata, stamps the clock and, for a recyclable range, raises the
  // event that recycles idle ranges.
  void Give(FakeState& state) { Return(*state.PoolStateItem()); }
};

class PoolTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the environment is installed before the collection
  // exists and removed only after it is destroyed.
  testing::SessionEnv env;
  platform::ScopedEnv scoped{env};
  TTestStateCollection states;
};

// A free range serves a request of any name. The metadata takes the new name and keeps the
// previous one, and the state's title follows it.
TEST_F(PoolTest, RangesAreSharedOutOneAtATimeAndRenamedWhenReused) {
  FakeState& first = states.Acquire(u"Export", false);
  FakeState& second = states.Acquire(u"Export", false);
  EXPECT_NE(&first, &second);
  EXPECT_EQ(states.Count(), 2);

  states.Give(first);
  EXPECT_FALSE(first.PoolStateItem()->PoolMeta().InUse());
  // This reuses the returned item: the count stays at 2 and the address is that of the first
  // state.
  FakeState& third = states.Acquire(u"Report", false);
  EXPECT_EQ(&third, &first);
  EXPECT_EQ(states.Count(), 2);
  const TPoolMeta& meta = third.PoolStateItem()->PoolMeta();
  EXPECT_TRUE(meta.InUse());
  EXPECT_EQ(meta.InstanceName(), u"Report");
  EXPECT_EQ(meta.InstanceNameOld(), u"Export");
  EXPECT_EQ(third.Title(), u"Report");
}

// IDs and indexes start at zero and follow creation order.
TEST_F(PoolTest, ItemsAreNumberedInCreationOrder) {
  FakeState& a = states.Acquire(u"A", true);
  FakeState& b = states.Acquire(u"B", true);
  EXPECT_EQ(a.PoolStateItem()->ID(), 0);
  EXPECT_EQ(b.PoolStateItem()->ID(), 1);
  EXPECT_EQ(b.PoolStateItem()->Index(), 1);
}

TEST_F(PoolTest, ARangeWithOtherTermsOrParametersIsNotReused) {
  FakeState& first = states.Acquire(u"Export", false);
  states.Give(first);

  // Same name and parameters but a count limit of 2 instead of 0: different terms are not
  // compatible.
  std::unique_ptr<TPoolMeta> otherTerms = TPoolMetaFactory::Range(u"Export", 2, true, 30, 60);
  otherTerms->Params() = states.Request(u"Export", false)->Params();
  EXPECT_EQ(states.Get<TTestStateItem>(otherTerms), nullptr);

  std::unique_ptr<TPoolMeta> otherOrder = states.Request(u"Export", false);
  TNameValueList reordered;
  // Copies the lines from last to first; i-- > 0 counts from Count()-1 down to 0 without the
  // unsigned index wrapping past zero.
  for (std::size_t i = otherOrder->Params().Count(); i-- > 0;) reordered.Add(otherOrder->Params().Line(i));
  otherOrder->Params() = reordered;
  EXPECT_EQ(states.Get<TTestStateItem>(otherOrder), nullptr);
  // On a null answer Get does not take the metadata.
  ASSERT_NE(otherOrder, nullptr);  // left for the caller's new item
  EXPECT_FALSE(first.PoolStateItem()->PoolMeta().InUse());
}

// A request for a reserved name whose item is in use throws ERangeError. The message shows both
// items: sections are split by \r, while the parameter lines end in \r\n and the password is shown
// as *****.
TEST_F(PoolTest, AReservedStateInUseIsRefusedWithItsParametersMasked) {
  FakeState& held = states.Acquire(u"NightAuditConnection", true);
  std::unique_ptr<TPoolMeta> request = states.Request(u"NightAuditConnection", true);
  try {
    states.Get<TTestStateItem>(request);
    FAIL() << "no error";
  } catch (const ERangeError& e) {
    const String expectedParams =
        u"HostName=SRV\r\nDatabase=Hotel\r\nUser_Name=audit\r\nPassword=*****\r\nDbAccessProvider=Dbx\r\n";
    EXPECT_EQ(e.Message(),
              u"TPoolableCollection.Get: TPoolMetaSingleton.IndexOf Reserved item in use: "
              u"PoolItemMetaClass = TPoolMetaSingleton\r"
              u"New Item: InstanceName=NightAuditConnection; InUse=1; Params:\r" +
                  expectedParams + u"\rPool Item: InstanceName=NightAuditConnection; InUse=1; Params:\r" +
                  expectedParams);
    EXPECT_THAT(std::string(e.what()), Not(HasSubstr(kSecret)));
  }
  // A failing Get also consumes the caller's metadata.
  EXPECT_EQ(request, nullptr);  // consumed by the failure too
  EXPECT_EQ(states.Count(), 1);

  // Once the item is returned, the same reserved item serves the name again, and no second item is
  // made.
  states.Give(held);
  EXPECT_EQ(&states.Acquire(u"NightAuditConnection", true), &held);
  EXPECT_EQ(states.Count(), 1);
}

// Checks both orders: singleton first, then a range of the same name, and the reverse. The error
// names the metadata class of the second request, and no item is added.
TEST_F(PoolTest, AReservedNameAndARangeOfTheSameNameCannotCoexist) {
  struct Case {
    bool firstReserved;
    const char16_t* secondClass;
  };
  for (const Case c : {Case{true, u"TPoolMetaRange"}, Case{false, u"TPoolMetaSingleton"}}) {
    SCOPED_TRACE(c.firstReserved);
    TTestStateCollection fresh;
    fresh.Acquire(u"Shift", c.firstReserved);
    try {
      fresh.Acquire(u"Shift", !c.firstReserved);
      FAIL() << "no error";
    } catch (const ERangeError& e) {
      EXPECT_EQ(e.Message(),
                String(u"TTestStateItem.Get.BeforeCreateCheck Reserved item in use: PoolItemMetaClass = '") +
                    c.secondClass + u"'");
    }
    EXPECT_EQ(fresh.Count(), 1);
    // Another name is no conflict.
    fresh.Acquire(u"Other", !c.firstReserved);
    EXPECT_EQ(fresh.Count(), 2);
  }
}

TEST_F(PoolTest, ThirtyStatesFillTheCollectionAndTheNextRequestOverflows) {
  // Fills all 30 places with reserved singletons named S0 to S29.
  for (int i = 0; i < 30; ++i) states.Acquire(u"S" + FromAscii(std::to_string(i)), true);
  std::unique_ptr<TPoolMeta> request = states.Request(u"OneTooMany", false);
  try {
    states.Get<TTestStateItem>(request);
    FAIL() << "no error";
  } catch (const ERangeError& e) {
    String names;
    // The message lists every instance name in index order, joined by ", ".
    for (int i = 0; i < 30; ++i) names += (i == 0 ? u"" : u", ") + (u"S" + FromAscii(std::to_string(i)));
    EXPECT_EQ(e.Message(),
              u"TPoolableCollection.Get: TTestStateCollection.Get: Capacity range overflow: Capacity = 30. "
              u"by PoolMetaClass = 'TPoolMetaRange' and item 'OneTooMany'.\rItems in pool collection: " +
                  names + u".");
    EXPECT_THAT(std::string(e.what()), Not(HasSubstr(kSecret)));
  }
  EXPECT_EQ(request, nullptr);
  EXPECT_EQ(states.Count(), 30);

  // A request that a free item can serve still succeeds in a full collection.
  FakeState& s7 = dynamic_cast<TTestStateItem&>(states.Item(7)).state;
  states.Give(s7);
  EXPECT_EQ(&states.Acquire(u"S7", true), &s7);
}

// Timeline: old and reserved are freed at the start and exact one minute later. Thirty more
// minutes pass, so old has been free 31 minutes and exact 30. Trigger's release recycles only old.
// Exact is not over the limit, trigger has just been freed, and reserved is a singleton. The
// remaining items move down to indexes 0 to 2.
TEST_F(PoolTest, AFreeRangeIsRecycledOnlyWhenReleasedMoreThanThirtyMinutesAgo) {
  FakeState& old = states.Acquire(u"Old", false);
  FakeState& exact = states.Acquire(u"Exact", false);
  FakeState& trigger = states.Acquire(u"Trigger", false);
  FakeState& reserved = states.Acquire(u"Reserved", true);
  states.Give(old);
  states.Give(reserved);
  env.Advance(60 * 1000);
  states.Give(exact);
  env.Advance(30 * 60 * 1000);  // old: 31 minutes free, exact: 30 minutes

  TPoolableItem* const exactItem = exact.PoolStateItem();
  TPoolableItem* const reservedItem = reserved.PoolStateItem();
  states.Give(trigger);  // a range's release runs the recycling
  ASSERT_EQ(states.Count(), 3);
  EXPECT_EQ(&states.Item(0), exactItem);
  EXPECT_EQ(&states.Item(1), trigger.PoolStateItem());
  EXPECT_EQ(&states.Item(2), reservedItem);  // singletons are never recycled

  // Exact is now over the limit, but the search takes trigger at index 1 before reaching exact.
  // Only the release that follows recycles exact, leaving trigger and reserved.
  env.Advance(60 * 1000);  // exact: now 31 minutes free
  FakeState& again = states.Acquire(u"Again", false);
  EXPECT_EQ(&again, &trigger);  // the free range found first, from the last
  states.Give(again);
  ASSERT_EQ(states.Count(), 2);
  EXPECT_EQ(&states.Item(0), trigger.PoolStateItem());
  EXPECT_EQ(&states.Item(1), reservedItem);
}

// A singleton made with true is shared: while in use it still answers every request for its name.
// Return does not free it, and it is not exclusive.
TEST_F(PoolTest, ASharedSingletonServesEveryCallerAndIsNeverFreed) {
  auto request = [] {
    std::unique_ptr<TPoolMeta> meta = TPoolMetaFactory::Singleton(u"ReadOnlyState", true);
    meta->Params().Add(u"HostName=SRV");
    return meta;
  };
  std::unique_ptr<TPoolMeta> first = request();
  ASSERT_EQ(states.Get<TTestStateItem>(first), nullptr);
  TTestStateItem& item = states.CreateItem<TTestStateItem>(std::move(first));
  std::unique_ptr<TPoolMeta> second = request();
  EXPECT_EQ(states.Get<TTestStateItem>(second), &item);
  states.Return(item);
  EXPECT_TRUE(item.PoolMeta().InUse());
  EXPECT_FALSE(item.PoolMeta().IsExclusive());
  std::unique_ptr<TPoolMeta> third = request();
  EXPECT_EQ(states.Get<TTestStateItem>(third), &item);
  EXPECT_EQ(states.Count(), 1);
}

TEST_F(PoolTest, MetadataThatDoesNotValidateIsRefusedAndConsumed) {
  // Built directly, which skips the factory's check on the name, so it is Validate inside Get that
  // refuses it.
  std::unique_ptr<TPoolMeta> unnamed = std::make_unique<TPoolMetaSingleton>(u"", false);
  try {
    states.Get<TTestStateItem>(unnamed);
    FAIL() << "no error";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(),
              u"TPoolableCollection.Get: TTestStateCollection.Get: Invalid Pool Meta Data! Validation failed");
  }
  EXPECT_EQ(unnamed, nullptr);
}

// Compatibility is a matter of name: a reserved singleton conflicts with a range of its own name,
// but not with a singleton of that name, whether shared or not, and not with a range of another
// name.
TEST(PoolMetaTest, NewMetadataIsInUseUnderItsName) {
  auto range = TPoolMetaFactory::Range(u"R", 0, false, 0, 0);
  EXPECT_TRUE(range->InUse());
  EXPECT_EQ(range->InstanceName(), u"R");
  EXPECT_EQ(range->InstanceNameOld(), u"");
  EXPECT_TRUE(range->Validate());
  EXPECT_TRUE(range->IsExclusive());
  auto reserved = TPoolMetaFactory::Singleton(u"S", false);
  EXPECT_TRUE(reserved->InUse());
  EXPECT_TRUE(reserved->IsExclusive());
  EXPECT_TRUE(reserved->IsCompatible(*TPoolMetaFactory::Singleton(u"S", true)));
  EXPECT_FALSE(reserved->IsCompatible(*TPoolMetaFactory::Range(u"S", 0, false, 0, 0)));
  EXPECT_TRUE(reserved->IsCompatible(*TPoolMetaFactory::Range(u"T", 0, false, 0, 0)));
}

// A release stores the environment's clock as a TDateTime. A singleton ignores the name passed
// when it is taken again and never records an old name.
TEST(PoolMetaTest, AReleaseStampsTheClockAndASingletonKeepsItsName) {
  testing::SessionEnv env;
  platform::ScopedEnv scoped(env);
  env.now = platform::LocalTime{2014, 11, 30, 23, 15, 0, 0};
  auto reserved = TPoolMetaFactory::Singleton(u"S", false);
  reserved->SetInUse(false, u"");
  EXPECT_FALSE(reserved->InUse());
  EXPECT_DOUBLE_EQ(reserved->StateChanged(), tools::ToDateTime(env.now));
  reserved->SetInUse(true, u"Other");
  EXPECT_EQ(reserved->InstanceName(), u"S");
  EXPECT_EQ(reserved->InstanceNameOld(), u"");
}

// Taking a range renames it and keeps the previous name without raising anything. Only a release
// raises the event, and only when the range is recyclable; the range itself is the sender.
TEST(PoolMetaTest, OnlyARecyclableRangeRaisesItsMinimumPeriodEventOnRelease) {
  testing::SessionEnv env;
  platform::ScopedEnv scoped(env);
  for (bool recyclable : {true, false}) {
    SCOPED_TRACE(recyclable);
    int raised = 0;
    TPoolMetaRange* sender = nullptr;
    auto range = TPoolMetaFactory::Range(u"R", 0, recyclable, 0, 0);
    range->SetOnRangeMinPeriodKeepEvent([&](TPoolMetaRange& r) {
      ++raised;
      sender = &r;
    });
    range->SetInUse(true, u"R2");
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(range->InstanceName(), u"R2");
    EXPECT_EQ(range->InstanceNameOld(), u"R");
    range->SetInUse(false, u"");
    EXPECT_EQ(raised, recyclable ? 1 : 0);
    EXPECT_EQ(sender, recyclable ? range.get() : nullptr);
  }
}

// Default handlers are copied into each new metadata's empty events when it is created: the
// handler survives the reset of the defaults, and the max-count event, which had no default, stays
// empty.
TEST(PoolMetaTest, TheDefaultHandlersFillOnlyTheEmptyEvents) {
  int defaults = 0;
  PoolMetaDefaultHandlers().onMinPeriodKeep = [&](TPoolMetaRange&) { ++defaults; };
  auto range = TPoolMetaFactory::Range(u"R", 0, true, 0, 0);
  // Resets the process-wide defaults so that later tests create metadata without this handler.
  PoolMetaDefaultHandlers() = {};
  ASSERT_TRUE(static_cast<bool>(range->OnRangeMinPeriodKeepEvent()));
  EXPECT_FALSE(static_cast<bool>(range->OnRangeMaxCountEvent()));
  range->OnRangeMinPeriodKeepEvent()(*range);
  EXPECT_EQ(defaults, 1);
}

// The rules in the table: the count limit must be 0 or more than 1; periods need a recyclable
// range; a maximum expiry of 0 is accepted with any minimum, while a non-zero expiry must be
// strictly greater than the minimum, so 60 with 60 is refused.
TEST(PoolMetaFactoryTest, TheTermsOfARangeAreChecked) {
  struct Case {
    int maxCount;
    bool recyclable;
    int minKeep;
    int maxExpire;
    const char16_t* error;  // none: accepted
  };
  const Case cases[] = {
      {0, false, 0, 0, nullptr},
      {2, false, 0, 0, nullptr},
      {1, false, 0, 0, u"TPoolMetaFactory.Range: Range can be 0 or >1. For one instance use Singleton."},
      {-1, true, 0, 0, u"TPoolMetaFactory.Range: Range can be 0 or >1. For one instance use Singleton."},
      {0, false, 30, 0, u"TPoolMetaFactory.Range: Periods can only be used with Recyclable."},
      {0, false, 0, 60, u"TPoolMetaFactory.Range: Periods can only be used with Recyclable."},
      {0, true, 30, 60, nullptr},
      {0, true, 30, 0, nullptr},
      {0, true, 60, 60,
       u"TPoolMetaFactory.Range: Expired items can not be defined with value less then minimum period to keep value."},
      {0, true, 61, 60,
       u"TPoolMetaFactory.Range: Expired items can not be defined with value less then minimum period to keep value."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.maxCount << " " << c.recyclable << " " << c.minKeep << " " << c.maxExpire);
    if (c.error == nullptr) {
      auto range = TPoolMetaFactory::Range(u"R", c.maxCount, c.recyclable, c.minKeep, c.maxExpire);
      EXPECT_EQ(range->MaxCount(), c.maxCount);
      EXPECT_EQ(range->MinPeriodKeep(), c.minKeep);
      EXPECT_EQ(range->MaxPeriodExpire(), c.maxExpire);
      continue;
    }
    try {
      TPoolMetaFactory::Range(u"R", c.maxCount, c.recyclable, c.minKeep, c.maxExpire);
      ADD_FAILURE() << "no error";
    } catch (const EMorvaneException& e) {
      EXPECT_EQ(e.Message(), c.error);
    }
  }
  try {
    // The factory also refuses a singleton with an empty name, shared or not.
    TPoolMetaFactory::Singleton(u"", true);
    ADD_FAILURE() << "no error";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(),
              u"TPoolMetaFactory.Singleton: Singleton items have to be marked with a unique identifier name.");
  }
}

// TDateTime counts days, so one minute is 1/1440. The difference is absolute and cut to whole
// minutes: 31 minutes less one second still gives 30.
TEST(MinutesBetweenTest, CountsWholeMinutesEitherWay) {
  const tools::TDateTime base = tools::ToDateTime(platform::LocalTime{2014, 11, 30, 23, 50, 0, 0});
  const tools::TDateTime minute = 1.0 / 1440.0;
  EXPECT_EQ(MinutesBetween(base + 30 * minute, base), 30);
  EXPECT_EQ(MinutesBetween(base, base + 30 * minute), 30);
  EXPECT_EQ(MinutesBetween(base + 31 * minute - minute / 60, base), 30);
  EXPECT_EQ(MinutesBetween(base + 31 * minute, base), 31);
}

class PoolUnitTest : public ::testing::Test {
 protected:
  // Makes the process-wide pool's unit ready before each test.
  void SetUp() override { TPoolableUnitController::Initialization(); }
  // Finalizes and then initializes again, so that the next test starts with an empty unit even
  // when this test finalized the unit itself or filled the pool.
  void TearDown() override {
    TPoolableUnitController::Finalization();
    TPoolableUnitController::Initialization();
  }
};

// Pool() makes the pool on its first call. Constructing any other TPool throws EGeneralError, and
// the failed attempt leaves the first pool in place.
TEST_F(PoolUnitTest, ThePoolIsMadeOnFirstUseAndIsTheOnlyOne) {
  TPool* pool = Pool();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(Pool(), pool);
  try {
    TPool second;
    FAIL() << "a second pool";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(), u"TPool implementation is singleton. Only one instance permited.");
  }
  EXPECT_EQ(Pool(), pool);
}

// Collections are kept by their exact class: the derived collection and the base are two separate
// entries. The pool's Return routes an item back to the collection it came from.
TEST_F(PoolUnitTest, CollectionsAreKeptByClassAndItemsReturnedThroughThePool) {
  TPool& pool = *Pool();
  TTestStateCollection& states = pool.GetCollection<TTestStateCollection>();
  EXPECT_EQ(&pool.GetCollection<TTestStateCollection>(), &states);
  TPoolableCollection& plain = pool.GetCollection<TPoolableCollection>();
  EXPECT_NE(static_cast<TPoolableCollection*>(&states), &plain);
  EXPECT_EQ(pool.List().size(), 2u);

  FakeState& state = states.Acquire(u"Night", true);
  pool.Return(*state.PoolStateItem());
  EXPECT_FALSE(state.PoolStateItem()->PoolMeta().InUse());
}

// After finalization Pool() answers null and does not make a new pool; only Initialization
// restores it.
TEST_F(PoolUnitTest, AfterShutDownThereIsNoPoolAndNoneIsMade) {
  TPool* pool = Pool();
  pool->GetCollection<TTestStateCollection>().Acquire(u"Night", true);
  TPoolableUnitController::Finalization();
  EXPECT_EQ(Pool(), nullptr);
  TPoolableUnitController::Initialization();
  EXPECT_NE(Pool(), nullptr);
}

// A collection whose end fails, as an announcement to a failing observer would.
class TFailingCollection : public TPoolableCollection {
 public:
  static constexpr const char16_t* kClassName = u"TFailingCollection";
  String ClassName() const override { return kClassName; }
  void Close() override { throw EMorvaneException(kClassName, u"Close", u"observer failed"); }
};

// A collection whose Close throws does not stop the shutdown. The error surfaces from Finalization
// with the pool's prefix, and the pool is gone afterwards.
TEST_F(PoolUnitTest, AFailureWhileFreeingStillFreesEverythingAndClosesTheUnit) {
  Pool()->GetCollection<TFailingCollection>();
  Pool()->GetCollection<TTestStateCollection>().Acquire(u"Night", true);
  try {
    TPoolableUnitController::Finalization();
    FAIL() << "no error";
  } catch (const EMorvaneException& e) {
    EXPECT_EQ(e.Message(), u"TPool.Destroy1: TFailingCollection.Close: observer failed");
  }
  EXPECT_EQ(Pool(), nullptr);
}

// Names are matched without regard to case, and any name holding Password or PWD has its value
// masked. Value returns everything after the first '='. Setting an empty value removes the line,
// and SetValue rewrites the whole line with the name as given.
TEST(NameValueListTest, SecretValuesAreMaskedWhereverParametersArePrinted) {
  TNameValueList params;
  params.Add(u"HostName=SRV");
  params.Add(u"Password=a");
  params.Add(u"Login_PWD=b");
  params.Add(u"DbPassWord=c=d");
  params.Add(u"NoValue");
  EXPECT_EQ(params.MaskedText(),
            u"HostName=SRV\r\nPassword=*****\r\nLogin_PWD=*****\r\nDbPassWord=*****\r\nNoValue\r\n");
  EXPECT_EQ(params.Text(), u"HostName=SRV\r\nPassword=a\r\nLogin_PWD=b\r\nDbPassWord=c=d\r\nNoValue\r\n");
  EXPECT_EQ(params.Value(u"dbpassword"), u"c=d");
  params.SetValue(u"PASSWORD", u"");
  EXPECT_FALSE(params.HasName(u"Password"));
  params.SetValue(u"hostname", u"OTHER");
  EXPECT_EQ(params.Line(0), u"hostname=OTHER");
}

// Blanks around a name do not stop the mask. Inside another value, a PWD entry is masked up to its
// separator, where a doubled closing brace stands for a brace inside the braces. Plain text that
// holds "Password =" is masked up to the next ';'.
TEST(NameValueListTest, PasswordsInsideOtherValuesAndUnderBlankedNamesAreMaskedToo) {
  TNameValueList params;
  params.Add(u" PassWord =x");
  params.Add(u"ConnectString=DRIVER={FreeTDS};UID=night;PWD={a;b}}c};DATABASE=Hotel");
  params.Add(u"Remark=Password = hush; kept");
  params.Add(u"Database=Hotel");
  EXPECT_EQ(params.MaskedText(),
            u" PassWord =*****\r\n"
            u"ConnectString=DRIVER={FreeTDS};UID=night;PWD=*****;DATABASE=Hotel\r\n"
            u"Remark=Password = *****; kept\r\n"
            u"Database=Hotel\r\n");
}

}  // namespace
}  // namespace rt::framework
