/*
 * Decides whether a pooled item may serve a request, hands items out and takes them back, and
 * keeps the one pool alive for the unit's lifetime. Matching checks equal parameters first, then
 * whether the item is free or shared; a reserved request that finds its item busy raises
 * ERangeError. Each collection searches its items from last to first: Get either marks a match in
 * use or returns null so the caller creates the item. Pool(), the TPool constructor and
 * destructor, and the unit controller share a registered pool pointer and a closed flag. A release
 * stamps the item's metadata with the clock, and DeleteIdleRanges later compares that stamp in
 * whole minutes.
 */
#include "framework/sessions/poolable.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <utility>

#include "framework/sessions/session_exceptions.h"
#include "framework/util/morvane_exception.h"
#include "framework/util/text_format.h"
#include "platform/env.h"

namespace rt::framework {
namespace {

// Converts the platform clock to the day-based TDateTime that StateChanged and MinutesBetween work
// in.
tools::TDateTime Now() { return tools::ToDateTime(platform::CurrentEnv().Now()); }

// A plain pointer: it must still be readable while the library's static
// objects are being destroyed, which is when the unit shuts down.
TPool* g_pool = nullptr;
// Set by Finalization so that Pool() returns null instead of building a new pool; only
// Initialization clears it.
bool g_closed = false;

}  // namespace

// --- TPoolMeta ---

TPoolMeta::TPoolMeta(StringView AInstanceName) {
  // What SetInUse(true, name) does to new metadata of any kind: in use, named.
  inUse_ = true;
  instanceName_ = String(AInstanceName);
}

TPoolMeta::~TPoolMeta() = default;

// Goes by the dynamic type, so it is true only for a TPoolMetaSingleton built with AShared true.
bool TPoolMeta::IsSharedSingleton() const {
  const auto* singleton = dynamic_cast<const TPoolMetaSingleton*>(this);
  return singleton != nullptr && singleton->Shared();
}

// CanCreate calls this with the new metadata against each existing item: a new range "A" is
// refused beside a singleton "A" but allowed beside another range "A".
bool TPoolMeta::IsCompatible(const TPoolMeta& Other) const {
  if (instanceName_ != Other.InstanceName()) return true;
  return IsRange() == Other.IsRange();
}

bool TPoolMeta::Matches(const TPoolMeta& Requested) const { return MatchesCommon(Requested); }

bool TPoolMeta::MatchesCommon(const TPoolMeta& Requested) const {
  // Unequal parameters are a plain no-match and never throw.
  if (!(params_ == Requested.Params())) return false;
  // A shared request takes the item even while it is in use, because a shared singleton never
  // leaves use; any other request needs a free item.
  if (Requested.IsSharedSingleton() || !inUse_) return true;
  if (Requested.IsSingleton()) {
    // A reserved request for an item that someone holds: an error, not a
    // reason to make a second one.
    throw ERangeError(
        FormatText(u"%s.IndexOf Reserved item in use: PoolItemMetaClass = %s\rNew Item: InstanceName=%s; InUse=%d; "
                   u"Params:\r%s\rPool Item: InstanceName=%s; InUse=%d; Params:\r%s",
                   {ClassName(), Requested.ClassName(), Requested.InstanceName(), Requested.InUse() ? 1 : 0,
                    Requested.Params().MaskedText(), instanceName_, inUse_ ? 1 : 0, params_.MaskedText()}));
  }
  // A busy item facing a range request is skipped, so IndexOf keeps looking or the caller creates
  // a new item.
  return false;
}

bool TPoolMeta::IsExclusive() const { return IsRange() || (IsSingleton() && !IsSharedSingleton()); }

void TPoolMeta::SetStateChanged(tools::TDateTime When) { stateChanged_ = When; }

void TPoolMeta::SetInUse(bool AInUse, StringView AInstanceName) {
  // A shared singleton stays in use, so releasing it neither frees it nor stamps StateChanged.
  if (!IsSharedSingleton()) inUse_ = AInUse;
  // This reads inUse_ after the update above, and Return passes an empty name, so a release never
  // renames. Example: a range "A" handed out as "B" ends with name "B" and old name "A".
  if ((instanceName_.empty() && !AInstanceName.empty()) || (!IsSingleton() && !AInstanceName.empty() && inUse_)) {
    instanceNameOld_ = std::exchange(instanceName_, String(AInstanceName));
  }
  // Only a release stamps the clock; for a recyclable range the override also raises its
  // minimum-period event.
  if (!inUse_) SetStateChanged(Now());
}

// --- TPoolMetaSingleton ---

TPoolMetaSingleton::TPoolMetaSingleton(StringView AInstanceName, bool AShared)
    : TPoolMeta(AInstanceName), shared_(AShared) {}

bool TPoolMetaSingleton::Matches(const TPoolMeta& Requested) const {
  const auto* other = dynamic_cast<const TPoolMetaSingleton*>(&Requested);
  // A singleton serves only a singleton request with the same name and the same shared flag; a
  // range request never matches it.
  if (other == nullptr || other->InstanceName() != InstanceName() || other->Shared() != shared_) return false;
  return MatchesCommon(Requested);
}

bool TPoolMetaSingleton::Validate() const { return !InstanceName().empty(); }

// --- TPoolMetaRange ---

TPoolMetaRange::TPoolMetaRange(StringView AInstanceName, int AMaxCount, bool ARecyclable, int AMinPeriod,
                               int ACleanupPeriod)
    : TPoolMeta(AInstanceName),
      maxCount_(AMaxCount),
      recyclable_(ARecyclable),
      minPeriodKeep_(AMinPeriod),
      maxPeriodExpire_(ACleanupPeriod) {}

bool TPoolMetaRange::Matches(const TPoolMeta& Requested) const {
  const auto* other = dynamic_cast<const TPoolMetaRange*>(&Requested);
  // All four terms must be equal, but the name is not compared, which lets a free range be reused
  // under another request's name.
  if (other == nullptr || other->maxCount_ != maxCount_ || other->recyclable_ != recyclable_ ||
      other->minPeriodKeep_ != minPeriodKeep_ || other->maxPeriodExpire_ != maxPeriodExpire_) {
    return false;
  }
  return MatchesCommon(Requested);
}

void TPoolMetaRange::SetStateChanged(tools::TDateTime When) {
  TPoolMeta::SetStateChanged(When);
  if (recyclable_ && onMinPeriodKeep_) {
    // A copy: the handler may free this range's item.
    const TPoolMetaRangeEvent handler = onMinPeriodKeep_;
    // This runs after the base stamp, so the handler already sees the new StateChanged.
    handler(*this);
  }
}

// --- TPoolMetaFactory ---

TPoolMetaDefaultHandlers& PoolMetaDefaultHandlers() {
  // Created on the first call and shared by every Range call; a change here reaches only ranges
  // made afterwards.
  static TPoolMetaDefaultHandlers handlers;
  return handlers;
}

std::unique_ptr<TPoolMetaRange> TPoolMetaFactory::Range(StringView ARangeName, int AMaxCount, bool ARecyclable,
                                                        int AMinPeriodKeep, int AMaxPeriodExpire) {
  // Example: AMaxCount 1 or -3 is refused, while 0 and 2 pass.
  if (AMaxCount == 1 || AMaxCount < 0) {
    throw EMorvaneException(u"TPoolMetaFactory", u"Range", u"Range can be 0 or >1. For one instance use Singleton.");
  }
  // Zero or negative periods mean none. Keep 10 with expiry 10 is refused; keep 10 with expiry 0
  // passes the check.
  if (AMinPeriodKeep > 0 || AMaxPeriodExpire > 0) {
    if (!ARecyclable) {
      throw EMorvaneException(u"TPoolMetaFactory", u"Range", u"Periods can only be used with Recyclable.");
    }
    if (AMaxPeriodExpire > 0 && AMinPeriodKeep >= AMaxPeriodExpire) {
      throw EMorvaneException(u"TPoolMetaFactory", u"Range",
                              u"Expired items can not be defined with value less then minimum period to keep value.");
    }
  }
  auto range = std::make_unique<TPoolMetaRange>(ARangeName, AMaxCount, ARecyclable, AMinPeriodKeep, AMaxPeriodExpire);
  const TPoolMetaDefaultHandlers& defaults = PoolMetaDefaultHandlers();
  // A freshly made range has no handlers, so each event takes the default, which may itself be
  // empty.
  if (!range->OnRangeMaxCountEvent()) range->SetOnRangeMaxCountEvent(defaults.onRangeMaxCount);
  if (!range->OnRangeMaxPeriodExpireEvent()) range->SetOnRangeMaxPeriodExpireEvent(defaults.onMaxPeriodExpire);
  if (!range->OnRangeMinPeriodKeepEvent()) range->SetOnRangeMinPeriodKeepEvent(defaults.onMinPeriodKeep);
  return range;
}

std::unique_ptr<TPoolMetaSingleton> TPoolMetaFactory::Singleton(StringView AInstanceName, bool AShared) {
  if (AInstanceName.empty()) {
    throw EMorvaneException(u"TPoolMetaFactory", u"Singleton",
                            u"Singleton items have to be marked with a unique identifier name.");
  }
  return std::make_unique<TPoolMetaSingleton>(AInstanceName, AShared);
}

// --- TPoolableItem ---

TPoolableItem::TPoolableItem(TPoolableCollection& collection, std::unique_ptr<TPoolMeta> APoolMeta)
    : collection_(&collection), poolMeta_(std::move(APoolMeta)), id_(collection.nextId_++) {}

TPoolableItem::~TPoolableItem() = default;

// A linear search by address; the item is not in the list during its own construction, so it gives
// -1 then.
int TPoolableItem::Index() const { return collection_->IndexOfItem(*this); }

// --- TPoolableCollection ---

TPoolableCollection::TPoolableCollection(TPoolableItemClass itemClass)
    : itemClass_(std::move(itemClass)), capacity_(INT_MAX), poolMetaFactory_(std::make_unique<TPoolMetaFactory>()) {}

TPoolableCollection::~TPoolableCollection() {
  // Items first, the last first, while the collection is still whole.
  while (!items_.empty()) items_.pop_back();
}

int TPoolableCollection::IndexOfItem(const TPoolableItem& item) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == &item) return static_cast<int>(i);
  }
  return -1;
}

int TPoolableCollection::IndexOf(const TPoolMeta& APoolMeta) const {
  // Searching from the end prefers the most recently created match; a Matches that throws ends the
  // search.
  for (int i = Count() - 1; i >= 0; --i) {
    if (Item(i).PoolMeta().Matches(APoolMeta)) return i;
  }
  return -1;
}

bool TPoolableCollection::CanCreate(const TPoolMeta& APoolMeta) const {
  // Non-exclusive metadata, such as a shared singleton, is added without comparing names.
  if (!APoolMeta.IsExclusive()) return true;
  for (const auto& item : items_) {
    if (!APoolMeta.IsCompatible(item->PoolMeta())) return false;
  }
  return true;
}

void TPoolableCollection::Put(std::unique_ptr<TPoolMeta> APoolMeta) {
  static_cast<void>(APoolMeta);
  throw EMorvaneException(ClassName(), u"Put", u"Items are handed out by Get and taken back by Return");
}

// The empty name keeps the item's current name; SetInUse stamps the release and may run the
// range's event.
void TPoolableCollection::Return(TPoolableItem& AItem) { AItem.PoolMeta().SetInUse(false, u""); }

TPoolableItem* TPoolableCollection::Get(const TPoolableItemClass& APoolableItemClass,
                                        std::unique_ptr<TPoolMeta>& APoolMeta) {
  try {
    // Of the kinds shown, only a singleton without a name fails here; the catch below then frees
    // the metadata.
    if (!APoolMeta->Validate()) {
      throw EMorvaneException(ClassName(), u"Get", u"Invalid Pool Meta Data! Validation failed");
    }
    // May throw ERangeError when a reserved request meets its item in use.
    const int index = IndexOf(*APoolMeta);
    if (index == -1) {
      // Capacity is checked only when nothing matches, so reuse never grows the collection.
      // Example: with capacity 2 and both items busy, a third request raises instead of returning
      // null.
      if (Count() >= capacity_) {
        String names;
        for (const auto& item : items_) {
          // A null membership test lists every item; otherwise items of other classes are left out
          // of the message.
          if (APoolableItemClass.isInstance != nullptr && !APoolableItemClass.isInstance(*item)) continue;
          if (!names.empty()) names += u", ";
          names += item->PoolMeta().InstanceName();
        }
        throw ERangeError(
            FormatText(u"%s.Get: Capacity range overflow: Capacity = %d. by PoolMetaClass = '%s' and item '%s'.\r"
                       u"Items in pool collection: %s.",
                       {ClassName(), capacity_, APoolMeta->ClassName(), APoolMeta->InstanceName(), names}));
      }
      return nullptr;  // the metadata stays with the caller for its new item
    }
    TPoolableItem& item = Item(index);
    // The request's name is read here, before its metadata is freed below.
    item.PoolMeta().SetInUse(true, APoolMeta->InstanceName());
    APoolMeta.reset();
    return &item;
  } catch (...) {
    APoolMeta.reset();
    RethrowWithPrefix(u"TPoolableCollection.Get: ");
  }
}

// CreateItem calls this before constructing the item; when it throws, the metadata held by
// CreateItem's by-value parameter is freed during unwinding.
void TPoolableCollection::CheckCanCreate(StringView itemClassName, const TPoolMeta& APoolMeta) const {
  if (!CanCreate(APoolMeta)) {
    throw ERangeError(FormatText(u"%s.Get.BeforeCreateCheck Reserved item in use: PoolItemMetaClass = '%s'",
                                 {String(itemClassName), APoolMeta.ClassName()}));
  }
}

void TPoolableCollection::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  // Out of the list before it goes, so nothing its destruction reaches sees it.
  std::unique_ptr<TPoolableItem> item = std::move(items_[static_cast<std::size_t>(index)]);
  items_.erase(items_.begin() + index);
  item.reset();
}

void TPoolableCollection::DeleteIdleRanges(int AMinutes) {
  const tools::TDateTime now = Now();
  // Walking backwards keeps the lower indexes valid after each Delete.
  for (int i = Count() - 1; i >= 0; --i) {
    if (i >= Count()) continue;  // an item's end may have freed others
    const auto* range = dynamic_cast<const TPoolMetaRange*>(&Item(i).PoolMeta());
    if (range != nullptr && range->Recyclable() && !range->InUse() &&
        MinutesBetween(now, range->StateChanged()) > AMinutes) {
      Delete(i);
    }
  }
}

int MinutesBetween(tools::TDateTime ANow, tools::TDateTime AThen) {
  // On whole milliseconds, so that a span of exactly n minutes is n, not n - 1.
  const long long now = std::llround(ANow * 86400000.0);
  const long long then = std::llround(AThen * 86400000.0);
  // Integer division truncates: 119,999 ms gives 1 minute and 120,000 gives 2.
  return static_cast<int>(std::llabs(now - then) / 60000);
}

// --- TPool ---

TPool::TPool() {
  // Pool() depends on construction registering the new object in g_pool.
  if (g_pool != nullptr) throw EGeneralError(u"TPool implementation is singleton. Only one instance permited.");
  g_pool = this;
}

TPool::~TPool() {
  try {
    DestroyCollections();
  } catch (...) {
    // Raised already by whoever ended the pool; a destructor does not fail.
    static_cast<void>(0);
  }
  // The registration is cleared only if it still names this object.
  if (g_pool == this) g_pool = nullptr;
}

TPoolableCollection& TPool::GetCollection(StringView className,
                                          const std::function<std::unique_ptr<TPoolableCollection>()>& create) {
  // Matched by ClassName in a linear scan; the factory runs only on a miss, and its result is
  // appended so later calls find it.
  for (const auto& collection : list_) {
    if (collection->ClassName() == className) return *collection;
  }
  list_.push_back(create());
  return *list_.back();
}

// An item that no collection holds is ignored without an error.
void TPool::Return(TPoolableItem& AItem) {
  for (const auto& collection : list_) {
    if (collection->Contains(AItem)) {
      collection->Return(AItem);
      return;
    }
  }
}

void TPool::DestroyCollections() {
  std::exception_ptr failure;
  while (!list_.empty()) {
    // Taking the collection out of the list before Close means it is freed even when Close throws,
    // and the remaining ones are still processed.
    std::unique_ptr<TPoolableCollection> collection = std::move(list_.back());
    list_.pop_back();
    try {
      collection->Close();
    } catch (...) {
      // Only the first failure is kept; later ones are dropped.
      if (!failure) failure = std::current_exception();
    }
    collection.reset();
  }
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (...) {
      RethrowWithPrefix(u"TPool.Destroy1: ");
    }
  }
}

TPool* Pool() {
  if (g_closed) return nullptr;
  // The new pool is owned only through g_pool and is freed by Finalization.
  if (g_pool == nullptr) new TPool();  // registers itself
  return g_pool;
}

void TPoolableUnitController::Initialization() {
  g_closed = false;
  g_pool = nullptr;
}

void TPoolableUnitController::Finalization() {
  // Closed before the pool goes, so nothing reached from its end makes a new one.
  g_closed = true;
  // Held in a local so that both paths can free the pool and then clear the registration.
  TPool* pool = g_pool;
  if (pool == nullptr) return;
  try {
    pool->DestroyCollections();
  } catch (...) {
    // The pool is freed and unregistered even when a Close failed; its destructor then finds an
    // empty list, and the failure propagates.
    delete pool;
    g_pool = nullptr;
    throw;
  }
  delete pool;
  g_pool = nullptr;
}

}  // namespace rt::framework
