/*
 * Builds a vtString tagged value cut to kShortStringMax characters.
 */
#include "framework/util/tagged_value.h"

namespace rt::framework {

TTaggedValue TTaggedValue::ShortString(StringView value) {
  return Make<TVarKind::vtString>(String(value.substr(0, kShortStringMax)));
}

}  // namespace rt::framework
