#pragma once
// The simple shared instance of a record class (TCashBoxFX.Shared,
// TTerminalFX.Shared): one list, opened once on the default state and then
// searched in memory, kept by its unit from the first use to the unit's end.
//
// A list never outlives the session it was read on: when the state
// collection announces its end (message 42) the list is freed while its
// state still stands, and a list whose state has left the collection
// otherwise (freed, recycled) is dropped unread and built anew on the
// current default state at the next use. After the unit's end no list is
// made again.

#include <functional>
#include <memory>

#include "framework/queries/ext_query.h"
#include "framework/util/observer.h"

namespace rt::framework {

class TStateCollection;
class TPoolableItem;

class TSharedRecordList {
 public:
  using TFactory = std::function<std::unique_ptr<TExtQuery>()>;

  // AName names the list in the failure after the unit's end ("TCashBoxFX.Shared").
  explicit TSharedRecordList(StringView AName);
  ~TSharedRecordList();
  TSharedRecordList(const TSharedRecordList&) = delete;
  TSharedRecordList& operator=(const TSharedRecordList&) = delete;

  // The list, its client open; made with ACreate (on the default state)
  // when there is none or its state is gone. When the first open fails the
  // failure goes to the caller and the next use tries again. After the
  // unit's end fails with EMorvaneException.
  TExtQuery& Get(const TFactory& ACreate);
  // The list as it is, none when there is none.
  TExtQuery* Instance() const { return instance_.get(); }

  // Unit start: no list, and lists may be made.
  void Start();
  // Unit end: the list is freed, and no list is made again.
  void Stop();
  // Frees the list; the next use makes a new one.
  void Free();

 private:
  bool StateStillPooled() const;

  String name_;
  std::unique_ptr<TExtQuery> instance_;
  // Hears the end of the state collection while a list exists.
  std::unique_ptr<TakObserver> closing_;
  // Where the list's state is pooled: the collection, its item and the
  // item's creation number, compared by value only, so a state that is gone
  // is never reached through them.
  const TStateCollection* collection_ = nullptr;
  const TPoolableItem* item_ = nullptr;
  int itemId_ = -1;
  bool closed_ = false;
};

// The typed face of a shared list.
template <class T>
class TSharedRecord {
 public:
  explicit TSharedRecord(StringView AName) : list_(AName) {}

  T& Get() {
    return static_cast<T&>(list_.Get([] { return std::make_unique<T>(nullptr); }));
  }
  T* Instance() const { return static_cast<T*>(list_.Instance()); }
  void Start() { list_.Start(); }
  void Stop() { list_.Stop(); }
  void Free() { list_.Free(); }

 private:
  TSharedRecordList list_;
};

}  // namespace rt::framework
