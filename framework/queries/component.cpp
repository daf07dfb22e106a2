/*
 * Keeps each owner's list in step with its components' lives: construction appends to the owner's
 * list, and destruction deletes the children last-first and then leaves the owner's list.
 */
#include "framework/queries/component.h"

#include <algorithm>

#include "framework/data/data_classes.h"

namespace rt::framework {

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  while (!components_.empty()) {
    // The component's destructor takes it out of the list.
    delete components_.back();
  }
  if (owner_ != nullptr) {
    auto& siblings = owner_->components_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

TComponent* TComponent::FindComponent(StringView AName) const {
  if (AName.empty()) return nullptr;
  // Only direct children are searched; callers that need the owner chain walk it themselves.
  for (TComponent* component : components_)
    if (SameName(component->Name(), AName)) return component;
  return nullptr;
}

}  // namespace rt::framework
