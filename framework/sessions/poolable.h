#pragma once
// The process's pool of reusable objects: above all the session states, also
// shared query components. One pool (TPool) holds one collection per kind of
// pooled object; each item of a collection carries metadata (TPoolMeta) that
// says under which name and on which terms it may be handed out.
//
// Callers never build items for themselves: they describe what they want with
// metadata and ask the collection, which hands out a matching free item or
// tells them to create one:
//
//   std::unique_ptr<TPoolMeta> meta = TPoolMetaFactory::Singleton(u"Night", false);
//   TMyItem* item = collection.Get<TMyItem>(meta);       // meta is consumed when found
//   if (item == nullptr) item = &collection.CreateItem<TMyItem>(std::move(meta));
//   ...
//   collection.Return(*item);
//
// Metadata kinds: a shared singleton is handed to every caller at once and
// never returned; a singleton that is not shared is a reserved item, one
// caller at a time; a range is one of any number of interchangeable items,
// matched by its terms and parameters and renamed when handed out again.
//
// Messages print metadata parameters with secret values masked.
//
// No locks: the pool belongs to the thread that runs the framework.

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "framework/sessions/name_value_list.h"
#include "platform/text.h"
#include "tools/date_helpers.h"

namespace rt::framework {

class TPoolMetaRange;
class TPoolableCollection;

// A notification of a range, with the range as sender.
using TPoolMetaRangeEvent = std::function<void(TPoolMetaRange& sender)>;

class TPoolMeta {
 public:
  // New metadata is in use and carries its name.
  explicit TPoolMeta(StringView AInstanceName);
  virtual ~TPoolMeta();
  TPoolMeta(const TPoolMeta&) = delete;
  TPoolMeta& operator=(const TPoolMeta&) = delete;

  virtual String ClassName() const { return u"TPoolMeta"; }

  bool InUse() const { return inUse_; }
  // When the item was last released.
  tools::TDateTime StateChanged() const { return stateChanged_; }
  const String& InstanceNameOld() const { return instanceNameOld_; }
  const String& InstanceName() const { return instanceName_; }
  // The key an item must match.
  TNameValueList& Params() { return params_; }
  const TNameValueList& Params() const { return params_; }

  virtual bool IsSingleton() const { return false; }
  virtual bool IsRange() const { return false; }
  bool IsSharedSingleton() const;

  // True when the names differ; with equal names only when both or neither
  // are ranges.
  virtual bool IsCompatible(const TPoolMeta& Other) const;
  // Whether this (a pooled item's metadata) may serve the request. Throws
  // ERangeError when the request is a reserved one for this very item while
  // it is in use.
  virtual bool Matches(const TPoolMeta& Requested) const;
  // True for a range and for a singleton that is not shared.
  virtual bool IsExclusive() const;
  virtual bool Validate() const = 0;
  virtual void SetStateChanged(tools::TDateTime When);
  // Hands the item out (true) or takes it back (false). A shared singleton
  // stays in use; a range handed out under another name takes that name and
  // remembers the previous one; a release stamps StateChanged with the clock.
  virtual void SetInUse(bool AInUse, StringView AInstanceName);

 protected:
  // The rule every kind ends with: equal parameters, then free or shared.
  bool MatchesCommon(const TPoolMeta& Requested) const;

 private:
  bool inUse_ = false;
  tools::TDateTime stateChanged_ = 0;
  String instanceNameOld_;
  String instanceName_;
  TNameValueList params_;
};

class TPoolMetaSingleton : public TPoolMeta {
 public:
  TPoolMetaSingleton(StringView AInstanceName, bool AShared);

  String ClassName() const override { return u"TPoolMetaSingleton"; }
  bool Shared() const { return shared_; }

  bool IsSingleton() const override { return true; }
  bool Matches(const TPoolMeta& Requested) const override;
  // A singleton needs a name.
  bool Validate() const override;

 private:
  bool shared_ = false;
};

class TPoolMetaRange : public TPoolMeta {
 public:
  TPoolMetaRange(StringView AInstanceName, int AMaxCount, bool ARecyclable, int AMinPeriod, int ACleanupPeriod);

  String ClassName() const override { return u"TPoolMetaRange"; }
  int MaxCount() const { return maxCount_; }
  bool Recyclable() const { return recyclable_; }
  // Minutes.
  int MinPeriodKeep() const { return minPeriodKeep_; }
  int MaxPeriodExpire() const { return maxPeriodExpire_; }

  // Only the minimum-period event is ever raised: when a recyclable range is
  // released.
  const TPoolMetaRangeEvent& OnRangeMaxCountEvent() const { return onRangeMaxCount_; }
  void SetOnRangeMaxCountEvent(TPoolMetaRangeEvent handler) { onRangeMaxCount_ = std::move(handler); }
  const TPoolMetaRangeEvent& OnRangeMaxPeriodExpireEvent() const { return onMaxPeriodExpire_; }
  void SetOnRangeMaxPeriodExpireEvent(TPoolMetaRangeEvent handler) { onMaxPeriodExpire_ = std::move(handler); }
  const TPoolMetaRangeEvent& OnRangeMinPeriodKeepEvent() const { return onMinPeriodKeep_; }
  void SetOnRangeMinPeriodKeepEvent(TPoolMetaRangeEvent handler) { onMinPeriodKeep_ = std::move(handler); }

  bool IsRange() const override { return true; }
  bool Matches(const TPoolMeta& Requested) const override;
  bool Validate() const override { return true; }
  void SetStateChanged(tools::TDateTime When) override;

 private:
  int maxCount_ = 0;
  bool recyclable_ = false;
  int minPeriodKeep_ = 0;
  int maxPeriodExpire_ = 0;
  TPoolMetaRangeEvent onRangeMaxCount_;
  TPoolMetaRangeEvent onMaxPeriodExpire_;
  TPoolMetaRangeEvent onMinPeriodKeep_;
};

// Handlers a new range gets for its events that are still unassigned; none
// until someone sets them.
struct TPoolMetaDefaultHandlers {
  TPoolMetaRangeEvent onRangeMaxCount;
  TPoolMetaRangeEvent onMaxPeriodExpire;
  TPoolMetaRangeEvent onMinPeriodKeep;
};
TPoolMetaDefaultHandlers& PoolMetaDefaultHandlers();

// Makes metadata, checking the terms. Errors are EMorvaneException with the
// class name "TPoolMetaFactory".
class TPoolMetaFactory {
 public:
  virtual ~TPoolMetaFactory() = default;
  // AMaxCount 0 (no limit) or above 1; periods in minutes only for a
  // recyclable range, the expiry above the minimum keep.
  static std::unique_ptr<TPoolMetaRange> Range(StringView ARangeName, int AMaxCount, bool ARecyclable,
                                               int AMinPeriodKeep, int AMaxPeriodExpire);
  static std::unique_ptr<TPoolMetaSingleton> Singleton(StringView AInstanceName, bool AShared);
};

class TPoolableItem {
 public:
  static constexpr const char16_t* kClassName = u"TPoolableItem";

  // Items are made by TPoolableCollection::CreateItem, which checks first
  // that the collection allows them. The item takes the next ID.
  TPoolableItem(TPoolableCollection& collection, std::unique_ptr<TPoolMeta> APoolMeta);
  virtual ~TPoolableItem();
  TPoolableItem(const TPoolableItem&) = delete;
  TPoolableItem& operator=(const TPoolableItem&) = delete;

  virtual String ClassName() const { return kClassName; }

  TPoolMeta& PoolMeta() const { return *poolMeta_; }
  TPoolableCollection& Collection() const { return *collection_; }
  // Creation number in the collection, from 0.
  int ID() const { return id_; }
  // Position in the collection; -1 while it is being made.
  int Index() const;

 private:
  TPoolableCollection* collection_;
  std::unique_ptr<TPoolMeta> poolMeta_;
  int id_;
};

// An item class as the collection's operations take it: its name and a test
// of membership (the class or a descendant).
struct TPoolableItemClass {
  String name;
  bool (*isInstance)(const TPoolableItem& item) = nullptr;
};

template <class Item>
TPoolableItemClass ItemClassOf() {
  static_assert(std::is_base_of_v<TPoolableItem, Item>);
  return {Item::kClassName, [](const TPoolableItem& item) {
            if constexpr (std::is_same_v<Item, TPoolableItem>) {
              static_cast<void>(item);
              return true;
            } else {
              return dynamic_cast<const Item*>(&item) != nullptr;
            }
          }};
}

class TPoolableCollection {
 public:
  static constexpr const char16_t* kClassName = u"TPoolableCollection";

  explicit TPoolableCollection(TPoolableItemClass itemClass = GetItemClass());
  virtual ~TPoolableCollection();
  TPoolableCollection(const TPoolableCollection&) = delete;
  TPoolableCollection& operator=(const TPoolableCollection&) = delete;

  virtual String ClassName() const { return kClassName; }
  static TPoolableItemClass GetItemClass() { return ItemClassOf<TPoolableItem>(); }
  const TPoolableItemClass& ItemClass() const { return itemClass_; }

  int Count() const { return static_cast<int>(items_.size()); }
  TPoolableItem& Item(int index) const { return *items_.at(static_cast<std::size_t>(index)); }
  int IndexOfItem(const TPoolableItem& item) const;
  bool Contains(const TPoolableItem& item) const { return IndexOfItem(item) >= 0; }

  bool Recyclable() const { return recyclable_; }
  void SetRecyclable(bool value) { recyclable_ = value; }
  TPoolMetaFactory& Meta() { return *poolMetaFactory_; }

  // How many items the collection holds at most; no limit unless set.
  int Capacity() const { return capacity_; }
  void SetCapacity(int value) { capacity_ = value; }

  // Frees the items that are no longer worth keeping; nothing here.
  virtual void Recycle() {}
  // From the last item to the first, the position of the first whose
  // metadata matches; -1 when none. May throw as Matches does.
  virtual int IndexOf(const TPoolMeta& APoolMeta) const;
  // Whether an item with this metadata may be added beside the others.
  virtual bool CanCreate(const TPoolMeta& APoolMeta) const;
  // Not part of this pool's protocol: throws.
  virtual void Put(std::unique_ptr<TPoolMeta> APoolMeta);
  // Marks the item free (its release may run the range's recycling).
  virtual void Return(TPoolableItem& AItem);
  // A matching free item, marked in use under the request's name, or none:
  // then the caller creates the item with the metadata, which stays with the
  // caller. In every other case, failures included, the metadata is
  // consumed. Throws when the metadata does not validate, when a reserved
  // request finds its item in use, and when nothing matches in a full
  // collection; every failure leaves the collection as it was.
  virtual TPoolableItem* Get(const TPoolableItemClass& APoolableItemClass, std::unique_ptr<TPoolMeta>& APoolMeta);
  template <class ItemT>
  ItemT* Get(std::unique_ptr<TPoolMeta>& APoolMeta) {
    return dynamic_cast<ItemT*>(Get(ItemClassOf<ItemT>(), APoolMeta));
  }

  // Adds a new item of class ItemT (constructed with this collection, the
  // metadata and `args`) when the collection allows it; otherwise the
  // metadata is freed and ERangeError raised. An item whose constructor
  // fails is not added.
  template <class ItemT, class... Args>
  ItemT& CreateItem(std::unique_ptr<TPoolMeta> APoolMeta, Args&&... args) {
    CheckCanCreate(ItemT::kClassName, *APoolMeta);
    auto item = std::make_unique<ItemT>(*this, std::move(APoolMeta), std::forward<Args>(args)...);
    ItemT& added = *item;
    items_.push_back(std::move(item));
    return added;
  }

  void DoRecycle() { Recycle(); }
  // Frees an item.
  void Delete(int index);

  // Work of the collection's end that may fail (announcements); the pool runs
  // it before it frees the collection. Nothing here.
  virtual void Close() {}

 protected:
  // Frees, from the last item to the first, every item whose metadata is a
  // recyclable range that is not in use and was released more than
  // AMinutes whole minutes ago by the clock.
  void DeleteIdleRanges(int AMinutes);

 private:
  friend class TPoolableItem;
  void CheckCanCreate(StringView itemClassName, const TPoolMeta& APoolMeta) const;

  TPoolableItemClass itemClass_;
  std::vector<std::unique_ptr<TPoolableItem>> items_;
  int nextId_ = 0;
  bool recyclable_ = false;
  int capacity_;
  std::unique_ptr<TPoolMetaFactory> poolMetaFactory_;
};

// Whole minutes between two moments, either way round.
int MinutesBetween(tools::TDateTime ANow, tools::TDateTime AThen);

// The process's one pool.
class TPool {
 public:
  // Throws EGeneralError when a pool exists already; registers itself as the pool.
  TPool();
  // Frees what DestroyCollections has not, without failing.
  virtual ~TPool();
  TPool(const TPool&) = delete;
  TPool& operator=(const TPool&) = delete;

  virtual String ClassName() const { return u"TPool"; }

  const std::vector<std::unique_ptr<TPoolableCollection>>& List() const { return list_; }

  // The collection of that class (by class name), made on first use.
  template <class C>
  C& GetCollection() {
    static_assert(std::is_base_of_v<TPoolableCollection, C>);
    return dynamic_cast<C&>(GetCollection(C::kClassName, [] { return std::make_unique<C>(); }));
  }
  TPoolableCollection& GetCollection(StringView className,
                                     const std::function<std::unique_ptr<TPoolableCollection>()>& create);

  // Lets the collection that holds the item take it back.
  virtual void Return(TPoolableItem& AItem);

  // Frees the collections, the last first. Every collection is freed; a
  // failure of one is raised afterwards with "TPool.Destroy1: " in front.
  void DestroyCollections();

 private:
  std::vector<std::unique_ptr<TPoolableCollection>> list_;
};

// The pool, made on first use; none once the unit has shut down.
TPool* Pool();

class TPoolableUnitController {
 public:
  // Opens the unit: no pool yet, not closed.
  static void Initialization();
  // Frees the pool and with it every pooled object; closed afterwards, also
  // when freeing fails (the failure is raised after).
  static void Finalization();
};

}  // namespace rt::framework
