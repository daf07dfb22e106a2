#pragma once
// The notification centre for application events (login, logout, ...):
// subscribers say which events they want; the last one added hears first and
// may mark an event handled, which hides it from the others.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace rt::framework {

enum class TNotificationType : std::uint8_t {
  ntLogin = 0,
  ntLogout = 1,
  ntUserChange = 2,
  ntLoginFailed = 3,
  ntLanguageChanged = 4,
  ntNightAuditStarted = 5,
  ntCardReadStart = 6,
  ntCardReadCancel = 7,
  ntCardReadDone = 8,
  ntCardReadError = 9,
  ntProjectChange = 10,
  ntProjectChangeFolioOnly = 11,
  ntProjectChangeEntireApplication = 12,
  ntProjectChangeCancel = 13,
};

class TNotificationSet {
 public:
  static constexpr std::size_t kSize = static_cast<std::size_t>(TNotificationType::ntProjectChangeCancel) + 1;

  TNotificationSet() = default;
  TNotificationSet(std::initializer_list<TNotificationType> types) {
    for (TNotificationType type : types) Include(type);
  }
  void Include(TNotificationType type) { bits_.set(static_cast<std::size_t>(type)); }
  void Exclude(TNotificationType type) { bits_.reset(static_cast<std::size_t>(type)); }
  bool Contains(TNotificationType type) const { return bits_.test(static_cast<std::size_t>(type)); }
  bool operator==(const TNotificationSet&) const = default;

 private:
  std::bitset<kSize> bits_;
};

class INotificationSubscriber {
 public:
  virtual ~INotificationSubscriber() = default;
  virtual TNotificationSet GetNotifications() const = 0;
  virtual void SetNotifications(TNotificationSet value) = 0;
  virtual void Notify(void* sender, TNotificationType notifyEvent, void* customData, bool& handled) = 0;
};

// One instance per library, from first use to the unit's shut-down. The
// subscribers are not owned: one that goes away must Remove itself first.
class TNotificationSMX {
 public:
  // The instance, created on first use; none once the unit has shut down.
  static TNotificationSMX* Create();
  TNotificationSMX(const TNotificationSMX&) = delete;
  TNotificationSMX& operator=(const TNotificationSMX&) = delete;

  // Only the unit's shut-down frees the instance: this throws ESingleInstanceFree.
  void Free();

  // Gives the subscriber its set and moves it to the end of the list; the
  // index it got, or -1 for none or when that fails.
  int Add(INotificationSubscriber* subscriber, TNotificationSet notifications);
  // Takes a subscriber out of the list, if it is there.
  void Remove(INotificationSubscriber* subscriber);
  std::size_t Count() const { return subscribers_.size(); }

  // From the last added to the first, each subscriber whose set holds the
  // event, until one marks it handled. A subscriber's failure is ignored;
  // one removed during the walk is skipped.
  void DoNotify(void* sender, TNotificationType notifyEvent, void* customData);

 private:
  friend class TNotificationSMXUnitController;
  TNotificationSMX() = default;
  ~TNotificationSMX() = default;

  bool Contains(const INotificationSubscriber* subscriber) const;

  std::vector<INotificationSubscriber*> subscribers_;
};

// The unit-level accessor: the same as TNotificationSMX::Create().
TNotificationSMX* NotificationSMX();

class TNotificationSMXUnitController {
 public:
  // Opens the unit (closed flag off); the instance comes with first use.
  static void Initialization();
  // Sets the closed flag, then frees the instance.
  static void Finalization();
};

}  // namespace rt::framework
