/*
 * Builds session states from pool metadata and hands them out through the pool. Each Get first
 * runs Init so the description collection exists, then builds or takes metadata, completes it with
 * parameters and the provider name, and passes it to Obtain, which reuses a free matching item or
 * creates a TStateItem. The item's constructor checks the metadata against the current
 * description, asks CreateState for the adapter and sets up its connection; Obtain then connects
 * the new state and may announce it. Return and Recycle give states back to the pool and free idle
 * range items.
 */
#include "framework/sessions/state_collection.h"

#include <string>
#include <utility>

#include "framework/sessions/psql_connection.h"
#include "framework/util/broadcaster.h"
#include "framework/util/file_log.h"
#include "framework/util/morvane_exception.h"
#include "framework/util/text_case.h"

namespace rt::framework {
namespace {

// The lock time-out every state is set up with in the item constructor.
constexpr int kStateLockTimeOut = 2000;
// Followed by the current database's name, e.g. "SingleUserMode_Hotel".
constexpr char16_t kSingleUserModePrefix[] = u"SingleUserMode_";

// Only the four login parameters; the provider entry is added later by Complete or by the third
// Get.
TNameValueList LoginParams(const String& AServerName, const String& ADatabaseName, const String& AUser_Name,
                           const String& APassword) {
  TNameValueList params;
  params.SetValue(kParamHostName, AServerName);
  params.SetValue(kParamDatabase, ADatabaseName);
  params.SetValue(kParamUserName, AUser_Name);
  params.SetValue(kParamPassword, APassword);
  return params;
}

}  // namespace

String DbAccessProviderText(TDbAccessProviderType AProvider) {
  // Every provider other than daptAdo maps to "Dbx"; the item constructor compares this text back
  // to choose the adapter, so both directions must stay in step.
  return AProvider == TDbAccessProviderType::daptAdo ? u"Ado" : u"Dbx";
}

// --- TStateItem ---

TStateItem::TStateItem(TPoolableCollection& collection, std::unique_ptr<TPoolMeta> APoolMeta)
    : TPoolableItem(collection, std::move(APoolMeta)) {
  // The description check below needs the collection's description list, which only a
  // TStateCollection has.
  auto* states = dynamic_cast<TStateCollection*>(&collection);
  if (states == nullptr) {
    throw EMorvaneException(ClassName(), u"Create", u"A state item belongs in a state collection.");
  }
  // Without a description list or a current description, dbUser stays null, the host and database
  // check is skipped and the state gets a null user.
  TDbUser* dbUser = states->DBUserList() == nullptr ? nullptr : states->DBUserList()->CurrentDbUser();
  const TNameValueList& metaParams = PoolMeta().Params();
  const String metaHost = metaParams.Value(kParamHostName);
  const String metaDatabase = metaParams.Value(kParamDatabase);
  // Metadata missing its host or its database is not checked against the description.
  if (dbUser != nullptr && !metaHost.empty() && !metaDatabase.empty()) {
    const String userHost = dbUser->Params().Value(kParamHostName);
    const String userDatabase = dbUser->Params().Value(kParamDatabase);
    if (metaHost != userHost || metaDatabase != userDatabase) {
      throw EMorvaneException(
          ClassName(), u"Create",
          u"DbUser at current index does not mach metadata (Meta: Host=%s; Db=%s; DbUser: Index=%d; Host=%s; Db=%s)",
          {metaHost, metaDatabase, dbUser->Index(), userHost, userDatabase});
    }
  }

  // A copy: the provider entry is removed only from what SetupConnection sees, while the metadata
  // itself keeps it.
  TNameValueList work = metaParams;
  const String providerText = work.Value(kParamDbAccessProvider);
  // An unknown or missing provider text leaves dbState_ null, and so does daptAdo unless a factory
  // makes a state for it, since CreateState returns null for it.
  for (TDbAccessProviderType provider : {TDbAccessProviderType::daptDbx, TDbAccessProviderType::daptAdo}) {
    if (DbAccessProviderText(provider) == providerText) {
      dbState_ = states->CreateState(provider);
      break;
    }
  }
  // A get must not go on without a state: the item is not added.
  if (dbState_ == nullptr) {
    throw EMorvaneException(ClassName(), u"Create", u"No access adapter for the provider '%s'.", {providerText});
  }
  // This back link is what Return uses to find the item from a state.
  dbState_->SetPoolStateItem(this);
  dbState_->SetDbUser(dbUser);
  const int providerIndex = work.IndexOfName(kParamDbAccessProvider);
  if (providerIndex >= 0) work.Delete(static_cast<std::size_t>(providerIndex));

  // The item's ID as decimal text is the connection name (ID 7 gives "7"); only an instance name
  // exactly equal to "ReadOnlyState" sets the state up read-only.
  dbState_->SetupConnection(FromAscii(std::to_string(ID())), work, PoolMeta().InstanceName() == kReadOnlyStateName,
                            kStateLockTimeOut);
}

TStateItem::~TStateItem() {
  // The state goes first; it must not outlive the item it points to.
  dbState_.reset();
}

// --- TStateCollection ---

TStateCollection::TStateCollection() : TPoolableCollection(GetItemClass()) { SetCapacity(kCapacity); }

TStateCollection::~TStateCollection() {
  // The states first, while the descriptions they point to are still there.
  while (Count() > 0) Delete(Count() - 1);
}

// A set factory is used for every provider, daptAdo included.
std::unique_ptr<TXState> TStateCollection::CreateState(TDbAccessProviderType AProvider) const {
  if (stateFactory_) return stateFactory_(AProvider);
  // Only the dbExpress-style adapter exists.
  if (AProvider == TDbAccessProviderType::daptDbx) return std::make_unique<TPSQLConnection>();
  return nullptr;
}

// created is true only on the call that makes the list, so the server and database line is logged
// once. Every Get calls this with empty arguments; after the first call that only reads the file
// again while the list holds no description.
void TStateCollection::Init(TPoolType APoolType, const String& ADbUserFilePath, const String& ConnectionString) {
  bool created = false;
  if (dbUserList_ == nullptr) {
    dbUserList_ = std::make_unique<TDbUserCollection>();
    created = true;
  }
  if (!ConnectionString.empty()) {
    // "a=1;b=2" is split at each ';' into name=value pairs before Sync.
    dbUserList_->Sync(TNameValueList::Split(ConnectionString, u';'));
  } else if (dbUserList_->Count() == 0) {
    TDbUserSys::Create(*dbUserList_, ADbUserFilePath, APoolType);
  }
  if (created) {
    if (TFileLog* log = SharedFileLog()) {
      const TDbUser* current = dbUserList_->CurrentDbUser();
      const String server = current == nullptr ? String() : current->ServerName();
      const String database = current == nullptr ? String() : current->DatabaseName();
      log->Add(TLogEntryType::letInfo, ClassName() + u".Init", u"ServerName;DatabaseName",
               {TTaggedValue::UnicodeString(server), TTaggedValue::UnicodeString(database)},
               TParamPrintStyle::ppsBasic2);
    }
  }
}

// When the metadata names no host, all its parameters are replaced, not merged, by the current
// description's, or emptied when there is none; a host given by the caller keeps all the caller's
// parameters. The provider entry is set in both cases, overwriting any earlier one.
void TStateCollection::Complete(TPoolMeta& AMeta, TDbAccessProviderType AProvider) const {
  if (AMeta.Params().Value(kParamHostName).empty()) {
    const TDbUser* current = dbUserList_ == nullptr ? nullptr : dbUserList_->CurrentDbUser();
    AMeta.Params() = current == nullptr ? TNameValueList() : current->Params();
  }
  AMeta.Params().SetValue(kParamDbAccessProvider, DbAccessProviderText(AProvider));
}

TXState& TStateCollection::Obtain(std::unique_ptr<TPoolMeta> AMeta, const std::function<bool(TXState&)>& announce) {
  // A found item's state is returned without the connect, reconnect or announce steps below.
  if (auto* found = dynamic_cast<TStateItem*>(TPoolableCollection::Get(ItemClass(), AMeta))) return found->DBState();
  TStateItem& item = CreateItem<TStateItem>(std::move(AMeta));
  TXState& state = item.DBState();
  // A new state that is already connected (a factory can make one) is neither connected again nor
  // announced; it is only reconnected when writeable and found dead.
  if (!state.Connected()) {
    try {
      state.SetConnected(true);
      state.SetExplicitDefaults();
    } catch (...) {
      // A state that never connected is of no use to anyone; kept, a
      // reserved name would stay taken and a range would fill the
      // collection. The next get of the name tries afresh.
      Delete(IndexOfItem(item));
      throw;
    }
    // announce runs after the item is added, so its count check sees the grown collection.
    // Broadcasting needs a callback, its true result and an available broadcaster; the default Get
    // passes nullptr and so never announces.
    if (announce && announce(state) && BroadcasterAvailable()) {
      if (TMorvaneBroadcaster* broadcaster = Broadcaster()) {
        broadcaster->Notify(msgStateConnected, static_cast<TDbState*>(&state));
      }
    }
  } else if (state.Writeable() && !state.IsAlive()) {
    state.Reconnect();
  }
  return state;
}

TXState& TStateCollection::Get(TDbAccessProviderType AProvider) {
  Init(TPoolType::ptNormal, u"", u"");
  std::unique_ptr<TPoolMeta> meta;
  if (singleUserMode_) {
    // dbUserList_ exists here because Init ran just before.
    const TDbUser* current = dbUserList_->CurrentDbUser();
    meta = TPoolMetaFactory::Singleton(
        kSingleUserModePrefix + (current == nullptr ? String() : current->DatabaseName()), true);
  } else {
    meta = TPoolMetaFactory::Singleton(kReadOnlyStateName, true);
  }
  Complete(*meta, AProvider);
  // The default state is not announced.
  return Obtain(std::move(meta), nullptr);
}

TXState& TStateCollection::Get(const String& AName, bool AReserved, TDbAccessProviderType AProvider) {
  // Counted before anything is added, so the announce callback can tell a new item from the old
  // count: 4 before and 5 after means a state was created.
  const int countBefore = Count();
  Init(TPoolType::ptNormal, u"", u"");
  // Single-user mode ignores the name and reservation and hands out the default state.
  if (singleUserMode_) return Get(AProvider);
  std::unique_ptr<TPoolMeta> meta;
  if (AReserved) {
    meta = TPoolMetaFactory::Singleton(AName, false);
  } else {
    std::unique_ptr<TPoolMetaRange> range = TPoolMetaFactory::Range(AName, 0, true, kRecycleMinutes, 60);
    // Recycle frees range items that have been free longer than kRecycleMinutes.
    range->SetOnRangeMinPeriodKeepEvent([this](TPoolMetaRange&) { Recycle(); });
    meta = std::move(range);
  }
  Complete(*meta, AProvider);
  return Obtain(std::move(meta), [this, countBefore](TXState& state) {
    const TDbUser* current = dbUserList_->CurrentDbUser();
    const String database = current == nullptr ? String() : current->DatabaseName();
    // Not announced when the count did not grow, when the current database is MSDB in any letter
    // case, or when the state's title is "SingleUserMode".
    return Count() > countBefore && AnsiUpperCase(database) != u"MSDB" && state.Title() != u"SingleUserMode";
  });
}

TXState& TStateCollection::Get(std::unique_ptr<TPoolMeta> AItemMeta, TDbAccessProviderType AProvider, bool ANotify) {
  const int countBefore = Count();
  Init(TPoolType::ptNormal, u"", u"");
  if (singleUserMode_) return Get(AProvider);
  // The metadata's own parameters go to Sync, as a connection text does in Init, so the item's
  // host and database check runs against that description; Complete is not used.
  dbUserList_->Sync(AItemMeta->Params());
  AItemMeta->Params().SetValue(kParamDbAccessProvider, DbAccessProviderText(AProvider));
  return Obtain(std::move(AItemMeta), [this, countBefore, ANotify](TXState&) {
    const TDbUser* current = dbUserList_->CurrentDbUser();
    const String database = current == nullptr ? String() : current->DatabaseName();
    return ANotify && Count() > countBefore && AnsiUpperCase(database) != u"MSDB";
  });
}

void TStateCollection::Return(TDbState& AState) {
  // Both must hold: a state whose server count is 0 or less can be returned even while it reports
  // a transaction.
  if (AState.InTransaction() && AState.TransactionCount() > 0) {
    throw EMorvaneException(ClassName(), u"Return",
                            u"You cannot drop a state (" + AState.Title() + u") which is in a transaction!");
  }
  TPoolableItem* item = AState.PoolStateItem();
  // A state with no item, or with an item of another collection, is left as it is without an
  // error.
  if (item != nullptr && Contains(*item)) TPoolableCollection::Return(*item);
}

std::unique_ptr<TPoolMetaSingleton> TStateCollection::Read(const String& AServerName, const String& ADatabaseName,
                                                           const String& AUser_Name, const String& APassword) {
  // Read, Reserve and Write only build metadata holding the login parameters; nothing is obtained
  // until it is passed to the third Get.
  auto meta = TPoolMetaFactory::Singleton(u"ReadOnly", true);
  meta->Params() = LoginParams(AServerName, ADatabaseName, AUser_Name, APassword);
  return meta;
}

std::unique_ptr<TPoolMetaSingleton> TStateCollection::Reserve(const String& AInstanceName, const String& AServerName,
                                                              const String& ADatabaseName, const String& AUser_Name,
                                                              const String& APassword) {
  auto meta = TPoolMetaFactory::Singleton(AInstanceName, false);
  meta->Params() = LoginParams(AServerName, ADatabaseName, AUser_Name, APassword);
  return meta;
}

std::unique_ptr<TPoolMetaRange> TStateCollection::Write(const String& AUsedByName, const String& AServerName,
                                                        const String& ADatabaseName, const String& AUser_Name,
                                                        const String& APassword) {
  auto meta = TPoolMetaFactory::Range(AUsedByName, 0, false, 0, 0);
  meta->Params() = LoginParams(AServerName, ADatabaseName, AUser_Name, APassword);
  return meta;
}

void TStateCollection::Recycle() { DeleteIdleRanges(kRecycleMinutes); }

void TStateCollection::Close() {
  // BroadcasterAvailable is checked before Broadcaster() is called at all; without it nothing is
  // announced.
  if (!BroadcasterAvailable()) return;
  if (TMorvaneBroadcaster* broadcaster = Broadcaster()) broadcaster->Notify(msgStatesClosing, this);
}

TStateCollection* StateCollection() {
  // After shutdown Pool() gives null and so does this function.
  TPool* pool = Pool();
  return pool == nullptr ? nullptr : &pool->GetCollection<TStateCollection>();
}

}  // namespace rt::framework
