#pragma once
// A locale under the test's control for the format settings: a fake
// environment in force, its clock at 10 March 2014 10:00 and Swedish formats
// unless the test picks others, and the process's format settings read from
// it afresh. The settings are dropped again at the end, with whatever the
// test changed in them.

#include <optional>
#include <string>

#include "framework/util/format_settings.h"
#include "platform/env.h"
#include "platform/testing/fake_env.h"

namespace rt::framework::testing {

// yyyy-MM-dd, '-', HH:mm:ss; decimal comma, no-break space between thousands.
inline const platform::LocaleDateTimeFormats kSwedishDates{u"yyyy-MM-dd", u'-', u"HH:mm:ss", u"HH:mm"};
inline const platform::LocaleNumberFormats kSwedishNumbers{u',', u'\u00A0'};
// dd.MM.yyyy, '.', HH:mm:ss; decimal comma, '.' between thousands.
inline const platform::LocaleDateTimeFormats kDayFirstDates{u"dd.MM.yyyy", u'.', u"HH:mm:ss", u"HH:mm"};
inline const platform::LocaleNumberFormats kDayFirstNumbers{u',', u'.'};
// M/d/yyyy, '/', a 12-hour clock; decimal point.
inline const platform::LocaleDateTimeFormats kUsDates{u"M/d/yyyy", u'/', u"h:mm:ss AMPM", u"h:mm AMPM"};
inline const platform::LocaleNumberFormats kUsNumbers{u'.', u','};
// A time separated by full stops.
inline const platform::LocaleDateTimeFormats kDotTimeDates{u"d.M.yyyy", u'.', u"H.mm.ss", u"H.mm"};

class FakeLocale {
 public:
  FakeLocale() {
    env_.now = {2014, 3, 10, 10, 0, 0, 0};
    Use(kSwedishDates, kSwedishNumbers);
  }
  ~FakeLocale() { ResetFormatSettings(); }
  FakeLocale(const FakeLocale&) = delete;
  FakeLocale& operator=(const FakeLocale&) = delete;

  void Use(const platform::LocaleDateTimeFormats& dates, const platform::LocaleNumberFormats& numbers) {
    env_.dateTimeFormats = dates;
    env_.numberFormats = numbers;
    ResetFormatSettings();
  }
  platform::testing::FakeEnv& Env() { return env_; }

 private:
  platform::testing::FakeEnv env_;
  platform::ScopedEnv scoped_{env_};
};

}  // namespace rt::framework::testing
