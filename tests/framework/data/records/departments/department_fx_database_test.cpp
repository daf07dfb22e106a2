// The department record class on a real embedded hotel database, through
// each backend this build has: selections that open, the shared lists and
// the department options, the next free department number, the keys of
// department strings and the caller's texts bound, never spliced.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/drivers.h"
#include "db/error.h"
#include "framework/data/records/component_pool.h"
#include "framework/data/records/departments/department_fx.h"
#include "framework/queries/client/basic_client.h"
#include "framework/queries/field_values.h"
#include "framework/queries/schema/data_set_cl.h"
#include "framework/sessions/session_exceptions.h"
#include "framework/sessions/state_collection.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/broadcaster.h"
#include "framework/util/morvane_exception.h"
#include "platform/testing/fake_env.h"
#include "tests/framework/data/test_hotel_database.h"
#include "tests/framework/sessions/adapter_test_support.h"

namespace rt::framework {
namespace {

using platform::testing::TempFolder;
using testing::Backend;
using ::testing::HasSubstr;

// Each test runs once for every backend that testing::Backends() lists, over a new database in a
// temporary folder.
class DepartmentFXDatabaseTest : public ::testing::TestWithParam<Backend> {
 protected:
  static void SetUpTestSuite() { TMorvaneFXUnitController::Initialization(); }
  static void TearDownTestSuite() { TMorvaneFXUnitController::Finalization(); }

  // When no database can be made for the backend, SetUp returns before seeding and before the
  // remaining controllers start.
  void SetUp() override {
    scopedEnv_.emplace(env_);
    TDataSetCLUnitController::Initialization();
    db_ = testing::MakeTestHotelDatabase(GetParam(), File(), folder_.Join("UserId.Sys"));
    if (db_ == nullptr) return;
    // Hotel 1 has active departments 1, 2 and 9 plus a deleted 3 (key 7), hotel 2 has 1 and Z, Spa
    // "S" has no hotel, and hotel 3 has 2. Reception's list holds a non-numeric item.
    for (const char16_t* sql : {
             u"INSERT INTO Customer (CustomerNumber, CustomerTypeNumber, LastName, HotelNumber, LocalHotel, "
             u"MarkAsDeleted) VALUES (1, 7, 'Tarnholme', 1, 1, 0), (2, 7, 'Strand', 2, 0, 0), "
             u"(3, 7, 'Fjall', 3, 0, 0)",
             u"INSERT INTO Departments (PK_Department, DepartmentNumber, Name, HotelNumber, MarkAsDeleted, "
             u"Autocharge, DefaultPayment, ForceOnCashierID, UseQuickLogin, QuickUserChange, OneClickPosting, "
             u"TransferID, SortNumber, BillPrintCorrOnlyTypes) VALUES "
             u"(1, '1', 'Reception', 1, 0, 0, 0, 1, 0, 1, 0, 70, 0, '1,3,x,7,9'),"
             u"(2, '2', 'Restaurant', 1, 0, 1, 15, 0, 1, 0, 1, NULL, 0, NULL),"
             u"(3, '9', 'Bar', 1, 0, 0, NULL, 0, 0, 0, 0, NULL, 0, NULL),"
             u"(4, '1', 'Reception', 2, 0, 1, NULL, 0, 0, 0, 0, NULL, 0, NULL),"
             u"(5, 'Z', 'Shop', 2, 0, 0, NULL, 0, 0, 0, 0, NULL, 0, NULL),"
             u"(6, 'S', 'Spa', NULL, 0, 1, NULL, 0, 0, 0, 0, NULL, 0, NULL),"
             u"(7, '3', 'Old bar', 1, 1, 0, NULL, 0, 0, 0, 0, NULL, 0, NULL),"
             u"(8, '2', 'Kiosk', 3, 0, 0, NULL, 0, 0, 0, 0, NULL, 0, NULL)",
         })
      db_->Execute(sql);
    // The controllers start only after seeding; Init gets the UserId.Sys path from the same folder
    // the database was made in.
    TPoolableUnitController::Initialization();
    TMorvaneBroadcasterUnitController::Initialization();
    TDepartmentFXUnitController::Initialization();
    StateCollection()->Init(TPoolType::ptNormal, FromUtf8(folder_.Join("UserId.Sys")), u"");
  }
  void TearDown() override {
    TDepartmentFXUnitController::Finalization();
    TPoolableUnitController::Finalization();
    TMorvaneBroadcasterUnitController::Finalization();
    TDataSetCLUnitController::Finalization();
    scopedEnv_.reset();
  }

  std::string File() const { return folder_.Join("hotel.db"); }
  // Reads the first column of each row straight from the database, bypassing the record class, to
  // show what was actually stored.
  std::vector<std::int64_t> Numbers(StringView sql) {
    std::vector<std::int64_t> numbers;
    for (const auto& row : db_->Execute(sql).rows.rows) numbers.push_back(row.at(0).AsInteger());
    return numbers;
  }
  // Properties follow the client's current row, so walking from First to Eof collects each key in
  // order; the client is left at Eof.
  static std::vector<int> Keys(TDepartmentFX& q) {
    std::vector<int> keys;
    TBasicClient& rows = q.Client();
    for (rows.First(); !rows.Eof(); rows.Next()) keys.push_back(q.Properties->PK_Department());
    return keys;
  }

  platform::testing::FakeEnv env_;
  std::optional<platform::ScopedEnv> scopedEnv_;
  TempFolder folder_;
  std::unique_ptr<db::Connection> db_;
};

// "-1" with true gives the keys hotel by hotel, each hotel's departments by number, without the
// deleted 7 or the hotel-less 6; "1,2" with false orders by department number across both hotels:
// 1, 4 ('1'), 2, 7, 3, 5.
TEST_P(DepartmentFXDatabaseTest, SelectWithHotelsSortsAndRestricts) {
  TDepartmentFX all(nullptr);
  all.SelectWithHotels(u"-1", true);
  all.Client().Open();
  EXPECT_EQ(Keys(all), (std::vector<int>{1, 2, 3, 4, 5, 8}));
  TDepartmentFX two(nullptr);
  two.SelectWithHotels(u"1,2", false);
  two.Client().Open();
  EXPECT_EQ(Keys(two), (std::vector<int>{1, 4, 2, 7, 3, 5}));
}

// A second opening gives the same keys, and WhereSQL then still holds two entries.
TEST_P(DepartmentFXDatabaseTest, HotelNumbersRestrictEveryOpeningAlike) {
  TDepartmentFX q(nullptr);
  q.SetHotelNumbers(u"2,3");
  q.Client().Open();
  const std::vector<int> first = Keys(q);
  q.Client().Close();
  q.Client().Open();
  EXPECT_EQ(first, (std::vector<int>{4, 5, 8}));
  EXPECT_EQ(Keys(q), first);
  EXPECT_EQ(q.WhereSQL().Count(), 2);
}

// The next free number follows the current row's hotel: hotel 1 ends at '9', so 'A' follows; hotel
// 3 ends at '2', so '3' follows.
TEST_P(DepartmentFXDatabaseTest, TheNextFreeNumberFollowsTheHotelsLastOne) {
  TDepartmentFX q(nullptr);
  q.SelectOnlyActive();
  q.OrderByDepartmentNumber(true);
  q.Client().Open();
  ASSERT_TRUE(q.FindPKDepartmentNumber(3));  // hotel 1: 1, 2, 9
  EXPECT_EQ(q.GetNextValid(0), u'A');
  ASSERT_TRUE(q.FindPKDepartmentNumber(8));  // hotel 3: 2
  EXPECT_EQ(q.GetNextValid(0), u'3');
  // A new row without a hotel takes the hotel given.
  q.Client().Insert();
  // The new row has no hotel, so the hotel given, 1, decides and 'A' follows.
  EXPECT_EQ(q.GetNextValid(1), u'A');
  q.Client().Cancel();
  // Hotel 2 ends at 'Z', for which no next number exists; the error names the current department.
  ASSERT_TRUE(q.FindPKDepartmentNumber(5));  // hotel 2: 1, Z
  try {
    (void)q.GetNextValid(0);
    ADD_FAILURE() << "no number after Z";
  } catch (const EGeneralError& e) {
    EXPECT_EQ(e.Message(), u"TDepartmentFX.GetNextValid (Current department = Z)\rRange check error");
  }
  // Three active departments in hotel 1, the deleted key 7 being left out by SelectOnlyActive.
  EXPECT_EQ(q.MatchCount(TDepartmentsDef::HotelNumber, 1), 3);
  EXPECT_EQ(q.Clone().Filter(), u"HotelNumber = 1");
}

TEST_P(DepartmentFXDatabaseTest, ReadingAnOpenList) {
  TDepartmentFX q(nullptr);
  q.SelectOnlyActive();
  q.Client().Open();
  // All concatenates the department numbers of the seven active rows in their open order.
  EXPECT_EQ(q.All(),
            u"129"
            u"1ZS2");
  EXPECT_EQ(q.GetDepartmentList(), u"1291ZS2");
  // The search ignores case.
  EXPECT_TRUE(q.FindName(u"rESTAURANT"));
  EXPECT_EQ(q.DepartmentNumber(), u'2');
  EXPECT_EQ(q.BillPrintCorrOnlyTypeSet().Bits(), TFolioTypeSet().Bits());
  EXPECT_TRUE(q.FindName(u"reception"));
  // Reception's list "1,3,x,7,9" yields exactly ftSales and ftRoom; Restaurant's NULL gives the
  // empty set.
  EXPECT_EQ(q.BillPrintCorrOnlyTypeSet().Bits(), (TFolioTypeSet{TFolioType::ftSales, TFolioType::ftRoom}).Bits());
  EXPECT_FALSE(q.FindName(u"Garage"));
  EXPECT_EQ(q.Properties->PK_Department(), 1) << "a failed search leaves the row";
  // Lower-case 's' finds Spa's 'S', key 6.
  EXPECT_TRUE(q.FindDepartmentNumber(u's'));
  EXPECT_EQ(q.Properties->PK_Department(), 6);
  EXPECT_TRUE(q.FindByHotel(2, 5));
  EXPECT_FALSE(q.FindByHotel(1, 5));
  EXPECT_EQ(VariantAsInteger(q.GetFieldValue(2, TDepartmentsDef::DefaultPayment)), 15);
  EXPECT_TRUE(q.GetFieldValue(99, TDepartmentsDef::DefaultPayment).IsNull());

  TDepartmentFX lookup(nullptr);
  // lookup is never opened, yet it finds department '9' (key 3); a failed search leaves the key at
  // -5.
  int key = 0;
  EXPECT_TRUE(lookup.GetPK_Department(u'9', key));
  EXPECT_EQ(key, 3);
  key = -5;
  EXPECT_FALSE(lookup.GetPK_Department(u'Q', key));
  EXPECT_EQ(key, -5);
}

// Sort numbers are given per hotel in department-number order, deleted ones included: hotel 1 gets
// '1'→1, '2'→2, '3'→3, '9'→4; hotel 2 gets 1 and 2; hotel 3 gets 1, and hotel-less Spa stays 0.
TEST_P(DepartmentFXDatabaseTest, RefreshOrderNumbersEachHotelsDepartments) {
  TXState& writer = TXState::Get(u"DepartmentFXTest.Writer");
  TDepartmentFX q(nullptr, &writer);
  q.OrderByDepartmentNumber(true);
  q.Client().Open();
  TDepartmentFX hotels(nullptr);
  hotels.SelectLoginDepartments();
  hotels.Client().Open();
  q.RefreshOrder(hotels.Client());
  EXPECT_EQ(q.Client().ApplyUpdates(0), 0);
  // The writer state is dropped before the stored numbers are read directly.
  TXState::Drop(&writer, true);
  EXPECT_EQ(Numbers(u"SELECT SortNumber FROM Departments ORDER BY PK_Department"),
            (std::vector<std::int64_t>{1, 2, 4, 1, 2, 0, 3, 1}));
}

TEST_P(DepartmentFXDatabaseTest, SharedListsAndDepartmentOptions) {
  // Each option is read from the seeded columns of the given key; an unknown key 99 gives a
  // TransferWareID of -1.
  EXPECT_TRUE(TDepartmentFX::ForceUponOperator(1));
  EXPECT_FALSE(TDepartmentFX::ForceUponOperator(2));
  EXPECT_TRUE(TDepartmentFX::UseQuickLogin(2));
  EXPECT_TRUE(TDepartmentFX::QuickUserChange(1));
  EXPECT_TRUE(TDepartmentFX::UseOneClickPosting(2));
  EXPECT_EQ(TDepartmentFX::TransferWareID(1), 70);
  EXPECT_EQ(TDepartmentFX::TransferWareID(99), -1);
  EXPECT_FALSE(TDepartmentFX::UseQuickLogin(7)) << "a deleted department is not in the shared list";
  // A key outside the given hotel gives an empty text; hotel -1 accepts any hotel.
  EXPECT_EQ(TDepartmentFX::PK_DepartmentToDepartmentNumber(5, 2), u"Z");
  EXPECT_EQ(TDepartmentFX::PK_DepartmentToDepartmentNumber(5, 1), u"");
  EXPECT_EQ(TDepartmentFX::PK_DepartmentToDepartmentNumber(5, -1), u"Z");
  EXPECT_EQ(TDepartmentFX::DepartmentNumberToPK_Department(u"1", 2), 4);
  // With hotel -1 the number "1" gives key 1 rather than 4; an unknown number gives 0.
  EXPECT_EQ(TDepartmentFX::DepartmentNumberToPK_Department(u"1", -1), 1);
  EXPECT_EQ(TDepartmentFX::DepartmentNumberToPK_Department(u"Q", -1), 0);
  TDepartmentFX any(nullptr);
  EXPECT_EQ(any.DepartmentNumberById(8), u'2');
  // The deleted key 7 gives '\0'.
  EXPECT_EQ(any.DepartmentNumberById(7), u'\0');
  EXPECT_EQ(&TDepartmentFX::Shared(), &TDepartmentFX::Shared());
  // SharedInclDisabled holds all eight rows; Shared drops deleted key 7.
  EXPECT_EQ(TDepartmentFX::SharedInclDisabled().Client().RecordCount(), 8);
  EXPECT_EQ(TDepartmentFX::Shared().Client().RecordCount(), 7);
}

TEST_P(DepartmentFXDatabaseTest, ClassOperations) {
  int payment = 0;
  // Key 1's seeded payment 0 gives false and sets the output to -1.
  EXPECT_TRUE(TDepartmentFX::GetDefaultPayment(nullptr, 2, payment));
  EXPECT_EQ(payment, 15);
  EXPECT_FALSE(TDepartmentFX::GetDefaultPayment(nullptr, 1, payment));
  EXPECT_EQ(payment, -1);
  // Restaurant is hotel 1's auto-charge department; hotel 3 has none, giving -1.
  EXPECT_EQ(TDepartmentFX::GetDefaultAutoChargeDepartment(1, false), 2);
  EXPECT_EQ(TDepartmentFX::GetDefaultAutoChargeDepartment(2, false), 4);
  EXPECT_EQ(TDepartmentFX::GetDefaultAutoChargeDepartment(3, false), -1);
  // Hotel 0 "as usual": the NULL rule of a condition without a value joins
  // with OR, so any auto-charge department qualifies as well as any
  // department without a hotel; by department number, hotel 2's "1" first.
  EXPECT_EQ(TDepartmentFX::GetDefaultAutoChargeDepartment(0, true), 4);
  EXPECT_EQ(TDepartmentFX::GetDefaultAutoChargeDepartment(-1, true), 4);
  EXPECT_TRUE(TDepartmentFX::IsDepartmentInHotel(u"S", 3)) << "a department without a hotel is every hotel's";
  EXPECT_TRUE(TDepartmentFX::IsDepartmentInHotel(u"9", 1));
  EXPECT_FALSE(TDepartmentFX::IsDepartmentInHotel(u"9", 2));
  // Each character of the text is a department number looked up in the listed hotels, every key
  // followed by a comma: '1' gives 1 and 4, '2' gives 2; for "9Q" only '9' is found.
  EXPECT_EQ(TDepartmentFX::PKDepartmentStrList(u"12", u"1,2"), u"1,2,4,");
  EXPECT_EQ(TDepartmentFX::PKDepartmentStrList(u"9Q"), u"3,");
}

// A quote, a comment and a sub-select in the caller's texts: bound, they
// find nothing and change nothing; in a hotel list they are refused.
TEST_P(DepartmentFXDatabaseTest, HostileTextsFindNothingAndChangeNothing) {
  // Bound as whole texts, each one matches no department number.
  for (const char16_t* text : {u"' OR '1'='1", u"9' --", u"(SELECT DepartmentNumber FROM Departments)"}) {
    EXPECT_FALSE(TDepartmentFX::IsDepartmentInHotel(text, 1)) << ToUtf8(text);
    EXPECT_EQ(TDepartmentFX::DepartmentNumberToPK_Department(text, -1), 0) << ToUtf8(text);
  }
  // No comma before a first key, and none while nothing has been found.
  EXPECT_EQ(TDepartmentFX::PKDepartmentStrList(u"'-"), u"");
  // A hotel list with any non-numeric item is refused by all three calls; SetHotelNumbers' message
  // names the HotelNumber column.
  for (const char16_t* list : {u"1' OR '1'='1", u"1 --", u"1,(SELECT HotelNumber FROM Customer)"}) {
    TDepartmentFX q(nullptr);
    try {
      q.SetHotelNumbers(list);
      ADD_FAILURE() << ToUtf8(list);
    } catch (const EMorvaneException& e) {
      EXPECT_THAT(e.what(), HasSubstr("column HotelNumber")) << ToUtf8(list);
    }
    EXPECT_THROW(q.SelectWithChecked(list), EMorvaneException);
    EXPECT_THROW((void)TDepartmentFX::PKDepartmentStrList(u"1", list), EMorvaneException);
  }
  // After every call the table still holds its eight seeded rows.
  EXPECT_EQ(Numbers(u"SELECT COUNT(*) FROM Departments"), (std::vector<std::int64_t>{8}));
}

// Each test's name ends with the backend's name.
std::string NameOf(const ::testing::TestParamInfo<Backend>& backend) { return backend.param.name; }

INSTANTIATE_TEST_SUITE_P(Backends, DepartmentFXDatabaseTest, ::testing::ValuesIn(testing::Backends()), NameOf);

}  // namespace
}  // namespace rt::framework
