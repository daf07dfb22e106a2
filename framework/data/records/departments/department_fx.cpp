/*
 * Builds and runs the Departments queries for TDepartmentFX and converts between department keys,
 * one-character department numbers and strings of those numbers. Selection methods only change the
 * select, where and sort settings that the next open uses, and SetActive adds the HotelNumbers
 * restriction at that open. Readers walk the active dataset and, in most cases, put its record
 * number back. Clone supplies a second cursor over the client rows, used for counting, numbering
 * and finding the next free number. Static helpers answer from the pooled Shared list or from
 * short-lived objects and parameterised queries, and the unit controller resets both shared lists.
 */
#include "framework/data/records/departments/department_fx.h"

#include <optional>
#include <utility>
#include <vector>

#include "framework/data/records/component_pool.h"
#include "framework/data/records/integer_list.h"
#include "framework/data/records/shared_record_list.h"
#include "framework/data/records/state_bound_instance.h"
#include "framework/queries/client/basic_client.h"
#include "framework/queries/field_values.h"
#include "framework/queries/table_bound/where_clause.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"
#include "framework/util/text_case.h"
#include "tools/text_helpers.h"

namespace rt::framework {

namespace {

constexpr char16_t kClassName[] = u"TDepartmentFX";
constexpr char16_t kSharedName[] = u"TDepartmentFX.Shared";
// Items quoted in error messages are cut to this many characters plus "...", so a 50-character
// item shows its first 40.
constexpr std::size_t kQuotedItemLength = 40;

using TSharedInstance = TStateBoundInstance<TDepartmentFX>;

// The pooled shared instance; the unit and the destructor only Clear it and never free it.
TSharedInstance gShared;
// A plain pointer: a library's unload may destroy its statics before the
// unit list stops, and the unit's end still reaches it.
TSharedRecord<TDepartmentFX>* gSharedInclDisabled = nullptr;
// Set by Finalization so that SharedInclDisabled refuses to build a new list after the unit has
// ended; Initialization resets it.
bool gClosed = false;

// Joins the two names with ";" between them, the form the Locate calls below use, with one value
// per field.
String TwoFields(StringView AFirst, StringView ASecond) { return String(AFirst) + u";" + String(ASecond); }

String Hint(const TExtQuery& AQuery) { return table_bound::HintClause(AQuery.TableHintSet()); }

// Splits on every comma without trimming and keeps empty items: "1,,2" gives "1", "" and "2", and
// an empty list gives one empty item. That item then reaches ParseInteger like any other.
std::vector<String> Items(StringView AList) {
  std::vector<String> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = AList.find(u',', start);
    items.emplace_back(AList.substr(start, comma == StringView::npos ? StringView::npos : comma - start));
    if (comma == StringView::npos) break;
    start = comma + 1;
  }
  return items;
}

String Cut(StringView AText) {
  return AText.size() > kQuotedItemLength ? String(AText.substr(0, kQuotedItemLength)) + u"..." : String(AText);
}

// The range error of a character operation outside its alphabet or text.
[[noreturn]] void RangeError() { throw ERangeError(u"Range check error"); }

// Empty text throws ERangeError instead of reading past the end.
char16_t FirstCharacter(StringView AText) {
  if (AText.empty()) RangeError();
  return AText[0];
}

String UpperCase(StringView AText) { return AnsiUpperCase(AText); }

// A department in the shared list located by its key (and hotel when
// AHotelNumber is 0 or more); none without one.
std::optional<db::Value> SharedValue(int APK_Department, int AHotelNumber, StringView AField) {
  // Locate moves the shared client's cursor, so a found value is read from that row and the shared
  // list is left on it.
  TBasicClient& rows = TDepartmentFX::Shared().Client();
  // A negative hotel means any hotel; 0 is still matched as a hotel number.
  const bool found = AHotelNumber >= 0
                         ? rows.Locate(TwoFields(TDepartmentsDef::PK_Department, TDepartmentsDef::HotelNumber),
                                       {db::Value::Integer(APK_Department), db::Value::Integer(AHotelNumber)})
                         : rows.Locate(TDepartmentsDef::PK_Department, {db::Value::Integer(APK_Department)});
  if (!found) return std::nullopt;
  return rows.FieldValue(AField);
}

bool SharedOption(int APK_Department, StringView AField) {
  const std::optional<db::Value> value = SharedValue(APK_Department, -1, AField);
  // A missing department, a NULL value and false all give false.
  return value && !value->IsNull() && value->AsBoolean();
}

// Moves the dataset to the first row from the top for which AMatch holds;
// false (the cursor where it was) when there is none.
template <class Match>
bool FindRow(TDataSet& ARows, Match AMatch) {
  // An inactive dataset is left alone and counts as no match.
  if (!ARows.Active()) return false;
  const int kept = ARows.RecNo();
  // On a match the loop returns at once, so the dataset stays on the matching row instead of going
  // back to kept.
  for (ARows.First(); !ARows.Eof(); ARows.Next())
    if (AMatch(ARows)) return true;
  // A RecNo of 0 or less means there was no current record to return to.
  if (kept > 0) ARows.SetRecNo(kept);
  return false;
}

}  // namespace

// Rewrites each item from its parsed integer, so only digits, signs and commas reach the SQL text
// built from the result. The first item that fails throws before anything is returned.
String HotelNumberCSV(StringView AList, StringView AColumn, StringView AClassName, StringView AOperation) {
  String result;
  for (const String& item : Items(AList)) {
    const std::optional<int> number = ParseInteger(item);
    if (!number)
      throw EMorvaneException(
          AClassName, AOperation,
          u"The list for the column " + String(AColumn) + u" holds '" + Cut(item) + u"', which is not an integer");
    if (!result.empty()) result += u',';
    result += IntegerText(*number);
  }
  return result;
}

// --- Construction ---

TDepartmentFX::TDepartmentFX(TComponent* AOwner) : TDepartmentFX(AOwner, nullptr) {}

TDepartmentFX::TDepartmentFX(TComponent* AOwner, TXState* AState) : TBaseDepartmentsFX(AOwner, AState, kClassName) {}

// The clone refers to Client(), so it is dropped first; the pooled slot is cleared only when it
// points at this object.
TDepartmentFX::~TDepartmentFX() {
  FClone.reset();
  if (gShared.instance == this) gShared.Clear();
}

// The condition is added only on the step from inactive to active with a list set; SetHotelNumbers
// has already reduced that list to integers.
void TDepartmentFX::SetActive(bool Value) {
  // Upper-case AND, so that the line can also open the WHERE clause.
  if (Value && !Active() && !FHotelNumbers.empty()) WhereSQL().Add(u"AND HotelNumber in (" + FHotelNumbers + u")");
  TBaseDepartmentsFX::SetActive(Value);
}

// --- Properties ---

String TDepartmentFX::All() {
  // Built from whichever dataset is active and cached in FAll. Later calls return the cache even
  // after the rows change, and an empty result is rebuilt next time. The walk leaves the cursor
  // past the last row.
  TDataSet& rows = ActiveDataset();
  if (FAll.empty() && rows.Active()) {
    String all;
    for (rows.First(); !rows.Eof(); rows.Next()) all += rows.FieldValue(TDepartmentsDef::DepartmentNumber).AsString();
    FAll = UpperCase(all);
  }
  return FAll;
}

char16_t TDepartmentFX::DepartmentNumber() {
  const String number = Properties->DepartmentNumber();
  // A blank value such as " " gives the character 0 rather than a space.
  if (tools::Trim(number).empty()) return u'\0';
  return number[0];
}

void TDepartmentFX::SetDepartmentNumber(char16_t AValue) { Properties->SetDepartmentNumber(String(1, AValue)); }

void TDepartmentFX::SetHotelNumbers(StringView AValue) {
  // Empty clears the restriction; otherwise the list is checked and stored in normalised form. A
  // bad item throws and leaves the previous value in place.
  FHotelNumbers =
      AValue.empty() ? String() : HotelNumberCSV(AValue, TDepartmentsDef::HotelNumber, kClassName, u"HotelNumbers");
}

TDepartmentClone& TDepartmentFX::Clone() {
  // Made on first use over Client() and kept for the object's life, so its filter and position
  // carry over between MatchCount, GetNextValid and RefreshOrder.
  if (!FClone) FClone = std::make_unique<TDepartmentClone>(Client());
  return *FClone;
}

TFolioTypeSet TDepartmentFX::BillPrintCorrOnlyTypeSet() {
  TFolioTypeSet types;
  TDataSet& rows = ActiveDataset();
  // Reads the current row only; an inactive dataset, a missing field or a NULL value gives the
  // empty set.
  if (!rows.Active() || !rows.HasField(TDepartmentsDef::BillPrintCorrOnlyTypes)) return types;
  const db::Value text = rows.FieldValue(TDepartmentsDef::BillPrintCorrOnlyTypes);
  if (text.IsNull()) return types;
  for (const String& item : Items(text.AsString())) {
    const std::optional<int> number = ParseInteger(item);
    // Ordinal 7 names no folio type; it is skipped like any other stray item.
    if (number && *number >= 1 && *number <= 6) types.Include(static_cast<TFolioType>(*number));
  }
  return types;
}

// --- Selections ---

void TDepartmentFX::SelectOnlyActive() { WhereSQL().Add(u"AND IsNull(Departments.MarkAsDeleted, 0) = 0"); }

void TDepartmentFX::SelectWithHotels(StringView AhotelNumberList, bool AOnlyActive) {
  SelectSQL().Assign(
      {u"SELECT CAST(0 AS BIT) AS Checked, Departments.*, CustomerNumber, Customer.LastName AS "
       u"HotelName FROM Departments" +
           Hint(*this),
       u"  LEFT JOIN Customer" + Hint(*this) + u" ON Departments.HotelNumber = Customer.HotelNumber"});
  WhereSQL().Clear();
  if (AOnlyActive) {
    SelectOnlyActive();
    WhereSQL().Add(u"AND ISNULL(Customer.MarkAsDeleted, 0) = 0");
  }
  // An empty list and "-1" both skip the hotel condition; only "-1" also sorts by hotel first.
  const bool allHotels = AhotelNumberList == u"-1";
  if (!AhotelNumberList.empty() && !allHotels) {
    WhereSQL().Add(u" AND (");
    const std::vector<String> items = Items(AhotelNumberList);
    for (std::size_t i = 0; i < items.size(); ++i) {
      // Only numbers reach the statement: anything else stands for -1.
      WhereSQL().Add(u"Departments.HotelNumber =" + IntegerText(ParseInteger(items[i]).value_or(-1)));
      WhereSQL().Add(i + 1 < items.size() ? u" OR " : u")");
    }
  }
  // Added on every call. It drops departments whose customer has a HotelNumber of 0 or less unless
  // LocalHotel is 1. It also drops rows with no joined customer, because NULL fails both tests.
  WhereSQL().Add(u"AND (Customer.HotelNumber>0 OR Customer.LocalHotel=1)");
  ClearSortOrder();
  // With every hotel taken, rows sort by hotel and then by department number; otherwise they sort
  // by department number alone.
  if (allHotels) {
    TableDef()->GetItem(TDepartmentsDef::HotelNumber).SortNumber = 1;
    TableDef()->GetItem(TDepartmentsDef::DepartmentNumber).SortNumber = 2;
  } else {
    TableDef()->GetItem(TDepartmentsDef::DepartmentNumber).SortNumber = 1;
  }
  SetSqlChanged();
}

void TDepartmentFX::SelectLast() {
  // TOP 1 with a descending number gives the department with the highest number.
  SelectSQL().Assign({u"SELECT TOP 1 * FROM " + String(u"Departments") + Hint(*this)});
  SetCustomOrderBy(u"ORDER BY Departments.DepartmentNumber DESC");
}

// Replaces only the select lines; any where lines kept from before still apply, with the
// active-only condition added.
void TDepartmentFX::SelectLoginDepartments() {
  SelectSQL().Clear();
  SelectSQL().Add(u"/*TDepartmentFX.SelectLoginDepartments*/");
  SelectSQL().Add(u"SELECT PK_Department, Name, HotelNumber FROM Departments" + Hint(*this));
  SelectOnlyActive();
}

void TDepartmentFX::SelectUserRelated(int AUserNumber) {
  // The user condition sits in the join's ON clause, so it narrows the inner join to that user's
  // departments.
  SelectSQL().Assign({u"SELECT * FROM Departments" + Hint(*this),
                      u"INNER JOIN PersonelDepartmentsXTab  WITH (NOLOCK) ON Departments.PK_Department = "
                      u"PersonelDepartmentsXTab.FK_Department",
                      u"AND PersonelDepartmentsXTab.UserIDNumber = " + IntegerText(AUserNumber)});
}

void TDepartmentFX::SelectWithUserIdNumber(int APK_UserIdNumber) {
  // Adds to the existing where lines; the number is an int, so only digits and a sign reach the
  // text.
  WhereSQL().Add(
      u"AND PK_Department IN (SELECT FK_Department FROM PersonelDepartmentsXtab WITH (NOLOCK) WHERE UserIdNumber=" +
      IntegerText(APK_UserIdNumber) + u")");
}

void TDepartmentFX::SelectWithWareDepartments(int AWareNumber) {
  WhereSQL().Add(
      u"AND PK_Department IN (SELECT FK_Department FROM WareDepartmentsXtab WITH (NOLOCK) WHERE Type = 1 AND "
      u"WareNumber=" +
      IntegerText(AWareNumber) + u")");
}

void TDepartmentFX::OrderByDepartmentNumber(bool Value) {
  // False sets an empty custom order.
  SetCustomOrderBy(Value ? u"ORDER BY " + String(TDepartmentsDef::DepartmentNumber) : String());
}

void TDepartmentFX::ClearWhereSQL() { WhereSQL().Clear(); }

void TDepartmentFX::SelectWithChecked(StringView AHotelCSV) {
  // The hotel list is checked first, so a bad item throws before the select or where lines change.
  const String hotels = HotelNumberCSV(AHotelCSV, TDepartmentsDef::HotelNumber, kClassName, u"SelectWithChecked");
  SelectSQL().Clear();
  // The statement keeps the name it had where the selection was first written.
  SelectSQL().Add(
      u"/*TWareGroupsDepartmentsXtabFX.SelectForDepartmentSelect*/SELECT CAST(0 AS Bit) AS Selected, "
      u"PK_Department,");
  SelectSQL().Add(u"DepartmentNumber, Name, Customer.LastName AS HotelName");
  SelectSQL().Add(u"FROM Departments WITH (NOLOCK)");
  SelectSQL().Add(u"INNER JOIN Customer WITH (NOLOCK) ON Customer.HotelNumber = Departments.HotelNumber");
  SelectSQL().Add(u"  AND ISNULL(Customer.MarkAsDeleted, 0) = 0");
  SelectSQL().Add(u"  AND Customer.CustomerTypeNUmber = 7");
  WhereSQL().Clear();
  WhereSQL().Add(u"AND Departments.HotelNumber IN (" + hotels + u")");
}

// --- Reading an open object ---

String TDepartmentFX::GetDepartmentList() {
  TDataSet& rows = ActiveDataset();
  String list;
  if (!rows.Active()) return list;
  // The record number is restored only when the active dataset is the client; any other dataset is
  // left past its end.
  const bool client = HasClient() && &rows == &Client();
  const int kept = rows.RecNo();
  for (rows.First(); !rows.Eof(); rows.Next()) list += rows.FieldValue(TDepartmentsDef::DepartmentNumber).AsString();
  if (client && kept > 0) rows.SetRecNo(kept);
  return list;
}

bool TDepartmentFX::FindName(StringView Value) {
  // The comparison is case-insensitive through AnsiUpperCase, and NULL names never match.
  const String wanted = UpperCase(Value);
  return FindRow(ActiveDataset(), [&](TDataSet& rows) {
    const db::Value name = rows.FieldValue(TDepartmentsDef::Name);
    return !name.IsNull() && UpperCase(name.AsString()) == wanted;
  });
}

bool TDepartmentFX::FindDepartmentNumber(char16_t Value) {
  const String wanted = UpperCase(String(1, Value));
  // Searches the client even when another dataset is active.
  return FindRow(Client(), [&](TDataSet& rows) {
    const db::Value number = rows.FieldValue(TDepartmentsDef::DepartmentNumber);
    return !number.IsNull() && UpperCase(number.AsString()) == wanted;
  });
}

bool TDepartmentFX::FindPKDepartmentNumber(int Value) {
  return Client().Locate(TDepartmentsDef::PK_Department, {db::Value::Integer(Value)});
}

bool TDepartmentFX::FindByHotel(int AHotelNumber, int APkDepartment) {
  // Returns false instead of touching a missing or closed client.
  if (!HasClient() || !Client().Active()) return false;
  return Client().Locate(TwoFields(TDepartmentsDef::HotelNumber, TDepartmentsDef::PK_Department),
                         {db::Value::Integer(AHotelNumber), db::Value::Integer(APkDepartment)});
}

// Filtering is switched off before the filter changes and on again after, so the last rebuild
// applies the new condition. For example, HotelNumber with key 3 counts the client rows whose
// HotelNumber is 3.
int TDepartmentFX::MatchCount(StringView FieldName, int KeyValue) {
  TDepartmentClone& clone = Clone();
  clone.SetFiltered(false);
  clone.SetFilter(FieldName, db::Value::Integer(KeyValue));
  clone.SetFiltered(true);
  return clone.RecordCount();
}

char16_t TDepartmentFX::GetNextValid(int LastHotelNumber) {
  TBasicClient& client = Client();
  TDepartmentClone& clone = Clone();
  // The client's current hotel; while a row without one is being edited or inserted,
  // LastHotelNumber is used instead.
  const db::Value current = client.FieldValue(TDepartmentsDef::HotelNumber);
  const bool editing =
      client.DataSetState() == TDataSetState::dsEdit || client.DataSetState() == TDataSetState::dsInsert;
  clone.SetFiltered(false);
  clone.SetFilter(TDepartmentsDef::HotelNumber,
                  editing && current.IsNull() ? db::Value::Integer(LastHotelNumber) : current);
  clone.SetFiltered(true);
  // Last takes the final filtered row in client order, and its number is treated as the last one
  // used.
  clone.Last();
  const db::Value last = clone.Eof() ? db::Value() : clone.FieldValue(TDepartmentsDef::DepartmentNumber);
  // A hotel with no rows, or a NULL number, gives empty text, so FirstCharacter throws
  // ERangeError.
  const char16_t used = FirstCharacter(last.IsNull() ? String() : last.AsString());
  const StringView alphabet = kDepartmentStr;
  const std::size_t at = alphabet.find(used);
  // Example: a last number of "9" sits at index 8, so the result is "A". "Z" at index 34 has no
  // successor and throws EGeneralError, and a character outside the alphabet, such as a lower-case
  // letter, gives '0'.
  if (at == StringView::npos) return u'0';
  if (at + 1 >= alphabet.size())
    throw EGeneralError(u"TDepartmentFX.GetNextValid (Current department = " + String(1, used) +
                        u")\rRange check error");
  return alphabet[at + 1];
}

Variant TDepartmentFX::GetFieldValue(int ADepartmentId, StringView AFieldName) {
  // Scans the active dataset for the key and returns NULL when it is inactive or the key is
  // absent. A positive record number is restored in both cases.
  TDataSet& rows = ActiveDataset();
  if (!rows.Active()) return Variant::Null();
  const int kept = rows.RecNo();
  Variant value = Variant::Null();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const db::Value key = rows.FieldValue(TDepartmentsDef::PK_Department);
    if (!key.IsNull() && key.AsInteger() == ADepartmentId) {
      value = ValueToVariant(rows.FieldValue(AFieldName));
      break;
    }
  }
  if (kept > 0) rows.SetRecNo(kept);
  return value;
}

char16_t TDepartmentFX::DepartmentNumberById(int ADepartmentId) {
  const db::Value number = Shared().Client().Lookup(TDepartmentsDef::PK_Department, {db::Value::Integer(ADepartmentId)},
                                                    TDepartmentsDef::DepartmentNumber);
  // An unknown key, a NULL value or empty text gives the character 0; only the first character of
  // a longer value is returned.
  if (number.IsNull() || number.AsString().empty()) return u'\0';
  return number.AsString()[0];
}

bool TDepartmentFX::GetPK_Department(char16_t ADepartmentNumber, int& APK_Department) {
  // Reopens this object with the number set as a property and closes it again on every path, an
  // exception included, so the object ends closed.
  Close();
  Properties->SetDepartmentNumber(String(1, ADepartmentNumber));
  bool found = false;
  try {
    Open();
    if (!IsEmpty()) {
      APK_Department = Properties->PK_Department();
      found = true;
    }
  } catch (...) {
    Close();
    throw;
  }
  Close();
  return found;
}

void TDepartmentFX::RefreshOrder(TDataSet& SharedHotelsDataset) {
  // For each hotel with at least one department, MatchCount leaves the clone filtered to that
  // hotel. Its rows then get SortNumber 1, 2, 3 in client order, each posted on the client. Hotels
  // with a NULL number are skipped, and the hotels dataset is left past its end.
  for (SharedHotelsDataset.First(); !SharedHotelsDataset.Eof(); SharedHotelsDataset.Next()) {
    const db::Value hotel = SharedHotelsDataset.FieldValue(TDepartmentsDef::HotelNumber);
    if (hotel.IsNull()) continue;
    if (MatchCount(TDepartmentsDef::HotelNumber, static_cast<int>(hotel.AsInteger())) <= 0) continue;
    TDepartmentClone& clone = Clone();
    int sort = 0;
    for (clone.First(); !clone.Eof(); clone.Next())
      clone.SetFieldValue(TDepartmentsDef::SortNumber, db::Value::Integer(++sort));
  }
}

// --- Class operations ---

bool TDepartmentFX::GetDefaultPayment(TXState* AState, int APK_Department, int& ADefaultPayment) {
  // Set to -1 first so that it holds -1 on every false return; a missing row or a value of 0 or
  // less gives false.
  ADefaultPayment = -1;
  // A temporary object on the given state, freed on return.
  TDepartmentFX departments(nullptr, AState);
  departments.Properties->SetPK_Department(APK_Department);
  departments.Open();
  if (departments.IsEmpty()) return false;
  const db::Value payment = departments.FieldValue(TDepartmentsDef::DefaultPayment);
  if (payment.IsNull() || payment.AsInteger() <= 0) return false;
  ADefaultPayment = static_cast<int>(payment.AsInteger());
  return true;
}

int TDepartmentFX::GetDefaultAutoChargeDepartment(int AHotelNumber, bool AWorkAsUsual) {
  // With AWorkAsUsual false the hotel is always set; with it true, 0 asks for a NULL hotel through
  // SetAsNULL with niwOR, and a negative number sets no hotel. The first active autocharge
  // department by number is returned, or -1 when there is none.
  TDepartmentFX departments(nullptr);
  departments.TableDef()->GetItem(TDepartmentsDef::DepartmentNumber).SortNumber = 1;
  departments.SelectOnlyActive();
  departments.Properties->SetAutocharge(true);
  if (!AWorkAsUsual) {
    departments.Properties->SetHotelNumber(AHotelNumber);
  } else if (AHotelNumber == 0) {
    departments.SetAsNULL(TDepartmentsDef::HotelNumber, TNullInWhere::niwOR);
  } else if (AHotelNumber > 0) {
    departments.Properties->SetHotelNumber(AHotelNumber);
  }
  TBasicClient& rows = departments.Client();
  rows.Open();
  if (rows.IsEmpty()) return -1;
  rows.First();
  return static_cast<int>(rows.FieldValue(TDepartmentsDef::PK_Department).AsInteger());
}

String TDepartmentFX::PK_DepartmentToDepartmentNumber(int APK_Department, int AHotelNumber) {
  const std::optional<db::Value> number = SharedValue(APK_Department, AHotelNumber, TDepartmentsDef::DepartmentNumber);
  // Empty text when the key is not found or its number is NULL.
  return number && !number->IsNull() ? number->AsString() : String();
}

int TDepartmentFX::DepartmentNumberToPK_Department(StringView ADepartmentNumber, int AHotelNumber) {
  TBasicClient& rows = Shared().Client();
  // A negative hotel matches the number in any hotel; 0 means the number was not found or the key
  // is NULL.
  const bool found = AHotelNumber >= 0
                         ? rows.Locate(TwoFields(TDepartmentsDef::DepartmentNumber, TDepartmentsDef::HotelNumber),
                                       {db::Value::Text(String(ADepartmentNumber)), db::Value::Integer(AHotelNumber)})
                         : rows.Locate(TDepartmentsDef::DepartmentNumber, {db::Value::Text(String(ADepartmentNumber))});
  if (!found) return 0;
  const db::Value key = rows.FieldValue(TDepartmentsDef::PK_Department);
  return key.IsNull() ? 0 : static_cast<int>(key.AsInteger());
}

// Maps each key from 1 to 35 to the alphabet character at that position, so "1,10,35" gives "1AZ".
String TDepartmentFX::DepartmentStrList(StringView APK_Departments) {
  const StringView alphabet = kDepartmentStr;
  String list;
  for (const String& item : Items(APK_Departments)) {
    const std::optional<int> number = ParseInteger(item);
    if (!number) throw EGeneralError(u"'" + Cut(item) + u"' is not a valid integer value");
    if (*number < 1 || *number > static_cast<int>(alphabet.size())) RangeError();
    list += alphabet[static_cast<std::size_t>(*number - 1)];
  }
  return list;
}

bool TDepartmentFX::Validate(StringView AValue, StringView AValidDepartments) {
  // More than one character gives false and empty text throws ERangeError. With a non-empty valid
  // list only that list counts; otherwise the whole alphabet does.
  if (AValue.size() > 1) return false;
  const char16_t c = FirstCharacter(AValue);
  if (!AValidDepartments.empty()) return AValidDepartments.find(c) != StringView::npos;
  return StringView(kDepartmentStr).find(c) != StringView::npos;
}

int TDepartmentFX::ValidateStr(String& Departments, StringView AValidDepartments) {
  // Both strings are upper-cased, allowed characters are kept, and the result reflects only the
  // last character: 2 outside the valid list, 0 kept, 1 rejected, -1 for empty input. For example,
  // "ab" with valid "A" keeps "A" and returns 2.
  const String departments = UpperCase(Departments);
  const String valid = UpperCase(AValidDepartments);
  String kept;
  int result = -1;
  for (char16_t c : departments) {
    if (!valid.empty() && valid.find(c) == String::npos) {
      result = 2;
    } else if (Validate(String(1, c), valid)) {
      kept += c;
      result = 0;
    } else {
      result = 1;
    }
  }
  // Assigned only when something changed, so an already valid upper-case input keeps its value.
  if (kept != Departments) Departments = kept;
  return result;
}

bool TDepartmentFX::IsDepartmentInHotel(StringView ADepartmentNumber, int AHotelNumber) {
  TExtSQLQuery count(nullptr, nullptr);
  // A department with a NULL hotel counts as being in every hotel; both values are bound as
  // parameters.
  count.SQL().SetLines({u"SELECT Count(*) FROM Departments WITH (NOLOCK)",
                        u"WHERE Departmentnumber = :pDepartmentnumber AND ((HotelNumber = :pHotelNumber) OR "
                        u"(HotelNumber IS NULL))"});
  db::Param& number = count.ParamByName(u"pDepartmentnumber");
  number.type = db::FieldType::kText;
  number.value = db::Value::Text(String(ADepartmentNumber));
  db::Param& hotel = count.ParamByName(u"pHotelNumber");
  hotel.type = db::FieldType::kInteger;
  hotel.value = db::Value::Integer(AHotelNumber);
  count.Open();
  return count.Fields(0).AsInteger() > 0;
}

namespace {

// The keys of the departments numbered by ADepartments' characters, one
// open each; ASetHotel binds the hotel when the statement has one.
void AppendKeys(TExtSQLQuery& AQuery, StringView ADepartments, String& AResult) {
  // A comma goes in before each character once the result has non-blank text, even when that
  // character finds no row. For example, "12" with only "1" found as key 5 gives "5,". The query
  // is closed after each open so the next bind takes effect.
  for (char16_t c : ADepartments) {
    db::Param& number = AQuery.ParamByName(u"pDepartmentNumber");
    number.type = db::FieldType::kText;
    number.value = db::Value::Text(String(1, c));
    AQuery.Open();
    if (!tools::Trim(AResult).empty()) AResult += u",";
    if (!AQuery.IsEmpty()) AResult += IntegerText(AQuery.Fields(0).AsInteger());
    AQuery.Close();
  }
}

}  // namespace

String TDepartmentFX::PKDepartmentStrList(StringView ADepartments, StringView AHotelCSV) {
  const String hotels = HotelNumberCSV(AHotelCSV, TDepartmentsDef::HotelNumber, kClassName, u"PKDepartmentStrList");
  String result;
  TExtSQLQuery query(nullptr, nullptr);
  query.SQL().SetLines({u"/*" + query.ClassName() +
                            u".PKDepartmentStrList*/ SELECT PK_Department FROM Departments "
                            u"WITH (NOLOCK)",
                        u"WHERE DepartmentNumber = :pDepartmentNumber AND HotelNumber = :pHotelNumber"});
  // Items of the checked list parse again to the same integers. Each hotel reruns every character,
  // so the keys for several hotels follow one another in one comma list.
  for (const String& item : Items(hotels)) {
    db::Param& hotel = query.ParamByName(u"pHotelNumber");
    hotel.type = db::FieldType::kInteger;
    hotel.value = db::Value::Integer(*ParseInteger(item));
    AppendKeys(query, ADepartments, result);
  }
  return result;
}

String TDepartmentFX::PKDepartmentStrList(StringView ADepartments) {
  String result;
  TExtSQLQuery query(nullptr, nullptr);
  query.SQL().SetLines({u"/*" + query.ClassName() +
                            u".PKDepartmentStrList*/ SELECT PK_Department FROM Departments "
                            u"WITH (NOLOCK)",
                        u"WHERE DepartmentNumber = :pDepartmentNumber"});
  // With no hotel condition, a number used in several hotels gives the key in the first row
  // returned.
  AppendKeys(query, ADepartments, result);
  return result;
}

bool TDepartmentFX::ForceUponOperator(int aDepartmentNumber) {
  // These option lookups search the shared active list in any hotel.
  return SharedOption(aDepartmentNumber, TDepartmentsDef::ForceOnCashierID);
}

bool TDepartmentFX::UseQuickLogin(int aDepartmentNumber) {
  return SharedOption(aDepartmentNumber, TDepartmentsDef::UseQuickLogin);
}

bool TDepartmentFX::QuickUserChange(int aDepartmentNumber) {
  return SharedOption(aDepartmentNumber, TDepartmentsDef::QuickUserChange);
}

bool TDepartmentFX::UseOneClickPosting(int aDepartmentID) {
  return SharedOption(aDepartmentID, TDepartmentsDef::OneClickPosting);
}

int TDepartmentFX::TransferWareID(int aDepartmentNumber) {
  // -1 when the department is not in the shared list, 0 when the field is NULL.
  const std::optional<db::Value> id = SharedValue(aDepartmentNumber, -1, TDepartmentsDef::TransferID);
  if (!id) return -1;
  return id->IsNull() ? 0 : static_cast<int>(id->AsInteger());
}

TDepartmentFX& TDepartmentFX::Shared() {
  // Passes SelectOnlyActive as the set-up for the pooled list.
  return PooledStateBoundInstance(gShared, kClassName, kSharedName, u"Shared",
                                  [](TDepartmentFX& AList) { AList.SelectOnlyActive(); });
}

TDepartmentFX& TDepartmentFX::SharedInclDisabled() {
  // Made on first use and kept until Finalization or the next Initialization deletes it; after
  // Finalization every call throws.
  if (gClosed)
    throw EMorvaneException(kClassName, u"SharedInclDisabled", u"The unit has ended; there is no shared list any more");
  if (gSharedInclDisabled == nullptr)
    gSharedInclDisabled = new TSharedRecord<TDepartmentFX>(u"TDepartmentFX.SharedInclDisabled");
  return gSharedInclDisabled->Get();
}

// --- The unit ---

void TDepartmentFXUnitController::Initialization() {
  // Also deletes any list left from an earlier run and resets the ended flag, so the unit can
  // start again.
  gShared.Clear();
  gClosed = false;
  delete std::exchange(gSharedInclDisabled, nullptr);
}

void TDepartmentFXUnitController::Finalization() {
  // The pooled list is the pool's; the unit only forgets it.
  gShared.Clear();
  gClosed = true;
  delete std::exchange(gSharedInclDisabled, nullptr);
}

}  // namespace rt::framework
