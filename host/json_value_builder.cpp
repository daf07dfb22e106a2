#include "host/json_value_builder.h"

#include <utility>

namespace rt::host {

bool JsonValueBuilder::key(json::string_t& name) {
  key_ = std::move(name);
  return true;
}

JsonValueBuilder::json JsonValueBuilder::Take() {
  complete_ = false;
  return std::exchange(value_, json());
}

bool JsonValueBuilder::Add(json value) {
  Place(std::move(value));
  complete_ = open_.empty();
  return true;
}

bool JsonValueBuilder::Open(json container) {
  open_.push_back(Place(std::move(container)));
  return true;
}

bool JsonValueBuilder::Close() {
  open_.pop_back();
  complete_ = open_.empty();
  return true;
}

// Only the open containers are held by address: a new element may move its
// earlier siblings, never its parents.
JsonValueBuilder::json* JsonValueBuilder::Place(json value) {
  if (open_.empty()) {
    value_ = std::move(value);
    return &value_;
  }
  json& parent = *open_.back();
  if (parent.is_array()) {
    parent.push_back(std::move(value));
    return &parent.back();
  }
  // As json::parse does: a name given again replaces the earlier value.
  json& member = parent[key_];
  member = std::move(value);
  return &member;
}

}  // namespace rt::host
