// A whole night, again and again with one fault each time: the Nth open,
// write, cut back, close or read of a file, or the Nth step on the hotel
// database. Whatever fails, every export file holds whole records only, the
// running sum is what the bookkeeping file holds, every call that returned
// False logged why, and the next night runs clean.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/drivers.h"
#include "db/error.h"
#include "export/RaindanceTarnholme.h"
#include "export/running_sum.h"
#include "tests/export/export_database_fixture.h"

namespace rt::testing {
namespace {

using BK = BookKeepingOffsets;
using INV = InvoiceOffsets;
using platform::testing::FakeEnv;
using platform::testing::ReadBytes;
using platform::testing::WriteBytes;
using FileOperation = FakeEnv::FileOperation;

// --- Faults on the database ---

// Counts the steps of every connection of the process (open, statement,
// begin, commit, roll-back) and fails the one a sweep chose, once.
struct DatabaseSweep {
  int counted = 0;
  int failAt = 0;  // 1-based; 0 counts only

  void Step() {
    if (++counted == failAt) throw db::DbError("Step " + std::to_string(counted) + " failed on purpose");
  }
};
DatabaseSweep g_databaseSweep;

class SweptConnection final : public db::Connection {
 public:
  explicit SweptConnection(std::unique_ptr<db::Connection> inner) : inner_(std::move(inner)) {}

  String DriverName() const override { return inner_->DriverName(); }
  void Open(const db::ConnectionParams& params) override {
    g_databaseSweep.Step();
    inner_->Open(params);
  }
  void CreateOrOpen(const db::ConnectionParams& params) override {
    g_databaseSweep.Step();
    inner_->CreateOrOpen(params);
  }
  void Close() noexcept override { inner_->Close(); }
  bool Connected() const override { return inner_->Connected(); }
  void BeginTransaction(db::IsolationLevel level) override {
    g_databaseSweep.Step();
    inner_->BeginTransaction(level);
  }
  void Commit() override {
    g_databaseSweep.Step();
    inner_->Commit();
  }
  void Rollback() override {
    g_databaseSweep.Step();
    inner_->Rollback();
  }
  bool InTransaction() override { return inner_->InTransaction(); }
  using Connection::Execute;
  db::StatementResult Execute(StringView sql, const std::vector<db::Param>& params) override {
    g_databaseSweep.Step();
    return inner_->Execute(sql, params);
  }
  std::int64_t CallProcedure(StringView name, std::vector<db::Param>& params) override {
    g_databaseSweep.Step();
    return inner_->CallProcedure(name, params);
  }

 private:
  std::unique_ptr<db::Connection> inner_;
};

// Every connection of this program passes through the sweep, before the
// framework makes its first one; with no fault chosen it only counts.
const bool g_sweptConnections = [] {
  db::SetConnectionDecorator(
      [](std::unique_ptr<db::Connection> inner) { return std::make_unique<SweptConnection>(std::move(inner)); });
  return true;
}();

// --- The night ---

struct Call {
  std::string name;
  bool result = false;
  std::vector<std::string> failureTexts;  // one of them starts the log line of a False
};

constexpr const char* kItemLine = "Error : Cannot write RaindanceTarnholme Invoice Itemized Line. - ";

// Postings of the day in ten-thousandths, and the host's control total:
// the rounded postings leave 0.02 to balance.
constexpr std::int64_t kPostings[] = {1'234'500, -99'900, 10'550, 40};
constexpr std::int64_t kControlTotal = 1'145'500;

class NightSweepTest : public ExportDatabaseTest {
 protected:
  void SetUp() override {
    ExportDatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Db().Run(
        u"INSERT INTO Accounts (AccountNumber, AccountText, AccountType, Code, ExportAccountNumber, "
        u"ExportDepartmentNumber, ExportProjectCodeNumber, MarkAsDeleted) VALUES "
        u"(3740, 'Diff', 7, '37', '3740', 220, 0, '0')");
    for (const char16_t* row : {u"501, 'Logi', 12, 100.00, 2", u"501, 'Frukost', 25, 55.50, 1",
                                u"501, 'Tidning', 6, 20.00, 3", u"502, 'Parkering', 0, 40.00, 1"}) {
      Db().Run(String(u"INSERT INTO Transactions (AccountNumber, ChargedWithCard, CurrencyNumber, DateStamp, Debit, "
                      u"GlobalTransactionNumber, OriginalGlobalTransactionNumber, RealDateTimeforTransaction, "
                      u"FK_DepartmentNumber, FolioNumber, HotelCustomerNumber, UserIDNumber, WareNumber, "
                      u"MovedDeleted, Payment, ShowOnBillFlag, InvoiceBillNumber, TextOverwrite, VATValue, "
                      u"PriceOverwrite, Pieces) VALUES (3010, 0, 1, '2014-11-30', 1, 1, 1, '2014-11-30', 1, 1, 1, "
                      u"1, 1, 0, 0, 1, ") +
               row + u")");
    }
  }

  std::string Folder() const { return dir.Join("Export"); }
  std::string DailyFile() const { return Folder() + kSep + "PICB20141130.TXT"; }

  // The month-end day's bookkeeping with its balancing line and merge, then
  // two invoices on a host session. Starts from an export folder holding
  // two earlier days of the month, and an empty log.
  std::vector<Call> RunNight() {
    std::filesystem::remove_all(Folder());
    std::filesystem::remove_all(dir.Join("Logs"));
    std::filesystem::create_directories(Folder());
    for (const char* day : {"01", "02"}) {
      WriteBytes(Folder() + "/PICB201411" + day + ".TXT", std::string("A201411") + day + "\r\n21 3010    10" +
                                                              std::string(14, ' ') + Left("earlier day", 30) +
                                                              "000000000001000+HO\r\n");
    }
    env.notices.clear();

    std::vector<Call> calls;
    auto call = [&calls](std::string name, RtBoolean result, std::vector<std::string> texts) {
      calls.push_back({std::move(name), result == 1, std::move(texts)});
    };

    TestRecord bk(BK::kSize);
    bk.PutShortString(BK::kExportFolder, Folder());
    bk.Put<double>(BK::kBusinessDate, k30November2014 + 0.25);
    bk.Put<std::int64_t>(BK::kControlTotal, kControlTotal);
    call("SetBookKeepingVars", SetBookKeepingVars(bk.Reference(), 0),
         {"Error : Cannot set BookKeepingVars for RaindanceTarnholme. - "});
    call("OpenBookKeepingFile", OpenBookKeepingFile(bk.Data()),
         {"Error : Cannot create Bookkeeping Export File for RaindanceTarnholme. - "});
    call("WriteBookKeepingHeader", WriteBookKeepingHeader(bk.Data()),
         {"Error : Cannot write RaindanceTarnholme Header. - "});
    for (const std::int64_t amount : kPostings) {
      bk.PutShortString(BK::kExportAccountNumber, "3010");
      bk.PutShortString(BK::kExportDepartmentNumber, "1");
      bk.Put<std::int32_t>(BK::kExportProjectCode, 0);
      bk.PutShortString(BK::kAccountText, "Logi");
      bk.Put<std::int64_t>(BK::kAmount, amount);
      call("WriteBookKeepingLine", WriteBookKeepingLine(bk.Data()),
           {"Error : Cannot write RaindanceTarnholme Line. - "});
    }
    call("WriteBookKeepingFooter", WriteBookKeepingFooter(bk.Reference()),
         {"Error : Cannot write RaindanceTarnholme Footer. - "});
    call("CloseBookKeepingFile", CloseBookKeepingFile(bk.Data()),
         {"Error : Cannot close RaindanceTarnholme Bookkeeping Export File. - ",
          "Error : Cannot transfer Bookkeeping Export daily files into a monthly file. RaindanceTarnholme. - "});

    std::uint32_t session = 0;
    call("OpenHostSession", OpenHostSession(&session), {"Error : Cannot open host session for RaindanceTarnholme. - "});
    TestRecord inv(INV::kSize);
    inv.PutShortString(INV::kExportFolder, Folder());
    inv.Put<double>(INV::kBusinessDate, k30November2014);
    inv.Put<std::uint32_t>(INV::kSessionState, session);
    call("SetInvoiceVars", SetInvoiceVars(inv.Reference(), 0),
         {"Error : Cannot set InvoiceVars for RaindanceTarnholme. - "});
    call("OpenInvoiceFile", OpenInvoiceFile(inv.Data()),
         {"Error : Cannot create Invoice Export File for RaindanceTarnholme. - "});
    for (const std::int32_t bill : {501, 502}) {
      inv.Put<std::int32_t>(INV::kBillNumber, bill);
      inv.Put<std::int32_t>(INV::kHeaderNumber, bill);
      inv.Put<double>(INV::kInvoiceDate, k30November2014);
      inv.PutShortString(INV::kNamePart1, "Anna");
      inv.PutShortString(INV::kIdentityNumber, "500101-1234");
      call("WriteInvoiceLine", WriteInvoiceLine(inv.Data()),
           {"Error : Cannot write RaindanceTarnholme Invoice Line. - ", kItemLine});
    }
    call("CloseInvoiceFile", CloseInvoiceFile(inv.Data()),
         {"Error : Cannot close RaindanceTarnholme Invoice Export File. - "});
    if (session != 0) {
      call("CloseHostSession", CloseHostSession(session),
           {"Error : Cannot close host session for RaindanceTarnholme. - "});
    }
    return calls;
  }

  // What must hold after any night, whatever failed in it.
  void CheckNight(const std::vector<Call>& calls) {
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
      CheckWholeRecords(entry.path());
    }
    CheckRunningSum();
    CheckInvoiceBlocks(calls);
    CheckFailuresLogged(calls);
  }

  // Every line ends in CR LF and has its kind's width; no control byte inside.
  static void CheckWholeRecords(const std::filesystem::path& file) {
    const std::string bytes = ReadBytes(file.string());
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    std::size_t at = 0;
    while (at < bytes.size()) {
      const std::size_t end = bytes.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << "part of a record at the end: " << bytes.substr(at);
      const std::string line = bytes.substr(at, end - at);
      at = end + 2;
      for (const char c : line) ASSERT_GE(static_cast<unsigned char>(c), 32u) << line;
      if (name.rfind("PICB", 0) == 0) {
        const bool header = line.size() == 9 && line[0] == 'A';
        const bool posting = line.size() == 75 && line.rfind("21", 0) == 0 && line.substr(73) == "HO";
        EXPECT_TRUE(header || posting) << line;
      } else {
        const std::string kind = line.substr(0, 2);
        const std::size_t width = line == "START"  ? 5
                                  : line == "SLUT" ? 4
                                  : kind == "KP"   ? 201
                                  : kind == "HP"   ? 119
                                  : kind == "RU"   ? 52
                                  : kind == "RP"   ? 107
                                                   : 0;
        EXPECT_EQ(line.size(), width) << line;
      }
    }
  }

  // The running sum is the sum of the amounts in the day's file; with the
  // balancing line in it, that is the control total.
  void CheckRunningSum() const {
    std::int64_t hundredths = 0;
    std::size_t postings = 0;
    if (platform::testing::Exists(DailyFile())) {
      const std::string bytes = ReadBytes(DailyFile());
      for (std::size_t at = 0; at + 77 <= bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) break;
        const std::string line = bytes.substr(at, end - at);
        at = end + 2;
        if (line.size() != 75) continue;
        ++postings;
        const std::int64_t amount = std::stoll(line.substr(57, 15));
        hundredths += line[72] == '-' ? -amount : amount;
      }
    }
    EXPECT_EQ(exporting::RunningSum().Count(), hundredths * 100);
    if (postings == std::size(kPostings) + 1) {
      EXPECT_EQ(hundredths * 100, kControlTotal);
    }
  }

  // A block ends in SLUT exactly when its invoice line returned True.
  void CheckInvoiceBlocks(const std::vector<Call>& calls) const {
    const std::string file = Folder() + kSep + "PICI20141130.TXT";
    if (!platform::testing::Exists(file)) return;
    const std::string bytes = ReadBytes(file);
    std::size_t complete = 0;
    for (std::size_t at = bytes.find("SLUT\r\n"); at != std::string::npos; at = bytes.find("SLUT\r\n", at + 1)) {
      ++complete;
    }
    std::size_t written = 0;
    for (const Call& c : calls) {
      if (c.name == "WriteInvoiceLine" && c.result) ++written;
    }
    EXPECT_EQ(complete, written);
  }

  // Each False has its log line, in the order of the calls; unless the log
  // itself could not be written, which is then said.
  void CheckFailuresLogged(const std::vector<Call>& calls) {
    if (!env.notices.empty()) return;
    const std::vector<std::string> messages = LogMessages();
    std::size_t next = 0;
    for (const Call& c : calls) {
      if (c.result) continue;
      bool found = false;
      for (; next < messages.size() && !found; ++next) {
        for (const std::string& text : c.failureTexts) found = found || messages[next].rfind(text, 0) == 0;
      }
      EXPECT_TRUE(found) << c.name << " returned False without its log line";
    }
  }

  // A night without faults after a faulty one: nothing lingers.
  void CheckCleanNight() {
    const std::vector<Call> calls = RunNight();
    for (const Call& c : calls) EXPECT_TRUE(c.result) << c.name << " after the fault: " << Messages();
    CheckNight(calls);
    const std::string bytes = ReadBytes(DailyFile());
    EXPECT_EQ(bytes.size(), 11u + (std::size(kPostings) + 1) * 77u);
  }

  std::string Messages() const {
    std::string all;
    for (const std::string& m : LogMessages()) all += "\n  " + m;
    return all;
  }
};

TEST_F(NightSweepTest, EveryFileOperationThatFailsLeavesWholeRecordsAndItsLogLine) {
  // A first night makes the sessions the later nights reuse.
  for (const Call& c : RunNight()) ASSERT_TRUE(c.result) << c.name << Messages();

  struct Kind {
    const char* name;
    FileOperation operation;
  };
  const Kind kinds[] = {{"open", FileOperation::kOpen},
                        {"write", FileOperation::kWrite},
                        {"cut back", FileOperation::kTruncate},
                        {"close", FileOperation::kClose},
                        {"read", FileOperation::kRead}};
  for (const Kind& kind : kinds) {
    env.operationFault = FakeEnv::OperationFault{kind.operation, 0, u""};
    env.operationsCounted = 0;
    RunNight();
    const int operations = env.operationsCounted;
    EXPECT_GT(operations, 0) << kind.name;
    for (int n = 1; n <= operations; ++n) {
      SCOPED_TRACE(::testing::Message() << "failing " << kind.name << " " << n << " of " << operations);
      env.operationFault = FakeEnv::OperationFault{kind.operation, n, u""};
      env.operationsCounted = 0;
      env.truncatesFail = false;
      const std::vector<Call> calls = RunNight();
      CheckNight(calls);
      env.operationFault.reset();
      env.truncatesFail = false;
      CheckCleanNight();
      if (HasFailure()) return;
    }
  }
}

TEST_F(NightSweepTest, EveryDatabaseStepThatFailsLeavesWholeRecordsAndItsLogLine) {
  for (const Call& c : RunNight()) ASSERT_TRUE(c.result) << c.name << Messages();
  g_databaseSweep = DatabaseSweep{};
  RunNight();
  const int steps = g_databaseSweep.counted;
  EXPECT_GT(steps, 0);
  for (int n = 1; n <= steps; ++n) {
    SCOPED_TRACE(::testing::Message() << "failing database step " << n << " of " << steps);
    g_databaseSweep = DatabaseSweep{0, n};
    const std::vector<Call> calls = RunNight();
    CheckNight(calls);
    g_databaseSweep = DatabaseSweep{};
    CheckCleanNight();
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace rt::testing
