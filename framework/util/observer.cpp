/*
 * Keeps a subject's list of observer pointers and each observer's back-pointer to its subject in
 * step: Attach, Detach, Clear and SetItem update both sides, and an observer's destructor detaches
 * it. Notify walks a copy of the list taken when it starts and skips any entry that has left the
 * list in the meantime. It also watches a shared alive flag, so a handler that destroys the
 * subject ends the loop. The first Notify calls Update and then Call on each observer; the second
 * calls only Call.
 */
#include "framework/util/observer.h"

#include <algorithm>
#include <optional>

#include <exception>
#include <string>

#include "framework/util/morvane_exception.h"

namespace rt::framework {

TakObserver::~TakObserver() { SetSubject(nullptr); }

// Rejoining the subject it already has detaches and reattaches the observer, which moves it to the
// end of that subject's list.
void TakObserver::SetSubject(TakSubject* value) {
  if (subject_ != nullptr) subject_->Detach(this);
  if (value != nullptr) value->Attach(this);
}

void TakObserver::Update(int msg, void* data) {
  // BeginUpdate calls are counted, so a handler runs again only after just as many EndUpdate
  // calls.
  if (onUpdate_ && !IsUpdating()) onUpdate_(*this, msg, data);
}

void TakObserver::Call(int msg, void* caller, const std::vector<TTaggedValue>& data) {
  if (onCall_) onCall_(*this, msg, caller, data);
}

TakSubject::TakSubject() : alive_(std::make_shared<bool>(true)) {}

TakSubject::~TakSubject() {
  *alive_ = false;
  Clear();
}

void TakSubject::Attach(TakObserver* observer) {
  if (observer == nullptr) return;
  // Leaving the old subject first keeps an observer in at most one list.
  if (observer->subject_ != nullptr && observer->subject_ != this) observer->subject_->Detach(observer);
  // An observer already listed is not added twice, but its back-pointer is set either way.
  if (!HasObserver(observer)) list_.push_back(observer);
  observer->subject_ = this;
}

void TakSubject::Detach(TakObserver* observer) {
  const auto it = std::find(list_.begin(), list_.end(), observer);
  // An observer that is not in this list keeps its back-pointer, so detaching it from another
  // subject changes nothing.
  if (it == list_.end()) return;
  list_.erase(it);
  observer->subject_ = nullptr;
}

bool TakSubject::HasObserver(const TakObserver* observer) const {
  return std::find(list_.begin(), list_.end(), observer) != list_.end();
}

std::unique_ptr<TakObserver> TakSubject::CreateAttached(TakUpdateNotifyEvent onUpdate) {
  auto observer = std::make_unique<TakObserver>();
  observer->SetOnUpdate(std::move(onUpdate));
  Attach(observer.get());
  return observer;
}

void TakSubject::Clear() {
  while (!list_.empty()) {
    TakObserver* last = list_.back();
    list_.pop_back();
    // Back-pointers are cleared directly rather than through Detach, which would search the list
    // again; no observer is freed.
    last->subject_ = nullptr;
  }
}

void TakSubject::Notify(int msg, void* data) {
  if (!enabled_ || list_.empty()) return;
  // The local copy keeps the flag object alive, so it can still be read after a handler has
  // destroyed the subject.
  const std::shared_ptr<bool> alive = alive_;
  // The observers attached when the notification began; a few fit without
  // an allocation (datasets notify on every row they move to).
  constexpr std::size_t kInline = 4;
  TakObserver* inlineSnapshot[kInline];
  std::vector<TakObserver*> heapSnapshot;
  const std::size_t count = list_.size();
  TakObserver** snapshot = inlineSnapshot;
  if (count > kInline) {
    heapSnapshot = list_;
    snapshot = heapSnapshot.data();
  } else {
    std::copy(list_.begin(), list_.end(), inlineSnapshot);
  }
  std::optional<std::vector<TTaggedValue>> asValues;
  for (std::size_t index = 0; index < count; ++index) {
    if (!*alive) return;
    TakObserver* observer = snapshot[index];
    // Checked again on each turn: an observer detached by an earlier handler is skipped even
    // though it is in the snapshot.
    if (!HasObserver(observer)) continue;
    try {
      observer->Update(msg, data);
      // Update may have detached or destroyed the observer.
      if (*alive && HasObserver(observer)) {
        // Built once, for the first observer that reaches Call, and shared by the rest.
        if (!asValues) asValues.emplace(std::vector<TTaggedValue>{TTaggedValue::Pointer(data)});
        observer->Call(msg, nullptr, *asValues);
      }
    } catch (...) {
      // The class name is read before the subject could be gone.
      const String className = *alive ? ClassName() : String(u"TakSubject");
      // The index is the observer's position in the snapshot: with three observers where the
      // second throws, the text is "1".
      std::throw_with_nested(EMorvaneException(className, u"Notify", FromAscii(std::to_string(index))));
    }
  }
}

void TakSubject::Notify(int msg, void* caller, const std::vector<TTaggedValue>& data) {
  if (!enabled_) return;
  const std::shared_ptr<bool> alive = alive_;
  // Unlike the other overload there is no empty-list shortcut, so the copy is always made.
  const std::vector<TakObserver*> snapshot = list_;
  for (TakObserver* observer : snapshot) {
    if (!*alive) return;
    if (HasObserver(observer)) observer->Call(msg, caller, data);
  }
}

void TakSubject::CheckIndex(std::size_t index, StringView operation) const {
  if (index >= list_.size()) {
    // Example: index 5 on a list of 3 observers throws with the text "Index out of range (5)".
    throw EMorvaneException(ClassName(), operation, u"Index out of range (" + FromAscii(std::to_string(index)) + u")");
  }
}

TakObserver* TakSubject::Item(std::size_t index) const {
  CheckIndex(index, u"Items");
  return list_[index];
}

void TakSubject::SetItem(std::size_t index, TakObserver* observer) {
  CheckIndex(index, u"Items");
  TakObserver* old = list_[index];
  if (old == observer) return;
  if (observer == nullptr) throw EMorvaneException(ClassName(), u"Items", u"An observer is required");
  // Every check runs before any change, so a rejected call leaves the list and all back-pointers
  // as they were.
  if (HasObserver(observer)) {
    throw EMorvaneException(ClassName(), u"Items", u"The observer is attached already");
  }
  // Because of the check above, a subject found here is always another one.
  if (observer->subject_ != nullptr) observer->subject_->Detach(observer);
  old->subject_ = nullptr;
  list_[index] = observer;
  observer->subject_ = this;
}

}  // namespace rt::framework
