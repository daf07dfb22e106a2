/*
 * Checks that the schema definition matches the schema as written. Tables, accessors and name
 * properties are cross-checked by expanding the same schema include file under different macros,
 * and the hard-coded count of 317 catches a table added on one side only. The read-only checks
 * share a private static definition. The last test works on the unit's global definition, which
 * exists only between Initialization and Finalization.
 */
#include "framework/data/morvane_fx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <type_traits>
#include <vector>

#include "framework/data/morvane_schema.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework {
namespace {

using enum TFieldType;

// One definition for the whole program: building it is the unit's work, and
// it never changes afterwards.
const TMorvaneDef& Def() {
  // A local instance, not the unit's global one, so these tests leave MorvaneDefAvailable false
  // for the unit test at the end.
  static const TMorvaneDef def;
  return def;
}

// Four to a line, in the definitions' order.
// clang-format off
const StringView kMembers[] = {
    u"AccountDaily", u"AccountDepartmentXtab", u"AccountGiftTokenTypeXTab", u"AccountGroups",
    u"Accounts", u"AccountVatGroup", u"AdditionalSalesFromTurnover", u"AllocationProfile",
    u"AllotmentLines", u"AllotmentPOSxtab", u"Allotments", u"AllotmentSegXTab",
    u"AreaFunctions", u"ArrangementLineDepartmentXTab", u"ArrangementLines", u"ArrangementMenuXTab",
    u"ArrangementReservationConferenceLineXtab", u"ArrangementReservationsXtab", u"ArrangementRoomXtab", u"Attachment",
    u"Audit_Log_Data", u"Audit_Log_TransactionAudit_Log_TransactionXTab", u"Audit_Log_Transactions", u"Availability",
    u"BillCardInfo", u"BillSortOrder", u"BillSortPeriod", u"BillSortTypes",
    u"BILLTYPES", u"BonusPointsManual", u"BudgetMonth", u"CalenderNotes",
    u"CampaignCodes", u"CampaignCodesDiscount", u"CampaignCodesHotel", u"CampaignCodesProducts",
    u"CanceledBillNumbers", u"CancellationCodes", u"Card", u"CardTemplate",
    u"CardType", u"CardTypeTemplateXTab", u"CardTypeXTab", u"CarResJourneyList",
    u"CarResReservationXtab", u"CashBox", u"CashBoxGrandTotal", u"CashBoxPersonelXTab",
    u"Category", u"CategoryCollection", u"CategoryCollectionCustomerXTab", u"CategoryCollectionXTabCustomer",
    u"CategoryGroup", u"CategoryGroupPersonnelXTab", u"CategoryGroupType", u"CategoryGroupXTabCustomer",
    u"CategoryXTabCategoryGroup", u"CategoryXTabCustomer", u"ChainRoomTypes", u"CheckItem",
    u"CleaningStations", u"ConferenceRooms", u"ConferenceRoomsCategoryGroupXtab", u"ConferenceRoomsCategoryXtab",
    u"ConferenceroomSetup", u"ConferenceRoomStatusType", u"ConferenceRoomSubTypeRoomsEXTab", u"ConferenceroomSubtypes",
    u"ConferenceroomsXTab", u"ConferenceroomTables", u"ConferenceRoomTypes", u"Countries",
    u"CountryGroups", u"CreditCardType", u"CreditCardTypeWareXTab", u"Currency",
    u"CurrencyRate", u"Customer", u"CustomerAttachmentXTab", u"CUSTOMERATTENTIONGROUP",
    u"CustomerAttentions", u"CustomerAttentionsXTab", u"CUSTOMERATTENTIONTURNOVER", u"CustomerCardXTab",
    u"CustomerConferenceRoomXtab", u"CustomerFieldsPerHotel", u"CustomerGeographic", u"CustomerGroup",
    u"CustomerImagesXTAB", u"CustomerLinks", u"CustomerOrdreBook", u"CustomerOTA",
    u"CustomerPayTV", u"CustomerProductCatGroupXtab", u"CustomerProductPassed", u"CustomerProductPassedProductCertificateXtab",
    u"CustomerProductPrice", u"CustomerVarious", u"CustomerXTABFollowUP", u"DebtorAccounting",
    u"Departments", u"ErrorLog", u"ExternalReference", u"FolioBillXTab",
    u"FolioCardXTab", u"FolioRestResTableChairsXTab", u"Folios", u"FollowUp",
    u"FollowupCategoryGroupXTab", u"FollowupCategoryXTab", u"FollowupDepartmentXtab", u"FollowupFollowupXTab",
    u"FollowupRoomsXtab", u"ForecastDaily", u"Geographic", u"GiftToken",
    u"GiftTokenCardXtab", u"GiftTokenExpire", u"GiftTokenGiftTokenTypeXTab", u"GiftTokenTransactionsXTab",
    u"GiftTokenType", u"GovermentWareType", u"GTB_Hall", u"GTB_Image",
    u"GTB_Plans", u"GTB_PlanSeatXTab", u"GTB_PlanTableXTab", u"GTB_Table",
    u"GTB_TableTemplate", u"GuestTypes", u"HotelSetup", u"HotelSetup_DefaultValues",
    u"HotelSetupLog", u"HotelSetupValue", u"HotelSetupValueXTab", u"IdentityFields",
    u"IdentityGlobalTransactionNumber", u"IdentityInvoice", u"IdentityProductWareLinkNumber", u"IdentityReservationRoomLineNumber",
    u"InetCustomer", u"IntCreditCardsOnReservations", u"InUseNote", u"InUseNoteXTAB",
    u"Invoices", u"KitchenNote", u"KitchenStatement", u"LockedReservations",
    u"LogMorvane", u"MailAddresses", u"Mailscanner", u"MenuWare",
    u"MenuWareXtab", u"Misbudget", u"MisTable", u"NoteContents",
    u"NoteHeadline", u"Notes", u"ObjectHotelXTab", u"OnlineBookType",
    u"OnlineBookTypeHallXTab", u"OnlineBookTypeProductXTab", u"OnlineBookTypeWareXTab", u"OnlineBookTypeXTab",
    u"OnlineReservationStatus", u"OnlineRoomTypes", u"OnlineRoomTypesImagesXTab", u"OnlineRoomTypesTranslated",
    u"OnlineWareDelivery", u"OTALog", u"OTARequestor", u"OTAAliases",
    u"Packet", u"PacketCalculation", u"PacketItem_New", u"PacketItem_NewDepartmentXTab",
    u"PacketItem_NewRoomTypeXTab", u"PaperTraySetup", u"PensionTypes", u"PersonalFollowUpXTab",
    u"Personel", u"PersonelAccess", u"PersonelDepartmentsXtab", u"PersonnelCalendar",
    u"PersonnelCardXTab", u"PersonnelLogin", u"PersonnelLogInfo", u"PointOfSales",
    u"PosProductTypesXtab", u"Printers", u"PrinterSetupXTab", u"PrinterTypes",
    u"PrinterTypeTemplateXtab", u"ProductCertificate", u"ProductDescription", u"ProductExtended",
    u"ProductGroup", u"ProductHotelXTAB", u"ProductPayTV", u"ProductPOSXtab",
    u"ProductPrice", u"ProductProductGroupXtab", u"ProductRoomtypesXtab", u"Products",
    u"ProductsCategoryGroupXtab", u"ProductsCategoryXtab", u"ProductSegmentsXTab", u"ProductsImagesXTab",
    u"ProductsProductsXTab", u"ProductSubTypes", u"ProductTypes", u"ProductWareXtab",
    u"ProjectCodes", u"PurposeCodes", u"RecentlyUsedObjects", u"RecurringPattern",
    u"RecurringPatternSpecified", u"RecurringPatternWareXTab", u"RecurringRule", u"RecurringRuleRecurringRuleXTab",
    u"ReportArchive", u"ReportAutomation", u"ReportAutomationCustomerXTab", u"ReportAutomationFTPSetting",
    u"ReportAutomationLog", u"ReservationAddress", u"ReservationAddressXTab", u"ReservationAttachmentXTab",
    u"ReservationCardXTab", u"ReservationCategoryProductXtab", u"ReservationCheckList", u"ReservationConferenceLine",
    u"ReservationExternalRefXtab", u"ReservationFollowUpXTab", u"ReservationMain", u"ReservationMeetingXTab",
    u"ReservationNotes", u"ReservationReservationXtab", u"ReservationRoomline", u"ReservationRoomLinePayTV",
    u"ReservationRoomLineXTab", u"Reservations", u"ReservationTemplateProductXtab", u"RestaurantReservations",
    u"RestaurantTableChairs", u"ResvConfLineConfRmStatusXtab", u"RoomAllocationProfileXTab", u"RoomBookingStatus",
    u"RoomBookingStatusYield", u"RoomMeterEXt", u"RoomMeters", u"RoomRoomSubTypeXTab",
    u"Rooms", u"RoomsSideHouse", u"RoomSubTypes", u"RoomTypes",
    u"RoomXTab", u"Rules", u"RulesSetting", u"SalesChannelExtraFields",
    u"Schedule", u"Seating", u"Sectors", u"SegmentPointOfSaleXTab",
    u"SegmentProductTypesXtab", u"Segments", u"SMSLog", u"Splitbill",
    u"SplitBillWaregroupXTab", u"StatisticLeads", u"stock", u"StockUnit",
    u"StockWareXTab", u"SummaryAccounts", u"System", u"TableTypeDepXtab",
    u"Teller", u"TemplateProductXtab", u"Templates", u"Terminals",
    u"TimeRegistration", u"Titles", u"TopWareList", u"TransactionCard",
    u"TransactionDeleteNote", u"TransactionKitchenStatementXTab", u"Transactions", u"TransactionsRelation",
    u"Translation", u"TurnOverGroups", u"TypeNoName", u"UISetting",
    u"UniversalLog", u"Wakeup", u"Ware", u"WareBillSortTypesXTab",
    u"WareCategory", u"WareCategoryDiscountXTab", u"WareDepartmentsXtab", u"WareGroupBillSortTypesXTab",
    u"Waregroups", u"WareGroupsDepartmentsXtab", u"WareHallXTab", u"WarePrinterXtab",
    u"WareRoomTypeXTab", u"WareRoomXTab", u"wareweekdayxtab", u"Yield",
    u"YieldOnlineBookTypeXTab", u"YieldOnlineRoomMinimumPrice", u"YieldOnlineRoomTypesXTab", u"YieldPointOfSalesXtab",
    u"YieldProductTypeXTab", u"YieldRoomTypeXtab", u"YieldSegmentXtab", u"YieldSubTypeInsale",
    u"ZipCodes",
};
// clang-format on

TEST(TMorvaneDefTest, HoldsTheMemberTablesInTheirOrder) {
  const TMorvaneDef& def = Def();
  // Both the list here and the definition must hold 317 tables, with the same table at each
  // position. The definition's database name is empty.
  ASSERT_EQ(std::size(kMembers), 317u);
  ASSERT_EQ(def.Count(), 317);
  for (int i = 0; i < def.Count(); ++i) EXPECT_EQ(def.Items(i).TableName(), kMembers[i]) << "position " << i;
  EXPECT_TRUE(def.DatabaseName().empty());
}

// Per table, from the schema file: its accessor and a test of its class.
struct Accessor {
  // get reaches the table through its named accessor, and isItsClass tests the table's dynamic
  // type.
  StringView table;
  const TTableDef* (*get)(const TMorvaneDef&);
  bool (*isItsClass)(const TTableDef&);
};

// Each RT_TABLE_BEGIN line in the schema include becomes one Accessor. It holds the table's name
// as a UTF-16 literal, a lambda calling the accessor of that name, and a dynamic_cast to the
// declared class. The undef include follows, before the macros are defined again for kProperties.
#define RT_TABLE_BEGIN(Table, Class)                                                \
  {u"" #Table, [](const TMorvaneDef& d) -> const TTableDef* { return &d.Table(); }, \
   [](const TTableDef& t) { return dynamic_cast<const Class*>(&t) != nullptr; }},
const Accessor kAccessors[] = {
#include "schema/hotel_schema.inc"
};
#include "schema/hotel_schema_undef.inc"

TEST(TMorvaneDefTest, EachAccessorIsTheListsDefinitionOfItsClass) {
  const TMorvaneDef& def = Def();
  ASSERT_EQ(std::size(kAccessors), 317u);
  for (int i = 0; i < def.Count(); ++i) {
    const Accessor& accessor = kAccessors[i];
    // Accessor i must return the very object at list position i, so the include and the definition
    // list share one order.
    EXPECT_EQ(accessor.get(def), &def.Items(i)) << ToUtf8(accessor.table);
    EXPECT_EQ(accessor.get(def)->TableName(), accessor.table);
    EXPECT_TRUE(accessor.isItsClass(def.Items(i))) << ToUtf8(accessor.table);
    // A neighbour's class is not this one's.
    EXPECT_FALSE(accessor.isItsClass(def.Items((i + 1) % def.Count()))) << ToUtf8(accessor.table);
  }
  // The accessor return types are checked at compile time, including classes whose name differs in
  // case from the table's.
  static_assert(std::is_same_v<decltype(def.MisTable()), const TmistableDef&>);
  static_assert(std::is_same_v<decltype(def.Accounts()), const TAccountsDef&>);
  static_assert(std::is_same_v<decltype(def.stock()), const TstockDef&>);
}

// The sort of attribute a row describes. ExpectAttributes checks the shape each kind implies.
enum class Kind { kColumn, kRelation, kLookup };

struct Row {
  StringView name;
  Kind kind;
  TFieldType type;
  std::int32_t size;
  const char* flags;  // R, V, K
  StringView fTable;
  StringView keyNames;
  StringView fKeyNames;
  StringView resultField;
};

// Compares a table's attributes with the rows, in order. The counts must match first, because one
// missing or extra attribute would shift every later comparison. Every attribute must also carry
// the defaults: no sort or group number, original, not special, no precision, and a null value. So
// a table checked here can hold no currency column, since those are special with precision 10.
void ExpectAttributes(const TTableDef& table, const std::vector<Row>& rows) {
  ASSERT_EQ(table.Count(), static_cast<int>(rows.size())) << ToUtf8(table.TableName());
  for (int i = 0; i < table.Count(); ++i) {
    const Row& row = rows[static_cast<std::size_t>(i)];
    const TAttribute& a = table.Items(i);
    SCOPED_TRACE(ToUtf8(row.name));
    const String flags = FromAscii(row.flags);
    EXPECT_EQ(a.FieldName, row.name);
    EXPECT_EQ(a.DataType, row.type);
    EXPECT_EQ(a.FieldSize, row.size);
    EXPECT_EQ(a.Required, flags.find(u'R') != String::npos);
    EXPECT_EQ(a.Visible, flags.find(u'V') != String::npos);
    EXPECT_EQ(a.KeyField, flags.find(u'K') != String::npos);
    EXPECT_EQ(a.FTableName, row.fTable);
    EXPECT_EQ(a.KeyNames, row.keyNames);
    EXPECT_EQ(a.FKeyNames, row.fKeyNames);
    EXPECT_EQ(a.ResultField, row.resultField);
    EXPECT_EQ(a.SortNumber, 0);
    EXPECT_EQ(a.GroupNumber, 0);
    EXPECT_TRUE(a.Original);
    EXPECT_FALSE(a.IsSpecial);
    EXPECT_EQ(a.Precision, 0);
    EXPECT_TRUE(a.FieldValue.IsNull());
    switch (row.kind) {
      // A plain column has no related table or keys. A relation has no type and no result field. A
      // lookup names its result field.
      case Kind::kColumn: EXPECT_TRUE(a.FTableName.empty() && a.KeyNames.empty()); break;
      case Kind::kRelation: EXPECT_TRUE(a.DataType == ftUnknown && a.ResultField.empty()); break;
      case Kind::kLookup: EXPECT_FALSE(a.ResultField.empty()); break;
    }
  }
}

// Short names keep each row below on one line.
constexpr Kind C = Kind::kColumn;
constexpr Kind Rel = Kind::kRelation;
constexpr Kind Lk = Kind::kLookup;

// Columns come first in case-blind alphabetical order (VAT, VatAccountNumber, VATValueNumber),
// then the lookup, then the relations. The key AccountNumber is required and hidden. Relations to
// the same table are told apart by appending the foreign key name, as in WareBalanceAccountNumber
// beside plain Ware.
TEST(TMorvaneDefTest, AccountsAttributeByAttribute) {
  ExpectAttributes(
      Def().Accounts(),
      {
          {u"AccountArt", C, ftInteger, 4, "V", u"", u"", u"", u""},
          {u"AccountGroupNumber", C, ftInteger, 4, "V", u"", u"", u"", u""},
          {u"AccountNumber", C, ftInteger, 4, "RK", u"", u"", u"", u""},
          {u"AccountText", C, ftString, 50, "V", u"", u"", u"", u""},
          {u"AccountType", C, ftSmallint, 2, "V", u"", u"", u"", u""},
          {u"Balance", C, ftSmallint, 2, "V", u"", u"", u"", u""},
          {u"Code", C, ftString, 10, "V", u"", u"", u"", u""},
          {u"DFRB", C, ftBoolean, 1, "V", u"", u"", u"", u""},
          {u"ExportAccountNumber", C, ftString, 20, "V", u"", u"", u"", u""},
          {u"ExportAccountSummarized", C, ftBoolean, 1, "V", u"", u"", u"", u""},
          {u"ExportDepartmentNumber", C, ftInteger, 4, "V", u"", u"", u"", u""},
          {u"ExportProjectCodeNumber", C, ftInteger, 4, "V", u"", u"", u"", u""},
          {u"FkAccountVatGroup", C, ftInteger, 4, "", u"", u"", u"", u""},
          {u"MarkAsDeleted", C, ftString, 10, "V", u"", u"", u"", u""},
          {u"TurnOverGroupNumber", C, ftInteger, 4, "V", u"", u"", u"", u""},
          {u"VAT", C, ftSmallint, 2, "V", u"", u"", u"", u""},
          {u"VatAccountNumber", C, ftInteger, 4, "V", u"", u"", u"", u""},
          {u"VATValueNumber", C, ftInteger, 4, "V", u"", u"", u"", u""},
          {u"ACCOUNTVATGROUP", Lk, ftString, 50, "", u"AccountVatGroup", u"FkAccountVatGroup", u"PkAccountVatGroup",
           u"Name"},
          {u"AccountGiftTokenTypeXTab", Rel, ftUnknown, 0, "", u"AccountGiftTokenTypeXTab", u"AccountNumber",
           u"FK_AccountNumber", u""},
          {u"DebtorAccountingFK_AccountNumberBalance", Rel, ftUnknown, 0, "", u"DebtorAccounting", u"AccountNumber",
           u"FK_AccountNumberBalance", u""},
          {u"DebtorAccountingFK_AccountNumberPayment", Rel, ftUnknown, 0, "", u"DebtorAccounting", u"AccountNumber",
           u"FK_AccountNumberPayment", u""},
          {u"WareBalanceAccountNumber", Rel, ftUnknown, 0, "", u"Ware", u"AccountNumber", u"BalanceAccountNumber", u""},
          {u"Ware", Rel, ftUnknown, 0, "", u"Ware", u"AccountNumber", u"ResultAccountNumber", u""},
      });
}

// The identity key TransactionNumber is flagged K only, not required. VATValue is ftFMTBcd of size
// 4, so it is no currency attribute.
TEST(TMorvaneDefTest, TransactionsAttributeByAttribute) {
  ExpectAttributes(
      Def().Transactions(),
      {
          {u"AccountNumber", C, ftInteger, 4, "RV", u"", u"", u"", u""},
          {u"AutoReceivedPayment", C, ftBoolean, 1, "V", u"", u"", u"", u""},
          {u"ChargedWithCard", C, ftBoolean, 1, "RV", u"", u"", u"", u""},
          {u"CurrencyNumber", C, ftInteger, 4, "RV", u"", u"", u"", u""},
          {u"DateStamp", C, ftTimeStamp, 8, "RV", u"", u"", u"", u""},
          {u"Debit", C, ftBoolean, 1, "RV", u"", u"", u"", u""},
          {u"DepositfollowupNumber", C, ftInteger, 4, "V", u"", u"", u"", u""},
          {u"ExchangeRateOverwrite", C, ftFloat, 8, "V", u"", u"", u"", u""},
          {u"FK_DepartmentNumber", C, ftSmallint, 2, "R", u"", u"", u"", u""},
          {u"FolioNumber", C, ftInteger, 4, "RV", u"", u"", u"", u""},
          {u"GlobalTransactionNumber", C, ftInteger, 4, "RV", u"", u"", u"", u""},
          {u"GuestNumber", C, ftSmallint, 2, "V", u"", u"", u"", u""},
          {u"HotelCustomerNumber", C, ftInteger, 4, "R", u"", u"", u"", u""},
          {u"InvoiceBillNumber", C, ftInteger, 4, "V", u"", u"", u"", u""},
          {u"MovedDeleted", C, ftBoolean, 1, "RV", u"", u"", u"", u""},
          {u"MovedFolioNr", C, ftInteger, 4, "V", u"", u"", u"", u""},
          {u"Note", C, ftString, 50, "V", u"", u"", u"", u""},
          {u"OriginalDate", C, ftTimeStamp, 8, "V", u"", u"", u"", u""},
          {u"OriginalGlobalTransactionNumber", C, ftInteger, 4, "RV", u"", u"", u"", u""},
          {u"PackageNumber", C, ftInteger, 4, "V", u"", u"", u"", u""},
          {u"PAXadult", C, ftSmallint, 2, "V", u"", u"", u"", u""},
          {u"PAXchild1", C, ftSmallint, 2, "V", u"", u"", u"", u""},
          {u"PAXchild2", C, ftSmallint, 2, "V", u"", u"", u"", u""},
          {u"Payment", C, ftByte, 1, "RV", u"", u"", u"", u""},
          {u"Pieces", C, ftInteger, 4, "RV", u"", u"", u"", u""},
          {u"PriceOverwrite", C, ftFloat, 8, "RV", u"", u"", u"", u""},
          {u"ProductNumber", C, ftInteger, 4, "V", u"", u"", u"", u""},
          {u"ProductWareLinkNumber", C, ftInteger, 4, "V", u"", u"", u"", u""},
          {u"RealDateTimeforTransaction", C, ftTimeStamp, 8, "RV", u"", u"", u"", u""},
          {u"ShowOnBillFlag", C, ftBoolean, 1, "RV", u"", u"", u"", u""},
          {u"TextOverwrite", C, ftString, 100, "RV", u"", u"", u"", u""},
          {u"TransactionNumber", C, ftAutoInc, 4, "K", u"", u"", u"", u""},
          {u"UserIDNumber", C, ftInteger, 4, "R", u"", u"", u"", u""},
          {u"VATValue", C, ftFMTBcd, 4, "V", u"", u"", u"", u""},
          {u"WareNumber", C, ftInteger, 4, "R", u"", u"", u"", u""},
          {u"CUSTOMER", Rel, ftUnknown, 0, "", u"CUSTOMER", u"HotelCustomerNumber", u"CustomerNumber", u""},
          {u"DEPARTMENTS", Lk, ftString, 50, "", u"DEPARTMENTS", u"FK_DepartmentNumber", u"PK_Department", u"Name"},
          {u"TRANSACTIONCARD", Rel, ftUnknown, 0, "", u"TransactionCard", u"GlobalTransactionNumber",
           u"GlobalTransactionNumber", u""},
          {u"WARERELATION", Lk, ftString, 50, "", u"Ware", u"WareNumber", u"WareNumber", u"Warename"},
          {u"TransactionDeleteNote", Rel, ftUnknown, 0, "", u"TransactionDeleteNote", u"TransactionNumber",
           u"FK_TransactionNumber", u""},
          {u"TransactionKitchenStatementXTab", Rel, ftUnknown, 0, "", u"TransactionKitchenStatementXTab",
           u"TransactionNumber", u"TransactionNumber", u""},
          {u"TransactionsRelation", Rel, ftUnknown, 0, "", u"TransactionsRelation", u"TransactionNumber",
           u"FK_TransactionNumber", u""},
      });
}

// Each name property is a string constant equal to its attribute's name, readable on the class or
// on an instance. Where the column is called Type, the property carries a trailing underscore but
// its value stays Type.
TEST(TMorvaneDefTest, NamePropertiesGiveTheAttributeNames) {
  const TMorvaneDef& def = Def();
  const std::vector<std::pair<StringView, StringView>> cases = {
      {TAccountsDef::AccountNumber, u"AccountNumber"},
      {def.Accounts().AccountNumber, u"AccountNumber"},
      {TAccountsDef::Ware, u"Ware"},
      {TAccountsDef::ACCOUNTVATGROUP, u"ACCOUNTVATGROUP"},
      {TTransactionsDef::TextOverwrite, u"TextOverwrite"},
      {def.Transactions().CUSTOMER, u"CUSTOMER"},
      {TCustomerDef::CustomerNumber, u"CustomerNumber"},
      {TCustomerDef::YieldNumber, u"YieldNumber"},
      {TRoomTypesDef::Type_, u"Type"},
      {TWareDef::Type_, u"Type"},
      {TCardTypeDef::Type_, u"Type"},
      {TPersonnelLogInfoDef::spid, u"spid"},
      {TmistableDef::ReadOnly, u"ReadOnly"},
  };
  for (const auto& [property, name] : cases) EXPECT_EQ(property, name);
}

// These properties name columns the definition lacks, so Exist reports -1 and GetItem throws
// EMorvaneException.
TEST(TMorvaneDefTest, PropertiesWithoutAttributesReadColumnsTheDefinitionLacks) {
  const TMorvaneDef& def = Def();
  const std::vector<std::pair<const TTableDef*, StringView>> cases = {
      {&def.Customer(), TCustomerDef::CustomerGroupID},
      {&def.Customer(), TCustomerDef::CUSTOMERGROUP},
      {&def.Invoices(), TInvoicesDef::DebtorAccounting},
      {&def.MisTable(), TmistableDef::ActualPackage},
      {&def.MisTable(), TmistableDef::ActualVatOfPackage},
      {&def.MisTable(), TmistableDef::ValueType},
      {&def.MisTable(), TmistableDef::ReadOnly},
      {&def.MisTable(), TmistableDef::ProductWareLinkNumber},
      {&def.Products(), TProductsDef::CustomerFieldsPerHotel},
      {&def.System(), TSystemDef::NUMBER},
      {&def.UniversalLog(), TUniversalLogDef::PRIMARYTYPE},
      {&def.UniversalLog(), TUniversalLogDef::SUBTYPE},
  };
  for (const auto& [table, name] : cases) {
    EXPECT_EQ(table->Exist(name), -1) << ToUtf8(name);
    EXPECT_THROW(table->GetItem(name), EMorvaneException) << ToUtf8(name);
  }
}

// Every name property, from the classes themselves.
struct Property {
  // attribute is true for properties made from a column, relation or lookup. It is false for
  // RT_PROPERTY entries, which have no attribute behind them.
  StringView table;
  StringView value;
  bool attribute;
};

// Finds a table's class from its accessor's return type, so the property list needs only the table
// names the include supplies.
#define RT_CLASS_OF(Table) std::remove_cvref_t<decltype(std::declval<const TMorvaneDef&>().Table())>
// The include is expanded again, giving one Property per column, relation, lookup or plain
// property macro.
const Property kProperties[] = {
#define RT_COLUMN(Table, Name, ...) {u"" #Table, RT_CLASS_OF(Table)::Name, true},
#define RT_COLUMN_AS(Table, Property, ...) {u"" #Table, RT_CLASS_OF(Table)::Property, true},
#define RT_RELATION(Table, Name, ...) {u"" #Table, RT_CLASS_OF(Table)::Name, true},
#define RT_LOOKUP(Table, Name, ...) {u"" #Table, RT_CLASS_OF(Table)::Name, true},
#define RT_PROPERTY(Table, Name) {u"" #Table, RT_CLASS_OF(Table)::Name, false},
#include "schema/hotel_schema.inc"
#include "schema/hotel_schema_undef.inc"
};
#undef RT_CLASS_OF

TEST(TMorvaneDefTest, EveryPropertyNamesAnAttributeUnlessItIsAReadOnlyColumn) {
  const TMorvaneDef& def = Def();
  std::set<String> seen;
  for (const Property& p : kProperties) {
    const TTableDef* table = def.GetTableByName(p.table);
    ASSERT_NE(table, nullptr);
    // A property made from an attribute must find that attribute, and a plain property must not.
    EXPECT_EQ(table->Exist(p.value) >= 0, p.attribute) << ToUtf8(p.table) << "." << ToUtf8(p.value);
    // Property names are matched without regard to case: no two may differ only in case.
    String key = String(p.table) + u'.';
    // Upper-cases ASCII letters only. For example, Type and TYPE in one table both become TYPE and
    // collide in the set.
    for (char16_t c : p.value) key += (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    EXPECT_TRUE(seen.insert(key).second) << "two properties " << ToUtf8(key);
  }
  // And every attribute has its property.
  int attributes = 0;
  // Sums the attributes of all 317 tables.
  for (int i = 0; i < def.Count(); ++i) attributes += def.Items(i).Count();
  const auto published =
      std::count_if(std::begin(kProperties), std::end(kProperties), [](const Property& p) { return p.attribute; });
  // Each attribute-backed property names a distinct, existing attribute. Equal counts therefore
  // mean no attribute lacks a property.
  EXPECT_EQ(published, attributes);
}

TEST(TMorvaneDefTest, TableLookupIgnoresCaseAndMissesTablesWithoutDefinition) {
  const TMorvaneDef& def = Def();
  // GetTableByName matches names without regard to case. It returns null for a name with no
  // definition, such as the target of Customer's CUSTOMERDISCOUNTS attribute.
  EXPECT_EQ(def.GetTableByName(u"CUSTOMER"), &def.Customer());
  EXPECT_EQ(def.Customer().TableName(), u"Customer");
  EXPECT_EQ(def.GetTableByName(u"mistable"), &def.MisTable());
  EXPECT_EQ(def.GetTableByName(u"STOCK"), &def.stock());
  const TAttribute& discounts = def.Customer().GetItem(TCustomerDef::CUSTOMERDISCOUNTS);
  EXPECT_EQ(def.GetTableByName(discounts.FTableName), nullptr);
  EXPECT_EQ(def.GetTableByName(def.Transactions().GetItem(u"CUSTOMER").FTableName), &def.Customer());
}

TEST(TMorvaneDefTest, KeyFieldNames) {
  const TMorvaneDef& def = Def();
  // Key columns are joined by ';' in the order the columns are defined. A table with no key
  // columns gives an empty string.
  EXPECT_EQ(def.Invoices().GetKeyFieldNames(), u"BillNumber;FkDepartment;HotelCustomerNumber");
  EXPECT_EQ(def.MailAddresses().GetKeyFieldNames(), u"");
  EXPECT_EQ(def.Accounts().GetKeyFieldNames(), u"AccountNumber");
  EXPECT_EQ(def.Transactions().GetKeyFieldNames(), u"TransactionNumber");
  EXPECT_EQ(def.PersonelAccess().GetKeyFieldNames(), u"AreaFunctionNumber;AreaNumber;UserIdNumber");
  EXPECT_EQ(def.HotelSetupLog().GetKeyFieldNames(), u"CustomerNumber;HotelSetupNumber;LogNumber");
  // The card links: the first two keys are the link's own.
  EXPECT_EQ(def.PersonnelCardXTab().GetKeyFieldNames(), u"FK_Card;UserIDNumber");
}

TEST(TMorvaneDefTest, RelationsPairingSeveralColumns) {
  const TMorvaneDef& def = Def();
  const TAttribute& reservations = def.Folios().GetItem(TFoliosDef::RESERVATIONS);
  // A relation can pair several columns, each list separated by ';' with matching positions.
  EXPECT_EQ(reservations.KeyNames, u"ReferenceNumber;GuestNumber");
  EXPECT_EQ(reservations.FKeyNames, u"ReferenceNumber;GuestNumber");
  const TAttribute& bonus = def.Customer().GetItem(TCustomerDef::BonusPointsManual);
  // Customer's own CustomerNumber appears twice, once paired with CustomerNumber and once with
  // HotelCustomerNumber of BonusPointsManual.
  EXPECT_EQ(bonus.KeyNames, u"CustomerNumber;CustomerNumber");
  EXPECT_EQ(bonus.FKeyNames, u"CustomerNumber;HotelCustomerNumber");
  EXPECT_EQ(bonus.FTableName, u"BonusPointsManual");
}

TEST(TMorvaneDefTest, ALookupNamedLikeAColumnMergesIntoTheColumn) {
  // YIELDNUMBER follows the column YieldNumber; adding it finds the column,
  // which takes the lookup's type and key names and keeps its size and flags.
  const TCustomerDef& customer = Def().Customer();
  // Exist finds the upper-case lookup name without regard to case and returns the column's own
  // index, so no separate lookup attribute exists.
  const int index = customer.Exist(u"YIELDNUMBER");
  ASSERT_GE(index, 0);
  EXPECT_EQ(index, customer.Exist(TCustomerDef::YieldNumber));
  const TAttribute& yield = customer.Items(index);
  EXPECT_EQ(yield.FieldName, u"YieldNumber");
  EXPECT_EQ(yield.DataType, ftString);
  EXPECT_EQ(yield.KeyNames, u"YieldNumber");
  EXPECT_EQ(yield.FKeyNames, u"YieldNumber");
  EXPECT_EQ(yield.FieldSize, 4);
  EXPECT_FALSE(yield.Visible);
  EXPECT_TRUE(yield.FTableName.empty());
}

TEST(TMorvaneDefTest, MoneyColumnsAreCurrencyAttributes) {
  const TMorvaneDef& def = Def();
  int currencyColumns = 0;
  // Walks every attribute of every table. Only currency attributes are special, with precision 10.
  // Every attribute keeps the defaults: original, not synchronised, the Equals operator only, and
  // no basic tab.
  for (int t = 0; t < def.Count(); ++t) {
    const TTableDef& table = def.Items(t);
    for (int i = 0; i < table.Count(); ++i) {
      const TAttribute& a = table.Items(i);
      const bool money = a.DataType == ftCurrency;
      currencyColumns += money ? 1 : 0;
      EXPECT_EQ(a.IsSpecial, money) << ToUtf8(table.TableName()) << "." << ToUtf8(a.FieldName);
      EXPECT_EQ(a.IsCurrency, money);
      EXPECT_EQ(a.Precision, money ? 10 : 0);
      EXPECT_TRUE(a.Original);
      EXPECT_FALSE(a.Syncronized);
      EXPECT_EQ(a.FieldOperator, TOperatorInWhereSet{TOperatorInWhere::oiwEquals});
      EXPECT_EQ(a.BasicTab, nullptr);
    }
  }
  // At least one currency column must exist, so the loop's rule is not met vacuously.
  EXPECT_GT(currencyColumns, 0);
  // A known currency column is checked by name.
  EXPECT_EQ(def.Countries().GetItem(TCountriesDef::CurrencyProduct).Precision, 10);
}

// Case-blind comparison that folds only ASCII A to Z. On a common prefix the shorter string sorts
// first, so VAT comes before VatAccountNumber.
int CompareIgnoringCase(StringView a, StringView b) {
  auto lower = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; };
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (lower(a[i]) != lower(b[i])) return lower(a[i]) < lower(b[i]) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The conventions every definition follows, checked on the schema as written.
TEST(MorvaneSchemaTest, EveryTableFollowsTheDefinitionConventions) {
  const TMorvaneDef& def = Def();
  ASSERT_EQ(SchemaTables().size(), 317u);
  for (const TSchemaTable& table : SchemaTables()) {
    const String tableName(table.name);
    SCOPED_TRACE(ToUtf8(tableName));
    // These three tables keep their columns in their own order and skip the alphabetical check.
    const bool ownOrder = tableName == u"DebtorAccounting" || tableName == u"Misbudget" || tableName == u"MisTable";
    const TSchemaAttribute* previousColumn = nullptr;
    bool relationsStarted = false;
    // Each attribute list ends at an entry whose name is null.
    for (const TSchemaAttribute* a = table.attributes; a->name != nullptr; ++a) {
      SCOPED_TRACE(ToUtf8(a->name));
      if (a->kind == TSchemaKind::skColumn) {
        EXPECT_FALSE(relationsStarted) << "a column after a relation or lookup";
        if (previousColumn != nullptr && !ownOrder) {
          // Strictly less, so two columns that differ only in case fail here too.
          EXPECT_LT(CompareIgnoringCase(previousColumn->name, a->name), 0);
        }
        previousColumn = a;
        if (a->keyField) {
          // An identity is a key only; any other key column is required and hidden.
          EXPECT_EQ(a->required, a->dataType != ftAutoInc);
          EXPECT_FALSE(a->visible);
        }
        switch (a->dataType) {
          case ftInteger:
          case ftAutoInc:
          case ftFMTBcd:
          // Each column type has a fixed size. Strings are -1 or from 1 to 8000.
          case ftCurrency: EXPECT_EQ(a->size, 4); break;
          case ftSmallint: EXPECT_EQ(a->size, 2); break;
          case ftBoolean:
          case ftByte: EXPECT_EQ(a->size, 1); break;
          case ftFloat: EXPECT_EQ(a->size, 8); break;
          case ftTimeStamp: EXPECT_TRUE(a->size == 8 || a->size == 4); break;
          case ftMemo:
          case ftBlob: EXPECT_EQ(a->size, 16); break;
          case ftString: EXPECT_TRUE(a->size == -1 || (a->size > 0 && a->size <= 8000)); break;
          case ftUnknown: ADD_FAILURE() << "a column without a type"; break;
          default: ADD_FAILURE() << "a column of a type the schema does not use"; break;
        }
        continue;
      }
      // Once a relation or lookup is seen, no further column may follow, and none of these may be
      // required, visible or a key.
      relationsStarted = true;
      EXPECT_FALSE(a->required || a->visible || a->keyField);
      if (a->kind == TSchemaKind::skRelation) {
        EXPECT_EQ(a->dataType, ftUnknown);
        EXPECT_EQ(a->size, 0);
        EXPECT_EQ(StringView(a->resultField), u"");
      } else {
        EXPECT_NE(StringView(a->resultField), u"");
      }
      // This table's key columns exist here; the related ones there, pair by pair.
      const TTableDef& own = *def.GetTableByName(tableName);
      const String keys(a->keyNames);
      const String fKeys(a->fKeyNames);
      // Both key lists must hold the same number of ';' so their keys pair up position by
      // position.
      EXPECT_EQ(std::count(keys.begin(), keys.end(), u';'), std::count(fKeys.begin(), fKeys.end(), u';'));
      // Walks the ';'-separated keys, with start ending one past the last separator. For example,
      // A;B checks A, then B.
      for (std::size_t start = 0; start <= keys.size();) {
        const std::size_t end = std::min(keys.find(u';', start), keys.size());
        EXPECT_GE(own.Exist(StringView(keys).substr(start, end - start)), 0);
        start = end + 1;
      }
      const TTableDef* related = def.GetTableByName(a->fTableName);
      // Only CUSTOMERDISCOUNTS may lack a definition, and its foreign keys and result field go
      // unchecked.
      if (related == nullptr) {
        EXPECT_EQ(StringView(a->fTableName), u"CUSTOMERDISCOUNTS") << "a related table without definition";
        continue;
      }
      for (std::size_t start = 0; start <= fKeys.size();) {
        const std::size_t end = std::min(fKeys.find(u';', start), fKeys.size());
        EXPECT_GE(related->Exist(StringView(fKeys).substr(start, end - start)), 0);
        start = end + 1;
      }
      if (a->kind == TSchemaKind::skLookup) {
        // A lookup's result field must exist in the related table.
        EXPECT_GE(related->Exist(a->resultField), 0);
      }
    }
  }
}

// Needs no global definition alive at the start, and MorvaneDef throws while none exists. A second
// Initialization keeps the same object. Starts are not counted: one Finalization frees it, and a
// second one does nothing further.
TEST(TMorvaneFXUnitControllerTest, TheUnitBuildsAndFreesTheGlobalDefinition) {
  ASSERT_FALSE(MorvaneDefAvailable());
  EXPECT_THROW(MorvaneDef(), EMorvaneException);
  TMorvaneFXUnitController::Initialization();
  ASSERT_TRUE(MorvaneDefAvailable());
  const TMorvaneDef* first = &MorvaneDef();
  EXPECT_EQ(first->Count(), 317);
  EXPECT_EQ(first->Accounts().TableName(), u"Accounts");
  TMorvaneFXUnitController::Initialization();
  EXPECT_EQ(&MorvaneDef(), first);
  TMorvaneFXUnitController::Finalization();
  EXPECT_FALSE(MorvaneDefAvailable());
  EXPECT_THROW(MorvaneDef(), EMorvaneException);
  TMorvaneFXUnitController::Finalization();
  EXPECT_FALSE(MorvaneDefAvailable());
}

}  // namespace
}  // namespace rt::framework
