// Following the library's log files: the log name, and the lines a run adds.

#include "host/log_watch.h"

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ansi_codec.h"
#include "platform/testing/fake_env.h"

namespace rt::host {
namespace {

using rt::platform::testing::TempFolder;
using rt::platform::testing::WriteBytes;
using ::testing::ElementsAre;

// One codec, built on first use and shared by every call, so the tests don't rebuild it for each
// check.
const rt::platform::AnsiCodec& Windows1252() {
  static const rt::platform::AnsiCodec codec = rt::platform::Windows1252Codec();
  return codec;
}

// Only the last path component counts, so a dot in a folder name such as "hotel.d" is ignored, and
// the name ends at the first dot of the file name.
TEST(Log, NameIsTheExecutablesFileNameUpToItsFirstDot) {
  EXPECT_EQ(LogNameFor("/opt/hotel/nightaudit"), "nightaudit");
  EXPECT_EQ(LogNameFor("/opt/hotel/NightAudit.exe"), "NightAudit");
  EXPECT_EQ(LogNameFor("/opt/hotel.d/night.audit.exe"), "night");
}

// The watch starts from the end of the logs that already exist, so the first take is empty. After
// that it returns only the line appended to today's log and the whole of a later log with the same
// name. Another host's log is skipped, CR LF is dropped, and Windows-1252 bytes come back as
// UTF-8.
TEST(Log, ShowsOnlyTheLinesAddedSinceItLooked) {
  TempFolder temp;
  const std::string earlier = temp.Join("20141129.nightaudit.Txt");
  const std::string today = temp.Join("20141130.nightaudit.Txt");
  WriteBytes(earlier, "old line\r\n");
  WriteBytes(today, "before the run\r\n");
  WriteBytes(temp.Join("20141130.other.Txt"), "another host\r\n");

  // The watch is built after the files are written, so their contents count as already seen.
  LogWatch watch(temp.Path(), "nightaudit");
  EXPECT_THAT(watch.TakeNewLines(Windows1252()), ::testing::IsEmpty());

  WriteBytes(today, "before the run\r\n- 23:59:59,990\tInfo \t: \xD6resavrundning\r\n");
  WriteBytes(temp.Join("20141201.nightaudit.Txt"), "after midnight\r\n");
  WriteBytes(temp.Join("20141130.other.Txt"), "another host\r\nmore\r\n");
  EXPECT_THAT(watch.TakeNewLines(Windows1252()),
              ElementsAre("- 23:59:59,990\tInfo \t: \xC3\x96resavrundning", "after midnight"));
  EXPECT_THAT(watch.TakeNewLines(Windows1252()), ::testing::IsEmpty());
}

}  // namespace
}  // namespace rt::host
