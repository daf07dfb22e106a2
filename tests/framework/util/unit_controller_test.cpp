/*
 * Tests TUnitStartup with three units whose hooks append to a shared trace: A has both hooks, B
 * can be made to throw on start and always throws on stop after tracing, and C has no start hook.
 * The fixture clears the trace and the failure flag before each test, so each test sees only its
 * own calls. The tests check that units start in list order and stop in reverse, that repeated
 * Start or Stop calls add nothing, and that a failed start leaves only the earlier units started.
 * A last test checks that a trace file, named by an environment variable, records each unit's
 * start and stop.
 */
#include "framework/util/unit_controller.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/testing/fake_env.h"

namespace rt::framework {
namespace {

// Every hook built by Units appends here, and the tests compare the whole sequence, so the order
// of entries is what is being checked.
std::vector<std::string> g_trace;
// When true, B's start throws before it traces anything; SetUp clears it so no test inherits
// another's setting.
bool g_failBStart = false;

// Each call builds a fresh TUnitStartup from the same three units, listed in start order; C has a
// null start hook.
TUnitStartup Units() {
  return TUnitStartup({
      {u"A", [] { g_trace.push_back("init A"); }, [] { g_trace.push_back("done A"); }},
      {u"B",
       [] {
         if (g_failBStart) throw std::runtime_error("B cannot start");
         g_trace.push_back("init B");
       },
       [] {
         g_trace.push_back("done B");
         // The throw comes after the trace line, so the trace shows that B's stop ran even though
         // it failed.
         throw std::runtime_error("B fails to stop");
       }},
      {u"C", nullptr, [] { g_trace.push_back("done C"); }},
  });
}

class UnitStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_trace.clear();
    g_failBStart = false;
  }
};

TEST_F(UnitStartupTest, StartsInOrderAndStopsInReverseOnce) {
  TUnitStartup units = Units();
  units.Start();
  units.Start();  // already started: nothing again
  EXPECT_TRUE(units.Started());
  units.Stop();
  units.Stop();
  // C has no start hook, so there is no "init C", yet its stop still runs and comes first in the
  // reverse order.
  const std::vector<std::string> expected = {"init A", "init B", "done C", "done B", "done A"};
  EXPECT_EQ(g_trace, expected);  // B's failure to stop does not keep A from stopping
}

TEST_F(UnitStartupTest, AFailedStartStopsOnlyWhatStartedAndResumesLater) {
  TUnitStartup units = Units();
  g_failBStart = true;
  EXPECT_THROW(units.Start(), std::runtime_error);
  // B throws before tracing, so only A counts as started: StartedCount is 1.
  EXPECT_EQ(units.StartedCount(), 1u);
  g_failBStart = false;
  // The second Start resumes at B: the single "init A" in the expected trace shows that A was not
  // started again.
  units.Start();
  EXPECT_TRUE(units.Started());
  units.Stop();
  const std::vector<std::string> expected = {"init A", "init B", "done C", "done B", "done A"};
  EXPECT_EQ(g_trace, expected);

  g_trace.clear();
  TUnitStartup partly = Units();
  g_failBStart = true;
  EXPECT_THROW(partly.Start(), std::runtime_error);
  // Stop after a partial start runs only A's stop; the stops of B and C, which never started, are
  // skipped.
  partly.Stop();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"init A", "done A"}));
}

// Sets the unit trace file for the time of a test.
class ScopedTrace {
 public:
  // The variable is set only while this object lives, so only code run inside its scope sees the
  // trace path.
  explicit ScopedTrace(const std::string& path) : variable_("MORVANE_UNIT_TRACE", path.c_str()) {}

 private:
  platform::testing::ScopedEnvironmentVariable variable_;
};

TEST_F(UnitStartupTest, TheTraceFileRecordsEveryStartAndStop) {
  platform::testing::TempFolder dir;
  const std::string trace = dir.Join("units.txt");
  {
    TUnitStartup units = Units();
    units.Start();
    units.Stop();
  }
  EXPECT_FALSE(platform::testing::Exists(trace)) << "no trace unless asked for";
  ScopedTrace scoped(trace);
  TUnitStartup units = Units();
  units.Start();
  units.Stop();
  // "start C" appears although C has no start hook: the file records each unit, not each hook that
  // ran.
  EXPECT_EQ(platform::testing::ReadBytes(trace), "start A\nstart B\nstart C\nstop C\nstop B\nstop A\n");
}

}  // namespace
}  // namespace rt::framework
