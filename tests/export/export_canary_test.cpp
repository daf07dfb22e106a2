// A canary password through the whole library: in the connection file
// UserId.Sys or in MORVANE_DB_PASSWORD, sent in the ODBC connection text to
// a driver that echoes it in every error, in every form
// (tests/db/odbc/canary_odbc_driver.cpp). Every connection and statement
// failure the night's calls can meet is provoked: a refused connect, failing
// statements, a lost link, an unknown driver, on the footer's balancing line
// and on the invoice rows. No part of the password may show in the log,
// standard output or error, message boxes, exception texts or the files the
// library writes; the night audit stand-in is run the same way as a child
// process.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "export/RaindanceTarnholme.h"
#include "framework/framework_units.h"
#include "framework/sessions/tx_state.h"
#include "tests/db/odbc/canary.h"
#include "tests/export/export_fixture.h"
#include "tests/host/nightaudit_runner.h"
#include "tools/log_file.h"

namespace rt::testing {
namespace {

namespace fs = std::filesystem;
using BK = BookKeepingOffsets;
using INV = InvoiceOffsets;
using platform::testing::ReadBytes;
using platform::testing::ScopedEnvironmentVariable;
using platform::testing::TempFolder;
using platform::testing::WriteBytes;

constexpr double k30November2014 = 41973.0;
const std::string kCanaryUtf8 = ToUtf8(kCanary);

enum class Source { kConnectionFile, kEnvironment };

struct Case {
  const char* name;
  Source source;
  std::string driver;
  const char* database;  // the canary driver's behaviour, see its file
  // Log lines that must start so: the failures the case is about.
  std::vector<std::string> failures;
  bool echoed;  // whether the driver's masked records reach the log
};

const std::string kFooterFailure = "Error : Cannot write RaindanceTarnholme Footer. - ";
const std::string kSessionFailure = "Error : Cannot open host session for RaindanceTarnholme. - ";
const std::string kAccountFailure = "Error : Cannot initiate DiffAccountInfo. Reason - ";
const std::string kRowsFailure = "Error : Cannot write RaindanceTarnholme Invoice Itemized Line. - ";

std::vector<Case> Cases() {
  const std::string driver = RT_CANARY_ODBC_DRIVER;
  return {
      {"FileRefused", Source::kConnectionFile, driver, "refuse", {kFooterFailure, kSessionFailure}, true},
      {"FileStatementsFail", Source::kConnectionFile, driver, "accept", {kAccountFailure, kRowsFailure}, true},
      {"EnvironmentRefused", Source::kEnvironment, driver, "refuse", {kFooterFailure, kSessionFailure}, true},
      // A lost link is reconnected (no terminal runs the night audit) and the
      // second attempt's failure carries the driver's records, masked.
      {"EnvironmentLinkLost", Source::kEnvironment, driver, "lost", {kAccountFailure, kRowsFailure}, true},
      {"FileUnknownDriverPath",
       Source::kConnectionFile,
       "/nonexistent/libcanary_missing.so",
       "accept",
       {kFooterFailure, kSessionFailure},
       false},
      {"EnvironmentUnknownDriverName",
       Source::kEnvironment,
       "Canary Missing",
       "accept",
       {kFooterFailure, kSessionFailure},
       false},
  };
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// The connection file of the case, in the ANSI code page; the password is
// in it only when the case reads it from the file.
std::string ConnectionFile(const Case& c) {
  std::string text =
      "[Database]\r\nServerName=canary-host\r\nDatabaseName=" + std::string(c.database) + "\r\nUserName=night\r\n";
  if (c.source == Source::kConnectionFile) text += "PassWord=" + kCanaryUtf8 + "\r\n";
  text += "Driver=odbc\r\nOdbcDriver=" + c.driver + "\r\n";
  return platform::CurrentEnv().Ansi().Encode(FromUtf8(text));
}

// The password in the environment for the life of the object, or no such
// variable when the case reads it from the file.
ScopedEnvironmentVariable PasswordVariable(const Case& c) {
  return ScopedEnvironmentVariable("MORVANE_DB_PASSWORD",
                                   c.source == Source::kEnvironment ? kCanaryUtf8.c_str() : nullptr);
}

// Every file under a folder, by name, with its bytes.
std::vector<std::pair<std::string, std::string>> FilesUnder(const std::string& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.emplace_back(entry.path().string(), ReadBytes(entry.path().string()));
  }
  return files;
}

// The lines of the log files under a folder's Logs, CR LF and the time cut off.
std::vector<std::string> LogLines(const std::string& folder) {
  std::vector<std::string> lines;
  if (!fs::exists(folder + "/Logs")) return lines;
  for (const auto& [name, bytes] : FilesUnder(folder + "/Logs")) {
    for (std::size_t at = 0; at < bytes.size();) {
      std::size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(at, end - at);
      const std::size_t tab = line.find('\t');
      line = tab == std::string::npos ? line : line.substr(tab + 1);
      if (const std::size_t split = line.find("\t:"); split != std::string::npos) line.erase(split, 1);
      lines.push_back(line);
      at = end + 2;
    }
  }
  return lines;
}

void ExpectFailuresLogged(const Case& c, const std::vector<std::string>& lines) {
  for (const std::string& failure : c.failures) {
    bool found = false;
    for (const std::string& line : lines) found = found || line.rfind(failure, 0) == 0;
    EXPECT_TRUE(found) << "no log line \"" << failure << "...\"";
  }
  bool echoed = false;
  for (const std::string& line : lines) echoed = echoed || line.find("[Canary][Driver]Password=") != std::string::npos;
  EXPECT_EQ(echoed, c.echoed) << "the driver's records in the log";
}

// Standard output and error of this process, from construction until Take.
class CapturedOutput {
 public:
  CapturedOutput() {
    std::fflush(nullptr);
    for (int i = 0; i < 2; ++i) {
      saved_[i] = dup(kStreams[i]);
      const int file = open(Path(i).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(file, kStreams[i]);
      close(file);
    }
  }
  ~CapturedOutput() { Restore(); }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  // Puts the streams back; what was written to standard output and error.
  std::pair<std::string, std::string> Take() {
    Restore();
    return {ReadBytes(Path(0)), ReadBytes(Path(1))};
  }

 private:
  static constexpr int kStreams[] = {1, 2};
  std::string Path(int i) const { return folder_.Join(i == 0 ? "stdout" : "stderr"); }
  void Restore() {
    std::fflush(nullptr);
    for (int i = 0; i < 2; ++i) {
      if (saved_[i] < 0) continue;
      dup2(saved_[i], kStreams[i]);
      close(saved_[i]);
      saved_[i] = -1;
    }
  }

  TempFolder folder_;
  int saved_[2] = {-1, -1};
};

class ExportCanaryTest : public ExportTest, public ::testing::WithParamInterface<Case> {
 protected:
  ExportCanaryTest() : password_(PasswordVariable(GetParam())) {
    env.mainModulePath = installation_.PathText() + u"/NightAudit.exe";
    WriteBytes(installation_.Join("UserId.Sys"), ConnectionFile(GetParam()));
  }
  // The pool reads its connection file once: the next case starts afresh.
  ~ExportCanaryTest() override { framework::FrameworkUnits().Stop(); }

  // A day with a rounding difference, so that the footer asks the database
  // for its account, then an invoice on the host's session.
  void RunNight() {
    TestRecord day(BK::kSize);
    day.PutShortString(BK::kExportFolder, dir.Join("Export"));
    day.Put<double>(BK::kBusinessDate, k30November2014);
    EXPECT_EQ(SetBookKeepingVars(day.Reference(), 0), 1);
    EXPECT_EQ(OpenBookKeepingFile(day.Data()), 1);
    EXPECT_EQ(WriteBookKeepingHeader(day.Data()), 1);
    day.PutShortString(BK::kExportAccountNumber, "3010");
    day.PutShortString(BK::kAccountText, "Logi");
    day.Put<std::int64_t>(BK::kAmount, 9999900);
    EXPECT_EQ(WriteBookKeepingLine(day.Data()), 1);
    day.Put<std::int64_t>(BK::kControlTotal, 10000000);
    WriteBookKeepingFooter(day.Reference());
    EXPECT_EQ(CloseBookKeepingFile(day.Data()), 1);

    std::uint32_t session = 0;
    OpenHostSession(&session);
    TestRecord invoice(INV::kSize);
    invoice.PutShortString(INV::kExportFolder, dir.Join("Export"));
    invoice.Put<double>(INV::kBusinessDate, k30November2014);
    invoice.Put<std::uint32_t>(INV::kSessionState, session);
    invoice.Put<std::int32_t>(INV::kBillNumber, 501);
    invoice.Put<std::int32_t>(INV::kHeaderNumber, 42);
    invoice.Put<std::int32_t>(INV::kBookingNumber, 7001);
    invoice.Put<std::int32_t>(INV::kPaymentDays, 30);
    invoice.Put<double>(INV::kInvoiceDate, k30November2014);
    invoice.PutShortString(INV::kNamePart1, "Anna");
    EXPECT_EQ(SetInvoiceVars(invoice.Reference(), 0), 1);
    EXPECT_EQ(OpenInvoiceFile(invoice.Data()), 1);
    EXPECT_EQ(WriteInvoiceHeader(0), 1);
    WriteInvoiceLine(invoice.Data());
    EXPECT_EQ(WriteInvoiceFooter(0), 1);
    EXPECT_EQ(CloseInvoiceFile(invoice.Data()), 1);
    if (session != 0) {
      EXPECT_EQ(CloseHostSession(session), 1);
    }
  }

  // The framework's own session calls: the texts of what they raise.
  static std::vector<std::string> SessionFailures() {
    std::vector<std::string> texts;
    try {
      framework::FrameworkUnits().Start();
      framework::TXState& state = framework::TXState::Get(u"CanaryProbe", nullptr, true);
      try {
        state.Execute(u"/*CanaryProbe*/UPDATE Accounts SET AccountText = 'x'");
      } catch (const std::exception& e) {
        texts.emplace_back(e.what());
      }
      framework::TXState::Drop(&state, true);
    } catch (const std::exception& e) {
      texts.emplace_back(e.what());
    }
    return texts;
  }

 private:
  TempFolder installation_;
  ScopedEnvironmentVariable password_;
};

TEST_P(ExportCanaryTest, NoPartOfThePasswordLeavesTheLibrary) {
  CapturedOutput output;
  RunNight();
  const std::vector<std::string> exceptions = SessionFailures();
  const auto [out, err] = output.Take();

  ExpectFailuresLogged(GetParam(), LogLines(dir.Path()));
  EXPECT_FALSE(exceptions.empty()) << "the session calls failed with nothing to show";
  for (const std::string& text : exceptions) ExpectNoCanary(text, "an exception");
  for (const auto& [name, bytes] : FilesUnder(dir.Path())) ExpectNoCanary(bytes, name);
  for (const String& message : env.messages) ExpectNoCanary(message, "a message box");
  ExpectNoCanary(out, "standard output");
  ExpectNoCanary(err, "standard error");
}

INSTANTIATE_TEST_SUITE_P(Failures, ExportCanaryTest, ::testing::ValuesIn(Cases()), CaseName);

// The log and the message box are the last guard: a text that carries the
// password the library read, in any form, is masked on its way out.
class MessageBoxCanaryTest : public ExportTest {};

TEST_F(MessageBoxCanaryTest, AMessageBoxAndItsLogLineShowNoFormOfAKnownPassword) {
  TempFolder installation;
  env.mainModulePath = installation.PathText() + u"/NightAudit.exe";
  const Case c = Cases()[0];
  WriteBytes(installation.Join("UserId.Sys"), ConnectionFile(c));
  const ScopedEnvironmentVariable password = PasswordVariable(c);
  // Reading the connection file is what makes the password known.
  std::uint32_t session = 0;
  EXPECT_EQ(OpenHostSession(&session), 0);
  framework::FrameworkUnits().Stop();

  const String braced = u"{CANARY}}}}qx7;qy7{qz7 \u00D6qv7=qw7}}}";
  const String doubled = braced.substr(1, braced.size() - 2);
  tools::LogErrorAndShow(u"Error : as it is " + String(kCanary) + u", braced " + braced + u", doubled " + doubled +
                         u"\rConnection: UID=night;PassWord = " + doubled + u"\rPwd=" + String(kCanary));
  const std::string expected =
      "Error : as it is *****, braced *****, doubled *****\rConnection: UID=night;PassWord = *****\rPwd=*****";
  ASSERT_EQ(env.messages.size(), 1u);
  EXPECT_EQ(ToUtf8(env.messages[0]), expected);
  const std::vector<std::string> lines = LogMessages();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "Error : as it is *****, braced *****, doubled *****[13]Connection: UID=night;PassWord = "
            "*****[13]Pwd=*****");
  for (const auto& [name, bytes] : FilesUnder(dir.Path())) ExpectNoCanary(bytes, name);
}

// The night audit stand-in as the operator runs it, on a connection file.
class NightauditCanaryTest : public ::testing::TestWithParam<Case> {};

TEST_P(NightauditCanaryTest, NoPartOfThePasswordLeavesTheNight) {
  TempFolder work;
  WriteBytes(work.Join("UserId.Sys"), ConnectionFile(GetParam()));
  WriteBytes(work.Join("day.json"), R"({
    "businessDate": "2014-11-30", "controlTotal": "1000.00", "exportFolder": "export",
    "postings": [{"exportAccountNumber": "3010", "accountText": "Logi", "amount": "999.99"}],
    "invoices": [{"billNumber": 501, "headerNumber": 42, "bookingNumber": 7001, "paymentDays": 30,
                  "invoiceDate": "2014-11-30", "namePart1": "Anna"}]
  })");
  const ScopedEnvironmentVariable password = PasswordVariable(GetParam());
  const host::testing::Outcome outcome =
      host::testing::RunNightaudit({"run", "day.json", "--connection", work.Join("UserId.Sys")}, work.Path());

  EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
  ExpectFailuresLogged(GetParam(), LogLines(work.Path()));
  ExpectNoCanary(outcome.out, "standard output");
  ExpectNoCanary(outcome.err, "standard error");
  for (const auto& [name, bytes] : FilesUnder(work.Path())) {
    if (fs::path(name).filename() != "UserId.Sys") ExpectNoCanary(bytes, name);
  }
}

INSTANTIATE_TEST_SUITE_P(Failures, NightauditCanaryTest, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace rt::testing
