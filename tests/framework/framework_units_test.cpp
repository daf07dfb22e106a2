/*
 * Starts the framework's full set of units through FrameworkUnits and checks their start order by
 * reading the trace file the units write to. It also checks the state they leave: composed date
 * and time formats, a broadcaster, and the built settings declaration table. It then stops them,
 * checks that the trace lists the stops in exactly the reverse order and that the same state is
 * gone. Finally it starts them once more to show the units come back. The trace file and the fake
 * environment are set for the test's lifetime by scoped objects.
 */
#include "framework/framework_units.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/data/settings/catalogue/setting_declarations.h"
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
  // The settings' declaration check writes what it finds into the daily log.
  env.currentDirectory = dir.PathText();
  // The first, third and fourth values reappear below: the long and short date-time formats are
  // the short date joined by a space to "HH:mm:ss" and "HH:mm".
  env.dateTimeFormats = {u"dd.MM.yyyy", u'.', u"HH:mm:ss", u"HH:mm"};
  platform::ScopedEnv scopedEnv(env);
  const std::string trace = dir.Join("units.txt");
  // Set before Start, so every start line lands in the file.
  ScopedTrace scopedTrace(trace);

  // A reference to one shared startup object; the same object is stopped and started again below.
  TUnitStartup& units = FrameworkUnits();
  units.Start();
  // Each unit appends a "start" line, so the text pins the exact start order, from FileCL first to
  // BaseX last.
  EXPECT_EQ(
      platform::testing::ReadBytes(trace),
      "start FileCL\nstart DateTimeTL\nstart FileLog\nstart Poolable\nstart MorvaneBroadcaster\nstart SystemKL\nstart DbAdaptDBX\nstart MorvaneFX\nstart DataComponents\nstart TranslationTL\nstart FolioKL\nstart HotelSetupTL\nstart HotelSetupKL\nstart DataSetCL\nstart CustomerFX\nstart HotelSetupMX\nstart PersonnelFX\nstart PersonelAccessFX\nstart DepartmentFX\nstart CashBoxFX\nstart TerminalFX\nstart ColorCL\nstart IdentityFX\nstart ProjectCodesFX\nstart CountryFX\nstart NotificationSMX\nstart LoginSMX\nstart BaseX\n");
  // The locale's formats as the unit composed them.
  EXPECT_EQ(DateTimeFormats().DateFormatShort, u"dd.MM.yyyy");
  EXPECT_EQ(DateTimeFormats().DateFormatDayMonthYear, u"dd.mm.yy");
  EXPECT_EQ(DateTimeFormats().DateTimeFormatLong, u"dd.MM.yyyy HH:mm:ss");
  EXPECT_EQ(DateTimeFormats().DateTimeFormatShort, u"dd.MM.yyyy HH:mm");
  ASSERT_NE(Broadcaster(), nullptr);
  // The settings' declaration table is built and checked.
  EXPECT_EQ(SettingDeclarationProblems().size(), 2u);
  EXPECT_EQ(SettingRecord(TSetting::hsNoOfStars).Default, u"1");

  // Stop undoes every start; the trace below shows it runs from BaseX back to FileCL, the exact
  // reverse.
  units.Stop();
  EXPECT_EQ(Broadcaster(), nullptr) << "a closed broadcaster is not made again";
  EXPECT_EQ(TNotificationSMX::Create(), nullptr) << "nor is the notification service";
  EXPECT_EQ(DateTimeFormats().DateFormatShort, u"");
  EXPECT_TRUE(SettingDeclarationProblems().empty()) << "the declaration table is freed";
  EXPECT_EQ(
      platform::testing::ReadBytes(trace),
      "start FileCL\nstart DateTimeTL\nstart FileLog\nstart Poolable\nstart MorvaneBroadcaster\nstart SystemKL\nstart DbAdaptDBX\nstart MorvaneFX\nstart DataComponents\nstart TranslationTL\nstart FolioKL\nstart HotelSetupTL\nstart HotelSetupKL\nstart DataSetCL\nstart CustomerFX\nstart HotelSetupMX\nstart PersonnelFX\nstart PersonelAccessFX\nstart DepartmentFX\nstart CashBoxFX\nstart TerminalFX\nstart ColorCL\nstart IdentityFX\nstart ProjectCodesFX\nstart CountryFX\nstart NotificationSMX\nstart LoginSMX\nstart BaseX\n"
      "stop BaseX\nstop LoginSMX\nstop NotificationSMX\nstop CountryFX\nstop ProjectCodesFX\nstop IdentityFX\nstop ColorCL\nstop TerminalFX\nstop CashBoxFX\nstop DepartmentFX\nstop PersonelAccessFX\nstop PersonnelFX\nstop HotelSetupMX\nstop CustomerFX\nstop DataSetCL\nstop HotelSetupKL\nstop HotelSetupTL\nstop FolioKL\nstop TranslationTL\nstop DataComponents\nstop MorvaneFX\nstop DbAdaptDBX\nstop SystemKL\nstop MorvaneBroadcaster\nstop Poolable\nstop FileLog\nstop DateTimeTL\nstop FileCL\n");

  // Started again (a host that loads the library a second time), the units
  // come back.
  units.Start();
  // Start on the same object runs the whole sequence again, bringing back the broadcaster and the
  // formats.
  EXPECT_NE(Broadcaster(), nullptr);
  EXPECT_EQ(DateTimeFormats().DateFormatShort, u"dd.MM.yyyy");
  units.Stop();
}

}  // namespace
}  // namespace rt::framework
