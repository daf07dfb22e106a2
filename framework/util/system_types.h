#pragma once
// The framework's shared enumerations and records. Ordinals count from 0 in
// the order given; several are stored as numbers in the hotel database.

#include <cstdint>

#include "framework/util/enum_set.h"
#include "platform/text.h"
#include "tools/date_helpers.h"

namespace rt::framework {

enum class TProgramPart : std::uint8_t {
  ppMarketing,
  ppReception,
  ppCashier,
  ppImport,
  ppHotelSetup,
  ppManagement,
  ppAll,
  ppComponent,
  ppReports,
  ppInterface,
  ppSelector,
  ppWebUpdate,
  ppNightAudit,
  ppSQLMonitor,
  ppUnknown,
  ppPDA,
  ppNightAuditStub,
};
inline constexpr int kProgramPartCount = 17;

enum class TCentralOfficeType : std::uint8_t {
  cotNone,
  cotChainQuery,
  cotChainDirect,
  cotCentralNoLink,
  cotCentralDirect,
  cotInternetCentral,
  cotInternetDirect,
  cotMPMS,
};

enum class TAccessLevel : std::uint8_t { alReadOnly, alReadWrite, alNoAccess };

enum class TSortOrder : std::uint8_t { sortNone, sortAscending, sortDescending };

enum class TCompareOption : std::uint8_t { coCaseInsensitive, coRemoveInvalidChars, coByChar };
using TCompareOptionSet = EnumSet<TCompareOption, 3>;

// The states of a cell in the booking plans.
enum class TDot : std::uint8_t {
  dotFree,
  dotDeparture,
  dotTentative,
  dotWaitinglist,
  dotProvisional,
  dotDayroom,
  dotConfirmed,
  dotGuaranteed,
  dotInhouse,
  dotOutOfOrder,
  dotMarking,
  dotLinkedHall,
  dotOutOfHouse,
  dotMarkingOOO,
  dotOutForService,
  dotNotSalable,
};
inline constexpr int kDotCount = 16;

enum class TFileUpdateMethod : std::uint8_t { fumSkip, fumReplace, fumAddReplace };

enum class TInstallPackageFileAttr : std::uint8_t {
  ipfaExe,
  ipfaPlg,
  ipfaService,
  ipfaZip,
  ipfaDll,
  ipfaConfig,
  ipfaBat,
};
inline constexpr int kInstallPackageFileAttrCount = 7;

// A guest's smoking preference and the reservation states and kinds.
enum class TSmokerStatus : std::uint8_t { ssNotSmoker, ssSmoker, ssUnknown };

enum class TReservationStatus : std::uint8_t {
  rsConfirmed,
  rsProvisional,
  rsGuaranteed,
  rsWaitinglist,
  rsTentative,
  rsInhouse,
  rsOutOfHouse,
  rsCancelled,
  rsNoShow,
};
using TReservationStatusSet = EnumSet<TReservationStatus, 9>;

enum class TReservationType : std::uint8_t {
  rtSingle,
  rtGroup,
  rtWalkIn,
  rtConference,
  rtMeeting,
  rtDayRoom,
  rtOther1,
  rtOther2,
  rtNone,
};
using TReservationTypeSet = EnumSet<TReservationType, 9>;

// A list column's description.
struct TColumnProperty {
  String Field;
  String FieldName;
  String Caption;
  std::int32_t Width = 0;
  TSortOrder SortOrder = TSortOrder::sortNone;
  bool LockedWidth = false;
  bool LookUp = false;
  String LookUpForreignKey;
};

struct TDeleteInfo {
  std::int32_t Deleted = 0;
  std::int32_t TotalRowsAffected = 0;
  tools::TDateTime TimeSpent = 0;
};

// One file of an installation package.
struct TInstallPackageFileRecord {
  String Dir;
  String Name;
  TInstallPackageFileAttr Attr = TInstallPackageFileAttr::ipfaExe;
  TFileUpdateMethod Method = TFileUpdateMethod::fumSkip;
};

// A file's version: major, minor, release, build from its fixed version
// information, and two entries of its string information.
struct TVersionNumber {
  std::uint16_t V1 = 0;
  std::uint16_t V2 = 0;
  std::uint16_t V3 = 0;
  std::uint16_t V4 = 0;
  String Comments;
  String SubVersionRevision;
};

// A window of the desktop. POSIX has no windows: there a process id stands
// in for the window of that process.
using TWindowHandle = std::uintptr_t;

// One entry of the system's process list.
struct TProcessEntry {
  std::uint32_t ProcessID = 0;
  std::uint32_t ParentProcessID = 0;
  std::uint32_t Threads = 0;
  String ExeFile;  // the executable's name without its folder
};

}  // namespace rt::framework
