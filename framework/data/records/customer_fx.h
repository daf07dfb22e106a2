#pragma once
// Unit CustomerFX: the record class of the table Customer. Guests,
// companies, agencies, contact persons and, in a database that serves
// several hotels, the hotels themselves (a customer row with a hotel number
// above 0; the database's own hotel has LocalHotel set). It gives the list
// selections of the customer screens, the shared list of hotels the
// framework reads, lookups of single values, and calls of the database's
// customer maintenance procedures.
//
// Select operations prepare the next open and do not open (OpenHotel does).
// Class operations run on a temporary instance on the state given, else on
// the default state. Numbers from callers that go into a statement's text
// are integers, and lists of them are checked item by item before anything
// is sent ("'x' is not a valid integer value"); texts from callers are
// bound as parameters.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/data/records/base_customer_fx.h"
#include "framework/data/records/bound_texts.h"
#include "framework/queries/client/client_data_set.h"
#include "framework/util/color_cl.h"
#include "framework/util/enum_set.h"
#include "framework/util/system_types.h"

namespace rt::framework {

// Unit CustomerTL's types.
enum class TChosenType : std::uint8_t {
  ctDummy,
  ctGuest,
  ctCompany,
  ctAgency,
  ctCompanyCorp,
  ctAgencyCorp,
  ctAgent,
  ctSalesChannel,
  ctContactPerson,
  ctNotDefined,
};
using TChosenTypeSet = EnumSet<TChosenType, 10>;

enum class TCustomerLinkType : std::uint8_t { clCustomerLink, clContactPerson };

enum class TCustomerFieldType : std::uint8_t {
  cftAll,
  cftCustomerNumber,
  cftFullName,
  cftPhoneNumber,
  cftFaxNumber,
  cftEmail,
  cftFirstName,
  cftLastName,
  cftCustomerType,
  cftTitle,
  cftCellPhoneNumber,
};
using TCustomerFieldTypeSet = EnumSet<TCustomerFieldType, 11>;

enum class TCustomerSelectOption : std::uint8_t { csoExcludeDeleted };
using TCustomerSelectOptionSet = EnumSet<TCustomerSelectOption, 1>;

enum class TCustomerColorNumber : std::uint8_t { ccnHotelNumber, ccnCustomerNumber };

struct TCustomerPhoneNumbers {
  String Phone;
  String Cell;
};

// An item of HotelsOnlyAsStrings: the text and the hotel number it stands for.
struct THotelListItem {
  String Text;
  int HotelNumber = 0;
};

class TCustomerFX : public TBaseCustomerFX {
 public:
  // The pool name of the shared hotel list.
  static constexpr const char16_t* kSharedHotelsName = u"TCustomerFX.SharedHotels";
  // The reserved state DeleteInvalidCustomers takes when given none.
  static constexpr const char16_t* kDeleteInvalidCustomersState = u"TCustomerFX.DeleteInvalidCustomers";
  // The colour of a customer without a row: the system's active caption colour.
  static constexpr TColor kActiveCaptionColor = 0xFF000002;

  // On a database whose Customer table has no GlobalGiftTokenHotelId (asked
  // on the instance's state), the attribute leaves the instance's own
  // definition, so its statements work there too.
  explicit TCustomerFX(TComponent* AOwner);
  TCustomerFX(TComponent* AOwner, TXState* AState);
  // A freed shared or bonus instance is no longer handed out.
  ~TCustomerFX() override;

  String ClassName() const override { return u"TCustomerFX"; }

  // The base statement, then the texts the select operations bind (a hotel
  // list, room numbers), which a rebuilt statement would otherwise lose.
  void CreateSQL() override;

  // --- Selections (prepare the next open) ---
  void SelectWithGeographic();
  // Geographics: a comma-separated list of whole numbers; empty adds nothing.
  void SelectGeographics(StringView Geographics);
  void SelectHotelsOnly();
  // AHotelList is bound as one text parameter.
  void SelectWithHotelsChecked(StringView AHotelList);
  void SelectWithHotelsCheckedSortedByName(StringView AHotelList);
  void SelectLink(int aCustomerNumber, TCustomerLinkType aLinkType);
  void SelectLinkedCustomers(int aCustomerNumber);
  void SelectHotelNumberExists(int aHotelNumber);
  void SelectCustomersLinkedToMe(int aCustNo, TCustomerFieldTypeSet aFieldSet, TChosenType aCustType);
  void SelectCustomersLinkedToByMe(int aCustNo, TCustomerFieldTypeSet aFieldSet, TChosenType aCustType);
  void SelectMyContactPersons(int aCustNo, TCustomerFieldTypeSet aFieldSet, TCustomerSelectOptionSet aOptions);
  void SelectCustomersWhereIAmContactPerson(int aCustNo, TCustomerFieldTypeSet aFieldSet);
  // ARoomNumbers: comma-separated room numbers, each bound as a parameter;
  // aHotelNumber below 0 takes every hotel.
  void SelectOwnerCustomer(StringView ARoomNumbers, int aHotelNumber);
  // aPersonelNumbers: comma-separated whole numbers; empty counts everyone.
  void SelectCustomersByPersonelCount(StringView aPersonelNumbers, bool aNegate);
  void SelectBonusPayment();
  void SelectPrepared();
  void SelectForFollowupBox(int aFollowupNumber, int aCustomerNumber);
  // Opens; without a row the query is closed with CustomerNumber -1 and an
  // empty LASTNAME.
  void OpenHotel(int aHotelNumber);

  // --- Reading an open object ---
  bool LocateHotel(int aHotelNumber);
  bool LocateByHotelCustomerNumber(int AHotelCustomerNumber);
  String GetFullName(int ASwitchFirstLastAttentionName);
  // -1 when there is no such row, its hotel number is NULL, or the client is closed.
  int HotelNumberByCustomerNumber(int AHotelCustomerNumber);
  String GetAllAsCSV(StringView AFieldName);

  // --- The shared hotel list ---
  // The hotel rows on the default state, open on the client, kept in the
  // component pool; never freed by its users.
  static TCustomerFX& SharedHotels();
  // Frees the shared list and takes it out of the pool.
  static void ResetSharedHotels();
  static std::vector<THotelListItem> HotelsOnlyAsStrings();
  // HotelNumber, CustomerNumber, Name and Checked (1 for a hotel of the list)
  // of every hotel of the shared list; the caller owns it.
  static std::unique_ptr<TClientDataSet> CreateCheckedHotelDataset(StringView AHotelList);
  static void ResetAllHotels(TXState* aState);
  static String GetLocalHotelName();

  // --- Lookups by hotel (in the shared list unless said otherwise) ---
  static bool GetCustomerNumberFromHotelNumber(int aHotelNumber, int& CustomerNumber);
  static bool GetHotelNumberFromCustomerNumber(int ACustomerHotelNumber, int& HotelNumber);
  static String GetCustomerNumbersFromHotelNumbers(StringView AHotelNumbers);
  static String GetHotelNumbersFromCustomerNumbers(StringView ACustomerHotelNumberCSV);
  static bool GetLocalGiftTokenNumberFromHotelNumber(int aHotelNumber, int& LocalGiftTokenNumber);
  static bool GetDIBSHotelIDFromHotelNumber(int aHotelNumber, int& ADIBSHotelID);
  static bool HotelNumberExists(int aHotelNumber);
  static int GetHotelNumberFromLastName(StringView ALastName);
  static String GetHotelNameFromHotelNumber(int AHotelNumber);

  // --- Lookups by customer ---
  static bool GetCustomerFullName(int aCustomerNumber, String& AFullName, bool aExtended);
  static String GetCustomerRoomOwnerInfo(int aCustomerNumber);
  static bool Exists(int aCustomerNumber);
  static bool IsCustomerMarkedAsDeleted(int aCustomerNumber);
  static bool InvoiceFeeOn(int aCustomerNumber);
  static TChosenType GetChosenType(int ANumber);
  static bool GetPDFConversion(int ANumber);
  static bool AllowChangeOfStatus(int ANumber, bool IsMasterLogin);
  static int GetCompanyLinkNumber(int aCustomerNumber);
  static int LinkNumber(int aCustomerNumber);
  static void GetSegmentAndPOS(int aCustomerNumber, int& ASegment, int& APOS);
  static int GetBonusPaymentNumber(int aCustomerNumber, int aHotelNumber);
  static TColor CustomerColor(int ANumber, TCustomerColorNumber ACustomerColorNumber);
  static bool CustomerHasSignatureFile(int aCustomerNumber);
  // None when no other customer carries the card.
  static std::optional<std::vector<String>> GetMemberCardSiblings(int aID, StringView aValue1, StringView aValue2);
  static TCustomerPhoneNumbers GetReservationAddressPhoneNumber(int ReferenceNumber, int GuestNumber);

  // --- Searches by a value: the first customer's number, or -1 ---
  static int GetCustomerNumberFromCVRNumber(StringView ACVRNumber, TChosenType ACustomerType);
  static int GetCustomerNumberFromPhoneNumber(StringView APhonenumber, TChosenType ACustomerType);
  static int GetCustomerNumberFromMemberCardNumber(StringView ANumber, TChosenType ACustomerType);
  static int CustomersByPersonelCount(StringView aPersonelNumbers, bool aNegate);

  // --- Writes and procedures ---
  static void AlterStatus(TXState* aState, int aCustomerNumber, int aValue);
  static void CopyAttachments(TXState* aState, int aBaseCustomer, int aTargetCustomer);
  // The procedure's outputs @Deleted, @TotalRowsAffected and @TimeSpent.
  static TDeleteInfo DeleteOldCustomers(TXState* aState, TProgramPart DeletedBy);
  // Without aState on a reserved state of its own, dropped at the end
  // (committed when the procedure ran). Zeros when the database has no
  // such procedure.
  static TDeleteInfo DeleteInvalidCustomers(TXState* aState);

  // --- Conversion ---
  static TChosenTypeSet CSV2CustomerTypeSet(StringView ACSVStr);

 private:
  void SelectHotelsChecked(StringView AHotelList, bool AWithComment);
  void SelectLinked(int ACustNo, TCustomerLinkType ALinkType, TCustomerSelectOptionSet AOptions, TChosenType ACustType,
                    TCustomerFieldTypeSet AFieldSet, bool AToMe);
  String Hint() const;
  // A text bound to :AName whenever the statement has that parameter.
  void BindText(StringView AName, StringView AValue);
  void ForgetBoundTexts(StringView APrefix);

  TBoundTexts FBoundTexts;
};

// Unit CustomerFX's start and end: the shared hotel list and the bonus
// instance are none at start (the embedded database's customer procedures
// are registered then too); the end frees the bonus instance. The shared
// hotel list belongs to the pool.
class TCustomerFXUnitController {
 public:
  static void Initialization();
  static void Finalization();
};

}  // namespace rt::framework
