#pragma once
// The component pool: a collection of the process's pool that shares query
// components (record classes' shared lists, data models) by name and
// connection. Items point at their components without owning them; the
// collection's component owner holds the components made for the pool, so
// they go with the pool.
//
//   TComponentCollection* pool = ComponentCollection();
//   TComponent* list = pool->Get(ComponentClassOf<TCountryFX>(u"TCountryFX"), u"TCountryFX.Shared", state);
//   if (list == nullptr) {
//     list = new TCountryFX(&pool->ComponentOwner(), &state);
//     pool->Put(*list, u"TCountryFX.Shared");
//   }

#include <memory>
#include <type_traits>

#include "framework/data/records/base_mx.h"
#include "framework/queries/base_query.h"
#include "framework/sessions/poolable.h"

namespace rt::framework {

class TComponentItem : public TPoolableItem {
 public:
  static constexpr const char16_t* kClassName = u"TComponentItem";

  TComponentItem(TPoolableCollection& Collection, std::unique_ptr<TPoolMeta> APoolMeta, TComponent* AComponent);

  String ClassName() const override { return kClassName; }
  // Not owned by the item.
  TComponent* Component() const { return FComponent; }

 private:
  TComponent* FComponent;
};

// A component class as Get takes it: its name and whether it descends from
// TBaseQuery or TBaseMX.
struct TComponentClass {
  String name;
  bool queryOrModel = false;
};

template <class C>
TComponentClass ComponentClassOf(StringView AClassName) {
  return {String(AClassName), std::is_base_of_v<TBaseQuery, C> || std::is_base_of_v<TBaseMX, C>};
}

class TComponentCollection : public TPoolableCollection {
 public:
  static constexpr const char16_t* kClassName = u"TComponentCollection";
  static constexpr int kCapacity = 50;

  TComponentCollection();
  ~TComponentCollection() override;

  String ClassName() const override { return kClassName; }
  static TPoolableItemClass GetItemClass() { return ItemClassOf<TComponentItem>(); }

  // The owner of the components made for the pool; freed with the collection.
  TComponent& ComponentOwner() { return *FComponentOwner; }

  // A singleton named AInstanceName, shared when AState is the default
  // state, keyed by "InstanceName", "ClassName", "HostName" (the state's
  // server) and "ConnectionId" (its SPID).
  static std::unique_ptr<TPoolMeta> ComponentMeta(StringView AInstanceName, StringView AClassName, TXState& AState);

  using TPoolableCollection::Get;
  // The pooled component of that class under that name for the state, or
  // none; a found item is free again at once. A class that is neither a
  // query nor a data model fails with EMorvaneException (operation "Get").
  TComponent* Get(const TComponentClass& AClass, StringView AInstanceName, TXState& AState);
  using TPoolableCollection::Put;
  // Pools a query or data model under that name on its own state, as a free
  // item; anything else fails with EMorvaneException (operation "Put").
  void Put(TComponent& AComponent, StringView AInstanceName);

 private:
  std::unique_ptr<TComponent> FComponentOwner;
};

// The pool's component collection; none once the pool has shut down.
TComponentCollection* ComponentCollection();

}  // namespace rt::framework
