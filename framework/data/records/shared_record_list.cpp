/*
 * Keeps one lazily built, opened query and records where its state is pooled: the collection, the
 * item and the item's ID. Get compares these by value to decide whether that state is still live,
 * and rebuilds the list when it is not. Start and Stop mark the unit's life through closed_, and
 * Free drops both the list and the recorded place. An observer made at the first build frees the
 * list when the states-closing message arrives.
 */
#include "framework/data/records/shared_record_list.h"

#include <utility>

#include "framework/queries/client/basic_client.h"
#include "framework/sessions/state_collection.h"
#include "framework/util/broadcaster.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework {

TSharedRecordList::TSharedRecordList(StringView AName) : name_(AName) {}

TSharedRecordList::~TSharedRecordList() = default;

void TSharedRecordList::Start() {
  Free();
  closed_ = false;
}

void TSharedRecordList::Stop() {
  closed_ = true;
  Free();
  closing_.reset();
}

void TSharedRecordList::Free() {
  // Taken out first: freeing the list must not find it still here.
  std::unique_ptr<TExtQuery> list = std::move(instance_);
  collection_ = nullptr;
  item_ = nullptr;
  itemId_ = -1;
  list.reset();
}

bool TSharedRecordList::StateStillPooled() const {
  const TStateCollection* states = StateCollection();
  // A missing or replaced collection, or having no list at all, counts as the state being gone.
  if (states == nullptr || states != collection_ || instance_ == nullptr) return false;
  for (int i = 0; i < states->Count(); ++i) {
    const TPoolableItem& item = states->Item(i);
    if (&item != item_) continue;
    // Only an item found in the live collection is looked into.
    const auto* stateItem = dynamic_cast<const TStateItem*>(&item);
    // The item is matched by address. Its ID must still equal the recorded one, and its database
    // state must be the list's own, so a recycled item at the same address with a new ID fails.
    return stateItem != nullptr && item.ID() == itemId_ && &stateItem->DBState() == instance_->State();
  }
  return false;
}

TExtQuery& TSharedRecordList::Get(const TFactory& ACreate) {
  if (closed_) throw EMorvaneException(name_, u"Get", u"The unit has ended; there is no shared list any more");
  if (instance_ != nullptr && !StateStillPooled()) Free();
  if (instance_ == nullptr) {
    std::unique_ptr<TExtQuery> list = ACreate();
    // The client is opened before anything is recorded. If the open throws, instance_ stays null
    // and the next Get tries again.
    list->Client().Open();
    const TXState* state = list->State();
    const TPoolableItem* item = state != nullptr ? state->PoolStateItem() : nullptr;
    collection_ = item != nullptr ? dynamic_cast<const TStateCollection*>(&item->Collection()) : nullptr;
    item_ = item;
    itemId_ = item != nullptr ? item->ID() : -1;
    instance_ = std::move(list);
    if (closing_ == nullptr) {
      closing_ = std::make_unique<TakObserver>();
      // The callback captures this. Stop resets the observer so it never outlives the list object.
      closing_->SetOnUpdate([this](TakObserver&, int msg, void*) {
        if (msg == msgStatesClosing) Free();
      });
    }
    // A broadcaster made anew since the last list is joined too.
    if (BroadcasterAvailable()) closing_->SetSubject(Broadcaster());
  }
  return *instance_;
}

}  // namespace rt::framework
