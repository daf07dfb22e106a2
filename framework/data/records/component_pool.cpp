/*
 * Implements the pool collection that shares query components. Put files a component under a key
 * built from its instance name, its class, and its state's server and connection id, and Get
 * builds the same key from the caller's state to find it again. Both reject any component that is
 * neither a query nor a data model. The collection owns a parent component for the components made
 * for the pool, while its items only point at them.
 */
#include "framework/data/records/component_pool.h"

#include <string>

#include "framework/sessions/tx_state.h"
#include "framework/util/morvane_exception.h"

namespace rt::framework {

namespace {

constexpr char16_t kUnsupported[] = u"Currently only TBaseMX and TBaseQuery or any derived classes supported!";

}  // namespace

TComponentItem::TComponentItem(TPoolableCollection& Collection, std::unique_ptr<TPoolMeta> APoolMeta,
                               TComponent* AComponent)
    : TPoolableItem(Collection, std::move(APoolMeta)), FComponent(AComponent) {}

TComponentCollection::TComponentCollection()
    : TPoolableCollection(GetItemClass()), FComponentOwner(std::make_unique<TComponent>()) {
  SetCapacity(kCapacity);
}

// The items only point at the components; they may go after them.
TComponentCollection::~TComponentCollection() = default;

std::unique_ptr<TPoolMeta> TComponentCollection::ComponentMeta(StringView AInstanceName, StringView AClassName,
                                                               TXState& AState) {
  // The singleton meta is marked by whether the state is read-only. The four parameters added next
  // form the key, so the same instance name on another connection or server is a separate entry.
  std::unique_ptr<TPoolMeta> meta = TPoolMetaFactory::Singleton(AInstanceName, IsReadOnlyState(&AState));
  meta->Params().Add(u"InstanceName=" + String(AInstanceName));
  meta->Params().Add(u"ClassName=" + String(AClassName));
  meta->Params().Add(u"HostName=" + AState.GetServerName());
  meta->Params().Add(u"ConnectionId=" + FromAscii(std::to_string(AState.SPID())));
  return meta;
}

TComponent* TComponentCollection::Get(const TComponentClass& AClass, StringView AInstanceName, TXState& AState) {
  if (!AClass.queryOrModel) throw EMorvaneException(ClassName(), u"Get", kUnsupported);
  std::unique_ptr<TPoolMeta> meta = ComponentMeta(AInstanceName, AClass.name, AState);
  // A found item is handed back to the pool at once. The component therefore stays shared rather
  // than being held by this caller.
  auto* item = TPoolableCollection::Get<TComponentItem>(meta);
  if (item == nullptr) return nullptr;
  Return(*item);
  return item->Component();
}

void TComponentCollection::Put(TComponent& AComponent, StringView AInstanceName) {
  TXState* state = nullptr;
  // The state comes from whichever of the two base classes the component has. The key is built
  // from that state, so a later Get succeeds only with a state on the same server and connection.
  if (auto* query = dynamic_cast<TBaseQuery*>(&AComponent))
    state = query->State();
  else if (auto* model = dynamic_cast<TBaseMX*>(&AComponent))
    state = model->State();
  else
    throw EMorvaneException(ClassName(), u"Put", kUnsupported);
  if (state == nullptr) throw EMorvaneException(ClassName(), u"Put", u"The component has no state");
  // The item is created and returned at once, so the next Get with a matching key finds it free.
  TComponentItem& item =
      CreateItem<TComponentItem>(ComponentMeta(AInstanceName, AComponent.ClassName(), *state), &AComponent);
  Return(item);
}

TComponentCollection* ComponentCollection() {
  TPool* pool = Pool();
  // Null once the pool is gone, so every caller must check the result before using it.
  return pool == nullptr ? nullptr : &pool->GetCollection<TComponentCollection>();
}

}  // namespace rt::framework
