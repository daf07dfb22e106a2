#pragma once
// The members' names as constant data, shared by the units of the catalogue
// (nothing of it is built at load).

#include "platform/text.h"

namespace rt::framework::catalogue {

inline constexpr StringView kSettingNames[] = {
#define RT_SETTING(member, key, kind, page, perHotel, defaultValue) u"" #member,
#include "framework/data/settings/catalogue/setting_catalogue.inc"
#undef RT_SETTING
};

}  // namespace rt::framework::catalogue
