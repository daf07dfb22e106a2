/*
 * Keeps the items of an owner-drawn combo box and, on Clear, deletes each item object that this
 * box owns, exactly once.
 */
#include "framework/data/records/lookups/combo_box.h"

namespace rt::framework {

void TComboBox::Clear() {
  // The items are moved out first, so items_ is already empty while the objects are being deleted.
  std::vector<TItem> items = std::move(items_);
  items_.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    TComponent* object = items[i].Object;
    // Objects with another owner, or none, are left to whoever owns them.
    if (object == nullptr || object->Owner() != this) continue;
    // An object shown by several items is freed once.
    for (std::size_t j = i + 1; j < items.size(); ++j)
      if (items[j].Object == object) items[j].Object = nullptr;
    delete object;
  }
}

void TComboBox::AddItem(StringView AText, TComponent* AObject) { items_.push_back({String(AText), AObject}); }

}  // namespace rt::framework
