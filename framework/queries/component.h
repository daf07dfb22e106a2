#pragma once
// Components with an owner: a component may own others, which it destroys
// with itself, and names its owned components so that they can be found by
// name. The query objects need this much of the component model: their
// automatic names must be unique among the components of their owner chain.

#include <vector>

#include "platform/text.h"

namespace rt::framework {

class TComponent {
 public:
  // Joins AOwner's components when an owner is given; the owner then destroys
  // it, unless it is destroyed first (it then leaves the owner's list).
  explicit TComponent(TComponent* AOwner = nullptr);
  // Destroys the components it still owns, the last first.
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  virtual String ClassName() const { return u"TComponent"; }

  TComponent* Owner() const { return owner_; }
  const String& Name() const { return name_; }
  void SetName(String value) { name_ = std::move(value); }

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(static_cast<std::size_t>(index)); }
  // The owned component of that name (compared without regard to case), or
  // nullptr. An empty name finds nothing.
  TComponent* FindComponent(StringView AName) const;

 private:
  TComponent* owner_;
  String name_;
  std::vector<TComponent*> components_;
};

}  // namespace rt::framework
