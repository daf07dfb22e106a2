// The customer record class over a scripted connection: the statement every
// selection writes, word for word; numbers from outside checked before any
// statement is written and texts from outside bound, never spliced; the
// column check of the constructor; reading the current row; the class
// operations' own statements on the default state.

#include "framework/data/records/customer_fx.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/queries/client/basic_client.h"
#include "framework/queries/schema/data_set_cl.h"
#include "framework/sessions/state_collection.h"
#include "framework/util/broadcaster.h"
#include "framework/util/morvane_exception.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/queries/query_test_support.h"

namespace rt::framework {
namespace {

using db::Value;
using ::testing::HasSubstr;
using testing::ScriptedConnection;
using testing::ScriptedState;

// The table hint, with a space on each side, that the expected statements put after a table name;
// building the expectations from it keeps them identical, character for character, to what the
// builders write.
constexpr const char16_t* H = u" WITH (NOLOCK) ";

// The hotel's definitions, and a column cache that says the gift token
// column is there (each test may say otherwise).
class CustomerFXTest : public ::testing::Test {
 protected:
  // The unit controller is set up once before the suite's first test and finalized after its last,
  // so every test in both fixtures shares it.
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }
  // Each test starts with the gift token column known as present; a test that needs it absent
  // calls KnowGiftTokenColumn(false) again.
  void SetUp() override { KnowGiftTokenColumn(true); }
  // Finalizing the data set controller empties the column cache that KnowGiftTokenColumn filled,
  // so no answer carries over into the next test.
  void TearDown() override { TDataSetCLUnitController::Finalization(); }

  // Finalizing and then initializing resets the field-exists cache before the single entry is
  // added, so each call replaces the earlier answer rather than adding to it; the constructor's
  // column check reads this entry for column GlobalGiftTokenHotelId of table Customer.
  static void KnowGiftTokenColumn(bool AExists) {
    TDataSetCLUnitController::Finalization();
    TDataSetCLUnitController::Initialization();
    TTDataSet::FieldExistsSQLCache().AddField(u"GlobalGiftTokenHotelId", u"Customer", AExists);
  }

  // Every TCustomerFX in these tests is built over this state; its connection records the
  // statements executed and the parameters bound, and answers with the rows a test scripts.
  ScriptedState state;
};

// True when part occurs anywhere in text; used where only the presence of a fragment matters, not
// the whole statement.
bool Has(const String& text, StringView part) { return text.find(part) != String::npos; }

// Scans the object's parameters for the first one with exactly this name and returns its value as
// text; with no such parameter it returns nullopt, so a comparison with an expected text fails
// instead of matching an empty one.
std::optional<String> ParamValue(TCustomerFX& q, StringView name) {
  for (const db::Param& p : q.Params())
    if (p.name == name) return p.value.AsString();
  return std::nullopt;
}

// One row of the statement table: a label for failure messages, the call that puts a fresh object
// into a selection, the exact lines SQLLines must give after CreateSQL, and the parameter values
// that must be bound by name.
struct StatementCase {
  const char* what;
  std::function<void(TCustomerFX&)> select;
  std::vector<String> lines;
  std::vector<std::pair<String, String>> params = {};  // bound texts
};

// Each case builds its own object, so its expected lines come from its own selection alone; the
// test also requires that building statements sends nothing to the connection.
TEST_F(CustomerFXTest, EverySelectionWritesItsStatementWordForWord) {
  // The two condition lines that SelectHotelsOnly and both hotel-checked selections share: a row
  // passes with a hotel number above 0 or with LocalHotel=1, and only when it is not marked as
  // deleted.
  const String hotelsOnly1 = u"WHERE (HotelNumber>0 OR LocalHotel=1)";
  const String hotelsOnly2 = u"AND ISNULL(Customer.MarkAsDeleted, 0) = 0";
  // The statement CreateSQL writes when no selection has replaced it; SelectHotelsOnly keeps this
  // head and only adds the two hotel lines.
  const String plain = u"/*TCustomerFX.CreateSQL*/ SELECT * FROM dbo.Customer" + String(H);
  // The column list that both halves of the UNION repeat, appended once per half; the 42 in the
  // CASE is the customer number given to SelectLinkedCustomers.
  const String linkedColumns[] = {
      u"  CASE WHEN CustomerLinks.CustomerNumber = 42 THEN 1 ELSE 0 END UPLINK, ",
      u"  RTRIM(LTRIM(CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) + ' ' + CONVERT(VARCHAR, "
      u"ISNULL(Customer.LastName, '')))) FullName, ",
      u"  Customer.CustomerTypeNumber, ",
      u"  Customer.CustomerNumber, ",
      u"  Customer.Address1, ",
      u"  Customer.ZipCodeOverWrite, ",
      u"  Customer.CityOverWrite ",
  };
  // The whole UNION, with its CRLF breaks, is one element of SQLLines; the ORDER BY follows as a
  // separate element.
  String linked = u"SELECT \r\n";
  for (const String& c : linkedColumns) linked += c + u"\r\n";
  // The first half finds customers that customer 42 links to, joining on CustomerLinkNumber; the
  // second finds those linking to 42, joining on CustomerNumber; both leave out deleted customers.
  linked +=
      u"FROM CustomerLinks WITH (NOLOCK) \r\n"
      u"  JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerLinkNumber \r\n"
      u"WHERE CustomerLinks.LinkTypeNumber = 0 \r\n"
      u"  AND CustomerLinks.CustomerNumber = 42\r\n"
      u"  AND Customer.MarkAsDeleted = 0 \r\n"
      u"UNION \r\n"
      u"SELECT \r\n";
  // The second half repeats the same columns so that the UNION's two column lists match.
  for (const String& c : linkedColumns) linked += c + u"\r\n";
  // This last line ends without CRLF, because the ORDER BY line comes as the next element of
  // SQLLines.
  linked +=
      u"FROM CustomerLinks WITH (NOLOCK) \r\n"
      u"  JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = CustomerLinks.CustomerNumber \r\n"
      u"WHERE CustomerLinks.LinkTypeNumber = 0 \r\n"
      u"  AND CustomerLinks.CustomerLinkNumber = 42\r\n"
      u"  AND Customer.MarkAsDeleted = 0 ";
  // The head SelectLink writes: it joins the link table on CustomerLinkNumber, and each condition
  // follows as a line of its own.
  const String linkSelect =
      u"/*TCustomerFX.SelectLink*/ SELECT Customer.CustomerNumber, (CONVERT(VARCHAR, ISNULL(Customer.FirstName, '')) "
      u"+ ' ' + CONVERT(VARCHAR, ISNULL(Customer.LastName, ''))) AS FullName FROM dbo.Customer" +
      String(H) + u"INNER JOIN dbo.CustomerLinks" + H + u"ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber";
  // The head the linked builders write for someFields: the columns come in the order
  // CustomerNumber, MailAddress, FullName even though someFields lists them in another order, and
  // ",MarkAsDeleted" is always appended with no space after the comma.
  const String linkedHead =
      u"SELECT Customer.CustomerNumber, MailAddresses.MailAddress, (LTRIM(IsNull(FirstName,'')+' '+IsNull(LastName,''))) "
      u"AS FullName,MarkAsDeleted FROM dbo.Customer WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) ";
  // A LEFT JOIN restricted to mail address type 0, so a customer without such an address still
  // gives a row, with a null address.
  const String mailJoin1 = u" ON MailAddresses.CustomerNumber = Customer.CustomerNumber AND";
  const String mailJoin2 = u"    MailAddresses.MailAddressType = 0";
  // Three columns chosen to show that the column order does not follow the order of the set.
  const TCustomerFieldTypeSet someFields{TCustomerFieldType::cftFullName, TCustomerFieldType::cftEmail,
                                         TCustomerFieldType::cftCustomerNumber};
  // The fixed head SelectForFollowupBox writes; each follow-up case adds only its own tail.
  const String followup[] = {
      u"SELECT Customer.Customernumber, Customer.CustomerTypeNumber, RTRIM(LTRIM(ISNULL(Customer.FirstName, '') + ' '+ "
      u"Customer.LastName)) AS FullName, ",
      u"  Customer.PhoneNumber, Customer.Address1, Customer.Address2, Customer.Address3, ",
      u"  RTRIM(LTRIM(Customer.ZipCodeOverwrite + ' '+ Customer.CityOverWrite)) AS PostBy, ",
      u"  Customer.PhoneNumber, MailAddresses.MailAddress EMail ",
      u"FROM Customer  WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) ",
      u" ON MailAddresses.CustomerNumber = Customer.CustomerNumber AND",
      u"    MailAddresses.MailAddressType = 0",
  };
  // Copies the head and appends the case's tail; an empty tail gives the head alone, as
  // SelectForFollowupBox(0, 0) expects.
  const auto withFollowup = [&](std::vector<String> tail) {
    std::vector<String> lines(std::begin(followup), std::end(followup));
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
  };

  const StatementCase cases[] = {
      {"SelectWithGeographic",
       [](TCustomerFX& q) { q.SelectWithGeographic(); },
       {u"SELECT DISTINCT Customer.*, dbo.CustomerGeographics(Customer.CustomerNumber) AS CustomerGeographics FROM "
        u"dbo.Customer WITH (NOLOCK) LEFT OUTER JOIN dbo.CustomerGeographic WITH (NOLOCK) ON "
        u"Customer.CustomerNumber=CustomerGeographic.CustomerNumber"}},
      {"SelectWithGeographic, values set through Properties add nothing",
       [](TCustomerFX& q) {
         q.SelectWithGeographic();
         // The customer number set here adds no condition: the expected lines hold only the
         // geographic one.
         q.Properties->SetCustomerNumber(5);
         // Each item of the list is trimmed and written as a number, so " 4, 7 " becomes "IN
         // (4,7)".
         q.SelectGeographics(u" 4, 7 ");
       },
       {u"SELECT DISTINCT Customer.*, dbo.CustomerGeographics(Customer.CustomerNumber) AS CustomerGeographics FROM "
        u"dbo.Customer WITH (NOLOCK) LEFT OUTER JOIN dbo.CustomerGeographic WITH (NOLOCK) ON "
        u"Customer.CustomerNumber=CustomerGeographic.CustomerNumber",
        u"WHERE GeographicNumber IN (4,7)"}},
      {"SelectHotelsOnly", [](TCustomerFX& q) { q.SelectHotelsOnly(); }, {plain, hotelsOnly1, hotelsOnly2}},
      {"SelectWithHotelsChecked",
       [](TCustomerFX& q) { q.SelectWithHotelsChecked(u"1,3"); },
       {u"/*TCustomerFX.SelectWithHotelsChecked*/ SELECT HotelNumber, CustomerNumber, LastName AS Name,",
        u"CASE WHEN dbo.IsHotelInHotelList(HotelNumber, :HotelList) = 1 THEN 1 ELSE 0 END AS Checked FROM dbo.Customer" +
            String(H),
        hotelsOnly1, hotelsOnly2, u"ORDER By Customer.HotelNumber"},
       {{u"HotelList", u"1,3"}}},
      {"SelectWithHotelsChecked, no list",
       [](TCustomerFX& q) { q.SelectWithHotelsChecked(u""); },
       {u"/*TCustomerFX.SelectWithHotelsChecked*/ SELECT HotelNumber, CustomerNumber, LastName AS Name,",
        u"0 AS Checked FROM dbo.Customer" + String(H), hotelsOnly1, hotelsOnly2, u"ORDER By Customer.HotelNumber"}},
      {"SelectWithHotelsCheckedSortedByName",
       [](TCustomerFX& q) { q.SelectWithHotelsCheckedSortedByName(u"2"); },
       {u"SELECT HotelNumber, CustomerNumber, LastName AS Name,",
        u"CASE WHEN dbo.IsHotelInHotelList(HotelNumber, :HotelList) = 1 THEN 1 ELSE 0 END AS Checked FROM dbo.Customer" +
            String(H),
        hotelsOnly1, hotelsOnly2, u"ORDER By Customer.HotelNumber"},
       {{u"HotelList", u"2"}}},
      {"SelectLink of a customer",
       [](TCustomerFX& q) { q.SelectLink(10, TCustomerLinkType::clContactPerson); },
       {linkSelect, u"WHERE CustomerLinks.CustomerNumber=10", u"AND CustomerLinks.LinkTypeNumber=1",
        u"ORDER BY Customer.LastName"}},
      {"SelectLink of every customer",
       [](TCustomerFX& q) { q.SelectLink(0, TCustomerLinkType::clCustomerLink); },
       {linkSelect, u"WHERE CustomerLinks.LinkTypeNumber=0", u"ORDER BY Customer.LastName"}},
      {"SelectLinkedCustomers",
       [](TCustomerFX& q) { q.SelectLinkedCustomers(42); },
       {linked, u"ORDER BY Customer.CustomerNumber "}},
      {"SelectHotelNumberExists",
       [](TCustomerFX& q) { q.SelectHotelNumberExists(3); },
       {u"SELECT Customer.HotelNumber FROM dbo.Customer" + String(H), u"WHERE IsNull(HotelNumber, -1) = 3"}},
      {"SelectCustomersLinkedToMe",
       [&](TCustomerFX& q) { q.SelectCustomersLinkedToMe(5, someFields, TChosenType::ctCompany); },
       {linkedHead, mailJoin1, mailJoin2,
        u"  JOIN dbo.CustomerLinks" + String(H) + u"ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber",
        u"AND CustomerLinks.CustomerNumber=5", u"AND CustomerLinks.LinkTypeNumber=0",
        u"AND Customer.CustomerTypeNumber=2"}},
      {"SelectCustomersLinkedToByMe",
       [&](TCustomerFX& q) { q.SelectCustomersLinkedToByMe(5, someFields, TChosenType::ctDummy); },
       {linkedHead, mailJoin1, mailJoin2,
        u"  JOIN dbo.CustomerLinks" + String(H) + u"ON CustomerLinks.CustomerNumber=Customer.CustomerNumber",
        u"AND CustomerLinks.CustomerLinkNumber=5", u"AND CustomerLinks.LinkTypeNumber=0"}},
      {"SelectMyContactPersons",
       [](TCustomerFX& q) {
         // With cftAll the builder writes Customer.*; csoExcludeDeleted adds the ISNULL
         // MarkAsDeleted line, and contact persons use link type 1.
         q.SelectMyContactPersons(5, {TCustomerFieldType::cftAll}, {TCustomerSelectOption::csoExcludeDeleted});
       },
       {u"SELECT Customer.*, MailAddresses.MailAddress  FROM dbo.Customer WITH (NOLOCK) LEFT JOIN MailAddresses WITH "
        u"(NOLOCK) ",
        mailJoin1, mailJoin2,
        u"  JOIN dbo.CustomerLinks" + String(H) + u"ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber",
        u"AND CustomerLinks.CustomerNumber=5", u"AND CustomerLinks.LinkTypeNumber=1",
        u"AND ISNULL(Customer.MarkAsDeleted, 0) = 0"}},
      {"SelectCustomersWhereIAmContactPerson, every column one by one",
       [](TCustomerFX& q) {
         // Field types 1 to 10 are included one by one, not through cftAll, so the builder names
         // each column and the expected head lists all ten.
         TCustomerFieldTypeSet all;
         for (int f = 1; f <= 10; ++f) all.Include(static_cast<TCustomerFieldType>(f));
         // With customer number 0 no CustomerLinkNumber condition is written, only the link type.
         q.SelectCustomersWhereIAmContactPerson(0, all);
       },
       {u"SELECT Customer.CustomerNumber, Customer.PhoneNumber, Customer.FaxNumber, MailAddresses.MailAddress, "
        u"(LTRIM(IsNull(FirstName,'')+' '+IsNull(LastName,''))) AS FullName, Customer.FirstName, Customer.LastName, "
        u"Customer.CustomerTypeNumber, Customer.Title, Customer.CellPhoneNumber,MarkAsDeleted FROM dbo.Customer WITH "
        u"(NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) ",
        mailJoin1, mailJoin2,
        u"  JOIN dbo.CustomerLinks" + String(H) + u"ON CustomerLinks.CustomerNumber=Customer.CustomerNumber",
        u"AND CustomerLinks.LinkTypeNumber=1"}},
      {"the linked builder with no column starts its list with the comma",
       [](TCustomerFX& q) { q.SelectCustomersLinkedToMe(0, {}, TChosenType::ctNotDefined); },
       {u"SELECT ,MarkAsDeleted FROM dbo.Customer WITH (NOLOCK) LEFT JOIN MailAddresses WITH (NOLOCK) ", mailJoin1,
        mailJoin2,
        u"  JOIN dbo.CustomerLinks" + String(H) + u"ON CustomerLinks.CustomerLinkNumber=Customer.CustomerNumber",
        u"AND CustomerLinks.LinkTypeNumber=0"}},
      {"SelectOwnerCustomer",
       [](TCustomerFX& q) { q.SelectOwnerCustomer(u" 101, 12A ,", 1); },
       {u"SELECT Customer.*, Rooms.Number, Rooms.RoomNumber AS RoomNumberKey FROM dbo.Customer " + String(H),
        u"INNER JOIN dbo.Rooms " + String(H) + u" ON Rooms.CustomerNumber = Customer.CustomerNumber",
        u"WHERE Rooms.Number IN (:RoomNumber1,:RoomNumber2)", u"AND Rooms.HotelNumber = 1",
        u"AND OwnerSettlementType > 0", u"ORDER BY Rooms.Number"},
       {{u"RoomNumber1", u"101"}, {u"RoomNumber2", u"12A"}}},
      {"SelectOwnerCustomer of every room and hotel",
       [](TCustomerFX& q) { q.SelectOwnerCustomer(u"", -1); },
       {u"SELECT Customer.*, Rooms.Number, Rooms.RoomNumber AS RoomNumberKey FROM dbo.Customer " + String(H),
        u"INNER JOIN dbo.Rooms " + String(H) + u" ON Rooms.CustomerNumber = Customer.CustomerNumber",
        u"WHERE OwnerSettlementType > 0", u"ORDER BY Rooms.Number"}},
      {"SelectCustomersByPersonelCount",
       [](TCustomerFX& q) { q.SelectCustomersByPersonelCount(u"3, -4", false); },
       {u"Select count(CustomerNumber) as CustomerCount from dbo.Customer " + String(H),
        u"WHERE SalesManNumber IN (3,-4)"}},
      {"SelectCustomersByPersonelCount, negated",
       [](TCustomerFX& q) { q.SelectCustomersByPersonelCount(u"3", true); },
       {u"Select count(CustomerNumber) as CustomerCount from dbo.Customer " + String(H),
        u"WHERE SalesManNumber NOT IN (3)"}},
      {"SelectCustomersByPersonelCount of everyone",
       [](TCustomerFX& q) { q.SelectCustomersByPersonelCount(u"", true); },
       {u"Select count(CustomerNumber) as CustomerCount from dbo.Customer " + String(H)}},
      {"SelectBonusPayment",
       [](TCustomerFX& q) { q.SelectBonusPayment(); },
       {u"Select BonusPaymentNumber FROM Customer" + String(H)}},
      {"SelectForFollowupBox of a follow-up", [](TCustomerFX& q) { q.SelectForFollowupBox(9, 100); },
       withFollowup({u"  JOIN CustomerXTABFollowUP WITH (NOLOCK) on Customer.Customernumber = "
                     u"CustomerXTABFollowUP.Customernumber ",
                     u"WHERE CustomerXTABFollowUP.FollowupNumber = 9"})},
      {"SelectForFollowupBox of a customer", [](TCustomerFX& q) { q.SelectForFollowupBox(0, 100); },
       withFollowup({u"WHERE Customer.CustomerNumber = 100"})},
      {"SelectForFollowupBox of nothing in particular", [](TCustomerFX& q) { q.SelectForFollowupBox(0, 0); },
       withFollowup({})},
  };
  // A new object for each case, over the same scripted state, so no selection or condition from an
  // earlier case is carried over.
  for (const auto& c : cases) {
    TCustomerFX q(nullptr, &state);
    c.select(q);
    q.CreateSQL();
    EXPECT_EQ(q.SQLLines(), c.lines) << c.what;
    // Only the named parameters of a case are checked; ParamValue's nullopt fails the comparison
    // when a name is missing.
    for (const auto& [name, value] : c.params) EXPECT_EQ(ParamValue(q, name), value) << c.what << " " << ToUtf8(name);
  }
  // All cases share one state, so a single empty record proves that no case executed anything.
  EXPECT_TRUE(state.connection.executed.empty()) << "selections send nothing";
}

// SelectOwnerCustomer binds the room number; after a Properties value forces the statement to be
// rebuilt, Open must still send that binding together with the new condition.
TEST_F(CustomerFXTest, BoundTextsSurviveARebuiltStatement) {
  TCustomerFX q(nullptr, &state);
  q.SelectOwnerCustomer(u"101", 1);
  q.CreateSQL();
  q.Properties->SetCustomerTypeNumber(2);  // a generated condition: the statement is built anew
  q.Open();
  // One set of bound parameters means Open executed exactly one statement.
  ASSERT_EQ(state.connection.boundParams.size(), 1u);
  const std::vector<db::Param>& sent = state.connection.boundParams[0];
  // The parameter is found by name, so the check does not depend on where it falls in the rebuilt
  // statement's list.
  const auto room = std::find_if(sent.begin(), sent.end(), [](const db::Param& p) { return p.name == u"RoomNumber1"; });
  ASSERT_NE(room, sent.end());
  EXPECT_EQ(room->value.AsString(), u"101");
  // The column's presence in the sent statement shows that the condition from Properties reached
  // it.
  EXPECT_TRUE(Has(state.connection.executed[0], u"CustomerTypeNumber"));
}

// Each case must throw an EMorvaneException whose message quotes only the failing item: "3,4; DROP
// TABLE Customer" accepts 3 and quotes "4; DROP TABLE Customer", "1,,2" quotes an empty item, and
// 2147483648 is one more than the largest 32-bit int.
TEST_F(CustomerFXTest, NumbersFromOutsideAreCheckedBeforeAnythingIsWritten) {
  const struct {
    const char* what;
    std::function<void(TCustomerFX&)> call;
    const char* message;
  } cases[] = {
      {"a condition smuggled into geographic areas", [](TCustomerFX& q) { q.SelectGeographics(u"1) OR (1=1"); },
       "TCustomerFX.SelectGeographics: '1) OR (1=1' is not a valid integer value"},
      {"a statement smuggled into staff numbers",
       [](TCustomerFX& q) { q.SelectCustomersByPersonelCount(u"3,4; DROP TABLE Customer", false); },
       "TCustomerFX.SelectCustomersByPersonelCount: '4; DROP TABLE Customer' is not a valid integer value"},
      {"an empty item", [](TCustomerFX& q) { q.SelectGeographics(u"1,,2"); },
       "TCustomerFX.SelectGeographics: '' is not a valid integer value"},
      {"a number beyond Integer", [](TCustomerFX& q) { q.SelectGeographics(u"2147483648"); },
       "'2147483648' is not a valid integer value"},
      {"a fraction", [](TCustomerFX& q) { q.SelectCustomersByPersonelCount(u"1.5", true); },
       "'1.5' is not a valid integer value"},
      {"a long text is cut in the message", [](TCustomerFX& q) { q.SelectGeographics(String(100, u'x')); },
       "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is not a valid integer value"},
      {"hotel numbers of the shared list",
       [](TCustomerFX&) { TCustomerFX::GetCustomerNumbersFromHotelNumbers(u"1,two"); },
       "TCustomerFX.GetCustomerNumbersFromHotelNumbers: 'two' is not a valid integer value"},
      {"customer numbers of the shared list",
       [](TCustomerFX&) { TCustomerFX::GetHotelNumbersFromCustomerNumbers(u"1 OR 1=1"); },
       "TCustomerFX.GetHotelNumbersFromCustomerNumbers: '1 OR 1=1' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    TCustomerFX q(nullptr, &state);
    // ADD_FAILURE runs only when the call returns normally, so a case passes only by throwing
    // EMorvaneException; an exception of any other type escapes the test.
    try {
      c.call(q);
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const EMorvaneException& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
    }
    // Checked on every case: a rejected list must leave no condition behind. For the two static
    // calls this object is untouched anyway.
    EXPECT_TRUE(q.WhereSQL().Empty()) << c.what;
  }
  // No rejected case may have reached the connection.
  EXPECT_TRUE(state.connection.executed.empty());
}

// The texts go in whole; after CreateSQL the statement must not contain DELETE, while the named
// parameter still holds the full text.
TEST_F(CustomerFXTest, TextsFromOutsideAreBoundNeverWritten) {
  // The quote, the OR and the trailing comment marker would change the statement if spliced into
  // it.
  const String hostile = u"1') OR 1=1; DELETE FROM Customer --";
  const struct {
    const char* what;
    std::function<void(TCustomerFX&)> select;
    const char16_t* param;
  } cases[] = {
      {"a hotel list", [&](TCustomerFX& q) { q.SelectWithHotelsChecked(hostile); }, u"HotelList"},
      {"a room number", [&](TCustomerFX& q) { q.SelectOwnerCustomer(u"101') OR 1=1; DELETE FROM Customer --", 0); },
       u"RoomNumber1"},
  };
  for (const auto& c : cases) {
    TCustomerFX q(nullptr, &state);
    c.select(q);
    q.CreateSQL();
    EXPECT_EQ(q.SQLText().find(u"DELETE"), String::npos) << c.what;
    // A missing parameter gives value_or's empty text, which then fails the Has check.
    EXPECT_TRUE(Has(ParamValue(q, c.param).value_or(u""), u"DELETE FROM Customer")) << c.what;
  }
}

// Runs once with the column known and once without: the definition holds GlobalGiftTokenHotelId
// only when the cache says the column exists, while DIBSHotelID must be there in both cases; Exist
// gives a negative result for a missing column.
TEST_F(CustomerFXTest, WithoutTheGiftTokenColumnTheDefinitionLeavesItOut) {
  for (const bool exists : {true, false}) {
    KnowGiftTokenColumn(exists);
    // Built after the cache entry changes, because the constructor's column check is what shapes
    // the definition.
    TCustomerFX q(nullptr, &state);
    EXPECT_EQ(q.TableDef()->Exist(u"GlobalGiftTokenHotelId") >= 0, exists) << exists;
    EXPECT_GE(q.TableDef()->Exist(u"DIBSHotelID"), 0);
    // An insert names the column only when it is there; without it the
    // value has nowhere to go.
    q.Insert();
    // The customer number is set in both passes; only the gift token value differs between them.
    q.Properties->SetCustomerNumber(7);
    if (exists) {
      q.Properties->SetGlobalGiftTokenHotelId(501);
      // The insert is the last statement executed, so back() is where the column name must appear.
      q.ExecSQL(false, true);
      ASSERT_FALSE(state.connection.executed.empty());
      EXPECT_TRUE(Has(state.connection.executed.back(), u"GlobalGiftTokenHotelId"));
    } else {
      // Without the column in the definition, setting its value throws.
      EXPECT_ANY_THROW(q.Properties->SetGlobalGiftTokenHotelId(501));
    }
  }
  // Not cached: the constructor asks the instance's own state, once.
  TDataSetCLUnitController::Finalization();
  TDataSetCLUnitController::Initialization();
  // Cleared so that the insert from the loop does not count toward the single statement expected
  // below.
  state.connection.executed.clear();
  // An answer with a column named "name" and no rows, so the column check finds no such column.
  state.connection.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"name"}, {});
  };
  TCustomerFX first(nullptr, &state);
  TCustomerFX second(nullptr, &state);
  // Two constructions over one state send a single statement between them.
  ASSERT_EQ(state.connection.executed.size(), 1u);
  EXPECT_TRUE(Has(state.connection.executed[0], u"/*TTDataSet.CheckIfFieldExistsSQL*/"));
  // The second object's definition also lacks the column, matching the empty answer.
  EXPECT_LT(second.TableDef()->Exist(u"GlobalGiftTokenHotelId"), 0);
}

// Rows the scripted connection answers with, for reading an open object.
db::StatementResult CustomerRows(std::vector<std::vector<Value>> rows) {
  // The five columns, in the order each scripted row must give its values; FIRSTNAME and LASTNAME
  // are the names that Properties and GetAllAsCSV read.
  return ScriptedConnection::Rows({u"CustomerNumber", u"CustomerTypeNumber", u"FIRSTNAME", u"LASTNAME", u"HotelNumber"},
                                  std::move(rows));
}

// The expected names, type 1 being a guest: with the switch on, "Berg , Anna" becomes "Anna Berg"
// and first "Anna" with last "Berg" becomes "Berg, Anna"; with the switch off the names stay in
// order; a company (2) gives only its last name, and customer number 0 gives only "Berg".
TEST_F(CustomerFXTest, GetFullNameFollowsTheTypeAndTheSwitch) {
  const struct {
    const char* what;
    int number, type;
    const char16_t* first;
    const char16_t* last;
    int swap;
    const char16_t* expected;
  } cases[] = {
      {"guest, switch, surname comma given name", 1, 1, u"", u"Berg , Anna", 1, u"Anna Berg"},
      {"guest, switch, both names", 1, 1, u"Anna", u"Berg", 1, u"Berg, Anna"},
      {"guest, no switch", 1, 1, u"Anna", u"Berg", 0, u"Anna Berg"},
      {"guest, no switch, comma kept", 1, 1, u"", u"Berg, Anna", 0, u"Berg, Anna"},
      {"guest, switch, no comma", 1, 1, u"", u"Berg", 1, u"Berg"},
      {"contact person", 2, 8, u"Lars", u"Nilsson", 0, u"Lars Nilsson"},
      {"company", 3, 2, u"Ignored", u"Hemsö Bygg AB", 1, u"Hemsö Bygg AB"},
      {"no customer number", 0, 1, u"Anna", u"Berg", 0, u"Berg"},
  };
  for (const auto& c : cases) {
    // The answer is replaced before each Open, so each object reads the single row of the current
    // case.
    state.connection.answer = [&](StringView, const std::vector<db::Param>&) {
      return CustomerRows(
          {{Value::Integer(c.number), Value::Integer(c.type), Value::Text(c.first), Value::Text(c.last), Value()}});
    };
    TCustomerFX q(nullptr, &state);
    q.Open();
    // GetFullName reads the current row, which after Open is the only one.
    EXPECT_EQ(q.GetFullName(c.swap), c.expected) << c.what;
  }
}

TEST_F(CustomerFXTest, ReadingTheOpenRows) {
  state.connection.answer = [](StringView, const std::vector<db::Param>&) {
    return CustomerRows(
        {{Value::Integer(10), Value::Integer(1), Value::Text(u""), Value::Text(u""), Value()},
         {Value::Integer(20), Value::Integer(7), Value::Text(u"5"), Value::Text(u"B"), Value::Integer(2)},
         {Value::Integer(30), Value::Integer(7), Value::Text(u"7"), Value::Text(u"C"), Value::Integer(3)}});
  };
  TCustomerFX q(nullptr, &state);
  q.Open();
  // Leading empty values leave no trace.
  EXPECT_EQ(q.GetAllAsCSV(u"FIRSTNAME"), u"5,7");
  // Every row's value joined by commas in row order: 10, 20 and 30.
  EXPECT_EQ(q.GetAllAsCSV(u"CustomerNumber"), u"10,20,30");
  // Moves to the third row; Properties then read its LASTNAME, "C".
  EXPECT_TRUE(q.LocateByHotelCustomerNumber(30));
  EXPECT_EQ(q.Properties->LASTNAME(), u"C");
  // An absent number gives false.
  EXPECT_FALSE(q.LocateByHotelCustomerNumber(99));
  // Hotel lookups read the client, which is not open here.
  EXPECT_FALSE(q.LocateHotel(2));
  // Gives -1 while the client is not open, even though customer 20 has hotel 2 in the rows.
  EXPECT_EQ(q.HotelNumberByCustomerNumber(20), -1);
  q.Close();
  // Opening the client directly is what lets the hotel lookups find rows.
  q.Client().Open();
  // Hotel 3 belongs to customer 30, so the found row reads customer number 30.
  EXPECT_TRUE(q.LocateHotel(3));
  EXPECT_EQ(q.Properties->CustomerNumber(), 30);
  // Customer 10's hotel is null and customer 99 is absent; both read -1.
  const struct { int customer, hotel; } lookups[] = {{20, 2}, {30, 3}, {10, -1}, {99, -1}};
  for (const auto& l : lookups) EXPECT_EQ(q.HotelNumberByCustomerNumber(l.customer), l.hotel) << l.customer;
}

// The hotel lookup sends one fixed TOP 1 statement with the hotel number written in, and an empty
// answer leaves the object closed.
TEST_F(CustomerFXTest, OpenHotelWithoutARowReadsMinusOneAndNoName) {
  state.connection.answer = [](StringView, const std::vector<db::Param>&) { return CustomerRows({}); };
  TCustomerFX q(nullptr, &state);
  q.OpenHotel(4);
  EXPECT_EQ(state.connection.executed.at(0), u"SELECT TOP 1 CustomerNumber, LastName, HotelNumber from dbo.Customer" +
                                                 String(H) + u" WHERE HotelNumber = 4");
  EXPECT_FALSE(q.Active());
  // With no row, Properties read -1 for the number and an empty last name.
  EXPECT_EQ(q.Properties->CustomerNumber(), -1);
  EXPECT_EQ(q.Properties->LASTNAME(), u"");
}

// Each digit of the text counts on its own: "10" gives the types for 1 and 0, not ten; "9" gives
// ctNotDefined, a text without digits gives the empty set, and repeats collapse to one member.
TEST_F(CustomerFXTest, CustomerTypesFromTheDigitsOfAText) {
  using T = TChosenType;
  const struct {
    const char16_t* text;
    TChosenTypeSet types;
  } cases[] = {
      {u"2,8", {T::ctCompany, T::ctContactPerson}},
      {u"10", {T::ctDummy, T::ctGuest}},
      {u"9", {T::ctNotDefined}},
      {u"", {}},
      {u"x,y", {}},
      {u"3,3,3", {T::ctAgency}},
  };
  // Bits are compared, so only membership counts, not the order in which types were listed.
  for (const auto& c : cases)
    EXPECT_EQ(TCustomerFX::CSV2CustomerTypeSet(c.text).Bits(), c.types.Bits()) << ToUtf8(c.text);
}

// --- Class operations on the pool's default state, scripted ---

class CustomerFXDefaultStateTest : public CustomerFXTest {
 protected:
  // The base SetUp runs first so the column cache is ready; the state factory is installed before
  // Init, so the states Init makes, the default one included, are scripted.
  void SetUp() override {
    CustomerFXTest::SetUp();
    scopedEnv_.emplace(env_);
    TPoolableUnitController::Initialization();
    TMorvaneBroadcasterUnitController::Initialization();
    TCustomerFXUnitController::Initialization();
    // The collection owns each state through the returned unique_ptr; states_ keeps only raw
    // pointers to them.
    StateCollection()->SetStateFactory([this](TDbAccessProviderType) -> std::unique_ptr<TXState> {
      auto made = std::make_unique<ScriptedState>();
      states_.push_back(made.get());
      return made;
    });
    StateCollection()->Init(TPoolType::ptNormal, u"", u"HostName=srv;Database=Hotel");
  }
  // The base TearDown runs last, after the controllers are finalized and the environment is
  // restored.
  void TearDown() override {
    TCustomerFXUnitController::Finalization();
    TPoolableUnitController::Finalization();
    TMorvaneBroadcasterUnitController::Finalization();
    scopedEnv_.reset();
    CustomerFXTest::TearDown();
  }
  ScriptedConnection& DefaultConnection() {
    // dynamic_cast to a reference throws std::bad_cast if the default state is not a
    // ScriptedState.
    return dynamic_cast<ScriptedState&>(TXState::GetDefaultState()).connection;
  }

  platform::testing::FakeEnv env_;
  // Optional so that SetUp can emplace it and TearDown reset it, which keeps the override of env_
  // to a single test.
  std::optional<platform::ScopedEnv> scopedEnv_;
  // Filled by the factory, one pointer per state it makes.
  std::vector<ScriptedState*> states_;
};

TEST_F(CustomerFXDefaultStateTest, ClassOperationsSendTheirOwnStatements) {
  ScriptedConnection& db = DefaultConnection();
  // Integers under Cell and Phone; the phone numbers come back as texts, each read by its column
  // name.
  db.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"Cell", u"Phone"}, {{Value::Integer(1), Value::Integer(2)}});
  };
  // The reservation number 77 and guest 2 are written into the statement itself, as the expected
  // text below shows.
  const TCustomerPhoneNumbers phones = TCustomerFX::GetReservationAddressPhoneNumber(77, 2);
  EXPECT_EQ(phones.Phone, u"2");
  EXPECT_EQ(phones.Cell, u"1");
  const struct {
    const char* what;
    std::function<void()> call;
    String statement;
  } cases[] = {
      {"GetHotelNumberFromLastName", [] { TCustomerFX::GetHotelNumberFromLastName(u"O'Hara"); },
       u"SELECT HotelNumber\r\nFROM Customer WITH (NOLOCK)\r\nWHERE LastName = :pLastName\r\nAND CustomerTypeNumber = 7"},
      {"CustomerHasSignatureFile", [] { TCustomerFX::CustomerHasSignatureFile(100); },
       u"SELECT COUNT(*)\r\nFROM Attachment WITH (NOLOCK)\r\nINNER JOIN CustomerAttachmentXTab WITH (NOLOCK) ON "
       u"Attachment.AttachmentNumber = CustomerAttachmentXTab.AttachmentNumber\r\nWHERE "
       u"CustomerAttachmentXTab.CustomerNumber = :pCustomerNumber\r\n  AND Attachment.FileGroup = :pFileGroup"},
      {"GetReservationAddressPhoneNumber", [] { TCustomerFX::GetReservationAddressPhoneNumber(77, 2); },
       u"SELECT ReservationAddress.Cell, ReservationAddress.Phone FROM Reservations WITH (NOLOCK) INNER JOIN "
       u"ReservationAddressXTab WITH (NOLOCK) ON (Reservations.ReferenceNumber = ReservationAddressXTab.ReferenceNumber) "
       u"AND (Reservations.GuestNumber = ReservationAddressXTab.GuestNumber) INNER JOIN ReservationAddress WITH "
       u"(NOLOCK) ON ReservationAddress.AddressNumber = ReservationAddressXTab.AddressNumber WHERE "
       u"(Reservations.ReferenceNumber = 77) AND (Reservations.GuestNumber = 2) AND "
       u"(ReservationAddressXTab.AddressTypeNumber = 1)"},
      {"LinkNumber", [] { TCustomerFX::LinkNumber(5); },
       u"SELECT \r\n (SELECT COUNT (*) \r\n  FROM CustomerLinks WITH (NOLOCK) \r\n    JOIN Customer WITH (NOLOCK) ON "
       u"Customer.CustomerNumber = CustomerLinks.CustomerLinkNumber \r\n  WHERE CustomerLinks.LinkTypeNumber = 0 \r\n"
       u"    AND CustomerLinks.CustomerNumber = 5\r\n    AND Customer.MarkAsDeleted = 0) + \r\n (SELECT COUNT (*) \r\n"
       u"  FROM CustomerLinks WITH (NOLOCK) \r\n    JOIN Customer WITH (NOLOCK) ON Customer.CustomerNumber = "
       u"CustomerLinks.CustomerNumber \r\n  WHERE CustomerLinks.LinkTypeNumber = 0 \r\n"
       u"    AND CustomerLinks.CustomerLinkNumber = 5\r\n    AND Customer.MarkAsDeleted = 0) NUMBER "},
  };
  // Each call must send exactly one statement, equal word for word to the expected one; the last
  // name goes as :pLastName, the numbers are written in.
  for (const auto& c : cases) {
    db.executed.clear();
    c.call();
    ASSERT_EQ(db.executed.size(), 1u) << c.what;
    EXPECT_EQ(db.executed[0], c.statement) << c.what;
  }
  // The last name went as a parameter.
  db.executed.clear();
  TCustomerFX::GetHotelNumberFromLastName(u"O'Hara");
  // The quote in the name arrives unchanged as the first parameter's value.
  EXPECT_EQ(db.boundParams.back().at(0).value.AsString(), u"O'Hara");
}

// For customer numbers 0 and -1 both checks answer false without a single statement.
TEST_F(CustomerFXDefaultStateTest, ExistsOfNoNumberAsksNothing) {
  ScriptedConnection& db = DefaultConnection();
  db.executed.clear();
  for (int number : {0, -1}) {
    EXPECT_FALSE(TCustomerFX::Exists(number));
    EXPECT_FALSE(TCustomerFX::IsCustomerMarkedAsDeleted(number));
  }
  EXPECT_TRUE(db.executed.empty());
}

TEST_F(CustomerFXDefaultStateTest, GetChosenTypeAnswersNotDefinedOnAnyFailure) {
  ScriptedConnection& db = DefaultConnection();
  // The scripted failure is expected to make the next statement fail; GetChosenType answers
  // ctNotDefined instead of throwing.
  db.failures.push_back("Connection lost");
  EXPECT_EQ(TCustomerFX::GetChosenType(5), TChosenType::ctNotDefined);
  db.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"CustomerTypeNumber"}, {{Value::Integer(42)}});
  };
  // 42 matches no chosen type, and that too gives ctNotDefined.
  EXPECT_EQ(TCustomerFX::GetChosenType(5), TChosenType::ctNotDefined) << "no such type";
  db.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"CustomerTypeNumber"}, {{Value::Integer(8)}});
  };
  // Type number 8 maps to ctContactPerson, just as the digit 8 does in CSV2CustomerTypeSet.
  EXPECT_EQ(TCustomerFX::GetChosenType(5), TChosenType::ctContactPerson);
}

// Each call's result shows the parameter it sent, and the two statements must be identical, so
// only the parameter changes between calls.
TEST_F(CustomerFXDefaultStateTest, TheBonusInstanceIsPreparedOnceAndReused) {
  ScriptedConnection& db = DefaultConnection();
  db.executed.clear();
  // The answer multiplies the first bound parameter by 10, so 3 reads 30 and 4 reads 40 only if
  // the customer number goes first.
  db.answer = [](StringView, const std::vector<db::Param>& params) {
    return ScriptedConnection::Rows({u"BonusPaymentNumber"}, {{Value::Integer(params.at(0).value.AsInteger() * 10)}});
  };
  EXPECT_EQ(TCustomerFX::GetBonusPaymentNumber(3, 1), 30);
  EXPECT_EQ(TCustomerFX::GetBonusPaymentNumber(4, 1), 40);
  ASSERT_EQ(db.executed.size(), 2u);
  EXPECT_EQ(db.executed[0], db.executed[1]) << "one statement, other parameters";
  EXPECT_TRUE(Has(db.executed[0], u"Select BonusPaymentNumber FROM Customer WITH (NOLOCK) "));
  // A row without the column reads 0, as no row does.
  db.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"Other"}, {{Value::Integer(1)}});
  };
  EXPECT_EQ(TCustomerFX::GetBonusPaymentNumber(5, 1), 0);
  db.answer = [](StringView, const std::vector<db::Param>&) {
    return ScriptedConnection::Rows({u"BonusPaymentNumber"}, {});
  };
  // An answer with no rows also reads 0.
  EXPECT_EQ(TCustomerFX::GetBonusPaymentNumber(6, 1), 0);
}

}  // namespace
}  // namespace rt::framework
