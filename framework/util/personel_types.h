#pragma once
// Login types: who is logged in, with what rights, and what the previous user
// was (the login reports a user change with both).

#include <cstdint>
#include <memory>

#include "framework/util/enum_set.h"
#include "platform/text.h"
#include "tools/date_helpers.h"

namespace rt::framework {

enum class TSelectorAreaFunctions : std::uint8_t {
  afExecBooking,
  afExecCashier,
  afExecMarketing,
  afExecManagement,
  afExecHotelSetUp,
  afExecReports,
  afExecNightAudit,
  afExecNewVersion,
  afExecDummy,
};

enum class TLoginState : std::uint8_t { lsNotLoggedIn, lsLoggedIn };

enum class TLoginError : std::uint8_t {
  erNone,
  erInvalidLogin,
  erNoAccess,
  erPasswordExpired,
  erUnspecifiedError,
  erMasterPasswordRequired,
};

enum class TMasterLoginState : std::uint8_t { mlsNoMatch, mlsUserNameMatch, mlsFullMatch };

enum class TUserGroup : std::uint8_t { ugNone, ugCalyntra, ugSupervisor, ugPowerUser, ugUser };

enum class TUserType : std::uint8_t {
  utNotDefined,
  utOrdinary,
  utSystem,
  utAutoDay,
  utAutoNight,
  utMorvaneOnline,
  utVellan,
  utHotel,
  utChannelBooking,
};
using TPersonelTypeSet = EnumSet<TUserType, 9>;

struct TLoginInfo {
  std::int32_t UserID = 0;
  String UserLogin;
  String UserFirstName;
  String UserLastName;
  String UserPassword;
  std::int32_t DepartmentId = 0;
  std::int32_t HotelNumber = 0;
  std::int32_t ProjectID = 0;
  String Terminal;
  bool NoPicture = false;
  bool Webupdate = false;
  tools::TDateTime RunScheduled = 0;
};

// The logged-in user. Every value but ProjectID and LocalGiftTokenHotelId is
// set through a setter that first copies the current value into Old (when
// there is one), so after a user change Old holds the previous user field by
// field.
class TLoginInfoClass {
 public:
  // With withOld the object keeps an Old object of its own (which has none).
  explicit TLoginInfoClass(bool withOld);

  TLoginInfoClass* Old() const { return old_.get(); }

#define RT_LOGIN_FIELD(Type, Name)             \
  const Type& Name() const { return Name##_; } \
  void Set##Name(const Type& value) {          \
    if (old_) old_->Name##_ = Name##_;         \
    Name##_ = value;                           \
  }

  RT_LOGIN_FIELD(std::int32_t, UserId)
  RT_LOGIN_FIELD(String, UserLogin)
  RT_LOGIN_FIELD(String, UserFirstName)
  RT_LOGIN_FIELD(String, UserLastName)
  RT_LOGIN_FIELD(String, UserPassword)
  RT_LOGIN_FIELD(TUserGroup, UserGroup)
  RT_LOGIN_FIELD(TUserType, UserType)
  RT_LOGIN_FIELD(std::int32_t, DepartmentId)
  RT_LOGIN_FIELD(String, DepartmentName)
  RT_LOGIN_FIELD(std::int32_t, HotelId)
  RT_LOGIN_FIELD(std::int32_t, HotelNumber)
  RT_LOGIN_FIELD(String, HotelName)
  RT_LOGIN_FIELD(tools::TDateTime, Expires)
  RT_LOGIN_FIELD(std::int32_t, ExpiresIn)
  RT_LOGIN_FIELD(String, Terminal)
  RT_LOGIN_FIELD(bool, NoPicture)
  RT_LOGIN_FIELD(bool, Webupdate)
  RT_LOGIN_FIELD(tools::TDateTime, RunScheduled)
  RT_LOGIN_FIELD(bool, IsMasterLogin)
  RT_LOGIN_FIELD(std::int32_t, PreferredLanguageId)
  RT_LOGIN_FIELD(std::int32_t, CashDeskId)
  RT_LOGIN_FIELD(TSelectorAreaFunctions, Area)
#undef RT_LOGIN_FIELD

  // Set directly; Old does not follow these two.
  std::int32_t ProjectID = 0;
  std::int32_t LocalGiftTokenHotelId = 0;

 private:
  std::unique_ptr<TLoginInfoClass> old_;
  std::int32_t UserId_ = 0;
  String UserLogin_;
  String UserFirstName_;
  String UserLastName_;
  String UserPassword_;
  TUserGroup UserGroup_ = TUserGroup::ugNone;
  TUserType UserType_ = TUserType::utNotDefined;
  std::int32_t DepartmentId_ = 0;
  String DepartmentName_;
  std::int32_t HotelId_ = 0;
  std::int32_t HotelNumber_ = 0;
  String HotelName_;
  tools::TDateTime Expires_ = 0;
  std::int32_t ExpiresIn_ = 0;
  String Terminal_;
  bool NoPicture_ = false;
  bool Webupdate_ = false;
  tools::TDateTime RunScheduled_ = 0;
  bool IsMasterLogin_ = false;
  std::int32_t PreferredLanguageId_ = 0;
  std::int32_t CashDeskId_ = 0;
  TSelectorAreaFunctions Area_ = TSelectorAreaFunctions::afExecBooking;
};

}  // namespace rt::framework
