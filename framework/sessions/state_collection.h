#pragma once
// The pool's collection of session states: it finds or creates a state by
// name, connects it, and announces new states on the framework broadcaster.
// It also keeps the connection descriptions the states are made from, and
// the shared read-only default state.
//
// Names it uses: "ReadOnlyState" (the shared default state),
// "SingleUserMode_" + database (the default state in single-user mode),
// "ReadOnly" (made by Read); a caller's own name is a reserved state (one
// holder at a time) or, not reserved, one of a range of interchangeable
// states that is renamed each time it is handed out. At most 30 states; a
// range state left free for more than 30 minutes is freed at the next return
// of any range state.
//
// Announcements carry, as data, a TDbState* (msgStateConnected) or the
// TStateCollection* (msgStatesClosing).

#include <functional>
#include <memory>

#include "framework/sessions/db_state.h"
#include "framework/sessions/db_user.h"
#include "framework/sessions/poolable.h"
#include "framework/sessions/tx_state.h"

namespace rt::framework {

// The parameter of a state's metadata that names its access adapter, and
// the adapters' names.
inline constexpr char16_t kParamDbAccessProvider[] = u"DbAccessProvider";
String DbAccessProviderText(TDbAccessProviderType AProvider);

inline constexpr char16_t kReadOnlyStateName[] = u"ReadOnlyState";

// One pooled state; destroying the item frees the state and closes its
// connection.
class TStateItem : public TPoolableItem {
 public:
  static constexpr const char16_t* kClassName = u"TStateItem";

  // Checks the metadata against the collection's current description, makes
  // the state for the metadata's provider and sets it up. Fails (and is not
  // added) for metadata of another server or database than the current
  // description, and for a provider without an adapter.
  TStateItem(TPoolableCollection& collection, std::unique_ptr<TPoolMeta> APoolMeta);
  ~TStateItem() override;

  String ClassName() const override { return kClassName; }
  TXState& DBState() const { return *dbState_; }

 private:
  std::unique_ptr<TXState> dbState_;
};

class TStateCollection : public TPoolableCollection {
 public:
  static constexpr const char16_t* kClassName = u"TStateCollection";
  static constexpr int kCapacity = 30;
  // Range states free for longer than this many minutes are freed.
  static constexpr int kRecycleMinutes = 30;

  // Makes the state for an item; by default the access adapter of the
  // provider, none for a provider without one.
  using TStateFactory = std::function<std::unique_ptr<TXState>(TDbAccessProviderType AProvider)>;

  TStateCollection();
  ~TStateCollection() override;

  String ClassName() const override { return kClassName; }
  static TPoolableItemClass GetItemClass() { return ItemClassOf<TStateItem>(); }

  // Made by the first Init.
  TDbUserCollection* DBUserList() const { return dbUserList_.get(); }
  bool SingleUserMode() const { return singleUserMode_; }
  void SetSingleUserMode(bool value) { singleUserMode_ = value; }

  // Where new states come from (tests give states over their own connections).
  void SetStateFactory(TStateFactory factory) { stateFactory_ = std::move(factory); }
  std::unique_ptr<TXState> CreateState(TDbAccessProviderType AProvider) const;

  // Makes the description collection when there is none. With a connection
  // text ("name=value" pairs separated by ";") selects or adds the
  // description it names; without one, when there is no description yet,
  // reads the connection file (ADbUserFilePath, or the usual search).
  void Init(TPoolType APoolType, const String& ADbUserFilePath, const String& ConnectionString);

  using TPoolableCollection::Get;
  // The default state: "ReadOnlyState", shared, connected on first use.
  TXState& Get(TDbAccessProviderType AProvider);
  // A named state: reserved, or from the range of interchangeable states.
  // A new one is connected and announced (msgStateConnected).
  TXState& Get(const String& AName, bool AReserved, TDbAccessProviderType AProvider);
  // A state for metadata made by Read, Reserve or Write (another server or
  // database); announced only with ANotify.
  TXState& Get(std::unique_ptr<TPoolMeta> AItemMeta, TDbAccessProviderType AProvider, bool ANotify);

  using TPoolableCollection::Return;
  // Marks the state free. Refused while the server counts a transaction on it.
  void Return(TDbState& AState);

  static std::unique_ptr<TPoolMetaSingleton> Read(const String& AServerName, const String& ADatabaseName,
                                                  const String& AUser_Name, const String& APassword);
  static std::unique_ptr<TPoolMetaSingleton> Reserve(const String& AInstanceName, const String& AServerName,
                                                     const String& ADatabaseName, const String& AUser_Name,
                                                     const String& APassword);
  static std::unique_ptr<TPoolMetaRange> Write(const String& AUsedByName, const String& AServerName,
                                               const String& ADatabaseName, const String& AUser_Name,
                                               const String& APassword);

  // Frees the range states that have been free for more than 30 minutes.
  void Recycle() override;
  // Announces the end of the states (msgStatesClosing).
  void Close() override;

 private:
  // Fills in the current description's parameters when the metadata names
  // no server, then the provider.
  void Complete(TPoolMeta& AMeta, TDbAccessProviderType AProvider) const;
  // Finds a free matching state or makes, connects and (when announce says
  // so) announces a new one. A new state that fails to connect is removed
  // again, so the failure leaves the collection as it was.
  TXState& Obtain(std::unique_ptr<TPoolMeta> AMeta, const std::function<bool(TXState&)>& announce);

  std::unique_ptr<TDbUserCollection> dbUserList_;
  bool singleUserMode_ = false;
  TStateFactory stateFactory_;
};

// The pool's state collection; none once the pool has shut down.
TStateCollection* StateCollection();

}  // namespace rt::framework
