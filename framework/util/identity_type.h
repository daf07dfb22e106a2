#pragma once
// The counters of the hotel database's IdentityFields table, by the name each
// row carries.

#include <cstdint>

#include "framework/util/enum_set.h"
#include "platform/text.h"

namespace rt::framework {

enum class TIdentityType : std::uint8_t {
  idtAllotment,
  idtBill,
  idtCancellation,
  idtHall,
  idtHallTable,
  idtHallType,
  idtCustomer,
  idtFolio,
  idtGlobalTransaction,
  idtInvoice,
  idtPacket,
  idtPacketItem,
  idtStaff,
  idtProduct,
  idtProductWareLink,
  idtAddress,
  idtReservation,
  idtRoomline,
  idtRoom,
  idtSMSImport,
  idtYield,
  idtSideHouse,
  idtGiftCertificate,
  idtCashBoxReportPrint,
  idtCreditCard,
  idtCourseCertificate,
  idtCampaignCode,
  idtProjectCode,
  idtTextMessage,
  idtOTARequestor,
  idtNotes,
  idtOTALog,
  idtOTAAlias,
  idtHallStatusType,
  idtWareGroup,
  idtCashBoxReportPrintCopy,
  idtCashBoxXReportPrint,
};
inline constexpr int kIdentityTypeCount = 37;
using TIdentityTypeSet = EnumSet<TIdentityType, kIdentityTypeCount>;

// The counter's name in IdentityFields.DBTableName.
StringView IdentityName(TIdentityType type);

}  // namespace rt::framework
