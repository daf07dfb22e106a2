/*
 * Constructs a login record, with or without one record of previous values.
 */
#include "framework/util/personel_types.h"

namespace rt::framework {

TLoginInfoClass::TLoginInfoClass(bool withOld) {
  if (withOld) old_ = std::make_unique<TLoginInfoClass>(false);
}

}  // namespace rt::framework
