#pragma once
// Every table access class and every one of its properties as a table of
// cases, expanded from the classes' own property lists: the table, the
// property's name and kind, and a write and a read through the class over a
// given query. Each property gets its own sample value, so a property that
// reached another's column would show.

#include <functional>
#include <variant>
#include <vector>

#include "framework/data/access/card_access.h"
#include "framework/data/access/cash_box_access.h"
#include "framework/data/access/cash_box_personel_xtab_access.h"
#include "framework/data/access/countries_access.h"
#include "framework/data/access/customer_access.h"
#include "framework/data/access/departments_access.h"
#include "framework/data/access/hotel_setup_access.h"
#include "framework/data/access/hotel_setup_default_values_access.h"
#include "framework/data/access/hotel_setup_log_access.h"
#include "framework/data/access/hotel_setup_value_access.h"
#include "framework/data/access/hotel_setup_value_xtab_access.h"
#include "framework/data/access/identity_fields_access.h"
#include "framework/data/access/log_morvane_access.h"
#include "framework/data/access/mail_addresses_access.h"
#include "framework/data/access/personel_access.h"
#include "framework/data/access/personel_access_access.h"
#include "framework/data/access/personel_departments_xtab_access.h"
#include "framework/data/access/personnel_log_info_access.h"
#include "framework/data/access/project_codes_access.h"
#include "framework/data/access/terminals_access.h"
#include "framework/data/morvane_fx.h"

namespace rt::framework::testing {

enum class Kind { String, Integer, Boolean, Currency, DateTime };

using Sample = std::variant<String, int, bool, tools::Currency, double>;

struct PropertyCase {
  String name;
  Kind kind;
  std::function<void(TExtQuery&, const Sample&)> write;
  std::function<Sample(TExtQuery&)> read;
};

struct ClassCase {
  String table;
  String className;
  std::function<const TTableDef&()> definition;
  std::vector<PropertyCase> properties;
};

#define RT_TEST_PROPERTY_CASE(Class, Def, Property, K)                                                           \
  PropertyCase{u"" #Property, Kind::K,                                                                           \
               [](TExtQuery& q, const Sample& v) { Class(q).Set##Property(std::get<access_kind::K::Type>(v)); }, \
               [](TExtQuery& q) { return Sample(Class(q).Property()); }},

#define RT_TEST_CLASS_CASE(Table, Class)                                                 \
  ClassCase {                                                                            \
    u"" #Table, u"" #Class, []() -> const TTableDef& { return MorvaneDef().Table(); }, { \
      RT_ACCESS_##Table(RT_TEST_PROPERTY_CASE, Class, T##Table##Def)                     \
    }                                                                                    \
  }

inline const std::vector<ClassCase>& AccessClassCases() {
  static const std::vector<ClassCase> cases = {
      RT_TEST_CLASS_CASE(Card, TCardAccess),
      RT_TEST_CLASS_CASE(CashBox, TCashBoxAccess),
      RT_TEST_CLASS_CASE(CashBoxPersonelXTab, TCashBoxPersonelXTabAccess),
      RT_TEST_CLASS_CASE(Countries, TCountriesAccess),
      RT_TEST_CLASS_CASE(Customer, TCustomerAccess),
      RT_TEST_CLASS_CASE(Departments, TDepartmentsAccess),
      RT_TEST_CLASS_CASE(HotelSetup, THotelSetupAccess),
      RT_TEST_CLASS_CASE(HotelSetupLog, THotelSetupLogAccess),
      RT_TEST_CLASS_CASE(HotelSetupValue, THotelSetupValueAccess),
      RT_TEST_CLASS_CASE(HotelSetupValueXTab, THotelSetupValueXTabAccess),
      RT_TEST_CLASS_CASE(HotelSetup_DefaultValues, THotelSetup_DefaultValuesAccess),
      RT_TEST_CLASS_CASE(IdentityFields, TIdentityFieldsAccess),
      RT_TEST_CLASS_CASE(LogMorvane, TLogMorvaneAccess),
      RT_TEST_CLASS_CASE(MailAddresses, TMailAddressesAccess),
      RT_TEST_CLASS_CASE(Personel, TPersonelAccess),
      RT_TEST_CLASS_CASE(PersonelAccess, TPersonelAccessAccess),
      RT_TEST_CLASS_CASE(PersonelDepartmentsXtab, TPersonelDepartmentsXtabAccess),
      RT_TEST_CLASS_CASE(PersonnelLogInfo, TPersonnelLogInfoAccess),
      RT_TEST_CLASS_CASE(ProjectCodes, TProjectCodesAccess),
      RT_TEST_CLASS_CASE(Terminals, TTerminalsAccess),
  };
  return cases;
}

#undef RT_TEST_CLASS_CASE
#undef RT_TEST_PROPERTY_CASE

// A value of the property's kind that differs from every other property's
// (by its position) and from the unset default. Date-times are whole minutes,
// as a short date-time column keeps them.
inline Sample SampleFor(Kind kind, int position, const String& name) {
  switch (kind) {
    case Kind::String: return String(u"v") + name;
    case Kind::Integer: return 100 + position;
    case Kind::Boolean: return true;
    case Kind::Currency: return tools::Currency::FromCount(123450 + 10000 * position);
    case Kind::DateTime: return 41973.0 + position + 600.0 / 1440.0;
  }
  return 0;
}

}  // namespace rt::framework::testing
