#pragma once
// The shared settings list: one settings object (THotelSetupFX) whose client
// holds every row of HotelSetup, read on the default state, kept in the
// component pool under "HotelSetup" with that state and in a unit variable
// for reuse. After a change of the default state the next use finds the
// list of that state in the pool, or makes, opens and pools a new one. The
// list is opened whenever it is found closed. Its users never free it: the
// pool does.

#include "framework/data/settings/hotel_setup_fx.h"

namespace rt::framework {

inline constexpr char16_t kSharedHotelSetupName[] = u"HotelSetup";

// The list of the current default state, open. Fails with EMorvaneException
// once the pool has shut down.
THotelSetupFX& SharedHotelSetup();
// The unit variable's list, whatever its state; none before the first use.
THotelSetupFX* SharedHotelSetupInstance();
// The unit variable forgets the list when it is that one (a list being freed).
void ForgetSharedHotelSetup(const THotelSetupFX* AList);
// The unit variable forgets its list (the unit's start).
void ForgetSharedHotelSetup();

}  // namespace rt::framework
