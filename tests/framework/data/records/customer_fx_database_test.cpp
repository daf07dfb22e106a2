// The customer record class on a real embedded hotel database, through each
// backend this build has (the embedded driver; the ODBC driver with the
// SQLite ODBC driver behind it): the pool's default state from a connection
// file, the hotel schema's tables, hotels and customers. Lookups, the shared
// hotel list and its life beside the pool, the writes, and the customer
// procedures end to end.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/drivers.h"
#include "db/error.h"
#include "db/hotel/customer_procedures.h"
#include "framework/data/records/component_pool.h"
#include "framework/data/records/customer_fx.h"
#include "framework/queries/client/basic_client.h"
#include "framework/queries/schema/data_set_cl.h"
#include "framework/sessions/state_collection.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/broadcaster.h"
#include "platform/testing/fake_env.h"
#include "schema/embedded_schema.h"
#include "tests/framework/sessions/adapter_test_support.h"

namespace rt::framework {
namespace {

using platform::testing::TempFolder;
using platform::testing::WriteBytes;
using testing::Backend;

// Each test runs once per backend, on a fresh temporary folder that holds both the database file
// and the connection file the pool reads.
class CustomerFXDatabaseTest : public ::testing::TestWithParam<Backend> {
 protected:
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  // The scoped environment is set up first so that everything after it sees the fake environment;
  // TearDown resets it last.
  void SetUp() override {
    scopedEnv_.emplace(env_);
    TDataSetCLUnitController::Initialization();
    // Writes the connection file naming this backend and database file; the pool's default state
    // is opened from this file later, in StartPool.
    WriteBytes(folder_.Join("UserId.Sys"), testing::ConnectionFileText(GetParam(), File()));
    try {
      db_ = Open();
      for (const String& statement : schema::EmbeddedSchemaStatements()) db_->Execute(statement);
    } catch (const db::DbError& e) {
#if defined(_WIN32)
      // On Windows an unreachable SQLite ODBC driver makes the test skip, while on other platforms
      // any database error is a failure.
      GTEST_SKIP() << "The SQLite ODBC driver cannot be reached through odbc32 here: " << e.what();
#else
      FAIL() << "Cannot make the test database: " << e.what();
#endif
    }
    // The rows with hotel numbers 0, 2, 3 and 4 are customers 1, 20, 30 and 40. Customer 1 is the
    // local hotel and customer 40 is marked deleted. Customers 10 to 13 are plain customers: 12 is
    // deleted, 13 has no name, and 10, 12 and 13 share member card M-1. The links form the chain
    // 10→11→12→10. Rooms 101 and 12A have settlement type 1 and room 103 has 0.
    for (const char16_t* sql : {
             u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, FirstName, LastName, HotelNumber, LocalHotel, "
             u"MarkAsDeleted, DIBSHotelID, GlobalGiftTokenHotelId, ColourSetting, InvoiceFee, PDFConversion, "
             u"CompanyLinkNumber, SegmentNumber, PointOfSaleNumber, MemberCardNumber, COMPANYNUMBER, PHONENUMBER) "
             u"VALUES "
             u"(1, 7, 'Hotell', 'Tarnholme', 0, 1, 0, 9001, 501, 255, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL),"
             u"(20, 7, 'Hotell', 'Strand', 2, 0, 0, 9002, 502, 65280, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL),"
             u"(30, 7, 'Hotell', 'Fjäll', 3, 0, 0, NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL),"
             u"(40, 7, 'Hotell', 'Stängt', 4, 0, 1, NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL),"
             u"(10, 1, 'Anna', 'Berg', NULL, 0, 0, NULL, NULL, 16711680, 1, 1, 11, 5, 6, 'M-1', NULL, '070-1'),"
             u"(11, 2, NULL, 'Hemso AB', NULL, 0, 0, NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, NULL, '556677', "
             u"'08-1'),"
             u"(12, 8, 'Lars', 'Nilsson', NULL, 0, 1, NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, 'M-1', NULL, NULL),"
             u"(13, 1, NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, 'M-1', NULL, NULL)",
             u"INSERT INTO CustomerLinks (CustomerNumber, CustomerLinkNumber, LinkTypeNumber) VALUES "
             u"(10, 11, 0), (11, 12, 1), (12, 10, 0)",
             u"INSERT INTO Rooms (RoomNumber, Number, CustomerNumber, HotelNumber, OwnerSettlementType) VALUES "
             u"(1, '101', 11, 2, 1), (2, '12A', 10, 2, 1), (3, '103', 10, 2, 0)",
             u"INSERT INTO Attachment (AttachmentNumber, FileGroup) VALUES (1, 7), (2, 3)",
             u"INSERT INTO CustomerAttachmentXTab (AttachmentNumber, CustomerNumber) VALUES (1, 10), (2, 11)",
         })
      db_->Execute(sql);
    // Starts the pool only after the rows exist, so the default state and the shared hotel list
    // read the filled database.
    StartPool();
  }
  // Stops the pool before the dataset unit and the environment it was started under.
  void TearDown() override {
    StopPool();
    TDataSetCLUnitController::Finalization();
    scopedEnv_.reset();
  }

  // The customer unit starts after the pool and broadcaster units, and the state collection is
  // initialised last from the connection file with the normal pool type.
  void StartPool() {
    TPoolableUnitController::Initialization();
    TMorvaneBroadcasterUnitController::Initialization();
    TCustomerFXUnitController::Initialization();
    StateCollection()->Init(TPoolType::ptNormal, FromUtf8(folder_.Join("UserId.Sys")), u"");
  }
  // Ends the customer unit while the pool that holds its shared hotel list still exists, and ends
  // the broadcaster last.
  void StopPool() {
    TCustomerFXUnitController::Finalization();
    TPoolableUnitController::Finalization();
    TMorvaneBroadcasterUnitController::Finalization();
  }

  std::string File() const { return folder_.Join("hotel.db"); }
  std::unique_ptr<db::Connection> Open() { return testing::OpenDatabase(GetParam(), File()); }
  // Reads the first column of each row as an integer over the test's own connection, bypassing the
  // pool, so the writes that states commit can be checked directly.
  std::vector<std::int64_t> Numbers(StringView sql) {
    std::vector<std::int64_t> numbers;
    for (const auto& row : db_->Execute(sql).rows.rows) numbers.push_back(row.at(0).AsInteger());
    return numbers;
  }

  platform::testing::FakeEnv env_;
  std::optional<platform::ScopedEnv> scopedEnv_;
  TempFolder folder_;
  std::unique_ptr<db::Connection> db_;
};

// A database whose Customer table has no GlobalGiftTokenHotelId: the
// shared list leaves the column out, the other lookups work, and asking for
// the gift-token number fails instead of answering one.
TEST_P(CustomerFXDatabaseTest, AGiftTokenNumberTheDatabaseCannotHoldIsAnError) {
  // Once the column is dropped, a lookup that does not need it still works, a known hotel's
  // gift-token number throws, and an unknown hotel answers false with -1.
  db_->Execute(u"ALTER TABLE Customer DROP COLUMN GlobalGiftTokenHotelId");
  int value = 0;
  EXPECT_TRUE(TCustomerFX::GetCustomerNumberFromHotelNumber(2, value));
  EXPECT_EQ(value, 20);
  EXPECT_ANY_THROW(TCustomerFX::GetLocalGiftTokenNumberFromHotelNumber(2, value));
  EXPECT_FALSE(TCustomerFX::GetLocalGiftTokenNumberFromHotelNumber(9, value)) << "no such hotel";
  EXPECT_EQ(value, -1);
}

// Hotel lookups skip deleted hotels and report -1 on a miss. The comma lists keep the input order
// and drop entries without a match: "3,9,2" gives "30,20", since hotel 9 does not exist.
TEST_P(CustomerFXDatabaseTest, LookupsByHotelAndByCustomer) {
  int value = 0;
  EXPECT_TRUE(TCustomerFX::GetCustomerNumberFromHotelNumber(2, value));
  EXPECT_EQ(value, 20);
  EXPECT_FALSE(TCustomerFX::GetCustomerNumberFromHotelNumber(4, value)) << "a deleted hotel is no hotel";
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(TCustomerFX::GetHotelNumberFromCustomerNumber(1, value)) << "the local hotel, hotel number 0";
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(TCustomerFX::GetDIBSHotelIDFromHotelNumber(2, value));
  EXPECT_EQ(value, 9002);
  EXPECT_TRUE(TCustomerFX::GetLocalGiftTokenNumberFromHotelNumber(2, value));
  EXPECT_EQ(value, 502);
  EXPECT_EQ(TCustomerFX::GetHotelNumbersFromCustomerNumbers(u"10,20"), u"2");
  EXPECT_EQ(TCustomerFX::GetHotelNumbersFromCustomerNumbers(u"30, 20"), u"3,2");
  EXPECT_EQ(TCustomerFX::GetCustomerNumbersFromHotelNumbers(u"3,9,2"), u"30,20");
  EXPECT_EQ(TCustomerFX::GetCustomerNumbersFromHotelNumbers(u""), u"");
  EXPECT_TRUE(TCustomerFX::HotelNumberExists(3));
  EXPECT_FALSE(TCustomerFX::HotelNumberExists(9));
  EXPECT_EQ(TCustomerFX::GetHotelNumberFromLastName(u"Strand"), 2);
  // The quote is taken as part of the last name, so nothing matches and the answer is 0.
  EXPECT_EQ(TCustomerFX::GetHotelNumberFromLastName(u"Strand' OR '1'='1"), 0);
  EXPECT_EQ(TCustomerFX::GetHotelNameFromHotelNumber(3), u"Fjäll");
  EXPECT_EQ(TCustomerFX::GetHotelNameFromHotelNumber(9), u"");
  // Joins the local hotel's first and last names with no space between them.
  EXPECT_EQ(TCustomerFX::GetLocalHotelName(), u"HotellTarnholme");

  String name;
  EXPECT_TRUE(TCustomerFX::GetCustomerFullName(10, name, true));
  EXPECT_EQ(name, u"10: Anna Berg");
  EXPECT_TRUE(TCustomerFX::GetCustomerFullName(11, name, false));
  EXPECT_EQ(name, u"Hemso AB");
  EXPECT_FALSE(TCustomerFX::GetCustomerFullName(99, name, true));
  EXPECT_EQ(name, u"");
  EXPECT_EQ(TCustomerFX::GetCustomerRoomOwnerInfo(10), u"Anna Berg(10)");
  EXPECT_EQ(TCustomerFX::GetCustomerRoomOwnerInfo(99), u"");
  EXPECT_TRUE(TCustomerFX::Exists(13));
  EXPECT_FALSE(TCustomerFX::Exists(99));
  EXPECT_TRUE(TCustomerFX::IsCustomerMarkedAsDeleted(12));
  EXPECT_FALSE(TCustomerFX::IsCustomerMarkedAsDeleted(10));
  EXPECT_TRUE(TCustomerFX::InvoiceFeeOn(10));
  EXPECT_FALSE(TCustomerFX::InvoiceFeeOn(11));
  EXPECT_TRUE(TCustomerFX::GetPDFConversion(10));
  EXPECT_EQ(TCustomerFX::GetCompanyLinkNumber(10), 11);
  int segment = -1;
  int pos = -1;
  TCustomerFX::GetSegmentAndPOS(10, segment, pos);
  EXPECT_EQ(segment, 5);
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(TCustomerFX::GetChosenType(12), TChosenType::ctContactPerson);
  EXPECT_EQ(TCustomerFX::CustomerColor(10, TCustomerColorNumber::ccnCustomerNumber), 16711680u);
  EXPECT_EQ(TCustomerFX::CustomerColor(2, TCustomerColorNumber::ccnHotelNumber), 65280u);
  EXPECT_EQ(TCustomerFX::CustomerColor(99, TCustomerColorNumber::ccnCustomerNumber), TCustomerFX::kActiveCaptionColor);
  EXPECT_TRUE(TCustomerFX::CustomerHasSignatureFile(10));
  EXPECT_FALSE(TCustomerFX::CustomerHasSignatureFile(11)) << "file group 3 is no signature";
  // Of customer 10's links, to 11 and from 12, only the one to 11 counts because customer 12 is
  // deleted; customer 11 likewise keeps only its link from 10.
  EXPECT_EQ(TCustomerFX::LinkNumber(10), 1) << "12 is deleted";
  EXPECT_EQ(TCustomerFX::LinkNumber(11), 1);
}

TEST_P(CustomerFXDatabaseTest, StatusChangesAreTheMasterLoginsForHotels) {
  const struct {
    int customer;
    bool master, allowed;
  } cases[] = {{20, false, false}, {20, true, true}, {10, false, true}, {99, true, false}};
  for (const auto& c : cases)
    EXPECT_EQ(TCustomerFX::AllowChangeOfStatus(c.customer, c.master), c.allowed) << c.customer << " " << c.master;
}

TEST_P(CustomerFXDatabaseTest, SearchesByAValue) {
  // The number is trimmed before matching, and the chosen type must match the customer: as a guest
  // the same number gives -1.
  EXPECT_EQ(TCustomerFX::GetCustomerNumberFromCVRNumber(u" 556677 ", TChosenType::ctCompany), 11);
  EXPECT_EQ(TCustomerFX::GetCustomerNumberFromCVRNumber(u"556677", TChosenType::ctGuest), -1);
  EXPECT_EQ(TCustomerFX::GetCustomerNumberFromPhoneNumber(u"070-1", TChosenType::ctGuest), 10);
  EXPECT_EQ(TCustomerFX::GetCustomerNumberFromMemberCardNumber(u"M-1", TChosenType::ctContactPerson), 12);
  EXPECT_EQ(TCustomerFX::GetCustomerNumberFromMemberCardNumber(u"M-1' OR '1'='1", TChosenType::ctGuest), -1);
  const std::optional<std::vector<String>> siblings = TCustomerFX::GetMemberCardSiblings(10, u"M-1", u"");
  ASSERT_TRUE(siblings.has_value());
  // Customer 13 has no first or last name, so its entry ends in a comma followed by two spaces.
  EXPECT_THAT(*siblings, ::testing::UnorderedElementsAre(u"Customer 12, Lars Nilsson", u"Customer 13,  "));
  EXPECT_FALSE(TCustomerFX::GetMemberCardSiblings(10, u"none", u"").has_value());
  // An empty filter counts all eight customer rows.
  EXPECT_EQ(TCustomerFX::CustomersByPersonelCount(u"", false), 8);
}

TEST_P(CustomerFXDatabaseTest, SelectionsRunOnTheDatabase) {
  TCustomerFX owners(nullptr);
  // Of hotel 2's rooms, 101 and 12A are asked for, so room 103 plays no part; the owners come back
  // as 11 and then 10.
  owners.SelectOwnerCustomer(u"101, 12A", 2);
  owners.Open();
  std::vector<std::int64_t> found;
  for (; !owners.Eof(); owners.Next()) found.push_back(owners.FieldByName(u"CustomerNumber").AsInteger());
  EXPECT_EQ(found, (std::vector<std::int64_t>{11, 10}));

  TCustomerFX links(nullptr);
  // Link 11→12 is the contact-person link, and it is found even though customer 12 is marked
  // deleted.
  links.SelectLink(11, TCustomerLinkType::clContactPerson);
  links.Open();
  ASSERT_EQ(links.RecordCount(), 1);
  EXPECT_EQ(links.FieldByName(u"FullName").AsString(), u"Lars Nilsson");

  TCustomerFX hotel(nullptr);
  hotel.OpenHotel(3);
  EXPECT_EQ(hotel.Properties->CustomerNumber(), 30);
  hotel.Close();
  // Opening an unknown hotel leaves the properties with customer number -1.
  hotel.OpenHotel(9);
  EXPECT_EQ(hotel.Properties->CustomerNumber(), -1);
}

TEST_P(CustomerFXDatabaseTest, TheSharedHotelListAndTheCheckedDataset) {
  TCustomerFX& hotels = TCustomerFX::SharedHotels();
  EXPECT_EQ(&TCustomerFX::SharedHotels(), &hotels);
  EXPECT_EQ(hotels.State(), &TXState::GetDefaultState());
  // The local hotel even with hotel number 0; the deleted one not.
  EXPECT_EQ(hotels.Client().RecordCount(), 3);
  EXPECT_TRUE(hotels.LocateHotel(3));
  EXPECT_FALSE(hotels.LocateHotel(4));

  const struct {
    const char16_t* list;
    std::vector<std::int64_t> checked;  // by hotel number 0, 2, 3 as the list holds them
  } cases[] = {{u"0,3", {1, 0, 1}}, {u"", {0, 0, 0}}, {u"2", {0, 1, 0}}};
  for (const auto& c : cases) {
    std::unique_ptr<TClientDataSet> checked = TCustomerFX::CreateCheckedHotelDataset(c.list);
    // The list's order is the database's; the marks are compared hotel by hotel.
    std::vector<std::int64_t> byHotel(3, -1);
    for (checked->First(); !checked->Eof(); checked->Next()) {
      const std::int64_t hotel = checked->FieldValue(u"HotelNumber").AsInteger();
      // Maps hotel number to slot: 0→0, 2→1 and 3→2. A hotel number outside these would make at()
      // throw.
      byHotel.at(hotel == 0 ? 0 : static_cast<std::size_t>(hotel - 1)) = checked->FieldValue(u"Checked").AsInteger();
    }
    EXPECT_EQ(byHotel, c.checked) << ToUtf8(c.list);
  }

  const std::vector<THotelListItem> items = TCustomerFX::HotelsOnlyAsStrings();
  ASSERT_EQ(items.size(), 3u);
  // Each item's text starts with the hotel's first name followed by a comma and a space.
  EXPECT_EQ(items[0].Text.substr(0, 8), u"Hotell, ");
}

TEST_P(CustomerFXDatabaseTest, TheSharedListNeverOutlivesItsPool) {
  TCustomerFX& first = TCustomerFX::SharedHotels();
  ASSERT_EQ(first.Client().RecordCount(), 3);
  TComponentCollection* pool = ComponentCollection();
  ASSERT_NE(pool, nullptr);
  // The shared list occupies the pool's only item.
  EXPECT_EQ(pool->Count(), 1);

  // The pool and its states go (the unit stays); a new pool comes; the
  // list is made anew on the new default state. A list or bonus instance
  // left on the freed state would be read here, which the sanitizer builds
  // report.
  EXPECT_EQ(TCustomerFX::GetBonusPaymentNumber(10, 0), 0);
  TPoolableUnitController::Finalization();
  TPoolableUnitController::Initialization();
  // The state collection is initialised again because ending the pool took its states with it.
  StateCollection()->Init(TPoolType::ptNormal, FromUtf8(folder_.Join("UserId.Sys")), u"");
  // The change is made before the list is asked for again, so finding hotel 5 proves the new list
  // read the database anew.
  db_->Execute(u"UPDATE Customer SET HotelNumber = 5, BonusPaymentNumber = 8 WHERE CustomerNumber = 30");
  TCustomerFX& second = TCustomerFX::SharedHotels();
  EXPECT_EQ(second.State(), &TXState::GetDefaultState());
  int customer = 0;
  EXPECT_TRUE(TCustomerFX::GetCustomerNumberFromHotelNumber(5, customer)) << "read anew";
  EXPECT_EQ(customer, 30);
  EXPECT_EQ(TCustomerFX::GetBonusPaymentNumber(30, 0), 8);

  // A reset takes the list out of the pool too: the pool never hands out a freed list.
  EXPECT_EQ(ComponentCollection()->Count(), 1);
  TCustomerFX::ResetSharedHotels();
  EXPECT_EQ(ComponentCollection()->Count(), 0);
  // The next call builds the list again and puts it back into the pool.
  EXPECT_EQ(TCustomerFX::SharedHotels().Client().RecordCount(), 3);
  EXPECT_EQ(ComponentCollection()->Count(), 1);

  // After the pool's end nothing is made again.
  StopPool();
  EXPECT_ANY_THROW(TCustomerFX::SharedHotels());
  // Restarts the pool so that TearDown's StopPool ends a running pool.
  StartPool();
}

TEST_P(CustomerFXDatabaseTest, WritesOnAGivenState) {
  // The writes run on a state named for this test and are dropped with true before the checks read
  // them over the test's own connection.
  TXState& state = TXState::Get(u"CustomerTest", nullptr, true);
  TCustomerFX::AlterStatus(&state, 10, 1);
  TCustomerFX::ResetAllHotels(&state);
  TXState::Drop(&state, true);
  EXPECT_EQ(Numbers(u"SELECT MarkAsDeleted FROM Customer WHERE CustomerNumber = 10"), std::vector<std::int64_t>{1});
  // ResetAllHotels clears every hotel number and the local-hotel flag, apart from deleted hotel
  // 40.
  EXPECT_EQ(Numbers(u"SELECT COUNT(*) FROM Customer WHERE HotelNumber IS NOT NULL OR LocalHotel = 1"),
            std::vector<std::int64_t>{1})
      << "only the deleted hotel keeps its number";
}

TEST_P(CustomerFXDatabaseTest, TheProceduresRunEndToEnd) {
  TXState& state = TXState::Get(u"CustomerTest", nullptr, true);
  // Copies customer 10's attachment, file group 7, to customer 13.
  TCustomerFX::CopyAttachments(&state, 10, 13);
  const TDeleteInfo old = TCustomerFX::DeleteOldCustomers(&state, TProgramPart::ppNightAudit);
  TXState::Drop(&state, true);
  EXPECT_EQ(Numbers(u"SELECT FileGroup FROM Attachment A JOIN CustomerAttachmentXTab X ON X.AttachmentNumber = "
                    u"A.AttachmentNumber WHERE X.CustomerNumber = 13"),
            std::vector<std::int64_t>{7});
  // DeleteOldCustomers removes only deleted customer 12 and its two links, 11→12 and 12→10, so
  // three rows are affected in all.
  EXPECT_EQ(old.Deleted, 1);            // customer 12, with its two links
  EXPECT_EQ(old.TotalRowsAffected, 3);  // the customer and two links
  EXPECT_GE(old.TimeSpent, 0.0);
  EXPECT_EQ(Numbers(u"SELECT COUNT(*) FROM Customer WHERE CustomerNumber = 12"), std::vector<std::int64_t>{0});

  // Without a state: a reserved one of its own, committed since the procedure ran.
  const TDeleteInfo invalid = TCustomerFX::DeleteInvalidCustomers(nullptr);
  EXPECT_EQ(invalid.Deleted, 1);  // customer 13, no name
  EXPECT_EQ(Numbers(u"SELECT COUNT(*) FROM Customer WHERE CustomerNumber = 13"), std::vector<std::int64_t>{0});
  EXPECT_EQ(Numbers(u"SELECT COUNT(*) FROM CustomerAttachmentXTab WHERE CustomerNumber = 13"),
            std::vector<std::int64_t>{0});
}

TEST_P(CustomerFXDatabaseTest, DeleteInvalidCustomersOnADatabaseWithoutTheProcedureRunsNothing) {
  // Registration is restored straight after the call so that later tests have the procedures.
  db::hotel::UnregisterCustomerProcedures();
  const TDeleteInfo info = TCustomerFX::DeleteInvalidCustomers(nullptr);
  db::hotel::RegisterCustomerProcedures();
  EXPECT_EQ(info.Deleted, 0);
  EXPECT_EQ(info.TotalRowsAffected, 0);
  EXPECT_EQ(Numbers(u"SELECT COUNT(*) FROM Customer WHERE CustomerNumber = 13"), std::vector<std::int64_t>{1});
  // Its own state went back to the pool without a transaction left open.
  TXState& again = TXState::Get(TCustomerFX::kDeleteInvalidCustomersState, nullptr, false, true);
  EXPECT_FALSE(again.InTransaction());
  TXState::Drop(&again, false);
}

TEST_P(CustomerFXDatabaseTest, AFailedProcedureCallSaysSoWithoutTheLogin) {
  TXState& state = TXState::Get(u"CustomerTest");
  // Dropping this table makes the procedure fail while it is being opened.
  db_->Execute(u"DROP TABLE CustomerXTABFollowUP");
  try {
    TCustomerFX::DeleteOldCustomers(&state, TProgramPart::ppNightAudit);
    ADD_FAILURE() << "the deletion went through";
  } catch (const std::exception& e) {
    // The deletion opens the procedure for its one row.
    EXPECT_THAT(e.what(), ::testing::HasSubstr("TExtStoredProc.Open Exception: "));
    // The error text must not carry the password string.
    EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("s3cret-pw")));
  }
  // The state is dropped with false, and customer 12 is still present afterwards, so the failed
  // deletion changed nothing.
  TXState::Drop(&state, false);
  EXPECT_EQ(Numbers(u"SELECT COUNT(*) FROM Customer WHERE CustomerNumber = 12"), std::vector<std::int64_t>{1});
}

// Names each instance after its backend.
std::string NameOf(const ::testing::TestParamInfo<Backend>& backend) { return backend.param.name; }

// Runs the suite once for each backend that testing::Backends() lists.
INSTANTIATE_TEST_SUITE_P(Backends, CustomerFXDatabaseTest, ::testing::ValuesIn(testing::Backends()), NameOf);

}  // namespace
}  // namespace rt::framework
