#pragma once
// Subjects and observers with integer message numbers. A subject holds its
// observers without owning them; an observer belongs to at most one subject
// and leaves it when it is destroyed. Notifications are synchronous.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "framework/util/tagged_value.h"
#include "platform/text.h"

namespace rt::framework {

class TakObserver;
class TakSubject;

using TakUpdateNotifyEvent = std::function<void(TakObserver& sender, int msg, void* data)>;
using TakCallNotifyEvent =
    std::function<void(TakObserver& sender, int msg, void* caller, const std::vector<TTaggedValue>& data)>;

class TakObserver {
 public:
  TakObserver() = default;
  // Leaves its subject first.
  virtual ~TakObserver();
  TakObserver(const TakObserver&) = delete;
  TakObserver& operator=(const TakObserver&) = delete;

  const TakUpdateNotifyEvent& OnUpdate() const { return onUpdate_; }
  void SetOnUpdate(TakUpdateNotifyEvent handler) { onUpdate_ = std::move(handler); }
  const TakCallNotifyEvent& OnCall() const { return onCall_; }
  void SetOnCall(TakCallNotifyEvent handler) { onCall_ = std::move(handler); }

  TakSubject* Subject() const { return subject_; }
  // Leaves the current subject, then joins `value` (none: joins nothing).
  void SetSubject(TakSubject* value);

  // While updating, Update does not reach OnUpdate; Call still reaches OnCall.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
  }
  bool IsUpdating() const { return updateCount_ > 0; }

  virtual void Update(int msg, void* data);
  virtual void Call(int msg, void* caller, const std::vector<TTaggedValue>& data);

 private:
  friend class TakSubject;

  int updateCount_ = 0;
  TakSubject* subject_ = nullptr;
  TakUpdateNotifyEvent onUpdate_;
  TakCallNotifyEvent onCall_;
};

class TakSubject {
 public:
  TakSubject();
  // Every observer is left without a subject; none is freed.
  virtual ~TakSubject();
  TakSubject(const TakSubject&) = delete;
  TakSubject& operator=(const TakSubject&) = delete;

  virtual String ClassName() const { return u"TakSubject"; }

  std::size_t Count() const { return list_.size(); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }

  // Appends the observer unless it is in the list already; an observer of
  // another subject leaves that one first. None is ignored.
  void Attach(TakObserver* observer);
  // Removes the observer when it is in this subject's list.
  void Detach(TakObserver* observer);
  bool HasObserver(const TakObserver* observer) const;
  // A new observer with the handler, attached here; the caller owns it.
  std::unique_ptr<TakObserver> CreateAttached(TakUpdateNotifyEvent onUpdate);
  // Detaches every observer, the last first.
  void Clear();

  // Update, then Call with the data as one pointer value, on each observer
  // that was attached when the notification began and still is when its turn
  // comes (an observer may detach itself or others meanwhile; ones attached
  // meanwhile wait for the next notification). An observer that throws ends
  // the notification with EMorvaneException "<class>.Notify: <index>", the
  // observer's own exception nested in it. Nothing happens while disabled.
  void Notify(int msg, void* data);
  // Call on each observer, the same way; exceptions pass unchanged.
  void Notify(int msg, void* caller, const std::vector<TTaggedValue>& data);

  // By position; an index out of range throws EMorvaneException.
  TakObserver* Item(std::size_t index) const;
  // Puts an observer in the place of another, which is left without a
  // subject. The new observer must not be in this list at another place.
  void SetItem(std::size_t index, TakObserver* observer);

 private:
  void CheckIndex(std::size_t index, StringView operation) const;

  std::vector<TakObserver*> list_;
  bool enabled_ = true;
  // False once the subject is destroyed, so a notification that an observer
  // ended by destroying the subject stops without touching it.
  std::shared_ptr<bool> alive_;
};

}  // namespace rt::framework
