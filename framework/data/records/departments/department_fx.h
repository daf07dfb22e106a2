#pragma once
// Unit DepartmentFX: the record class of the table Departments. A hotel is
// divided into departments; each has a number of one character out of the
// alphabet "1".."9", "A".."Z" (35 at most a hotel), and lists of departments
// are written as strings of these characters. The login takes the login
// departments, the department options and the default auto-charge
// department from here.
//
// Select operations prepare the next open and do not open. Numbers from
// callers that go into a statement's text are integers, and lists of them
// are checked item by item before anything is sent; texts from callers are
// bound as parameters.

#include <cstdint>
#include <memory>

#include "framework/data/records/base_departments_fx.h"
#include "framework/data/records/departments/department_clone.h"
#include "framework/util/enum_set.h"
#include "framework/util/variant_value.h"

namespace rt::framework {

// Unit TranslationTL's folio types.
enum class TFolioType : std::uint8_t { ftNotDefined, ftSales, ftInvoice, ftRoom, ftHall, ftTable, ftMain };
using TFolioTypeSet = EnumSet<TFolioType, 7>;

class TDepartmentFX : public TBaseDepartmentsFX {
 public:
  // The department-number alphabet, in order.
  static constexpr const char16_t* kDepartmentStr = u"123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

  explicit TDepartmentFX(TComponent* AOwner);
  TDepartmentFX(TComponent* AOwner, TXState* AState);
  ~TDepartmentFX() override;

  String ClassName() const override { return u"TDepartmentFX"; }

  // Opening with HotelNumbers set adds "AND HotelNumber in (...)" to the
  // where lines, at every opening.
  void SetActive(bool Value) override;

  // --- Properties ---
  // Every department number of the open dataset, upper case; computed once.
  String All();
  // The current row's number; the character 0 when it is empty or blank.
  char16_t DepartmentNumber();
  void SetDepartmentNumber(char16_t AValue);
  // A comma list of hotel numbers restricting the next open. Only integers:
  // any other item fails with EMorvaneException naming the column, and the
  // list is kept as "1,2,3".
  const String& HotelNumbers() const { return FHotelNumbers; }
  void SetHotelNumbers(StringView AValue);
  // A second cursor over the client's rows, made on first use.
  TDepartmentClone& Clone();
  // The folio types 1 to 7 of BillPrintCorrOnlyTypes; others are skipped.
  TFolioTypeSet BillPrintCorrOnlyTypeSet();

  // --- Selections ---
  void SelectOnlyActive();
  // AhotelNumberList: integers; "-1" or empty takes every hotel. An item
  // that is not a number counts as -1.
  void SelectWithHotels(StringView AhotelNumberList, bool AOnlyActive);
  void SelectLast();
  void SelectLoginDepartments();
  void SelectUserRelated(int AUserNumber);
  void SelectWithUserIdNumber(int APK_UserIdNumber);
  void SelectWithWareDepartments(int AWareNumber);
  void OrderByDepartmentNumber(bool Value);
  void ClearWhereSQL();
  // AHotelCSV: integers, checked before anything is written.
  void SelectWithChecked(StringView AHotelCSV);

  // --- Reading an open object ---
  String GetDepartmentList();
  bool FindName(StringView Value);
  bool FindDepartmentNumber(char16_t Value);
  bool FindPKDepartmentNumber(int Value);
  bool FindByHotel(int AHotelNumber, int APkDepartment);
  // Filters Clone to FieldName = KeyValue and counts its rows; the clone
  // stays filtered.
  int MatchCount(StringView FieldName, int KeyValue);
  // The number after the hotel's last used one; "0" when that is not in the
  // alphabet; fails after "Z".
  char16_t GetNextValid(int LastHotelNumber);
  Variant GetFieldValue(int ADepartmentId, StringView AFieldName);
  char16_t DepartmentNumberById(int ADepartmentId);
  bool GetPK_Department(char16_t ADepartmentNumber, int& APK_Department);
  // Numbers the departments of every hotel of the dataset 1, 2, 3 ... in
  // SortNumber; the caller applies the changes.
  void RefreshOrder(TDataSet& SharedHotelsDataset);

  // --- Class operations ---
  static bool GetDefaultPayment(TXState* AState, int APK_Department, int& ADefaultPayment);
  static int GetDefaultAutoChargeDepartment(int AHotelNumber, bool AWorkAsUsual);
  static String PK_DepartmentToDepartmentNumber(int APK_Department, int AHotelNumber);
  static int DepartmentNumberToPK_Department(StringView ADepartmentNumber, int AHotelNumber);
  static String DepartmentStr() { return kDepartmentStr; }
  // Items 1 to 35 give their characters; others fail with ERangeError, items
  // that are not numbers with EGeneralError.
  static String DepartmentStrList(StringView APK_Departments);
  static bool Validate(StringView AValue, StringView AValidDepartments);
  static int ValidateStr(String& Departments, StringView AValidDepartments);
  static bool IsDepartmentInHotel(StringView ADepartmentNumber, int AHotelNumber);
  // AHotelCSV: integers, each bound as a parameter.
  static String PKDepartmentStrList(StringView ADepartments, StringView AHotelCSV);
  static String PKDepartmentStrList(StringView ADepartments);
  static bool ForceUponOperator(int aDepartmentNumber);
  static bool UseQuickLogin(int aDepartmentNumber);
  static bool QuickUserChange(int aDepartmentNumber);
  static bool UseOneClickPosting(int aDepartmentID);
  static int TransferWareID(int aDepartmentNumber);
  // The active departments, pooled under "TDepartmentFX.Shared", open on
  // the client; never freed by its users.
  static TDepartmentFX& Shared();
  // Every department, deleted ones too; kept by the unit until it ends.
  static TDepartmentFX& SharedInclDisabled();

 private:
  std::unique_ptr<TDepartmentClone> FClone;
  String FAll;
  String FHotelNumbers;
};

// The hotel numbers of a caller's list as "1,2,3"; an item that is not an
// integer fails with EMorvaneException "<class>.<operation>: The list for
// the column <column> holds '<item>', which is not an integer" (the item
// cut to 40 characters).
String HotelNumberCSV(StringView AList, StringView AColumn, StringView AClassName, StringView AOperation);

// Unit DepartmentFX's start and end: both shared lists none at start; at the
// end the list including deleted departments is freed (the pooled one
// belongs to the pool).
class TDepartmentFXUnitController {
 public:
  static void Initialization();
  static void Finalization();
};

}  // namespace rt::framework
