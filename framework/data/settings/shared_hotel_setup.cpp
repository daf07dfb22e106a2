#include "framework/data/settings/shared_hotel_setup.h"

#include "framework/data/records/component_pool.h"
#include "framework/data/records/state_bound_instance.h"
#include "framework/queries/client/basic_client.h"
#include "framework/sessions/poolable.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework {

namespace {

// The list with the state it was read on.
using TSharedList = TStateBoundInstance<THotelSetupFX>;

TSharedList g_list;

}  // namespace

THotelSetupFX& SharedHotelSetup() {
  TXState& state = TXState::GetDefaultState();
  THotelSetupFX* list = nullptr;
  if (g_list.On(state)) {
    list = g_list.instance;
  } else {
    TComponentCollection* pool = ComponentCollection();
    if (pool == nullptr) throw EMorvaneException(u"THotelSetupMX", u"SharedHotelSetup", u"The pool has shut down");
    // A list made for this state before may wait in the pool; one whose
    // state is not this one (the entry outlived its state) is not taken.
    auto* pooled = dynamic_cast<THotelSetupFX*>(
        pool->Get(ComponentClassOf<THotelSetupFX>(u"THotelSetupFX"), kSharedHotelSetupName, state));
    if (pooled != nullptr && pooled->State() == &state) list = pooled;
    if (list == nullptr) {
      auto* made = new THotelSetupFX(&pool->ComponentOwner(), &state);
      try {
        pool->Put(*made, kSharedHotelSetupName);
      } catch (...) {
        delete made;
        throw;
      }
      list = made;
    }
  }
  // The state may have a new connection object since: the list follows it.
  if (list->SQLConnection() != &state.SQLConnection()) list->SetState(&state);
  if (!list->Client().Active()) list->Client().Open();
  g_list.Set(list, state);
  return *list;
}

THotelSetupFX* SharedHotelSetupInstance() { return g_list.instance; }

void ForgetSharedHotelSetup(const THotelSetupFX* AList) {
  if (g_list.instance == AList) g_list.Clear();
}

void ForgetSharedHotelSetup() { g_list.Clear(); }

}  // namespace rt::framework
