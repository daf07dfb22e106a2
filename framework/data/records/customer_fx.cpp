/*
 * Implements the customer record class. Selection methods build the next open's SELECT, WHERE and
 * ORDER BY parts; readers work over an open dataset; class-level helpers open a short-lived
 * instance on one customer or run a stored procedure. Lists of numbers from callers are parsed
 * into integers before any statement text is written. Free texts such as hotel lists and room
 * numbers are bound as parameters, kept in FBoundTexts and copied into Params whenever the
 * statement is rebuilt. Two instances live process-wide: the shared hotel list, held by the
 * component pool, and the bonus-payment query, owned by this unit.
 */
#include "framework/data/records/customer_fx.h"

#include <string>
#include <utility>

#include "db/hotel/customer_procedures.h"
#include "framework/data/records/component_pool.h"
#include "framework/data/records/integer_list.h"
#include "framework/data/records/state_bound_instance.h"
#include "framework/queries/client/basic_client.h"
#include "framework/queries/ext_stored_proc.h"
#include "framework/queries/schema/data_set_cl.h"
#include "framework/queries/schema/stored_proc_cl.h"
#include "framework/queries/table_bound/where_clause.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"
#include "framework/util/string_cl.h"
#include "tools/text_helpers.h"

namespace rt::framework {

namespace {

constexpr char16_t kClassName[] = u"TCustomerFX";
// An optional column. The constructor drops it from the table definition when the database table
// lacks it.
constexpr char16_t kGiftTokenColumn[] = u"GlobalGiftTokenHotelId";
constexpr char16_t kHotelListParam[] = u"HotelList";
constexpr char16_t kRoomNumberParam[] = u"RoomNumber";
// The file group of signatures among a customer's attachments.
constexpr int kSignatureFileGroup = 7;

using TSharedInstance = TStateBoundInstance<TCustomerFX>;

// Each slot holds an instance together with the state it was made on. The destructor and the unit
// controller clear them.
TSharedInstance gSharedHotels;
TSharedInstance gBonusPayment;

// A whole number within Integer's range, blanks around it allowed.
std::optional<int> WholeNumber(StringView text) { return ParseInteger(tools::Trim(text)); }

// The items of a comma-separated list of whole numbers; an item that is not
// one fails before any statement is written. The text quoted back is cut,
// so a long hostile text does not fill the message.
std::vector<int> WholeNumbers(StringView AList, StringView AOperation) {
  std::vector<int> numbers;
  // Each item is trimmed by WholeNumber, so "1, 2" gives 1 and 2, while "1,x" throws and quotes
  // 'x' in the message.
  for (const String& item : TString::Explode(AList, u',')) {
    const std::optional<int> number = WholeNumber(item);
    if (!number) {
      // An item longer than 40 characters is quoted as its first 40 followed by "...".
      const String shown = item.size() > 40 ? item.substr(0, 40) + u"..." : item;
      throw EMorvaneException(kClassName, AOperation, u"'" + shown + u"' is not a valid integer value");
    }
    numbers.push_back(*number);
  }
  return numbers;
}

// Writes each number as its digits, joined by commas with no blanks: {3, 17} gives "3,17".
String JoinNumbers(const std::vector<int>& numbers) {
  String text;
  for (int number : numbers) {
    if (!text.empty()) text += u',';
    text += IntegerText(number);
  }
  return text;
}

// NULL reads as 0, so callers cannot tell a NULL from a stored 0.
int IntegerOf(const db::Value& value) { return value.IsNull() ? 0 : static_cast<int>(value.AsInteger()); }

}  // namespace

// --- Construction ---

TCustomerFX::TCustomerFX(TComponent* AOwner) : TCustomerFX(AOwner, nullptr) {}

// The column is tested on the record's state before any statement is built, so later selects never
// name GlobalGiftTokenHotelId on a database that lacks it.
TCustomerFX::TCustomerFX(TComponent* AOwner, TXState* AState) : TBaseCustomerFX(AOwner, AState, kClassName) {
  if (!TTDataSet::CheckIfFieldExistsSQL(kGiftTokenColumn, TableDef()->TableName(), State()))
    TableDef()->DeleteAttribute(kGiftTokenColumn);
}

TCustomerFX::~TCustomerFX() {
  // Clears a slot only when it holds this very instance, so neither slot is left pointing at a
  // freed object.
  if (gSharedHotels.instance == this) gSharedHotels.Clear();
  if (gBonusPayment.instance == this) gBonusPayment.Clear();
}

String TCustomerFX::Hint() const { return table_bound::HintClause(TableHintSet()); }

// Marks the SQL as changed, so the next CreateSQL copies the binding into Params.
void TCustomerFX::BindText(StringView AName, StringView AValue) {
  FBoundTexts.Bind(AName, AValue);
  SetSqlChanged();
}

void TCustomerFX::ForgetBoundTexts(StringView APrefix) { FBoundTexts.Forget(APrefix); }

void TCustomerFX::CreateSQL() {
  // The flag is taken before the base CreateSQL runs. Bound texts are applied only after it, onto
  // the Params of the rebuilt statement, and only when a rebuild was due.
  const bool changed = SqlChanged();
  TExtQuery::CreateSQL();
  if (changed) FBoundTexts.ApplyTo(Params());
}

// --- Selections ---

void TCustomerFX::SelectWithGeographic() {
  // In custom select mode, the text below stands as the whole SELECT. Hint() supplies the table
  // hint clause after each table name.
  SetSelectMode({TSelectMode::smCustom});
  SelectSQL().Assign(
      {u"SELECT DISTINCT Customer.*, dbo.CustomerGeographics(Customer.CustomerNumber) AS "
       u"CustomerGeographics FROM dbo.Customer" +
       Hint() + u"LEFT OUTER JOIN dbo.CustomerGeographic" + Hint() +
       u"ON Customer.CustomerNumber=CustomerGeographic.CustomerNumber"});
}

void TCustomerFX::SelectGeographics(StringView Geographics) {
  // The list is parsed before anything changes, so a bad item throws with WhereSQL untouched. A
  // list that yields no numbers adds no condition.
  const std::vector<int> numbers = WholeNumbers(Geographics, u"SelectGeographics");
  if (numbers.empty()) return;
  WhereSQL().Add(u"AND GeographicNumber IN (" + JoinNumbers(numbers) + u")");
}

void TCustomerFX::SelectHotelsOnly() {
  WhereSQL().Add(u"AND (HotelNumber>0 OR LocalHotel=1)");
  WhereSQL().Add(u"AND ISNULL(Customer.MarkAsDeleted, 0) = 0");
}

void TCustomerFX::SelectHotelsChecked(StringView AHotelList, bool AWithComment) {
  SetSelectMode({TSelectMode::smCustom});
  // Earlier HotelList bindings are forgotten first, so a call without a list leaves no old value
  // behind.
  ForgetBoundTexts(kHotelListParam);
  std::vector<String> lines;
  lines.push_back(AWithComment ? u"/*" + ClassName() +
                                     u".SelectWithHotelsChecked*/ SELECT HotelNumber, CustomerNumber, LastName AS Name,"
                               : String(u"SELECT HotelNumber, CustomerNumber, LastName AS Name,"));
  // With a list, Checked is computed per row by dbo.IsHotelInHotelList against the bound text;
  // without one, every row gets 0.
  if (!AHotelList.empty()) {
    lines.push_back(u"CASE WHEN dbo.IsHotelInHotelList(HotelNumber, :" + String(kHotelListParam) +
                    u") = 1 THEN 1 ELSE 0 END AS Checked FROM dbo.Customer" + Hint());
    BindText(kHotelListParam, AHotelList);
  } else {
    lines.push_back(u"0 AS Checked FROM dbo.Customer" + Hint());
  }
  SelectSQL().Assign(std::move(lines));
  // Adds the hotel and not-deleted conditions to WHERE once the SELECT text is in place.
  SelectHotelsOnly();
  SetCustomOrderBy(u"ORDER By Customer.HotelNumber");
}

// Both public names share one builder. They differ only in whether the statement begins with the
// comment naming the method; each orders by hotel number.
void TCustomerFX::SelectWithHotelsChecked(StringView AHotelList) { SelectHotelsChecked(AHotelList, true); }

void TCustomerFX::SelectWithHotelsCheckedSortedByName(StringView AHotelList) { SelectHotelsChecked(AHotelList, false); }

void TCustomerFX::SelectLink(int aCustomerNumber, TCustomerLinkType aLinkType) {
  SelectSQL().Assign({u"/*" + ClassName() +
                      u".SelectLink*/ SELECT Customer.CustomerNumber, (CONVERT(VARCHAR, ISNULL(Customer.FirstName, "
                      u"'')) + ' ' + CONVERT(VARCHAR, ISNULL(Customer.LastName, ''))) AS FullName FROM dbo.Customer" +
                      Hint() + u"INNER JOIN dbo.CustomerLinks" + Hint() +
                      u"ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber"});
  // WhereSQL is cleared so conditions from an earlier select do not carry over. A customer number
  // of 0 or below adds no owner condition, so the links of every customer of that link type are
  // selected.
  WhereSQL().Clear();
  if (aCustomerNumber > 0) WhereSQL().Add(u"AND CustomerLinks.CustomerNumber=" + IntegerText(aCustomerNumber));
  WhereSQL().Add(u"AND CustomerLinks.LinkTypeNumber=" + IntegerText(static_cast<int>(aLinkType)));
  SetCustomOrderBy(u"ORDER BY Customer.LastName");
}

void TCustomerFX::SelectLinkedCustomers(int aCustomerNumber) {
  // The number is written into the text of both halves: links from the customer and links to it.
  // The UNION merges identical rows. UPLINK is 1 on rows where the given customer is the link's
  // CustomerNumber.
  const String n = IntegerText(aCustomerNumber);
  const String columns[] = {
      u"  CASE WHEN CustomerLinks.CustomerNumber = " + n + u" THEN 1 ELSE 0 END UPLINK, ",
      u"  RTRIM(LTRIM(CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) + ' ' + CONVERT(VARCHAR, "
      u"ISNULL(Customer.LastName, '')))) FullName, ",
      u"  Customer.CustomerTypeNumber, ",
      u"  Customer.CustomerNumber, ",
      u"  Customer.Address1, ",
      u"  Customer.ZipCodeOverWrite, ",
      u"  Customer.CityOverWrite ",
  };
  // The same column list goes into both halves, so the two SELECTs of the UNION always have
  // matching columns.
  std::vector<String> lines = {u"SELECT "};
  lines.insert(lines.end(), std::begin(columns), std::end(columns));
  lines.insert(lines.end(),
               {u"FROM CustomerLinks WITH (NOLOCK) ",
                u"  JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerLinkNumber ",
                u"WHERE CustomerLinks.LinkTypeNumber = 0 ", u"  AND CustomerLinks.CustomerNumber = " + n,
                u"  AND Customer.MarkAsDeleted = 0 ", u"UNION ", u"SELECT "});
  lines.insert(lines.end(), std::begin(columns), std::end(columns));
  lines.insert(lines.end(),
               {u"FROM CustomerLinks WITH (NOLOCK) ",
                u"  JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerNumber ",
                u"WHERE CustomerLinks.LinkTypeNumber = 0 ", u"  AND CustomerLinks.CustomerLinkNumber = " + n,
                u"  AND Customer.MarkAsDeleted = 0 "});
  // The lines are joined with CR LF and added as one item after clearing, so the whole UNION is a
  // single entry of SelectSQL.
  String text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += u"\r\n";
    text += lines[i];
  }
  SelectSQL().Clear();
  SelectSQL().Add(std::move(text));
  SetCustomOrderBy(u"ORDER BY Customer.CustomerNumber ");
}

void TCustomerFX::SelectHotelNumberExists(int aHotelNumber) {
  SelectSQL().Assign({u"SELECT Customer.HotelNumber FROM dbo.Customer" + Hint()});
  // IsNull maps NULL to -1, so asking for -1 also matches customers with no hotel number.
  WhereSQL().Assign({u"AND IsNull(HotelNumber, -1) = " + IntegerText(aHotelNumber)});
}

void TCustomerFX::SelectLinked(int ACustNo, TCustomerLinkType ALinkType, TCustomerSelectOptionSet AOptions,
                               TChosenType ACustType, TCustomerFieldTypeSet AFieldSet, bool AToMe) {
  SelectSQL().Clear();
  String columns;
  // cftAll takes every customer column plus the mail address. Otherwise the columns follow the
  // fixed order of the table below, not the order of the set, and MarkAsDeleted is always
  // appended.
  if (AFieldSet.Contains(TCustomerFieldType::cftAll)) {
    columns = u"Customer.*, MailAddresses.MailAddress ";
  } else {
    const std::pair<TCustomerFieldType, const char16_t*> order[] = {
        {TCustomerFieldType::cftCustomerNumber, u"Customer.CustomerNumber"},
        {TCustomerFieldType::cftPhoneNumber, u"Customer.PhoneNumber"},
        {TCustomerFieldType::cftFaxNumber, u"Customer.FaxNumber"},
        {TCustomerFieldType::cftEmail, u"MailAddresses.MailAddress"},
        {TCustomerFieldType::cftFullName, u"(LTRIM(IsNull(FirstName,'')+' '+IsNull(LastName,''))) AS FullName"},
        {TCustomerFieldType::cftFirstName, u"Customer.FirstName"},
        {TCustomerFieldType::cftLastName, u"Customer.LastName"},
        {TCustomerFieldType::cftCustomerType, u"Customer.CustomerTypeNumber"},
        {TCustomerFieldType::cftTitle, u"Customer.Title"},
        {TCustomerFieldType::cftCellPhoneNumber, u"Customer.CellPhoneNumber"},
    };
    for (const auto& [field, column] : order) {
      if (!AFieldSet.Contains(field)) continue;
      if (!columns.empty()) columns += u", ";
      columns += column;
    }
    // An empty set leaves the list starting with the comma: the database refuses it.
    columns += u",MarkAsDeleted";
  }
  TStringListFX& select = SelectSQL();
  select.Add(u"SELECT " + columns + u" FROM dbo.Customer WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) ");
  select.Add(u" ON MailAddresses.CustomerNumber = Customer.CustomerNumber AND");
  select.Add(u"    MailAddresses.MailAddressType = 0");
  // With AToMe, the selected customers are the targets of ACustNo's links; otherwise they are the
  // owners of links whose target is ACustNo. A number of 0 or below leaves out that filter,
  // covering the links of every customer.
  if (AToMe) {
    select.Add(u"  JOIN dbo.CustomerLinks" + Hint() + u"ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber");
    if (ACustNo > 0) select.Add(u"AND CustomerLinks.CustomerNumber=" + IntegerText(ACustNo));
  } else {
    select.Add(u"  JOIN dbo.CustomerLinks" + Hint() + u"ON CustomerLinks.CustomerNumber=Customer.CustomerNumber");
    if (ACustNo > 0) select.Add(u"AND CustomerLinks.CustomerLinkNumber=" + IntegerText(ACustNo));
  }
  // Added straight after the JOIN line, so this condition and the two below extend that inner
  // join's ON clause and filter the rows.
  select.Add(u"AND CustomerLinks.LinkTypeNumber=" + IntegerText(static_cast<int>(ALinkType)));
  // ctDummy and ctNotDefined both mean any type, so no type condition is added for them.
  if (ACustType != TChosenType::ctDummy && ACustType != TChosenType::ctNotDefined)
    select.Add(u"AND Customer.CustomerTypeNumber=" + IntegerText(static_cast<int>(ACustType)));
  if (AOptions.Contains(TCustomerSelectOption::csoExcludeDeleted))
    select.Add(u"AND ISNULL(Customer.MarkAsDeleted, 0) = 0");
}

void TCustomerFX::SelectCustomersLinkedToMe(int aCustNo, TCustomerFieldTypeSet aFieldSet, TChosenType aCustType) {
  SelectLinked(aCustNo, TCustomerLinkType::clCustomerLink, {}, aCustType, aFieldSet, true);
}

void TCustomerFX::SelectCustomersLinkedToByMe(int aCustNo, TCustomerFieldTypeSet aFieldSet, TChosenType aCustType) {
  SelectLinked(aCustNo, TCustomerLinkType::clCustomerLink, {}, aCustType, aFieldSet, false);
}

void TCustomerFX::SelectMyContactPersons(int aCustNo, TCustomerFieldTypeSet aFieldSet,
                                         TCustomerSelectOptionSet aOptions) {
  // Only this wrapper passes options through, so only it can exclude deleted customers.
  SelectLinked(aCustNo, TCustomerLinkType::clContactPerson, aOptions, TChosenType::ctNotDefined, aFieldSet, true);
}

void TCustomerFX::SelectCustomersWhereIAmContactPerson(int aCustNo, TCustomerFieldTypeSet aFieldSet) {
  SelectLinked(aCustNo, TCustomerLinkType::clContactPerson, {}, TChosenType::ctNotDefined, aFieldSet, false);
}

void TCustomerFX::SelectOwnerCustomer(StringView ARoomNumbers, int aHotelNumber) {
  SelectSQL().Clear();
  SelectSQL().Add(u"SELECT Customer.*, Rooms.Number, Rooms.RoomNumber AS RoomNumberKey FROM dbo.Customer " + Hint());
  SelectSQL().Add(u"INNER JOIN dbo.Rooms " + Hint() + u" ON Rooms.CustomerNumber = Customer.CustomerNumber");
  WhereSQL().Clear();
  // Each non-blank room is bound to its own parameter, RoomNumber1, RoomNumber2 and so on, after
  // the earlier bindings are forgotten. For example " 12, ,14" binds "12" and "14" and adds IN
  // (:RoomNumber1,:RoomNumber2).
  ForgetBoundTexts(kRoomNumberParam);
  String markers;
  int count = 0;
  for (const String& item : TString::Explode(ARoomNumbers, u',')) {
    const String room = tools::Trim(item);
    if (room.empty()) continue;
    const String name = String(kRoomNumberParam) + IntegerText(++count);
    if (!markers.empty()) markers += u',';
    markers += u":" + name;
    BindText(name, room);
  }
  // When no room is given, no IN condition is added and every owner's room matches.
  if (count > 0) WhereSQL().Add(u"AND Rooms.Number IN (" + markers + u")");
  // A hotel number below 0 leaves out the hotel condition.
  if (aHotelNumber >= 0) WhereSQL().Add(u"AND Rooms.HotelNumber = " + IntegerText(aHotelNumber));
  WhereSQL().Add(u"AND OwnerSettlementType > 0");
  SetCustomOrderBy(u"ORDER BY Rooms.Number");
}

void TCustomerFX::SelectCustomersByPersonelCount(StringView aPersonelNumbers, bool aNegate) {
  // The list is parsed before SelectSQL is cleared, so a bad item throws with the statement
  // unchanged. An empty list counts every customer, whatever aNegate is.
  const std::vector<int> numbers = WholeNumbers(aPersonelNumbers, u"SelectCustomersByPersonelCount");
  SelectSQL().Clear();
  SelectSQL().Add(u"Select count(CustomerNumber) as CustomerCount from dbo.Customer " + Hint());
  WhereSQL().Clear();
  if (!numbers.empty())
    WhereSQL().Add(String(aNegate ? u"AND SalesManNumber NOT IN (" : u"AND SalesManNumber IN (") +
                   JoinNumbers(numbers) + u")");
}

// Selects only the one column. The customer number set through Properties before opening decides
// the row.
void TCustomerFX::SelectBonusPayment() {
  SelectSQL().Clear();
  SelectSQL().Add(u"Select " + String(TCustomerDef::BonusPaymentNumber) + u" FROM " + TableDef()->TableName() + Hint());
}

void TCustomerFX::SelectPrepared() { Prepare(); }

void TCustomerFX::SelectForFollowupBox(int aFollowupNumber, int aCustomerNumber) {
  TStringListFX& select = SelectSQL();
  select.Add(
      u"SELECT Customer.Customernumber, Customer.CustomerTypeNumber, RTRIM(LTRIM(ISNULL(Customer.FirstName, '') + "
      u"' '+ Customer.LastName)) AS FullName, ");
  select.Add(u"  Customer.PhoneNumber, Customer.Address1, Customer.Address2, Customer.Address3, ");
  select.Add(u"  RTRIM(LTRIM(Customer.ZipCodeOverwrite + ' '+ Customer.CityOverWrite)) AS PostBy, ");
  select.Add(u"  Customer.PhoneNumber, MailAddresses.MailAddress EMail ");
  select.Add(u"FROM Customer  WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) ");
  select.Add(u" ON MailAddresses.CustomerNumber = Customer.CustomerNumber AND");
  select.Add(u"    MailAddresses.MailAddressType = 0");
  // A follow-up number above 0 wins and the customer number is then not used. When neither is
  // above 0, no condition is added.
  if (aFollowupNumber > 0) {
    select.Add(
        u"  JOIN CustomerXTABFollowUP WITH (NOLOCK) on Customer.Customernumber = CustomerXTABFollowUP.Customernumber ");
    WhereSQL().Add(u"AND CustomerXTABFollowUP.FollowupNumber = " + IntegerText(aFollowupNumber));
  } else if (aCustomerNumber > 0) {
    WhereSQL().Add(u"AND Customer.CustomerNumber = " + IntegerText(aCustomerNumber));
  }
}

void TCustomerFX::OpenHotel(int aHotelNumber) {
  // TOP 1 keeps a single row when several customers share the hotel number.
  SelectSQL().Assign({u"SELECT TOP 1 CustomerNumber, LastName, HotelNumber from dbo.Customer" + Hint() +
                      u" WHERE HotelNumber = " + IntegerText(aHotelNumber)});
  Open();
  // With no such hotel, the object is closed and its properties hold CustomerNumber -1 and an
  // empty last name.
  if (!IsEmpty()) return;
  Close();
  Properties->SetCustomerNumber(-1);
  Properties->SetLASTNAME(u"");
}

// --- Reading an open object ---

bool TCustomerFX::LocateHotel(int aHotelNumber) {
  // Only an open client is searched; otherwise this answers false without opening anything.
  if (!HasClient() || !Client().Active()) return false;
  return Client().Locate(TCustomerDef::HotelNumber, {db::Value::Integer(aHotelNumber)});
}

// Searches whichever dataset is active and moves its cursor to the match.
bool TCustomerFX::LocateByHotelCustomerNumber(int AHotelCustomerNumber) {
  return ActiveDataset().Locate(TCustomerDef::CustomerNumber, {db::Value::Integer(AHotelCustomerNumber)});
}

String TCustomerFX::GetFullName(int ASwitchFirstLastAttentionName) {
  const String last = Properties->LASTNAME();
  const int type = Properties->CustomerTypeNumber();
  // Only customers of type 1 or 8 with a number of 1 or more get a combined name. Every other row
  // answers LASTNAME alone.
  if (Properties->CustomerNumber() < 1 || (type != 1 && type != 8)) return last;
  const String first = Properties->FIRSTNAME();
  // Without a first name, a switched last name holding a comma is split at its first comma and the
  // parts swapped: "Berg, Anna" gives "Anna Berg".
  if (first.empty()) {
    const std::size_t comma = last.find(u',');
    if (ASwitchFirstLastAttentionName != 0 && comma != String::npos)
      return tools::Trim(StringView(last).substr(comma + 1)) + u" " + tools::Trim(StringView(last).substr(0, comma));
    return last;
  }
  // With a first name, switching gives "Last, First"; otherwise the result is "First Last".
  if (ASwitchFirstLastAttentionName != 0) return last + u", " + first;
  return first + u" " + last;
}

int TCustomerFX::HotelNumberByCustomerNumber(int AHotelCustomerNumber) {
  // -1 when the client is not open, when no row has that customer number, and when its hotel
  // number is NULL.
  if (!HasClient() || !Client().Active()) return -1;
  const db::Value hotel = Client().Lookup(TCustomerDef::CustomerNumber, {db::Value::Integer(AHotelCustomerNumber)},
                                          TCustomerDef::HotelNumber);
  return hotel.IsNull() ? -1 : static_cast<int>(hotel.AsInteger());
}

String TCustomerFX::GetAllAsCSV(StringView AFieldName) {
  TDataSet& rows = ActiveDataset();
  String result;
  // Walks from the first row and leaves the cursor at the end. Values are joined by commas with no
  // blanks, and no rows gives an empty string.
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const String value = rows.FieldValue(AFieldName).AsString();
    // Empty values at the start are dropped, because the result is still empty when the next value
    // arrives: "", "5" gives "5", not ",5".
    if (result.empty()) {
      result = value;
    } else {
      result += u"," + value;
    }
  }
  return result;
}

// --- The shared hotel list ---

TCustomerFX& TCustomerFX::SharedHotels() {
  // Passes the slot, the names and a setup to PooledStateBoundInstance; the setup applies
  // SelectHotelsOnly to a newly made list.
  return PooledStateBoundInstance(gSharedHotels, kClassName, kSharedHotelsName, u"SharedHotels",
                                  [](TCustomerFX& AList) { AList.SelectHotelsOnly(); });
}

void TCustomerFX::ResetSharedHotels() {
  // The slot is cleared before the pool entry is removed and the list deleted, so the destructor's
  // slot check finds nothing left to clear.
  TCustomerFX* hotels = gSharedHotels.instance;
  if (hotels == nullptr) return;
  gSharedHotels.Clear();
  // The pool's entry goes with the list, so it is never handed out freed.
  if (TComponentCollection* pool = ComponentCollection()) {
    // Walks from the end, so each Delete does not shift the indexes still to be visited.
    for (int i = pool->Count() - 1; i >= 0; --i) {
      auto* item = dynamic_cast<TComponentItem*>(&pool->Item(i));
      if (item != nullptr && item->Component() == hotels) pool->Delete(i);
    }
  }
  delete hotels;
}

std::vector<THotelListItem> TCustomerFX::HotelsOnlyAsStrings() {
  std::vector<THotelListItem> list;
  // A new instance rather than the shared list, so each call reads the hotel rows again. Each item
  // is "First, Last" with its hotel number.
  TCustomerFX hotels(nullptr);
  hotels.SelectHotelsOnly();
  hotels.Open();
  for (; !hotels.Eof(); hotels.Next())
    list.push_back(
        {hotels.Properties->FIRSTNAME() + u", " + hotels.Properties->LASTNAME(), hotels.Properties->HotelNumber()});
  return list;
}

std::unique_ptr<TClientDataSet> TCustomerFX::CreateCheckedHotelDataset(StringView AHotelList) {
  TCustomerFX& hotels = SharedHotels();
  auto checked = std::make_unique<TClientDataSet>();
  const auto field = [&](StringView AName, TFieldType AType, std::int32_t ASize) {
    TField added;
    added.FieldName = String(AName);
    added.DataType = AType;
    added.Size = ASize;
    checked->AddField(std::move(added));
  };
  field(TCustomerDef::HotelNumber, TFieldType::ftInteger, 0);
  field(TCustomerDef::CustomerNumber, TFieldType::ftInteger, 0);
  // Name takes the LASTNAME column's size, so every hotel's last name fits.
  field(u"Name", TFieldType::ftString, hotels.TableDef()->GetItem(TCustomerDef::LASTNAME).FieldSize);
  field(u"Checked", TFieldType::ftInteger, 0);
  checked->CreateDataSet();
  const String list = u"," + String(AHotelList) + u",";
  TBasicClient& rows = hotels.Client();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const int hotel = hotels.Properties->HotelNumber();
    checked->Append();
    checked->SetFieldValue(TCustomerDef::HotelNumber, db::Value::Integer(hotel));
    checked->SetFieldValue(TCustomerDef::CustomerNumber, db::Value::Integer(hotels.Properties->CustomerNumber()));
    checked->SetFieldValue(u"Name", db::Value::Text(hotels.Properties->LASTNAME()));
    // Checked is 1 when PosCSV finds the hotel's number in the list wrapped in commas, and 0
    // otherwise.
    checked->SetFieldValue(u"Checked",
                           db::Value::Integer(TString::PosCSV(IntegerText(hotel), list, 0, u",") > 0 ? 1 : 0));
    checked->Post();
  }
  return checked;
}

// Every non-deleted hotel row loses its HotelNumber, and LocalHotel is cleared to NULL only where
// it reads true.
void TCustomerFX::ResetAllHotels(TXState* aState) {
  TCustomerFX hotels(nullptr, aState);
  hotels.SelectHotelsOnly();
  TBasicClient& rows = hotels.Client();
  rows.Open();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    // Edits are collected in the client row by row and are not sent until ApplyUpdates after the
    // loop.
    rows.Edit();
    rows.SetFieldValue(TCustomerDef::HotelNumber, db::Value());
    if (rows.FieldValue(TCustomerDef::LocalHotel).AsBoolean())
      rows.SetFieldValue(TCustomerDef::LocalHotel, db::Value());
    rows.Post();
  }
  rows.ApplyUpdates(0);
}

String TCustomerFX::GetLocalHotelName() {
  TCustomerFX hotel(nullptr);
  // Setting LocalHotel before Open makes the open select the local hotel. The answer joins the
  // trimmed first and last names with no space between them.
  hotel.Properties->SetLocalHotel(true);
  hotel.Open();
  if (hotel.IsEmpty()) return {};
  return tools::Trim(hotel.Properties->FIRSTNAME()) + tools::Trim(hotel.Properties->LASTNAME());
}

// --- Lookups in the shared list ---

namespace {

// The field of the shared list's row whose key field holds the value; none
// without such a row.
std::optional<db::Value> SharedHotelValue(StringView AKeyField, int AKey, StringView AField) {
  TCustomerFX& hotels = TCustomerFX::SharedHotels();
  TBasicClient& rows = hotels.Client();
  // Locate moves the shared list's cursor, so other users of the list find it on the located row
  // afterwards.
  if (!rows.Locate(AKeyField, {db::Value::Integer(AKey)})) return std::nullopt;
  // A column the database lacks (GlobalGiftTokenHotelId) is not in the list:
  // asking for it fails rather than answering a number nobody stored.
  return rows.FieldValue(AField);
}

bool SharedHotelLookup(StringView AKeyField, int AKey, StringView AField, int& AResult) {
  const std::optional<db::Value> value = SharedHotelValue(AKeyField, AKey, AField);
  if (!value) {
    // A missing row sets the out value to -1 before returning false. A found row whose field is
    // NULL gives 0 and true.
    AResult = -1;
    return false;
  }
  AResult = IntegerOf(*value);
  return true;
}

}  // namespace

bool TCustomerFX::GetCustomerNumberFromHotelNumber(int aHotelNumber, int& CustomerNumber) {
  return SharedHotelLookup(TCustomerDef::HotelNumber, aHotelNumber, TCustomerDef::CustomerNumber, CustomerNumber);
}

bool TCustomerFX::GetHotelNumberFromCustomerNumber(int ACustomerHotelNumber, int& HotelNumber) {
  return SharedHotelLookup(TCustomerDef::CustomerNumber, ACustomerHotelNumber, TCustomerDef::HotelNumber, HotelNumber);
}

bool TCustomerFX::GetLocalGiftTokenNumberFromHotelNumber(int aHotelNumber, int& LocalGiftTokenNumber) {
  return SharedHotelLookup(TCustomerDef::HotelNumber, aHotelNumber, TCustomerDef::GlobalGiftTokenHotelId,
                           LocalGiftTokenNumber);
}

bool TCustomerFX::GetDIBSHotelIDFromHotelNumber(int aHotelNumber, int& ADIBSHotelID) {
  return SharedHotelLookup(TCustomerDef::HotelNumber, aHotelNumber, TCustomerDef::DIBSHotelID, ADIBSHotelID);
}

String TCustomerFX::GetCustomerNumbersFromHotelNumbers(StringView AHotelNumbers) {
  String result;
  // Every item is parsed before any lookup, so one bad item throws before any lookup is done.
  // Hotels without a row are left out: "1,99" gives only hotel 1's customer when 99 has none.
  for (int hotel : WholeNumbers(AHotelNumbers, u"GetCustomerNumbersFromHotelNumbers")) {
    int customer = -1;
    if (!GetCustomerNumberFromHotelNumber(hotel, customer)) continue;
    if (!result.empty()) result += u',';
    result += IntegerText(customer);
  }
  return result;
}

String TCustomerFX::GetHotelNumbersFromCustomerNumbers(StringView ACustomerHotelNumberCSV) {
  String result;
  for (int customer : WholeNumbers(ACustomerHotelNumberCSV, u"GetHotelNumbersFromCustomerNumbers")) {
    int hotel = -1;
    // Each found number is followed by a comma, and the last comma is removed below. The result
    // has the same joined form as the method above.
    if (GetHotelNumberFromCustomerNumber(customer, hotel)) result += IntegerText(hotel) + u",";
  }
  if (!result.empty()) result.pop_back();
  return result;
}

bool TCustomerFX::HotelNumberExists(int aHotelNumber) {
  TCustomerFX hotels(nullptr);
  hotels.SelectHotelNumberExists(aHotelNumber);
  hotels.Open();
  return !hotels.IsEmpty();
}

int TCustomerFX::GetHotelNumberFromLastName(StringView ALastName) {
  // The last name is bound as a text parameter, and only rows of customer type 7 qualify. No match
  // gives 0; with several, the first row returned decides.
  TExtSQLQuery query(nullptr, &TXState::GetDefaultState());
  query.SQL().SetLines({u"SELECT HotelNumber", u"FROM Customer WITH (NOLOCK)", u"WHERE LastName = :pLastName",
                        u"AND CustomerTypeNumber = 7"});
  db::Param& name = query.ParamByName(u"pLastName");
  name.type = db::FieldType::kText;
  name.value = db::Value::Text(String(ALastName));
  query.Open();
  if (query.IsEmpty()) return 0;
  return static_cast<int>(query.Fields(0).AsInteger());
}

String TCustomerFX::GetHotelNameFromHotelNumber(int AHotelNumber) {
  TCustomerFX hotel(nullptr);
  // Setting HotelNumber before the open selects that hotel's rows. The first row's last name is
  // the answer, or empty when there is no row.
  hotel.Properties->SetHotelNumber(AHotelNumber);
  hotel.Client().Open();
  if (hotel.Client().IsEmpty()) return {};
  hotel.Client().First();
  return hotel.Properties->LASTNAME();
}

// --- Lookups by customer ---

namespace {

// A temporary instance on the default state opened on one customer.
class TCustomerRow {
 public:
  // Setting CustomerNumber before the query opens makes it fetch only that customer.
  explicit TCustomerRow(int ACustomerNumber) : query_(nullptr) {
    query_.Properties->SetCustomerNumber(ACustomerNumber);
  }
  TCustomerFX& Query() { return query_; }
  TCustomerAccess& Row() { return *query_.Properties; }
  // Opens; whether the customer exists.
  bool Open() {
    query_.Open();
    return !query_.IsEmpty();
  }

 private:
  TCustomerFX query_;
};

}  // namespace

bool TCustomerFX::GetCustomerFullName(int aCustomerNumber, String& AFullName, bool aExtended) {
  // The name is cleared first, so a missing customer gives an empty name along with false.
  AFullName.clear();
  TCustomerRow customer(aCustomerNumber);
  if (!customer.Open()) return false;
  // An extended name starts with the number: customer 42, Anna Berg, gives "42: Anna Berg".
  // Trimming removes the blank left by an empty first name.
  if (aExtended) AFullName = IntegerText(aCustomerNumber) + u": ";
  AFullName += tools::Trim(customer.Row().FIRSTNAME() + u" " + customer.Row().LASTNAME());
  return true;
}

String TCustomerFX::GetCustomerRoomOwnerInfo(int aCustomerNumber) {
  TCustomerRow customer(aCustomerNumber);
  if (!customer.Open()) return {};
  // The number follows the name in parentheses with no blank before them: "Anna Berg(42)".
  return tools::Trim(customer.Row().FIRSTNAME() + u" " + customer.Row().LASTNAME() + u"(" +
                     IntegerText(aCustomerNumber) + u")");
}

bool TCustomerFX::Exists(int aCustomerNumber) {
  // Numbers of 0 or below answer false without a query.
  if (aCustomerNumber <= 0) return false;
  TCustomerRow customer(aCustomerNumber);
  return customer.Open();
}

bool TCustomerFX::IsCustomerMarkedAsDeleted(int aCustomerNumber) {
  if (aCustomerNumber <= 0) return false;
  TCustomerRow customer(aCustomerNumber);
  // MARKASDELETED 1 joins the condition, so a row is found only when the customer exists and is
  // marked deleted.
  customer.Row().SetMARKASDELETED(1);
  return customer.Open();
}

bool TCustomerFX::InvoiceFeeOn(int aCustomerNumber) {
  TCustomerRow customer(aCustomerNumber);
  customer.Open();
  // True only when InvoiceFee reads exactly 1.
  return customer.Row().InvoiceFee() == 1;
}

TChosenType TCustomerFX::GetChosenType(int ANumber) {
  try {
    TCustomerRow customer(ANumber);
    customer.Open();
    const int type = customer.Row().CustomerTypeNumber();
    // Type numbers below 0 or above ctNotDefined map to ctNotDefined, as does any std::exception
    // thrown by the open or the read.
    if (type < 0 || type > static_cast<int>(TChosenType::ctNotDefined)) return TChosenType::ctNotDefined;
    return static_cast<TChosenType>(type);
  } catch (const std::exception&) {
    return TChosenType::ctNotDefined;
  }
}

bool TCustomerFX::GetPDFConversion(int ANumber) {
  TCustomerRow customer(ANumber);
  customer.Open();
  return customer.Row().PDFConversion();
}

bool TCustomerFX::AllowChangeOfStatus(int ANumber, bool IsMasterLogin) {
  TCustomerRow customer(ANumber);
  // A customer that does not exist may not have its status changed.
  if (!customer.Open()) return false;
  // A hotel row's status is the master login's to change.
  return customer.Row().HotelNumber() <= 0 || IsMasterLogin;
}

int TCustomerFX::GetCompanyLinkNumber(int aCustomerNumber) {
  TCustomerRow customer(aCustomerNumber);
  customer.Open();
  return customer.Row().CompanyLinkNumber();
}

void TCustomerFX::GetSegmentAndPOS(int aCustomerNumber, int& ASegment, int& APOS) {
  TCustomerRow customer(aCustomerNumber);
  customer.Open();
  ASegment = customer.Row().SegmentNumber();
  APOS = customer.Row().PointOfSaleNumber();
}

int TCustomerFX::LinkNumber(int aCustomerNumber) {
  // Adds the non-deleted link counts in both directions: 2 links from the customer and 1 to it
  // give 3.
  const String n = IntegerText(aCustomerNumber);
  TCustomerFX links(nullptr);
  links.SelectSQL().Assign({
      u"SELECT ",
      u" (SELECT COUNT (*) ",
      u"  FROM CustomerLinks WITH (NOLOCK) ",
      u"    JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerLinkNumber ",
      u"  WHERE CustomerLinks.LinkTypeNumber = 0 ",
      u"    AND CustomerLinks.CustomerNumber = " + n,
      u"    AND Customer.MarkAsDeleted = 0) + ",
      u" (SELECT COUNT (*) ",
      u"  FROM CustomerLinks WITH (NOLOCK) ",
      u"    JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerNumber ",
      u"  WHERE CustomerLinks.LinkTypeNumber = 0 ",
      u"    AND CustomerLinks.CustomerLinkNumber = " + n,
      u"    AND Customer.MarkAsDeleted = 0) NUMBER ",
  });
  links.Open();
  return static_cast<int>(links.Fields(0).AsInteger());
}

int TCustomerFX::GetBonusPaymentNumber(int aCustomerNumber, int aHotelNumber) {
  // The hotel does not choose the bonus payment.
  static_cast<void>(aHotelNumber);
  TXState& state = TXState::GetDefaultState();
  // Made for a state that is gone: made again on the state there is now.
  if (gBonusPayment.instance != nullptr && !gBonusPayment.On(state)) delete gBonusPayment.instance;
  // A kept instance on the current state is reused. The check above deletes one made on another
  // state, and its destructor clears the slot, so a new one is made here.
  TCustomerFX* bonus = gBonusPayment.instance;
  if (bonus == nullptr) {
    // Made once with its select and prepared, then stored with the state. Later calls only close
    // it, set the customer number and reopen.
    auto made = std::make_unique<TCustomerFX>(nullptr, &state);
    made->SelectBonusPayment();
    made->Properties->SetCustomerNumber(aCustomerNumber);
    made->Prepare();
    bonus = made.release();
    gBonusPayment.Set(bonus, state);
  } else {
    bonus->Close();
  }
  bonus->Properties->SetCustomerNumber(aCustomerNumber);
  bonus->Open();
  // No row, or a result without the BonusPaymentNumber field, answers 0; a NULL value also reads
  // as 0.
  if (bonus->IsEmpty() || !bonus->FieldExists(TCustomerDef::BonusPaymentNumber)) return 0;
  return IntegerOf(bonus->FieldByName(TCustomerDef::BonusPaymentNumber).AsValue());
}

TColor TCustomerFX::CustomerColor(int ANumber, TCustomerColorNumber ACustomerColorNumber) {
  TCustomerFX customer(nullptr);
  // ANumber is read as a customer number or as a hotel number, as ACustomerColorNumber says. No
  // matching row gives kActiveCaptionColor.
  if (ACustomerColorNumber == TCustomerColorNumber::ccnCustomerNumber) {
    customer.Properties->SetCustomerNumber(ANumber);
  } else {
    customer.Properties->SetHotelNumber(ANumber);
  }
  customer.Open();
  if (customer.IsEmpty()) return kActiveCaptionColor;
  return static_cast<TColor>(customer.Properties->ColourSetting());
}

bool TCustomerFX::CustomerHasSignatureFile(int aCustomerNumber) {
  TExtSQLQuery query(nullptr, &TXState::GetDefaultState());
  query.SQL().SetLines({u"SELECT COUNT(*)", u"FROM Attachment WITH (NOLOCK)",
                        u"INNER JOIN CustomerAttachmentXTab WITH (NOLOCK) ON Attachment.AttachmentNumber = "
                        u"CustomerAttachmentXTab.AttachmentNumber",
                        u"WHERE CustomerAttachmentXTab.CustomerNumber = :pCustomerNumber",
                        u"  AND Attachment.FileGroup = :pFileGroup"});
  // Both values are bound as integer parameters: the customer number and the signature file group.
  for (auto [name, value] :
       {std::pair{u"pCustomerNumber", aCustomerNumber}, std::pair{u"pFileGroup", kSignatureFileGroup}}) {
    db::Param& param = query.ParamByName(name);
    param.type = db::FieldType::kInteger;
    param.value = db::Value::Integer(value);
  }
  query.Open();
  return query.Fields(0).AsInteger() > 0;
}

std::optional<std::vector<String>> TCustomerFX::GetMemberCardSiblings(int aID, StringView aValue1, StringView aValue2) {
  std::optional<std::vector<String>> siblings;
  TCustomerFX customers(nullptr);
  const auto collect = [&](StringView ACard) {
    // Closing before each search makes the new MemberCardNumber take effect on reopening. Rows of
    // aID itself are skipped.
    customers.Client().Close();
    customers.Properties->SetMemberCardNumber(ACard);
    TBasicClient& rows = customers.Client();
    rows.Open();
    for (rows.First(); !rows.Eof(); rows.Next()) {
      const int number = customers.Properties->CustomerNumber();
      if (number == aID) continue;
      // The optional is made only when the first other customer is found. No sibling at all
      // therefore gives an empty optional rather than an empty list.
      if (!siblings) siblings.emplace();
      siblings->push_back(u"Customer " + IntegerText(number) + u", " + tools::Trim(customers.Properties->FIRSTNAME()) +
                          u" " + customers.Properties->LASTNAME());
    }
  };
  collect(aValue1);
  // The second card is searched only when given, and a customer matching both cards appears twice.
  if (!aValue2.empty()) collect(aValue2);
  return siblings;
}

TCustomerPhoneNumbers TCustomerFX::GetReservationAddressPhoneNumber(int ReferenceNumber, int GuestNumber) {
  TExtQuery query(nullptr);
  query.SQL().Add(
      u"SELECT ReservationAddress.Cell, ReservationAddress.Phone FROM Reservations WITH (NOLOCK) INNER JOIN "
      u"ReservationAddressXTab WITH (NOLOCK) ON (Reservations.ReferenceNumber = "
      u"ReservationAddressXTab.ReferenceNumber) AND (Reservations.GuestNumber = ReservationAddressXTab.GuestNumber) "
      u"INNER JOIN ReservationAddress WITH (NOLOCK) ON ReservationAddress.AddressNumber = "
      u"ReservationAddressXTab.AddressNumber WHERE (Reservations.ReferenceNumber = " +
      IntegerText(ReferenceNumber) + u") AND (Reservations.GuestNumber = " + IntegerText(GuestNumber) +
      u") AND (ReservationAddressXTab.AddressTypeNumber = 1)");
  query.Open();
  TCustomerPhoneNumbers numbers;
  // Reads the reservation address of type 1 only. No row leaves both numbers empty.
  if (query.IsEmpty()) return numbers;
  numbers.Phone = query.FieldByName(u"Phone").AsString();
  numbers.Cell = query.FieldByName(u"Cell").AsString();
  return numbers;
}

// --- Searches by a value ---

namespace {

int FirstCustomerNumber(TCustomerFX& ACustomers) {
  TBasicClient& rows = ACustomers.Client();
  rows.Open();
  // -1 when there is no row; otherwise the first row's customer number, in whatever order the rows
  // arrive.
  if (rows.IsEmpty()) return -1;
  rows.First();
  return ACustomers.Properties->CustomerNumber();
}

}  // namespace

int TCustomerFX::GetCustomerNumberFromCVRNumber(StringView ACVRNumber, TChosenType ACustomerType) {
  TCustomerFX customers(nullptr);
  // The trimmed number and the type are both set before opening, so both limit the rows.
  customers.Properties->SetCOMPANYNUMBER(tools::Trim(ACVRNumber));
  customers.Properties->SetCustomerTypeNumber(static_cast<int>(ACustomerType));
  return FirstCustomerNumber(customers);
}

int TCustomerFX::GetCustomerNumberFromPhoneNumber(StringView APhonenumber, TChosenType ACustomerType) {
  TCustomerFX customers(nullptr);
  customers.Properties->SetPHONENUMBER(tools::Trim(APhonenumber));
  customers.Properties->SetCustomerTypeNumber(static_cast<int>(ACustomerType));
  return FirstCustomerNumber(customers);
}

int TCustomerFX::GetCustomerNumberFromMemberCardNumber(StringView ANumber, TChosenType ACustomerType) {
  TCustomerFX customers(nullptr);
  // The card number is used as given, without trimming.
  customers.Properties->SetMemberCardNumber(ANumber);
  customers.Properties->SetCustomerTypeNumber(static_cast<int>(ACustomerType));
  return FirstCustomerNumber(customers);
}

int TCustomerFX::CustomersByPersonelCount(StringView aPersonelNumbers, bool aNegate) {
  TCustomerFX customers(nullptr);
  customers.SelectCustomersByPersonelCount(aPersonelNumbers, aNegate);
  customers.Open();
  return IntegerOf(customers.FieldByName(u"CustomerCount").AsValue());
}

// --- Writes and procedures ---

void TCustomerFX::AlterStatus(TXState* aState, int aCustomerNumber, int aValue) {
  TCustomerFX customer(nullptr, aState);
  customer.Properties->SetCustomerNumber(aCustomerNumber);
  // Sets the key and the new MARKASDELETED value, then writes them with ExecSQL on aState, without
  // reading the row first.
  customer.Edit();
  customer.Properties->SetMARKASDELETED(aValue);
  customer.ExecSQL(false, true);
}

namespace {

db::Param IntegerParam(StringView AName, int AValue) {
  return db::Param{String(AName), db::FieldType::kInteger, db::ParamDirection::kInput, db::Value::Integer(AValue)};
}

// The one row a deletion procedure answers with.
TDeleteInfo DeleteInfoOf(TExtStoredProc& AProc) {
  // Opens the procedure, reads its single result row and closes it again. NULL counts read as 0.
  AProc.Open();
  TDeleteInfo info;
  info.Deleted = IntegerOf(AProc.FieldByName(u"Deleted"));
  info.TotalRowsAffected = IntegerOf(AProc.FieldByName(u"TotalRowsAffected"));
  const db::Value& spent = AProc.FieldByName(u"TimeSpent");
  // A NULL TimeSpent becomes 0.
  info.TimeSpent = spent.IsNull() ? 0 : spent.AsDateTime();
  AProc.Close();
  return info;
}

}  // namespace

void TCustomerFX::CopyAttachments(TXState* aState, int aBaseCustomer, int aTargetCustomer) {
  // Runs on aState with the old and new customer numbers as integer input parameters.
  TExtStoredProc proc(nullptr, db::hotel::kCopyAttachments, aState, false);
  proc.Params().push_back(IntegerParam(u"OldCustomerNumber", aBaseCustomer));
  proc.Params().push_back(IntegerParam(u"NewCustomerNumber", aTargetCustomer));
  proc.ExecProc();
}

TDeleteInfo TCustomerFX::DeleteOldCustomers(TXState* aState, TProgramPart DeletedBy) {
  TExtStoredProc proc(nullptr, db::hotel::kDeleteOldCustomers, aState, false);
  proc.Params().push_back(IntegerParam(u"DeletedFrom", static_cast<int>(DeletedBy)));
  return DeleteInfoOf(proc);
}

TDeleteInfo TCustomerFX::DeleteInvalidCustomers(TXState* aState) {
  // Without a state, one is got under kDeleteInvalidCustomersState and dropped at the end, with
  // the ran flag as Drop's second argument.
  const bool own = aState == nullptr;
  TXState* state = own ? &TXState::Get(kDeleteInvalidCustomersState, nullptr, false, true) : aState;
  TDeleteInfo info;
  bool ran = false;
  try {
    // A database without the procedure answers an empty TDeleteInfo.
    if (TStoredProcCL::StoredProcExists(state, db::hotel::kDeleteInvalidCustomers)) {
      TExtStoredProc proc(nullptr, db::hotel::kDeleteInvalidCustomers, state, false);
      info = DeleteInfoOf(proc);
      ran = true;
    }
  } catch (...) {
    // On any exception the state made here is dropped with false before the exception is thrown
    // on.
    if (own) TXState::Drop(state, false);
    throw;
  }
  if (own) TXState::Drop(state, ran);
  return info;
}

TChosenTypeSet TCustomerFX::CSV2CustomerTypeSet(StringView ACSVStr) {
  TChosenTypeSet types;
  // Each digit is read on its own, wherever it stands, so separators are ignored and "1,12" gives
  // types 1 and 2.
  for (char16_t digit = u'0'; digit <= u'9'; ++digit)
    if (ACSVStr.find(digit) != StringView::npos) types.Include(static_cast<TChosenType>(digit - u'0'));
  return types;
}

// --- The unit ---

void TCustomerFXUnitController::Initialization() {
  // Both slots start empty before the customer procedures are registered.
  gSharedHotels.Clear();
  gBonusPayment.Clear();
  db::hotel::RegisterCustomerProcedures();
}

void TCustomerFXUnitController::Finalization() {
  // The bonus-payment query belongs to this unit, so it is deleted before its slot is cleared.
  delete gBonusPayment.instance;
  gBonusPayment.Clear();
  // The shared list is the pool's; the unit only forgets it.
  gSharedHotels.Clear();
}

}  // namespace rt::framework
