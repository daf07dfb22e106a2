#include "framework/framework_units.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/util/broadcaster.h"
#include "framework/util/date_time_formats.h"
#include "framework/util/notification.h"
#include "framework/util/unit_controller.h"
#include "platform/testing/fake_env.h"

namespace rt::framework {
namespace {

// Sets the unit trace file for the time of a test.
class ScopedTrace {
 public:
  explicit ScopedTrace(const std::string& path) : variable_("MORVANE_UNIT_TRACE", path.c_str()) {}

 private:
  platform::testing::ScopedEnvironmentVariable variable_;
};

TEST(FrameworkUnits, StartInTheirOrderAndLeaveNothingBehindWhenStopped) {
  platform::testing::TempFolder dir;
  platform::testing::FakeEnv env;
  env.dateTimeFormats = {u"dd.MM.yyyy", u'.', u"HH:mm:ss", u"HH:mm"};
  platform::ScopedEnv scopedEnv(env);
  const std::string trace = dir.Join("units.txt");
  ScopedTrace scopedTrace(trace);

  TUnitStartup& units = FrameworkUnits();
  units.Start();
  EXPECT_EQ(
      platform::testing::ReadBytes(trace),
      "start FileCL\nstart DateTimeTL\nstart FileLog\nstart Poolable\nstart MorvaneBroadcaster\nstart MorvaneFX\nstart NotificationSMX\n");
  // The locale's formats as the unit composed them.
  EXPECT_EQ(DateTimeFormats().DateFormatShort, u"dd.MM.yyyy");
  EXPECT_EQ(DateTimeFormats().DateFormatDayMonthYear, u"dd.mm.yy");
  EXPECT_EQ(DateTimeFormats().DateTimeFormatLong, u"dd.MM.yyyy HH:mm:ss");
  EXPECT_EQ(DateTimeFormats().DateTimeFormatShort, u"dd.MM.yyyy HH:mm");
  ASSERT_NE(Broadcaster(), nullptr);

  units.Stop();
  EXPECT_EQ(Broadcaster(), nullptr) << "a closed broadcaster is not made again";
  EXPECT_EQ(TNotificationSMX::Create(), nullptr) << "nor is the notification service";
  EXPECT_EQ(DateTimeFormats().DateFormatShort, u"");
  EXPECT_EQ(
      platform::testing::ReadBytes(trace),
      "start FileCL\nstart DateTimeTL\nstart FileLog\nstart Poolable\nstart MorvaneBroadcaster\nstart MorvaneFX\nstart NotificationSMX\n"
      "stop NotificationSMX\nstop MorvaneFX\nstop MorvaneBroadcaster\nstop Poolable\nstop FileLog\nstop DateTimeTL\nstop FileCL\n");

  // Started again (a host that loads the library a second time), the units
  // come back.
  units.Start();
  EXPECT_NE(Broadcaster(), nullptr);
  EXPECT_EQ(DateTimeFormats().DateFormatShort, u"dd.MM.yyyy");
  units.Stop();
}

}  // namespace
}  // namespace rt::framework
