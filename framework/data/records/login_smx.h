#pragma once
// Unit LoginSMX: the process's login component, and the session
// registration. While an ordinary user is logged in, every new database
// session of the process is recorded in PersonnelLogInfo (message 41 on the
// broadcaster), and the process's rows are removed when the state pool
// closes (message 42). The rows are written on a session of their own,
// "PersonnelLogInfo_SaveToDb", which is never registered itself.
//
// Nothing in this library logs a user in; a host (or a test) does so with
// SetLoginInfo.

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/util/broadcaster.h"
#include "framework/util/personel_types.h"
#include "platform/text.h"

namespace rt::framework {

class TStateCollection;

// The registration's own reserved session.
inline constexpr char16_t kPersonnelLogInfoStateName[] = u"PersonnelLogInfo_SaveToDb";

class TLoginSMX {
 public:
  // The one instance, created on first use; none once the unit has ended.
  static TLoginSMX* Create();
  TLoginSMX(const TLoginSMX&) = delete;
  TLoginSMX& operator=(const TLoginSMX&) = delete;

  // Only the unit's end frees the instance: this throws ESingleInstanceFree.
  void Free();

  // Read without the lock.
  TLoginState LoginState() const { return loginState_.load(); }
  // These three fail with EGeneralError while nobody is logged in.
  TUserType UserType() const;
  int UserIDNumber() const;
  int CashDesk() const;
  // The workstation's name the login is made on.
  String Terminal() const;

  // Logs the user in with that number, type and cash desk.
  void SetLoginInfo(int AUserIDNumber, TUserType AUserType, int ACashDesk);
  // Back to nobody logged in, the login information reset.
  void Logout();

  // --- Session registration ---
  // Records a session of the logged-in ordinary user (false, with nothing
  // written, for anybody else or nobody). A failure of the insert goes to the
  // caller once the registration's session is back in the pool.
  bool CreatePersonnelLogInfo(int apid, int Aspid, StringView AComputerName);
  // Removes the rows of the process on that computer, whoever is logged in;
  // on the session collection that is closing when one is given.
  bool DeletePersonnelLogInfo(int apid, StringView AComputerName, TStateCollection* AClosing = nullptr);
  // Whether this process has registered a session (and so may have rows to
  // remove), with this login object or an earlier one.
  static bool Registered();
  // Moves the process's rows from one user to another while an ordinary user
  // is logged in; nothing otherwise.
  bool ChangePersonnelLogInfo(int AOldUserIdNumber, int ANewUserIdNumber, int apid, StringView AComputerName);

 private:
  friend class TLoginSMXUnitController;
  TLoginSMX();
  ~TLoginSMX() = default;

  void ResetLoginInfo();
  // Runs the statement on the registration's session in a transaction of
  // its own: committed when it ran, rolled back when it failed.
  void RunOnRegistrationState(const String& ASQL, const std::vector<std::pair<String, int>>& AIntegers,
                              StringView AComputerName, TStateCollection* AClosing);

  mutable std::mutex lock_;
  std::atomic<TLoginState> loginState_{TLoginState::lsNotLoggedIn};
  int userIDNumber_ = -1;
  int cashDesk_ = -1;
  TUserType userType_ = TUserType::utNotDefined;
  String terminal_;
};

// The unit-level accessor: the same as TLoginSMX::Create().
TLoginSMX* LoginSMX();

// The unit's listener: registers new sessions (message 41) and removes the
// process's rows when the pool closes (message 42).
class TLoginStateObserver : public TMorvaneObserver {
 public:
  void Update(int msg, void* data) override;
};

class TLoginSMXUnitController {
 public:
  // Not closed, no login object yet; the registration starts listening.
  static void Initialization();
  // Stops listening, closes the unit, then frees the login object.
  static void Finalization();
};

}  // namespace rt::framework
