#pragma once
// The export module as the host sees it, with the platform faked: a fixed
// clock, a temporary current folder (where the log goes), English month names.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "export/running_sum.h"
#include "platform/testing/fake_env.h"
#include "tests/export/test_record.h"

namespace rt::testing {

// What the library puts between a folder and a file name.
#if defined(_WIN32)
inline const std::string kSep = "\\";
#else
inline const std::string kSep = "/";
#endif

class ExportTest : public ::testing::Test {
 protected:
  ExportTest() : scoped_(env) {
    env.currentDirectory = dir.PathText();
    env.mainModulePath = u"C:\\Hotel\\NightAudit.exe";
    env.now = platform::LocalTime{2014, 12, 1, 2, 13, 45, 7};
    exporting::SetRunningSum(tools::Currency());
  }

  // The log's lines of today, each as "<what>" with the time, TAB and the
  // colon split undone, so tests compare the texts the module logged for
  // their calls.
  std::vector<std::string> LogMessages() const {
    std::vector<std::string> messages;
    const std::string path = dir.Join("Logs/20141201.NightAudit.Txt");
    if (!platform::testing::Exists(path)) return messages;
    std::istringstream in(platform::testing::ReadBytes(path));
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line.back() != '\r') {
        ADD_FAILURE() << "log line without CR LF: " << line;
        continue;
      }
      line.pop_back();
      const std::size_t tab = line.find('\t');
      std::string body = line.substr(tab + 1);
      if (const std::size_t split = body.find("\t:"); split != std::string::npos) body.erase(split, 1);
      // The settings' declaration check reports at the framework's start, in
      // whichever call of the process comes first; the library tests count it.
      if (body.starts_with("Error : HotelSetupKL")) continue;
      messages.push_back(body);
    }
    return messages;
  }

  platform::testing::TempFolder dir;
  platform::testing::FakeEnv env;

 private:
  platform::ScopedEnv scoped_;
};

}  // namespace rt::testing
