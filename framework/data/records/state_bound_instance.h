#pragma once
// A shared instance with the state it was made for, told apart by the
// state's address, its pool entry's and the entry's number, compared as
// values only: a state freed and another made at the same address is not
// taken for the old one, and the old one is never reached.

#include "framework/data/records/component_pool.h"
#include "framework/sessions/poolable.h"
#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"
#include "platform/text.h"

namespace rt::framework {

template <class T>
struct TStateBoundInstance {
  T* instance = nullptr;
  const TXState* state = nullptr;
  const TPoolableItem* stateItem = nullptr;
  int stateItemId = -1;

  static int IdOf(const TPoolableItem* AItem) { return AItem == nullptr ? -1 : AItem->ID(); }
  bool On(TXState& AState) const {
    return instance != nullptr && state == &AState && stateItem == AState.PoolStateItem() &&
           stateItemId == IdOf(AState.PoolStateItem());
  }
  void Set(T* AInstance, TXState& AState) {
    instance = AInstance;
    state = &AState;
    stateItem = AState.PoolStateItem();
    stateItemId = IdOf(stateItem);
  }
  void Clear() { *this = TStateBoundInstance(); }
};

// The pooled shared list of the default state: the variable's when it is
// still on that state; else, once one was made, the pool's entry of that
// name made for this very state; else a new one, set up by ASetup and put
// into the pool. Either way it follows the state's connection object and is
// open. Fails with "The pool has shut down" once the pool has gone.
template <class T, class Setup>
T& PooledStateBoundInstance(TStateBoundInstance<T>& AVariable, StringView AClassName, StringView AName,
                            StringView AOperation, Setup&& ASetup) {
  TXState& state = TXState::GetDefaultState();
  T* list = nullptr;
  if (AVariable.On(state)) {
    list = AVariable.instance;
  } else {
    TComponentCollection* pool = ComponentCollection();
    if (pool == nullptr) throw EMorvaneException(AClassName, AOperation, u"The pool has shut down");
    if (AVariable.instance != nullptr) {
      // A list made for this state before may wait in the pool; one whose
      // state is not this one (the entry outlived its state) is not taken.
      auto* pooled = dynamic_cast<T*>(pool->Get(ComponentClassOf<T>(AClassName), AName, state));
      if (pooled != nullptr && pooled->State() == &state) list = pooled;
    }
    if (list == nullptr) {
      auto* made = new T(&pool->ComponentOwner(), &state);
      try {
        ASetup(*made);
        pool->Put(*made, AName);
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
  AVariable.Set(list, state);
  return *list;
}

}  // namespace rt::framework
