/*
 * Holds one lazily created TNotificationSMX behind Create, which returns null once Finalization
 * has set the closed flag and freed the instance. Initialization reopens the unit, and the next
 * Create builds a fresh instance. Add and Remove keep the subscriber list free of duplicates, and
 * DoNotify walks a copy of the list from its end.
 */
#include "framework/util/notification.h"

#include <algorithm>
#include <utility>

#include "framework/util/single_instance_exception.h"

namespace rt::framework {
namespace {

TNotificationSMX* g_instance = nullptr;
bool g_closed = false;

}  // namespace

TNotificationSMX* TNotificationSMX::Create() {
  if (g_closed) return nullptr;
  if (g_instance == nullptr) g_instance = new TNotificationSMX();
  return g_instance;
}

void TNotificationSMX::Free() { throw ESingleInstanceFree(u"TNotificationSMX"); }

bool TNotificationSMX::Contains(const INotificationSubscriber* subscriber) const {
  return std::find(subscribers_.begin(), subscribers_.end(), subscriber) != subscribers_.end();
}

int TNotificationSMX::Add(INotificationSubscriber* subscriber, TNotificationSet notifications) {
  if (subscriber == nullptr) return -1;
  try {
    // The set is given first: if SetNotifications throws, Add returns -1 with the list unchanged.
    subscriber->SetNotifications(notifications);
    // Room first, so the subscriber is never taken out and then lost.
    subscribers_.reserve(subscribers_.size() + 1);
    Remove(subscriber);
    subscribers_.push_back(subscriber);
    // The subscriber is now last, so its index is Count() - 1, also when it was already in the
    // list.
    return static_cast<int>(subscribers_.size() - 1);
  } catch (...) {
    return -1;
  }
}

void TNotificationSMX::Remove(INotificationSubscriber* subscriber) {
  const auto it = std::find(subscribers_.begin(), subscribers_.end(), subscriber);
  if (it != subscribers_.end()) subscribers_.erase(it);
}

void TNotificationSMX::DoNotify(void* sender, TNotificationType notifyEvent, void* customData) {
  // A subscriber may add or remove subscribers while it is notified.
  const std::vector<INotificationSubscriber*> snapshot = subscribers_;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    INotificationSubscriber* subscriber = *it;
    // Subscribers added during the walk are not in the copy, so they miss this event.
    if (!Contains(subscriber)) continue;
    try {
      // A throw from GetNotifications is swallowed as well, and that subscriber is passed over.
      if (!subscriber->GetNotifications().Contains(notifyEvent)) continue;
      bool handled = false;
      subscriber->Notify(sender, notifyEvent, customData, handled);
      if (handled) return;
    } catch (...) {
      // One subscriber's failure must not keep the event from the others.
    }
  }
}

TNotificationSMX* NotificationSMX() { return TNotificationSMX::Create(); }

void TNotificationSMXUnitController::Initialization() { g_closed = false; }

void TNotificationSMXUnitController::Finalization() {
  g_closed = true;
  // The pointer is cleared before the delete, so Create cannot hand out a freed instance, and the
  // closed flag keeps Create from building a new one.
  delete std::exchange(g_instance, nullptr);
}

}  // namespace rt::framework
