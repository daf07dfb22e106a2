/*
 * Holds the adapter-independent parts of a session state: the lock time-out statement, the pool
 * title, the reconnect announcement and the lookups in the connection description. Each lookup
 * gives empty text when the description or the pool item is unset.
 */
#include "framework/sessions/db_state.h"

#include "framework/sessions/db_user.h"
#include "framework/sessions/poolable.h"
#include "framework/util/broadcaster.h"

namespace rt::framework {

TDbState::~TDbState() = default;

void TDbState::SetLockTimeOut(std::uint16_t value) {
  lockTimeOut_ = value;
  String sql = u"/*";
  sql += ClassName();
  sql += u".SetLockTimeOut*/SET LOCK_TIMEOUT ";
  sql += FromAscii(std::to_string(value));
  Execute(sql);
}

String TDbState::Title() const {
  return poolStateItem_ == nullptr ? String() : poolStateItem_->PoolMeta().InstanceName();
}

void TDbState::Reconnect() {
  if (!BroadcasterAvailable()) return;
  if (TMorvaneBroadcaster* broadcaster = Broadcaster()) broadcaster->Notify(msgStateReconnected, this);
}

String TDbState::GetDatabaseName() { return dbUser_ == nullptr ? String() : dbUser_->DatabaseName(); }

String TDbState::GetServerName() { return dbUser_ == nullptr ? String() : dbUser_->ServerName(); }

String TDbState::GetServiceParam(const String& SectionName, const String& KeyName, const String& DefaultValue) {
  if (dbUser_ == nullptr) return {};
  const TSectionFile* sections = dbUser_->Sections();
  // A description without a connection file still gives the caller's default, unlike a missing
  // description, which gives empty text.
  if (sections == nullptr) return DefaultValue;
  return sections->ReadString(SectionName, KeyName, DefaultValue);
}

bool TDbState::IsAlive() { return TransactionCount() != -1; }

}  // namespace rt::framework
