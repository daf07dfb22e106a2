// TXState: a transaction begun on a state, and the class operations, the front
// door through which callers get states from the state collection and hand
// them back.

#include "framework/sessions/tx_state.h"

#include <exception>

#include "framework/sessions/poolable.h"
#include "framework/sessions/state_collection.h"
#include "framework/util/file_log.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework {
namespace {

TStateCollection& RequireStateCollection(StringView operation) {
  TStateCollection* collection = StateCollection();
  if (collection == nullptr) throw EMorvaneException(u"TXState", operation, u"The state pool has shut down.");
  return *collection;
}

}  // namespace

void TXState::StartTransaction(const String& AStateName) {
  static_cast<void>(AStateName);
  if (!IsAlive()) Reconnect();
  BeginTrans();
}

TXState& TXState::Get(const String& AStateName, TXState* AState, bool AStartTransaction, bool Reserved) {
  TXState* state = AState;
  if (state == nullptr) {
    state = &RequireStateCollection(u"Get").Get(AStateName, Reserved, TDbAccessProviderType::daptDbx);
  }
  if (!AStartTransaction) return *state;

  if (state->InTransaction()) {
    // A state is handed out free of transactions; one left open is repaired.
    if (TFileLog* log = SharedFileLog()) {
      const TPoolableItem* item = state->PoolStateItem();
      const String oldName = item == nullptr ? String() : item->PoolMeta().InstanceNameOld();
      const String newName = item == nullptr ? String() : item->PoolMeta().InstanceName();
      log->Add(TLogEntryType::letError, u"TXState.Get State.InTransaction discovered, should not be possible!",
               u"StateNameOld, StateNameNew",
               {TTaggedValue::UnicodeString(oldName), TTaggedValue::UnicodeString(newName)},
               TParamPrintStyle::ppsBasic2);
    }
    state->RollBack();
  }
  state->BeginTrans();
  return *state;
}

void TXState::Drop(TXState* AState, bool ACommit, bool AKeepConnection) {
  // The shared default state belongs to everyone and is never dropped.
  if (AState == nullptr || AState->Title() == kReadOnlyStateName) return;

  std::exception_ptr failure;
  try {
    if (AState->InTransaction()) {
      if (ACommit) {
        if (!AState->IsAlive()) {
          throw EBrokenConnectionException(u"TXState", u"Drop", u"Broken connection (Commit failed)");
        }
        AState->Commit();
      } else if (AState->IsAlive()) {
        AState->RollBack();
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // The state goes back also after a failure; a refusal of the collection
  // replaces that failure.
  if (!AKeepConnection) {
    if (TStateCollection* collection = StateCollection()) collection->Return(*AState);
  }
  if (failure) std::rethrow_exception(failure);
}

TXState& TXState::GetDefaultState() {
  return RequireStateCollection(u"GetDefaultState").Get(TDbAccessProviderType::daptDbx);
}

}  // namespace rt::framework
